#pragma once

#include "settings/Keyring.h"

#include <QMap>

namespace TestSupport {

// A keyring held in memory, for tests of what is kept where; counts its reads.
class MemoryKeyring : public Settings::Keyring {
public:
    bool write(const QString &key, const QString &secret, QString &) override
    {
        secrets[key] = secret;
        return true;
    }
    std::optional<QString> read(const QString &key, QString &why) override
    {
        ++reads;
        if (!secrets.contains(key)) {
            why = QStringLiteral("в связке ключей нет такой записи");
            return std::nullopt;
        }
        return secrets.value(key);
    }
    void remove(const QString &key) override { secrets.remove(key); }

    QMap<QString, QString> secrets;
    int reads = 0;
};

} // namespace TestSupport
