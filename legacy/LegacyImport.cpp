/*
 * Moves an old register, read from a Jet file, into the tables of the store's schema in separate
 * steps: read, plan, write, report. readLegacyTables copies the rows; planImport matches tables
 * and columns, converts the values and sorts each row into kept or refused; writeImport inserts
 * what was kept. The ImportPlan carries the result from step to step, and importReport turns it
 * into text whether or not anything was written. Nothing reaches the database before writeImport,
 * so a plan can also serve as a dry run. Tables in the plan follow the order of
 * Store::schemaTables(), which checkReferences relies on.
 */
#include "legacy/LegacyImport.h"

#include "errors/Language.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/TextFold.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace Legacy {

using Errors::inRunLanguage;

namespace {
const char *const kSource = "Kerlan.Legacy";

bool sameName(const std::string &a, const std::string &b)
{
    return Store::lowerAscii(a) == Store::lowerAscii(b);
}

// The register's own table and column names, quoted for SQL.
std::string quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const auto &item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A value as the report shows it: short enough for one line.
std::string shown(const Store::Value &v)
{
    if (v.isNull())
        return Errors::inRunLanguage("пусто", "empty");
    std::string text = v.toText();
    // Counts characters, not bytes: a UTF-8 continuation byte has the top bits 10 and is passed
    // over. The loop stops on the first byte of the 41st character, so the cut never splits one.
    // With 50 Cyrillic letters of two bytes each, at stops at 80 and 40 letters remain; a text of
    // exactly 40 stays whole.
    std::size_t chars = 0, at = 0;
    for (; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && ++chars > 40)
            break;
    }
    if (at < text.size())
        text = text.substr(0, at) + "…";
    for (char &c : text) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return "«" + text + "»";
}

