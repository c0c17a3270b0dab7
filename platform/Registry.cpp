#include "platform/Registry.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <cstring>
#include <windows.h>
#endif

namespace Platform {

namespace {

#ifdef Q_OS_WIN
HKEY rootKey(RegistryRoot root)
{
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The key is opened for reading only and closed on every path out.
class WindowsRegistry : public Registry {
public:
    RegistryValue getKeyValue(RegistryRoot root, const QString &key, const QString &valueName) override
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(rootKey(root), reinterpret_cast<LPCWSTR>(key.utf16()), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return {};
        struct Closer {
            HKEY h;
            ~Closer() { RegCloseKey(h); }
        } closer{handle};

        // A buffer of 1024 bytes, as the value texts the program reads are short paths.
        alignas(DWORD) BYTE buffer[1024] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueExW(handle, reinterpret_cast<LPCWSTR>(valueName.utf16()), nullptr, &type, buffer, &size) !=
            ERROR_SUCCESS)
            return {};
        if (type == REG_SZ) {
            // size counts the bytes stored; a closing NUL is not part of the text.
            int chars = static_cast<int>(size / sizeof(wchar_t));
            const auto *text = reinterpret_cast<const char16_t *>(buffer);
            if (chars > 0 && text[chars - 1] == u'\0')
                --chars;
            return {true, QString::fromUtf16(text, chars)};
        }
        if (type == REG_DWORD && size >= sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, buffer, sizeof number);
            return {true, QString::number(number)};
        }
        return {};
    }
};
#else
// Systems without a registry: every value is missing.
class NoRegistry : public Registry {
public:
    RegistryValue getKeyValue(RegistryRoot, const QString &, const QString &) override { return {}; }
};
#endif

} // namespace

std::unique_ptr<Registry> systemRegistry()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsRegistry>();
#else
    return std::make_unique<NoRegistry>();
#endif
}

} // namespace Platform
