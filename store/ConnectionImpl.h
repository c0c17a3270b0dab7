#pragma once

// Internal to the store: what a Connection holds, shared with the record sets opened on it.
// Nothing outside store/ includes this.

#include "store/Backend.h"
#include "store/ColumnInfo.h"
#include "store/Connection.h"

#include <cstdint>
#include <map>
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

    // Opens a server database that need not hold Kerlan's tables yet (creating them).
    void openServerForSetUp(const ServerLogin &login);

    int mode = 0;
    int cursorLocation = 2;
    int oneTransactionDepth = 0; // inside Connection::inOneTransaction

    // The last rows read on this connection and the backend's mark for that read: a record set
    // opened next on the same text with the same mark takes these rows instead of reading and
    // storing them again (the register opens its two record sets on one query, one after the
    // other). Held weakly: rows no record set holds any more are gone. Any write through a
    // record set forgets it.
    struct LastRead {
        std::string sql;
        std::vector<Value> params;
        std::string mark;
        std::vector<ColumnInfo> columns;
        std::weak_ptr<RowStore> rows;
    };
    LastRead lastRead;

    // This desk's writes through the connection: per table (lower case) and those that may have
    // touched any table (statements run through execute, a register opened or closed).
    std::map<std::string, std::uint64_t> writesByTable;
    std::uint64_t writesToAnyTable = 0;
    // Connection::onUntoldSaves's listener, given to every backend opened.
    std::function<void()> untoldListener;
    void wrote(const std::string &table);

private:
    std::unique_ptr<Backend> m_backend;
};

} // namespace Store
