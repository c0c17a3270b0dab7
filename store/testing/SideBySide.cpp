/*
 * Gives a benchmark its yardstick: RawSqlite runs a query through SQLite's own calls and fetches
 * each column of each row, and SideBySide turns two lists of times into medians and their ratio in
 * the benchmark's counters.
 */
#include "store/testing/SideBySide.h"

#include "store/testing/TestDatabase.h"

#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

namespace TestSupport {

RawSqlite::RawSqlite(const std::filesystem::path &database)
{
    if (sqlite3_open_v2(utf8(database).c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        // A failed open can still leave a handle that has to be closed.
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + utf8(database));
    }
}

RawSqlite::~RawSqlite()
{
    sqlite3_close(m_db);
}

int RawSqlite::readAll(const std::string &sql, const std::vector<std::string> &texts)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    // SQLITE_STATIC makes SQLite keep the pointers without copying, so texts must stay unchanged
    // until the statement is finalized.
    for (std::size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), texts[i].data(), static_cast<int>(texts[i].size()),
                          SQLITE_STATIC);
    const int columns = sqlite3_column_count(st);
    int rows = 0;
    std::int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(st, i);
                break;
            case SQLITE_FLOAT:
                sum += static_cast<std::int64_t>(sqlite3_column_double(st, i));
                break;
            case SQLITE_NULL:
                break;
            default: {
                const unsigned char *text = sqlite3_column_text(st, i);
                // Asked after sqlite3_column_text, so that it is the length of the text that call
                // returned.
                const int bytes = sqlite3_column_bytes(st, i);
                sum += bytes > 0 ? text[bytes - 1] : 0;
            }
            }
        }
    }
    sqlite3_finalize(st);
    // Gives the sum a use, so the compiler cannot drop the work behind it.
    benchmark::DoNotOptimize(sum);
    return rows;
}

namespace {
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count takes the mean of the middle two: {1, 2, 9} gives 2, {1, 2, 4, 9} gives 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
} // namespace

void SideBySide::report(benchmark::State &state)
{
    const double ours = median(m_ours), ref = median(m_ref);
    state.counters["ours_ms"] = ours * 1e3;
    // Without reference times only ours_ms is reported.
    if (!m_ref.empty()) {
        state.counters["ref_ms"] = ref * 1e3;
        state.counters["ratio"] = ref > 0 ? ours / ref : 0;
    }
}

} // namespace TestSupport
