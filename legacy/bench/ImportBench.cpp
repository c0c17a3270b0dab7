// ImportApplicants: checking and writing 32,767 applicants (with a small reference set) into a new
// register, from the rows the Jet reader hands over. SqliteCsvImport: the same applicant rows as a
// CSV file loaded by the sqlite3 shell's own .import into the same table, the reference our time
// is held against (the shell's start is part of its time). ReadJetFile: the reader over every row
// of nwind.mdb (3,000 rows in nine tables).
#include "legacy/JetFile.h"
#include "legacy/LegacyImport.h"
#include "store/Connection.h"
#include "store/testing/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Store::Value;

// Builds a register in which each code names an existing record, so the reference check adds no
// lines. planImport raises an error for a missing table or column, so the tables without rows are
// needed too. Their order matters to SqliteCsvImport, which takes abitur by its position, 6.
std::vector<Legacy::LegacyTable> legacyRegister()
{
    auto table = [](const char *name, std::vector<const char *> columns, std::vector<std::vector<Value>> rows) {
        Legacy::LegacyTable t{name, {}, std::move(rows)};
        // The declared type and size have no effect here: planImport goes by a column's name and
        // its readable flag, and mentions the type only in an error.
        for (const char *c : columns)
            t.columns.push_back({c, "Text", 50, true});
        return t;
    };
    std::vector<std::vector<Value>> applicants;
    // The remainders keep each code within the reference tables below. For i = 1 the row gets
    // kod_fac 2, kod_spec 12, kod_otdel 2 and kod_form 2.
    for (int i = 1; i <= static_cast<int>(Legacy::kMaxApplicants); ++i)
        applicants.push_back({i, 1 + i % 5, 11 + i % 3, "Фамилия" + std::to_string(i), "Имя" + std::to_string(i % 97),
                              "Отчество" + std::to_string(i % 89), 1 + i % 2, 1 + i % 3, 1 + i % 2, 1 + i % 3,
                              110 + i % 141});
    std::vector<std::vector<Value>> faculties, specialties;
    for (int f = 1; f <= 5; ++f) {
        faculties.push_back({f, "Факультет " + std::to_string(f)});
        for (int s = 11; s <= 13; ++s)
            specialties.push_back({f * 100 + s, "Специальность", "000000", f});
    }
    // Applicants use the codes 11 to 13, which the loop above does not make, as its codes run from
    // 111 to 513.
    for (int s = 11; s <= 13; ++s)
        specialties.push_back({s, "Специальность", "000000", 1});
    return {
        table("facultet", {"kod_fac", "facultet"}, faculties),
        table("spec", {"kod_spec", "name_spec", "shifr_spec", "kod_fac"}, specialties),
        table("otdel", {"kod_otdel", "otdel_kr"}, {{1, "рус"}, {2, "кырг"}}),
        table("formobuch", {"kod_form", "form_obuch"}, {{1, "дневная"}, {2, "заочная"}, {3, "вечерняя"}}),
        table("oplata", {"kod_oplat", "form_oplat"}, {{1, "бюджет"}, {2, "контракт"}}),
        table("tb_prikaz", {"kod_idp", "prikaz_n"}, {{1, "1-к"}, {2, "2-к"}, {3, "3-к"}}),
        table("abitur",
              {"kod_id", "kod_fac", "kod_spec", "family", "name", "otch", "kod_otdel", "kod_form", "kod_oplat",
               "kod_idp", "kol_bal"},
              applicants),
        table("prikaz", {"kod_oplat", "kod_form", "prikaz", "osnov", "rector", "preds", "data_p", "otvet", "txt_act"},
              {}),
        table("oblasti", {"kod_obl", "obl"}, {}),
        table("raion", {"kod_raion", "raion", "kod_obl"}, {}),
    };
}

void ImportApplicants(benchmark::State &state)
{
    const auto legacy = legacyRegister();
    for (auto _ : state) {
        // Creating the database and, below, closing and disposing of it are kept out of the time;
        // planning and writing are both inside it.
        state.PauseTiming();
        auto db = std::make_unique<TestSupport::TestDatabase>(0, false);
        Store::Connection connection;
        db->open(connection);
        state.ResumeTiming();
        Legacy::writeImport(connection, Legacy::planImport(legacy));
        state.PauseTiming();
        connection.close();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Legacy::kMaxApplicants));
}
BENCHMARK(ImportApplicants)->Unit(benchmark::kMillisecond)->Iterations(5);

void SqliteCsvImport(benchmark::State &state)
{
    const auto legacy = legacyRegister();
    const auto folder = std::filesystem::temp_directory_path() / ("kerlan-csv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto csv = folder / "abitur.csv";
    {
        // The inner block closes the stream, so the whole file is written before the shell reads
        // it.
        std::ofstream out(csv);
        for (const auto &row : legacy[6].rows) {
            // Values are written without quoting, which works because the generated ones hold no
            // comma, quote or line break. There is no heading line: .import into an existing table
            // takes the first line as data.
            for (std::size_t c = 0; c < row.size(); ++c)
                out << (c ? "," : "") << (row[c].isNull() ? "" : row[c].toText());
            out << "\n";
        }
    }
    const auto database = folder / "reference.sqlite";
    const std::string command =
        "sqlite3 '" + database.string() + "' '.import --csv " + csv.string() + " abitur' >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from a new database. Left in place, the old one would meet the same
        // kod_id values again, and without a ready table .import would take the first line as
        // column names.
        std::filesystem::remove(database);
        Store::createDatabase(database.string());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sqlite3 .import failed");
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Legacy::kMaxApplicants));
}
BENCHMARK(SqliteCsvImport)->Unit(benchmark::kMillisecond)->Iterations(5);

void ReadJetFile(benchmark::State &state)
{
    // Grows over all the passes, so it is handed on as it is, not multiplied by iterations() as in
    // the other two. Opening the file is part of the time.
    std::int64_t rows = 0;
    for (auto _ : state) {
        const Legacy::JetFile file(KERLAN_JET_FIXTURES "/nwind.mdb");
        for (const auto &table : file.tables())
            file.readRows(table.name, [&](const std::vector<Value> &) { ++rows; });
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(ReadJetFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