// Counts the bytes that start a character, those whose top two bits are not 10: "Таблица" is 14
// bytes and gives 7. Size in bytes would be wrong both for the length quoted to the user and for
// lining up the report.
std::size_t utf8Length(const std::string &s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Why the store would not write the value into the column, in the report's words.
std::string whyRefused(const Store::Error &e, const Store::SchemaColumn &column, const Store::Value &raw)
{
    const std::string type = Store::upperAscii(column.type);
    // The error number selects the wording, and raw is the old file's value, since a failed
    // conversion leaves no converted one. Numbers without a case here fall back to the store's own
    // description.
    switch (e.number()) {
    case Store::ErrorNumber::Overflow:
        return inRunLanguage("число " + shown(raw) + " вне допустимого диапазона ",
                             "the number " + shown(raw) + " is out of the range ") +
               (type.find("SMALLINT") != std::string::npos
                    ? inRunLanguage("(от -32768 до 32767)", "(-32768 to 32767)")
                    : inRunLanguage("(от -2147483648 до 2147483647)", "(-2147483648 to 2147483647)"));
    case Store::ErrorNumber::TypeMismatch:
        return inRunLanguage("значение " + shown(raw) + " не является числом",
                             "the value " + shown(raw) + " is not a number");
    case Store::ErrorNumber::ValueTooLong:
        return inRunLanguage("текст длиной " + std::to_string(utf8Length(raw.toText())) +
                                 " знаков не помещается в поле (" + column.type + "); урезать его без спроса нельзя",
                             "a text of " + std::to_string(utf8Length(raw.toText())) +
                                 " characters does not fit the field (" + column.type +
                                 "); it is not cut short without asking");
    default:
        return e.description();
    }
}

// Columns that name a row in the report: the table's key, or its codes where it has no key.
std::vector<std::size_t> namingColumns(const Store::SchemaTable &table)
{
    // Positions are in schema order. The result is empty for a table with neither a primary key
    // nor a kod_ column; its rows are then named without any column.
    std::vector<std::size_t> out;
    for (std::size_t j = 0; j < table.columns.size(); ++j) {
        if (table.columns[j].primaryKey)
            out.push_back(j);
    }
    if (out.empty()) {
        for (std::size_t j = 0; j < table.columns.size(); ++j) {
            if (table.columns[j].name.rfind("kod_", 0) == 0)
                out.push_back(j);
        }
    }
    return out;
}

// The codes of the register that name a record of another table. A row whose code names no
// record is kept: the register shows such rows, and the committee decides what to do with them.
struct Reference {
    // The column is looked up in both tables, so the code must have the same name in table and in
    // target. what and whatEn are one phrase in Russian and in English.
    const char *table, *column, *target, *what, *whatEn;
};
// Each table and column named here must exist in the schema, or checkReferences raises an error
// and no plan is made. Dangling codes are reported in the order of these entries.
const Reference kReferences[] = {
    {"abitur", "kod_fac", "facultet", "нет такого факультета", "no such faculty"},
    {"abitur", "kod_spec", "spec", "нет такой специальности", "no such speciality"},
    {"abitur", "kod_otdel", "otdel", "нет такого отделения", "no such department"},
    {"abitur", "kod_form", "formobuch", "нет такой формы обучения", "no such form of study"},
    {"abitur", "kod_oplat", "oplata", "нет такой формы оплаты", "no such form of payment"},
    {"abitur", "kod_idp", "tb_prikaz", "нет такого приказа", "no such order"},
    {"spec", "kod_fac", "facultet", "нет такого факультета", "no such faculty"},
    {"raion", "kod_obl", "oblasti", "нет такой области", "no such region"},
};

// Compares exactly, unlike sameName, because both names come from the program itself and not from
// the old file.
std::size_t columnIndex(const Store::SchemaTable &table, const std::string &name)
{
    for (std::size_t j = 0; j < table.columns.size(); ++j) {
        if (table.columns[j].name == name)
            return j;
    }
    throw Store::Error(Store::ErrorNumber::FieldNotFound,
                       inRunLanguage("В таблице " + table.name + " нет поля " + name + ".",
                                     "The table " + table.name + " has no field " + name + "."),
                       kSource);
}

// Only adds to plan.danglingCodes; the rows stay as they are. For each reference it gathers the
// target's keys into a set and looks up the referring table's codes there. Positions found in the
// schema are used to index plan.tables, so the plan must already hold one entry per schema table,
// in the same order.
void checkReferences(ImportPlan &plan)
{
    const auto &schema = Store::schemaTables();
    auto find = [&](const std::string &name) -> std::size_t {
        for (std::size_t i = 0; i < schema.size(); ++i) {
            if (schema[i].name == name)
                return i;
        }
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           inRunLanguage("В схеме нет таблицы " + name + ".", "The schema has no table " + name + "."),
                           kSource);
    };
    for (const Reference &ref : kReferences) {
        const std::size_t from = find(ref.table), to = find(ref.target);
        const std::size_t column = columnIndex(schema[from], ref.column);
        const std::size_t key = columnIndex(schema[to], ref.column);
        std::set<std::int64_t> keys;
        // The keys come from the rows that will be imported, not from the old file. If a faculty
        // was refused, the applicants who name it are reported here although the old file did have
        // that record.
        for (const auto &row : plan.tables[to].rows) {
            if (!row[key].isNull())
                keys.insert(row[key].toInt64());
        }
        const auto naming = namingColumns(schema[from]);
        for (const auto &row : plan.tables[from].rows) {
            // A Null code names nothing, so it is not dangling. A row with two bad codes is met
            // once per reference and yields two lines.
            if (row[column].isNull() || keys.count(row[column].toInt64()))
                continue;
            std::string where = ref.table;
            for (std::size_t j : naming)
                where += ", " + schema[from].columns[j].name + " = " + shown(row[j]);
            plan.danglingCodes.push_back(where + ": " + ref.column + " = " + row[column].toText() + " — " +
                                         inRunLanguage(ref.what, ref.whatEn) + inRunLanguage(" (таблица ", " (table ") +
                                         ref.target + ")");
        }
    }
}

} // namespace

std::size_t ImportPlan::refusedCount() const
{
    std::size_t n = 0;
    for (const auto &t : tables)
        n += t.refused.size();
    return n;
}

// Counts the rows the plan holds for writing, so after a dry run it tells what could be imported,
// not what was.
std::size_t ImportPlan::importedCount() const
{
    std::size_t n = 0;
    for (const auto &t : tables)
        n += t.rows.size();
    return n;
}

// The result has an entry for each table of the file; one the register does not know keeps its
// columns but gets no rows, and planImport later lists it as extra. progress may be empty. A table
// of 2500 rows is reported at 1000, 2000 and 2500, and one of exactly 2000 is reported twice at
// 2000.
std::vector<LegacyTable> readLegacyTables(const JetFile &file,
                                          const std::function<void(const std::string &, std::size_t)> &progress)
{
    const auto &schema = Store::schemaTables();
    std::vector<LegacyTable> out;
    for (const JetTable &table : file.tables()) {
        out.push_back({table.name, table.columns, {}});
        // Tables the register has no place for are only listed, so their rows are not read.
        const bool wanted = std::any_of(schema.begin(), schema.end(),
                                        [&](const Store::SchemaTable &t) { return sameName(t.name, table.name); });
        if (!wanted)
            continue;
        // The reference stays valid while rows come in, since nothing is added to out until
        // readRows has returned.
        auto &rows = out.back().rows;
        file.readRows(table.name, [&](const std::vector<Store::Value> &row) {
            rows.push_back(row);
            if (progress && rows.size() % 1000 == 0)
                progress(table.name, rows.size());
        });
        if (progress)
            progress(table.name, rows.size());
    }
    return out;
}

