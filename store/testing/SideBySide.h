#pragma once

// What the benchmarks put beside the program's own time: the same rows read through the SQLite C
// API on a connection of its own, timed in the same loop (ours, then the reference, repetition by
// repetition), and reported as medians with their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace TestSupport {

// A plain SQLite connection to a database file, with SQLite's own LIKE and NOCASE.
class RawSqlite {
public:
    explicit RawSqlite(const std::filesystem::path &database);
    ~RawSqlite();
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    // Runs a query and reads every column of every row (numbers as numbers, texts in place);
    // returns the number of rows.
    int readAll(const std::string &sql, const std::vector<std::string> &texts = {});

private:
    sqlite3 *m_db = nullptr;
};

// Times each repetition of ours and of the reference and reports, as the benchmark's counters,
// ours_ms, ref_ms (medians) and ratio (ours / ref). The benchmark's own time is ours: register it
// with UseManualTime().
class SideBySide {
public:
    template <class F> void ours(benchmark::State &state, F &&f)
    {
        const double s = seconds(f);
        m_ours.push_back(s);
        state.SetIterationTime(s);
    }
    template <class F> void reference(F &&f) { m_ref.push_back(seconds(f)); }
    void report(benchmark::State &state);

private:
    template <class F> static double seconds(F &&f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<double> m_ours, m_ref;
};

} // namespace TestSupport
