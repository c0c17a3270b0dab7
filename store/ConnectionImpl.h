#pragma once

// Internal to the store: what a Connection holds, shared with the record sets opened on it.
// Nothing outside store/ includes this.

#include "store/Backend.h"
#include "store/Connection.h"

#include <memory>
#include <string>

namespace Store {

class ConnectionImpl {
public:
    // The open database; raises 3709 when the connection is closed.
    Backend &backend() const;
    bool isOpen() const { return m_backend != nullptr; }
    void openFile(const std::string &path);
    void openServer(const ServerLogin &login);
    void close();

    int mode = 0;
    int cursorLocation = 2;

private:
    std::unique_ptr<Backend> m_backend;
};

} // namespace Store
