// Copying a register file to a server, and reading who changed what: both written once over the
// record-set layer, for either backend.

#include "store/Connection.h"
#include "store/ConnectionImpl.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/Schema.h"

namespace Store {

namespace {
// Rows per INSERT: a few statements for a whole register, and far below the server's limit of
// parameters per statement.
constexpr int kRowsPerStatement = 400;

bool hasTable(Connection &connection, const std::string &table)
{
    try {
        Recordset probe;
        probe.open("select * from " + quoteIdentifier(table) + " where 1 = 0", connection, Store::Option::OpenStatic,
                   Store::Option::LockReadOnly, Store::Option::CmdText);
        return true;
    } catch (const Error &) {
        return false;
    }
}

void copyTable(Connection &source, Connection &target, const std::string &table)
{
    Recordset rows;
    rows.open("select * from " + quoteIdentifier(table), source, Option::OpenStatic, Option::LockReadOnly,
              Option::CmdText);
    const int columns = rows.fieldCount();
    std::string names, marks;
    for (int c = 0; c < columns; ++c) {
        names += (c ? ", " : "") + quoteIdentifier(rows.fieldName(c));
        marks += c ? ", ?" : "?";
    }
    const int total = rows.recordCount();
    for (int first = 0; first < total; first += kRowsPerStatement) {
        const int last = std::min(total, first + kRowsPerStatement);
        std::string sql = "INSERT INTO " + quoteIdentifier(table) + " (" + names + ") VALUES ";
        std::vector<Value> params;
        params.reserve(static_cast<std::size_t>((last - first) * columns));
        for (int r = first; r < last; ++r) {
            sql += (r == first ? "(" : ", (") + marks + ")";
            for (int c = 0; c < columns; ++c)
                params.push_back(rows.cell(r, c));
        }
        target.execute(sql, params);
    }
}
} // namespace

void copyRegister(const std::string &databaseFile, Connection &target)
{
    Connection source;
    source.openFileForTools(databaseFile);
    for (const auto &table : schemaTables())
        copyTable(source, target, table.name);
    // Keys the file once gave out stay spent: the highest the file's key counter reached, and any
    // key its history names (a deleted applicant's).
    std::int64_t spent = 0;
    const auto highest = [&](const std::string &sql) {
        Recordset rs;
        rs.open(sql, source, Option::OpenStatic, Option::LockReadOnly, Option::CmdText);
        if (rs.recordCount() > 0 && !rs.field(0).isNull())
            spent = std::max(spent, rs.field(0).toInt64());
    };
    if (hasTable(source, "sqlite_sequence"))
        highest("select max(seq) from sqlite_sequence where name = 'abitur'");
    Backend &backend = target.impl()->backend();
    if (hasTable(source, "abitur_log")) {
        copyTable(source, target, "abitur_log");
        highest("select max(kod_id) from abitur_log");
        backend.keysPastHighest("abitur_log", "kod_log", 0);
    }
    backend.keysPastHighest("abitur", "kod_id", spent);
}

std::vector<ChangeRecord> readChangeLog(Connection &connection, std::optional<std::int32_t> key)
{
    std::vector<ChangeRecord> out;
    if (!hasTable(connection, "abitur_log"))
        return out; // a register from before the log: no change recorded yet
    Recordset rs;
    rs.open("select log_time, login, kod_id, action, changes from abitur_log" +
                (key ? " where kod_id = " + std::to_string(*key) : std::string()) + " order by kod_log desc",
            connection, Option::OpenStatic, Option::LockReadOnly, Option::CmdText);
    for (int r = 0; r < rs.recordCount(); ++r)
        out.push_back({rs.cell(r, 0).toText(), rs.cell(r, 1).toText(), rs.cell(r, 2), rs.cell(r, 3).toText(),
                       rs.cell(r, 4).toText()});
    return out;
}

} // namespace Store