// Works in two passes. The first only matches names and gathers what is missing, so that one error
// can name it all; the second converts the rows and relies on each table and column having been
// found. A bad row goes to refused and the work continues, while a missing table, a missing or
// unreadable column or too many applicants ends it.
ImportPlan planImport(const std::vector<LegacyTable> &legacy)
{
    const auto &schema = Store::schemaTables();
    ImportPlan plan;
    std::vector<std::string> missingTables, missingColumns;
    std::vector<const LegacyTable *> sources;
    std::vector<std::vector<std::size_t>> columnMaps;
    for (const Store::SchemaTable &table : schema) {
        const auto found = std::find_if(legacy.begin(), legacy.end(),
                                        [&](const LegacyTable &t) { return sameName(t.name, table.name); });
        sources.push_back(found == legacy.end() ? nullptr : &*found);
        // Added before the check for a missing table, so that columnMaps[i] belongs to schema[i]
        // even when the rest of the loop is skipped.
        columnMaps.emplace_back();
        if (found == legacy.end()) {
            missingTables.push_back(table.name);
            continue;
        }
        for (const Store::SchemaColumn &column : table.columns) {
            const auto at = std::find_if(found->columns.begin(), found->columns.end(),
                                         [&](const JetColumn &c) { return sameName(c.name, column.name); });
            if (at == found->columns.end())
                missingColumns.push_back(table.name + "." + column.name);
            else if (!at->readable)
                missingColumns.push_back(table.name + "." + column.name +
                                         inRunLanguage(" (тип " + at->type + " не переносится)",
                                                       " (the type " + at->type + " is not imported)"));
            // Entry j is the place of the schema's column j in an old row: if kod_fac is the old
            // table's third column, its entry is 2. For a column not found it is one past the end,
            // which is never used as an index because the error below is raised first.
            columnMaps.back().push_back(static_cast<std::size_t>(at - found->columns.begin()));
        }
        for (const JetColumn &c : found->columns) {
            if (std::none_of(table.columns.begin(), table.columns.end(),
                             [&](const Store::SchemaColumn &s) { return sameName(s.name, c.name); }))
                plan.extraColumns.push_back(found->name + "." + c.name);
        }
    }
    // Compares addresses, not names. If the file has two tables whose names differ only in letter
    // case, the first is the source and the second is listed as extra.
    for (const LegacyTable &t : legacy) {
        if (std::find(sources.begin(), sources.end(), &t) == sources.end())
            plan.extraTables.push_back(t.name);
    }
    if (!missingTables.empty() || !missingColumns.empty()) {
        std::string why =
            inRunLanguage("Файл не похож на реестр приёмной комиссии, перенос невозможен:",
                          "The file does not look like an admissions committee's register, it cannot be imported:");
        if (!missingTables.empty())
            why += inRunLanguage(" нет таблиц ", " no tables ") + joined(missingTables) +
                   (missingColumns.empty() ? "." : ";");
        if (!missingColumns.empty())
            why += inRunLanguage(" нет полей ", " no fields ") + joined(missingColumns) + ".";
        throw Store::Error(Store::ErrorNumber::ProviderError, why, kSource);
    }

    for (std::size_t i = 0; i < schema.size(); ++i) {
        const Store::SchemaTable &table = schema[i];
        const LegacyTable &source = *sources[i];
        TableImport out{table.name, source.name, source.rows.size(), {}, {}};
        const auto naming = namingColumns(table);
        std::vector<std::size_t> key;
        for (std::size_t j = 0; j < table.columns.size(); ++j) {
            if (table.columns[j].primaryKey)
                key.push_back(j);
        }
        std::map<std::vector<std::int64_t>, std::size_t> seen; // key -> row number that holds it
        for (std::size_t r = 0; r < source.rows.size(); ++r) {
            const auto &raw = source.rows[r];
            std::vector<Store::Value> row(table.columns.size());
            std::vector<std::string> problems;
            for (std::size_t j = 0; j < table.columns.size(); ++j) {
                const Store::SchemaColumn &column = table.columns[j];
                const Store::Value &value = raw.at(columnMaps[i][j]);
                // An empty value takes the column's default first, even in a required column.
                // Without a default, a required or key column makes a problem, and any other stays
                // Null.
                if (value.isNull()) {
                    if (column.defaultValue)
                        row[j] = *column.defaultValue;
                    else if (column.notNull || column.primaryKey)
                        problems.push_back(inRunLanguage(
                            "поле " + column.name + " пусто, а без него запись не может быть сохранена",
                            "the field " + column.name + " is empty, and without it the record cannot be saved"));
                    continue;
                }
                // A refused value does not end the row: the remaining columns are still checked,
                // so the report gives the row's problems together. Exceptions of other types pass
                // through and stop the plan.
                try {
                    row[j] = Store::convertForColumn(column, value);
                } catch (const Store::Error &e) {
                    problems.push_back(inRunLanguage("поле ", "the field ") + column.name + ": " +
                                       whyRefused(e, column, value));
                }
            }
            // The key is looked at only once the whole row has converted. A row refused for
            // another reason does not claim its key, so a later row with the same key can still be
            // imported.
            if (problems.empty() && !key.empty()) {
                std::vector<std::int64_t> k;
                for (std::size_t j : key)
                    k.push_back(row[j].toInt64());
                // emplace leaves an existing entry alone and returns it, so the first row keeps
                // the key. If rows 3 and 7 both have key 12, row 7 is refused and the message
                // names row 3.
                const auto [at, fresh] = seen.emplace(k, r + 1);
                if (!fresh)
                    problems.push_back(inRunLanguage("такой ключ уже есть в строке ", "the row ") +
                                       std::to_string(at->second) + inRunLanguage("", " already has this key"));
            }
            if (!problems.empty()) {
                std::string where = table.name + inRunLanguage(", строка ", ", row ") + std::to_string(r + 1);
                // Shows the old file's values, because row may hold nothing where a conversion
                // failed.
                for (std::size_t j : naming)
                    where += ", " + table.columns[j].name + " = " + shown(raw.at(columnMaps[i][j]));
                std::string why;
                for (const auto &p : problems)
                    why += (why.empty() ? "" : "; ") + p;
                out.refused.push_back(where + ": " + why);
                continue;
            }
            out.rows.push_back(std::move(row));
        }
        // Counted after refusals: of 33000 applicants with 300 refused, 32700 remain and pass.
        // Exactly kMaxApplicants is still accepted.
        if (table.name == "abitur" && out.rows.size() > kMaxApplicants)
            throw Store::Error(Store::ErrorNumber::ProviderError,
                               inRunLanguage("В файле " + std::to_string(out.rows.size()) +
                                                 " абитуриентов, а реестр вмещает не больше " +
                                                 std::to_string(kMaxApplicants) + "; перенос невозможен.",
                                             "The file holds " + std::to_string(out.rows.size()) +
                                                 " applicants, and the register holds no more than " +
                                                 std::to_string(kMaxApplicants) + "; it cannot be imported."),
                               kSource);
        plan.tables.push_back(std::move(out));
    }
    // Has to follow the loop, since a reference may point at a table that comes later in the
    // schema.
    checkReferences(plan);
    return plan;
}

