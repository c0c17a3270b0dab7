#include "store/testing/RawPq.h"

#include <cstdlib>
#include <stdexcept>

namespace TestSupport {

RawPq::RawPq(const Store::ServerLogin &login, const std::string &password)
{
    const char *keys[] = {"dbname", "password", nullptr};
    const char *values[] = {login.connectionString.c_str(), password.c_str(), nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        throw std::runtime_error(why);
    }
    PQclear(PQexec(m_conn, "SET search_path = kerlan"));
}

RawPq::~RawPq()
{
    PQfinish(m_conn);
}

PgResultPtr RawPq::read(const char *sql)
{
    PgResultPtr r(PQexecParams(m_conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(m_conn));
    std::size_t bytes = 0;
    const int rows = PQntuples(r.get()), columns = PQnfields(r.get());
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            bytes += static_cast<std::size_t>(PQgetlength(r.get(), row, c)) + (PQgetvalue(r.get(), row, c)[0] != 0);
    m_touched += bytes;
    return r;
}

int RawPq::saveInOneTrip(const std::string &sql, const std::vector<std::optional<std::string>> &params,
                         const char *action, PgResultPtr *back)
{
    std::vector<const char *> values;
    for (const auto &p : params)
        values.push_back(p ? p->c_str() : nullptr);
    const char *notice[] = {action};
    PQenterPipelineMode(m_conn);
    PQsendQueryParams(m_conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                      0);
    PQsendQueryParams(m_conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    // The notice's own transaction has nothing to make durable: it does not wait for the disk.
    PQsendQueryParams(m_conn, "SELECT pg_notify('kerlan_register', $1), set_config('synchronous_commit', 'off', true)",
                      1, nullptr, notice, nullptr, nullptr, 0);
    PQpipelineSync(m_conn);
    // Each statement's results end with a null; the pipeline's with its sync.
    int statement = 0, touched = -1;
    std::string failure;
    for (;;) {
        PgResultPtr r(PQgetResult(m_conn));
        if (!r) {
            ++statement;
            continue;
        }
        const ExecStatusType status = PQresultStatus(r.get());
        if (status == PGRES_PIPELINE_SYNC)
            break;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty())
            failure = status == PGRES_PIPELINE_ABORTED ? "pipeline aborted" : PQresultErrorMessage(r.get());
        if (statement == 1 && failure.empty()) {
            touched = std::atoi(PQcmdTuples(r.get()));
            if (back)
                *back = std::move(r);
        }
    }
    PQexitPipelineMode(m_conn);
    if (!failure.empty()) {
        if (back)
            back->reset();
        PQclear(PQexec(m_conn, "ROLLBACK"));
        throw std::runtime_error(failure);
    }
    return touched;
}

} // namespace TestSupport
