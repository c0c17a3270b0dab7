#pragma once

#include <QString>

#include <memory>

namespace Platform {

// The registry roots the program reads from.
enum class RegistryRoot { LocalMachine, CurrentUser };

// One value read from the registry.
struct RegistryValue {
    bool found = false;
    QString text; // empty when not found
};

// Reads single values from the system registry. A missing key, a missing value or a value of an
// unreadable type is "not found"; reading never raises.
class Registry {
public:
    virtual ~Registry() = default;
    // GetKeyValue: the value named valueName of key under root, as text. Text values come as
    // stored (without their closing NUL), 32-bit numbers as decimal text.
    virtual RegistryValue getKeyValue(RegistryRoot root, const QString &key, const QString &valueName) = 0;
};

// The registry of this machine. On systems without a registry it finds no values.
std::unique_ptr<Registry> systemRegistry();

} // namespace Platform