// Expects a plan made by planImport: each row holds one value per schema column in the schema's
// order, which is also the order in which the statement's column list is built.
void writeImport(Store::Connection &connection, const ImportPlan &plan,
                 const std::function<void(const std::string &, std::size_t)> &progress)
{
    const auto &schema = Store::schemaTables();
    // Stands outside the try: if the transaction cannot be started, there is nothing to roll back.
    connection.execute("BEGIN");
    try {
        for (const TableImport &t : plan.tables) {
            const auto table =
                std::find_if(schema.begin(), schema.end(), [&](const auto &s) { return s.name == t.table; });
            if (table == schema.end())
                throw Store::Error(
                    Store::ErrorNumber::ProviderError,
                    inRunLanguage("В схеме нет таблицы " + t.table + ".", "The schema has no table " + t.table + "."),
                    kSource);
            // The statements name only the register's own tables and columns; every value is bound.
            // Rows go in batches of one statement each: far fewer statements to prepare.
            std::string names, marks;
            for (const auto &column : table->columns) {
                names += (names.empty() ? "" : ", ") + quoted(column.name);
                marks += marks.empty() ? "?" : ", ?";
            }
            const std::string insert = "INSERT INTO " + quoted(t.table) + " (" + names + ") VALUES ";
            constexpr std::size_t kBatch = 64;
            // 150 rows make three statements of 64, 64 and 22 rows. The text is built anew each
            // time because the last batch may be shorter. A larger batch binds more values at
            // once, already 704 for 11 columns, and the database limits how many one statement may
            // take.
            for (std::size_t from = 0; from < t.rows.size(); from += kBatch) {
                const std::size_t to = std::min(t.rows.size(), from + kBatch);
                std::string sql = insert;
                std::vector<Store::Value> params;
                params.reserve((to - from) * table->columns.size());
                for (std::size_t r = from; r < to; ++r) {
                    sql += (r == from ? "(" : ", (") + marks + ")";
                    params.insert(params.end(), t.rows[r].begin(), t.rows[r].end());
                }
                connection.execute(sql, params);
                // 1024 is 16 whole batches, so each multiple of it is met exactly; the last batch
                // is reported whatever its size.
                if (progress && (to % 1024 == 0 || to == t.rows.size()))
                    progress(t.table, to);
            }
            // The loop above does not run for an empty table, so its only report is made here.
            if (progress && t.rows.empty())
                progress(t.table, 0);
        }
        connection.execute("COMMIT");
    } catch (...) {
        // A failing ROLLBACK is swallowed so that the caller gets the error that stopped the
        // import, passed on by the throw below.
        try {
            connection.execute("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

// Works from the plan alone, and dryRun changes only the wording. target appears only in the
// heading of a real run. Sections with nothing to list are left out.
std::string importReport(const ImportPlan &plan, const std::string &source, const std::string &target, bool dryRun)
{
    std::ostringstream out;
    if (dryRun)
        out << inRunLanguage("Проверка переноса данных из " + source + " (ничего не записано)\n\n",
                             "Checking the import of the data from " + source + " (nothing is written)\n\n");
    else
        out << inRunLanguage("Перенос данных из " + source + " в " + target + "\n\n",
                             "Importing the data from " + source + " into " + target + "\n\n");
    // The width is in characters: "Всего" is 10 bytes but 5 characters and gets 7 spaces to fill
    // 12. Padding by bytes would shift the numbers that follow Russian words. A longer text is
    // left whole.
    auto pad = [](const std::string &s, std::size_t width) {
        const std::size_t n = utf8Length(s);
        return n >= width ? s : s + std::string(width - n, ' ');
    };
    auto number = [](std::size_t n, std::size_t width) {
        const std::string s = std::to_string(n);
        return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
    };
    // The headings stand over right-aligned columns 11, 12 and 10 characters wide.
    out << pad(inRunLanguage("Таблица", "Table"), 12)
        << inRunLanguage("  прочитано  перенесено  отказано\n", "       read    imported   refused\n");
    std::size_t read = 0;
    for (const TableImport &t : plan.tables) {
        out << pad(t.table, 12) << number(t.read, 11) << number(t.rows.size(), 12) << number(t.refused.size(), 10)
            << "\n";
        read += t.read;
    }
    out << pad(inRunLanguage("Всего", "Total"), 12) << number(read, 11) << number(plan.importedCount(), 12)
        << number(plan.refusedCount(), 10) << "\n";
    if (plan.refusedCount() > 0) {
        out << inRunLanguage("\nНе перенесены (строка — номер записи в таблице старого файла):\n",
                             "\nNot imported (a row is the record's number in the old file's table):\n");
        for (const TableImport &t : plan.tables) {
            for (const auto &line : t.refused)
                out << "  " << line << "\n";
        }
    }
    if (!plan.danglingCodes.empty()) {
        out << inRunLanguage("\nПеренесены как есть, хотя код не указывает ни на одну запись:\n",
                             "\nImported as they are, though the code points at no record:\n");
        for (const auto &line : plan.danglingCodes)
            out << "  " << line << "\n";
    }
    if (!plan.extraTables.empty())
        out << inRunLanguage("\nНе перенесены таблицы, которых нет в реестре: ",
                             "\nTables the register does not have, not imported: ")
            << joined(plan.extraTables) << "\n";
    if (!plan.extraColumns.empty())
        out << inRunLanguage("\nНе перенесены поля, которых нет в реестре: ",
                             "\nFields the register does not have, not imported: ")
            << joined(plan.extraColumns) << "\n";
    out << "\n";
    // Judged by refused rows alone. Rows with dangling codes are imported, so they do not change
    // this closing line.
    if (plan.refusedCount() == 0)
        out << (dryRun ? inRunLanguage("Все записи можно перенести.\n", "Every record can be imported.\n")
                       : inRunLanguage("Все записи перенесены.\n", "Every record is imported.\n"));
    else
        out << (dryRun ? inRunLanguage("Записей, которые не будут перенесены: ", "Records that will not be imported: ")
                       : inRunLanguage("Записей, которые не перенесены: ", "Records not imported: "))
            << plan.refusedCount() << ".\n";
    return out.str();
}

} // namespace Legacy
