#include "platform/SharedLibrary.h"

#include "errors/Language.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace Platform {

SharedLibrary::SharedLibrary(const std::vector<std::string> &names)
{
    std::string tried;
    for (const std::string &name : names) {
#if defined(_WIN32)
        const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
        m_handle = LoadLibraryW(wide.c_str());
        const std::string why = m_handle ? std::string()
                                         : Errors::inRunLanguage<std::string>("код ошибки ", "error code ") +
                                               std::to_string(GetLastError());
#else
        // Its symbols stay its own (RTLD_LOCAL): nothing else in the process binds to them.
        m_handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        const char *const said = m_handle ? nullptr : dlerror();
        const std::string why = said ? said : std::string();
#endif
        if (m_handle) {
            m_error.clear();
            return;
        }
        tried += (tried.empty() ? "" : "; ") + name + (why.empty() ? "" : ": " + why);
    }
    m_error = tried;
}

SharedLibrary::~SharedLibrary()
{
    // A loaded library stays until the process ends: what it made (connections, results) may be
    // freed after its last user is gone, and unloading buys nothing at exit.
}

void *SharedLibrary::resolve(const char *name) const
{
    if (!m_handle)
        return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
#else
    return dlsym(m_handle, name);
#endif
}

} // namespace Platform
