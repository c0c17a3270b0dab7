// A committee's whole register moved in from a Jet 4 file written by another Jet writer (the ten
// tables, 3,000 applicants, names in mixed letter case as old files have them): kerlan-initdb
// --import run as the administrator runs it, then every row of the new register compared with
// what mdb-tools' mdb-export reads from the old file.

#include "ToolEnvironment.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const QString kOldFile = QStringLiteral(KERLAN_JET_FIXTURES "/register-3000.mdb");

using Row = std::vector<std::string>;
struct Table {
    std::vector<std::string> columns; // as the old file names them
    std::vector<Row> rows;
};

// The rows of a CSV text as mdb-export writes it: fields split by commas, texts in double quotes
// (a quote doubled inside), line ends inside a quoted text kept.
std::vector<Row> parseCsv(const std::string &text)
{
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted()) << program.toStdString();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().toStdString();
}

// One table of the old file as mdb-export reads it.
Table exported(const QString &table)
{
    std::vector<Row> rows = parseCsv(run(QStringLiteral("mdb-export"), {kOldFile, table}));
    Table out;
    if (rows.empty())
        return out;
    out.columns = rows.front();
    out.rows.assign(rows.begin() + 1, rows.end());
    return out;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The same columns of the new register's table, every value as text.
std::vector<Row> stored(const Store::Connection &cn, const std::string &table, const std::vector<std::string> &columns)
{
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < columns.size(); ++c)
        sql.append(c ? ", " : "").append(lower(columns[c]));
    sql.append(" FROM ").append(table);
    Store::Recordset rs;
    rs.open(sql, cn, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    std::vector<Row> rows;
    for (; !rs.eof(); rs.moveNext()) {
        Row row;
        for (int c = 0; c < rs.fieldCount(); ++c)
            row.push_back(rs.field(c).isNull() ? std::string() : rs.field(c).toText());
        rows.push_back(std::move(row));
    }
    return rows;
}

// Line ends as the comparison sees them: mdb-export and the register may differ only in CR.
Row withoutCr(Row row)
{
    for (std::string &field : row)
        field.erase(std::remove(field.begin(), field.end(), '\r'), field.end());
    return row;
}

TEST(JetRegisterImport, movesEveryRowOfAThreeThousandApplicantRegisterAsMdbToolsReadsIt)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("kerlan"));
    QProcess initdb;
    initdb.setProcessEnvironment(toolEnvironment(home));
    initdb.start(QStringLiteral(KERLAN_INITDB),
                 {folder, QStringLiteral("--import"), kOldFile, QStringLiteral("--user"), QStringLiteral("clerk")});
    ASSERT_TRUE(initdb.waitForStarted());
    initdb.write("пароль\n");
    initdb.closeWriteChannel();
    ASSERT_TRUE(initdb.waitForFinished(120000));
    const QString report = QString::fromUtf8(initdb.readAllStandardOutput() + initdb.readAllStandardError());
    ASSERT_EQ(initdb.exitCode(), 0) << report.toStdString(); // every row moved

    Store::Connection cn;
    cn.open(
        ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QDir(folder).filePath(QStringLiteral("data/pk_base.mdb")) +
         ";Persist Security Info=False;Jet OLEDB:System database=" +
         QDir(folder).filePath(QStringLiteral("system.mdw")))
            .toStdString(),
        "clerk", "пароль");

    // The old file's table names, and how many rows each holds.
    const std::map<std::string, std::size_t> tables{
        {"Facultet", 5},  {"spec", 13},     {"otdel", 2},  {"formobuch", 3}, {"oplata", 2},
        {"tb_prikaz", 3}, {"ABITUR", 3000}, {"prikaz", 2}, {"oblasti", 7},   {"raion", 20}};
    std::map<std::string, Table> old;
    for (const auto &[name, count] : tables) {
        SCOPED_TRACE(name);
        Table table = exported(QString::fromStdString(name));
        ASSERT_EQ(table.rows.size(), count);
        std::vector<Row> expected, actual;
        for (const Row &row : table.rows)
            expected.push_back(withoutCr(row));
        for (const Row &row : stored(cn, lower(name), table.columns))
            actual.push_back(withoutCr(row));
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r)
            ASSERT_EQ(actual[r], expected[r]) << "row " << r;
        old[name] = std::move(table);
    }

    // A few values as mdb-export printed them once, so that the comparison above cannot agree
    // with a reader that goes wrong in the same way: the first and last applicants with their
    // keys, the mixed-case columns ABITUR.Kod_ID and Family, and a text holding a line break.
    const std::vector<Row> applicants = stored(cn, "abitur", old["ABITUR"].columns);
    const Row first{"1", "2", "21", "Мамбетов", "Бакыт", "Маратович", "2", "1", "2", "3", "234"};
    const Row last{"3000", "2", "23", "Сидорова", "Жылдыз", "Петровна", "2", "3", "2", "3", "203"};
    EXPECT_EQ(old["ABITUR"].columns, (Row{"Kod_ID", "kod_fac", "kod_spec", "Family", "name", "otch", "kod_otdel",
                                          "kod_form", "kod_oplat", "kod_idp", "kol_bal"}));
    EXPECT_NE(std::find(applicants.begin(), applicants.end(), first), applicants.end());
    EXPECT_NE(std::find(applicants.begin(), applicants.end(), last), applicants.end());
    const std::vector<Row> orders = stored(cn, "prikaz", {"kod_oplat", "kod_form", "rector"});
    EXPECT_NE(
        std::find(orders.begin(), orders.end(), Row{"1", "1", "Ректору университета\r\nпрофессору Абдрахманову А. А."}),
        orders.end());
    // New applicants are numbered past the highest key moved in.
    Store::Recordset highest;
    highest.open("SELECT MAX(kod_id) FROM abitur", cn, Store::Option::OpenStatic, Store::Option::LockReadOnly,
                 Store::Option::CmdText);
    EXPECT_EQ(highest.field(0).toText(), "3000");
}

} // namespace
