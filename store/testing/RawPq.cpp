/*
 * Sends reads and saves straight through libpq, each save as one pipeline, and keeps what later
 * saves need: the tokens it has stored and the counts no notice has carried yet. saveInOneTrip
 * builds the SQL, queues the statements, then reads their results, and changes that state only
 * once the outcome is known. tellNow sends leftover counts, also from the destructor. After
 * listen, takeNotices collects what other connections sent.
 */
#include "store/testing/RawPq.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace TestSupport {

namespace {
// A version 4 UUID's text.
std::string randomToken()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    const std::uint64_t halves[] = {random(), random()};
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Bytes 0 to 7 come from the first number, 8 to 15 from the second. Byte 6 takes the
        // version, so 0xA7 becomes 0x47, and byte 8 the variant, so 0xE5 becomes 0xA5.
        auto byte = static_cast<unsigned>((halves[i / 8] >> (8 * (i % 8))) & 0xFF);
        if (i == 6)
            byte = (byte & 0x0F) | 0x40;
        if (i == 8)
            byte = (byte & 0x3F) | 0x80;
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}
} // namespace

RawPq::RawPq(const Store::ServerLogin &login, const std::string &password, bool tokens) : m_tokens(tokens)
{
    // The last argument, 1, makes libpq expand the connection string passed as dbname. The
    // password stands later in the list and so wins over one inside that string.
    const char *keys[] = {"dbname", "password", nullptr};
    const char *values[] = {login.connectionString.c_str(), password.c_str(), nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(m_conn);
        // A constructor that throws runs no destructor, so the connection is freed here, after its
        // message was copied.
        PQfinish(m_conn);
        throw std::runtime_error(why);
    }
    PQclear(PQexec(m_conn, "SET search_path = kerlan"));
}

namespace {
// The notice's own transaction has nothing to make durable: it does not wait for the disk.
const char *const kNotify = "SELECT pg_notify('kerlan_register', $1), set_config('synchronous_commit', 'off', true)";
} // namespace

RawPq::~RawPq()
{
    tellNow();
    PQfinish(m_conn);
}

void RawPq::tellNow()
{
    if (!m_untold.any())
        return;
    const std::string payload = m_untold.payload();
    const char *notice[] = {payload.c_str()};
    PgResultPtr r(PQexecParams(m_conn, kNotify, 1, nullptr, notice, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
        // Cleared only on success, so counts that could not be sent wait for the next notice.
        m_untold = {};
        m_lastTold = std::chrono::steady_clock::now();
    }
}

void RawPq::listen()
{
    PgResultPtr r(PQexec(m_conn, "LISTEN kerlan_register"));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(m_conn));
}

int RawPq::takeNotices(Store::DeskNotice *told)
{
    PQconsumeInput(m_conn);
    int n = 0;
    Store::DeskNotice heard;
    while (PGnotify *notice = PQnotifies(m_conn)) {
        // The server also sends a listening connection its own notices, which are not counted.
        if (notice->be_pid != PQbackendPID(m_conn)) {
            ++n;
            heard.read(notice->extra);
        }
        PQfreemem(notice);
    }
    if (told)
        *told += heard;
    return n;
}

