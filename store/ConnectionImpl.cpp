#include "store/ConnectionImpl.h"

#include "store/Error.h"
#include "store/PgBackend.h"
#include "store/SqliteBackend.h"
#include "store/TextFold.h"

namespace Store {

Backend &ConnectionImpl::backend() const
{
    if (!m_backend)
        throw Error(ErrorNumber::ConnectionClosed,
                    inRunLanguage("Подключение к базе данных закрыто или недействительно.",
                                  "The connection to the database is closed or not valid."),
                    "Kerlan.Store");
    return *m_backend;
}

void ConnectionImpl::openFile(const std::string &path)
{
    auto opened = std::make_unique<SqliteBackend>(path);
    m_backend = std::move(opened);
    lastRead = {};
    ++writesToAnyTable; // another register, or the same one as it is now
}

void ConnectionImpl::openServer(const ServerLogin &login)
{
    auto opened = std::make_unique<PgBackend>(login);
    opened->onUntoldSaves(untoldListener);
    m_backend = std::move(opened);
    lastRead = {};
    ++writesToAnyTable; // another register, or the same one as it is now
}

void ConnectionImpl::openServerForSetUp(const ServerLogin &login)
{
    auto opened = std::make_unique<PgBackend>(login, false);
    m_backend = std::move(opened);
    ++writesToAnyTable;
}

void ConnectionImpl::close()
{
    m_backend.reset();
    lastRead = {};
    ++writesToAnyTable;
}

void ConnectionImpl::wrote(const std::string &table)
{
    // A write through a record set no longer matches the rows last read.
    lastRead = {};
    ++writesByTable[lowerAscii(table)];
}

} // namespace Store
