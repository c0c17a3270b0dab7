#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace App {

// The desktop's store of secrets (the Secret Service of a Linux session, the Windows credential
// store), where an installation's workgroup password is kept instead of a settings file.
class Keyring {
public:
    virtual ~Keyring() = default;
    // Stores the secret under key; false (with the reason in why) when the session has no keyring
    // or it refused.
    virtual bool write(const QString &key, const QString &secret, QString &why) = 0;
    // The secret stored under key; nullopt (with the reason in why) when it is not there or the
    // keyring cannot be reached.
    virtual std::optional<QString> read(const QString &key, QString &why) = 0;
    virtual void remove(const QString &key) = 0;
};

// The session's keyring through QtKeychain, service "Kerlan". Needs a Qt application object.
std::unique_ptr<Keyring> desktopKeyring();

} // namespace App