PgResultPtr RawPq::read(const char *sql)
{
    PgResultPtr r(PQexecParams(m_conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(m_conn));
    // Each value adds its length, and 1 more when its first byte is not zero: "abc" adds 4, a null
    // 0.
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
    return saveInOneTrip(RawSave{sql, params, action, {}, {}}, back);
}

int RawPq::saveInOneTrip(const RawSave &save, PgResultPtr *back)
{
    std::vector<const char *> values;
    for (const auto &p : save.params)
        values.push_back(p ? p->c_str() : nullptr);
    std::string write = save.sql, token, gone;
    if (!save.returning.empty())
        write += " RETURNING " + save.returning;
    const bool sweeping = m_tokens && m_own.size() >= 32;
    if (m_tokens) {
        token = randomToken();
        values.push_back(token.c_str());
        // The token follows the caller's parameters and the sweep's array follows the token: after
        // three parameters they are $4 and $5.
        const std::string tokenMark = "$" + std::to_string(values.size());
        std::string sweep;
        if (sweeping) {
            for (const std::string &t : m_own)
                gone += (gone.empty() ? "{" : ",") + t;
            gone += "}";
            values.push_back(gone.c_str());
            sweep = ", gone AS (DELETE FROM kerlan.last_save WHERE token = ANY($" + std::to_string(values.size()) +
                    "::uuid[]))";
        }
        // Selecting from written stores a token only when the save touched a row, and makes the
        // statement's row count that of the save. PostgreSQL runs the data-changing WITH parts to
        // their end even when nothing reads them, as with gone and marked.
        if (save.returning.empty())
            write = "WITH written AS (" + save.sql + " RETURNING 1)" + sweep +
                    " INSERT INTO kerlan.last_save (token) SELECT " + tokenMark + "::uuid FROM written";
        else
            write = "WITH written AS (" + save.sql + " RETURNING " + save.returning + ", \"" + save.key +
                    "\"::text AS kerlan_key)" + sweep + ", marked AS (INSERT INTO kerlan.last_save (token, row_key) " +
                    "SELECT " + tokenMark + "::uuid, kerlan_key FROM written) SELECT " + save.returning +
                    " FROM written";
    }
    PQenterPipelineMode(m_conn);
    PQsendQueryParams(m_conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryParams(m_conn, write.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                      0);
    PQsendQueryParams(m_conn, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0);
    // told is a copy that includes this save. m_untold stays as it was until the results are in,
    // so a failed save changes no counts.
    Store::DeskNotice thisSave, told = m_untold;
    thisSave.count(save.action);
    told += thisSave;
    const bool telling =
        thisSave.any() && (!m_lastTold || std::chrono::steady_clock::now() - *m_lastTold >= Store::kTellInterval);
    const std::string payload = telling ? told.payload() : std::string();
    if (m_tokens) {
        const char *notice[] = {payload.c_str(), token.c_str()};
        if (telling)
            PQsendQueryParams(m_conn, (std::string(kNotify) + " FROM kerlan.last_save WHERE token = $2::uuid").c_str(),
                              2, nullptr, notice, nullptr, nullptr, 0);
        if (!m_staleSwept)
            PQsendQueryParams(m_conn,
                              "DELETE FROM kerlan.last_save WHERE desk = session_user AND made < now() - interval "
                              "'1 day'",
                              0, nullptr, nullptr, nullptr, nullptr, 0);
    } else if (telling) {
        const char *notice[] = {payload.c_str()};
        PQsendQueryParams(m_conn, kNotify, 1, nullptr, notice, nullptr, nullptr, 0);
    }
    PQpipelineSync(m_conn);
    // Each statement's results end with a null; the pipeline's with its sync.
    int statement = 0, touched = -1;
    bool noticeSent = false;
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
        // After an error the server skips the rest up to the sync and reports it as aborted, so
        // the first message is the one kept.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && failure.empty())
            failure = status == PGRES_PIPELINE_ABORTED ? "pipeline aborted" : PQresultErrorMessage(r.get());
        // Results come in the order sent: 0 is BEGIN, 1 the write, 2 COMMIT. Number 3 is the
        // notice only when telling; otherwise it can be the delete of old tokens.
        if (statement == 1 && failure.empty()) {
            touched = std::atoi(PQcmdTuples(r.get()));
            if (back)
                *back = std::move(r);
        }
        if (statement == 3 && telling && failure.empty())
            noticeSent = PQntuples(r.get()) == 1;
    }
    PQexitPipelineMode(m_conn);
    if (!failure.empty()) {
        // COMMIT can fail after the write has given its row, so the caller's result is taken back.
        if (back)
            back->reset();
        // A failed write leaves the transaction open. PQexec is refused in pipeline mode, so this
        // must follow the exit from it.
        PQclear(PQexec(m_conn, "ROLLBACK"));
        throw std::runtime_error(failure);
    }
    if (m_tokens) {
        m_staleSwept = true;
        // The save that finds 32 tokens deletes them and then adds its own, so the list starts
        // again at 1. A failed save throws before this point and leaves the list for a later
        // sweep.
        if (sweeping)
            m_own.clear();
        if (touched > 0)
            m_own.push_back(token);
    }
    if (noticeSent) {
        m_untold = {};
        m_lastTold = std::chrono::steady_clock::now();
    } else if (touched > 0) {
        // Not told in this trip, so a later notice or tellNow carries it.
        m_untold += thisSave;
    }
    return touched;
}

} // namespace TestSupport
