#pragma once

// A shared library loaded when it is first needed rather than at program start, so that a desk
// that never uses what it holds never maps it (nor the libraries it pulls in). Qt-free, for the
// store.

#include <string>
#include <vector>

namespace Platform {

class SharedLibrary {
public:
    // Loads the first of names the system finds (a file name searched as the system searches for
    // libraries, or a path). On failure the library is not loaded and error() says why.
    explicit SharedLibrary(const std::vector<std::string> &names);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // The names tried, and the system's words for why none loaded; empty once loaded.
    const std::string &error() const { return m_error; }
    // The address of an exported function, or nullptr when the library has none of that name.
    void *resolve(const char *name) const;

private:
    void *m_handle = nullptr;
    std::string m_error;
};

} // namespace Platform
