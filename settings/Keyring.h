#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Settings {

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

// How long a keyring that asks the user (a locked one, or one not yet made, whose own window asks
// for its password) is waited for: waiting runs once the answer has not come within a second, so
// that a command can say what it waits for; after giveUp the keyring counts as refusing, the
// reason naming the time.
struct KeyringPatience {
    std::chrono::milliseconds giveUp{std::chrono::minutes(2)};
    std::function<void()> waiting = {};
};

// Whether a keyring's refusal (the reason it gave) is that it did not answer within its patience.
bool keyringGaveNoAnswer(const QString &why);

// The seconds kerlan-initdb waits for the keyring: KERLAN_KEYRING_WAIT when set (1 to 3600), else 60.
std::chrono::seconds keyringWaitOfTools();

// The session's keyring through QtKeychain, service "Kerlan". Needs a Qt application object. On
// a system whose keyring is reached over the session's D-Bus, a run without a session bus has no
// keyring (every call refuses at once): asking would start a bus of its own (dbus-launch) that
// outlives the program.
std::unique_ptr<Keyring> desktopKeyring(KeyringPatience patience = {});

} // namespace Settings
