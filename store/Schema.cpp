#include "store/Schema.h"

#include "store/ColumnInfo.h"
#include "store/Error.h"
#include "store/SqliteBackend.h"

#include <sqlite3.h>

namespace Store {

// Codes are SMALLINT (16-bit), kod_id INTEGER (32-bit, assigned by the store, never reused thanks
// to AUTOINCREMENT). Text columns carry their length limit; the store enforces it on writes.
// Text columns the program never writes empty are still nullable, so that a file from elsewhere
// with a missing value can be opened and the reading routine reports the empty field.
// abitur's column order matters: family, name and otch are columns 4 to 6.
// Names compared or sorted by the program use NOCASE, which the store replaces on its connections by
// a Unicode-aware comparison (letter case and ё/е ignored). No index may cover such a column: an
// index built under another tool's NOCASE would disagree with the store's order. What finds an
// applicant of the same full name is an index on the lengths of the three names instead: letter
// case and ё/е never change a length, and length and trim mean the same to every tool.
// The statistics count the register by its five codes with the scores: abitur_for_statistics
// holds all of them in that order, so the count reads the index alone and sorts nothing.
// The export lists the applicants of one payment/form pair (of one order, or of one faculty) by
// faculty, specialty, department and key: abitur_by_pair (with the order) and abitur_for_export
// (without it, or with the faculty) hold the rows in that order, so the export reads them without
// sorting; the key is the rowid, which every index ends with.
const std::string &schemaSql()
{
    static const std::string sql = R"sql(
CREATE TABLE facultet (
    kod_fac SMALLINT NOT NULL PRIMARY KEY,
    facultet VARCHAR(255)
);
CREATE TABLE spec (
    kod_spec SMALLINT NOT NULL PRIMARY KEY,
    name_spec VARCHAR(255),
    shifr_spec VARCHAR(50),
    kod_fac SMALLINT NOT NULL
);
CREATE INDEX spec_by_facultet ON spec (kod_fac, kod_spec);
CREATE TABLE otdel (
    kod_otdel SMALLINT NOT NULL PRIMARY KEY,
    otdel_kr VARCHAR(50)
);
CREATE TABLE formobuch (
    kod_form SMALLINT NOT NULL PRIMARY KEY,
    form_obuch VARCHAR(100)
);
CREATE TABLE oplata (
    kod_oplat SMALLINT NOT NULL PRIMARY KEY,
    form_oplat VARCHAR(100)
);
CREATE TABLE tb_prikaz (
    kod_idp SMALLINT NOT NULL PRIMARY KEY,
    prikaz_n VARCHAR(50)
);
CREATE TABLE abitur (
    kod_id INTEGER PRIMARY KEY AUTOINCREMENT,
    kod_fac SMALLINT,
    kod_spec SMALLINT,
    family VARCHAR(255) COLLATE NOCASE,
    name VARCHAR(255) COLLATE NOCASE,
    otch VARCHAR(255) COLLATE NOCASE,
    kod_otdel SMALLINT,
    kod_form SMALLINT,
    kod_oplat SMALLINT,
    kod_idp SMALLINT,
    kol_bal SMALLINT
);
CREATE INDEX abitur_by_pair ON abitur (kod_oplat, kod_form, kod_idp, kod_fac, kod_spec, kod_otdel);
CREATE INDEX abitur_for_export ON abitur (kod_oplat, kod_form, kod_fac, kod_spec, kod_otdel);
CREATE INDEX abitur_by_name_lengths ON abitur (length(trim(family)), length(trim(name)), length(trim(otch)));
CREATE INDEX abitur_for_statistics ON abitur (kod_fac, kod_spec, kod_otdel, kod_form, kod_oplat, kol_bal);
CREATE TABLE prikaz (
    kod_oplat SMALLINT NOT NULL,
    kod_form SMALLINT NOT NULL,
    prikaz VARCHAR(4000),
    osnov VARCHAR(4000),
    rector VARCHAR(4000),
    preds VARCHAR(4000),
    data_p VARCHAR(255),
    otvet VARCHAR(255),
    txt_act VARCHAR(255)
);
CREATE INDEX prikaz_by_pair ON prikaz (kod_oplat, kod_form);
CREATE TABLE oblasti (
    kod_obl SMALLINT NOT NULL PRIMARY KEY,
    obl VARCHAR(255) COLLATE NOCASE
);
CREATE TABLE raion (
    kod_raion SMALLINT,
    raion VARCHAR(255) COLLATE NOCASE,
    kod_obl SMALLINT
);
CREATE INDEX raion_by_oblast ON raion (kod_obl);
)sql";
    return sql;
}

const std::vector<SchemaTable> &schemaTables()
{
    static const std::vector<SchemaTable> tables = [] {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
        SqliteHandle db(raw);
        if (rc != SQLITE_OK || sqlite3_exec(db.get(), schemaSql().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage("Не удаётся прочитать описание таблиц базы.",
                                      "Cannot read the description of the database's tables."),
                        "Kerlan.Store");
        std::vector<SchemaTable> out;
        SqliteStatement names(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid");
        while (names.step())
            out.push_back({names.column(0).toText(), {}});
        for (SchemaTable &table : out) {
            SqliteStatement info(db.get(), "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
                                           "ORDER BY cid");
            info.bind({Value(table.name)});
            while (info.step()) {
                SchemaColumn column{info.column(0).toText(), info.column(1).toText(), info.column(2).toInt64() != 0,
                                    info.column(4).toInt64() != 0, std::nullopt};
                if (const Value dflt = info.column(3); !dflt.isNull()) {
                    SqliteStatement eval(db.get(), "SELECT " + dflt.toText());
                    eval.step();
                    column.defaultValue = eval.column(0);
                }
                table.columns.push_back(std::move(column));
            }
        }
        return out;
    }();
    return tables;
}

std::size_t declaredTextLimit(const std::string &table, const std::string &column)
{
    for (const SchemaTable &t : schemaTables())
        if (t.name == table)
            for (const SchemaColumn &c : t.columns)
                if (c.name == column) {
                    const ColumnInfo info = ColumnInfo::fromDescription({c.name, "", c.name, c.type});
                    return info.kind == ColumnInfo::Kind::Text ? info.maxLength : 0;
                }
    return 0;
}

Value convertForColumn(const SchemaColumn &column, const Value &value)
{
    return convertForColumn(ColumnInfo::fromDescription({column.name, "", column.name, column.type}), value);
}

const std::string &logTableSql()
{
    static const std::string sql = R"sql(
CREATE TABLE IF NOT EXISTS abitur_log (
    kod_log INTEGER PRIMARY KEY AUTOINCREMENT,
    log_time VARCHAR(30) NOT NULL,
    login VARCHAR(255) NOT NULL,
    kod_id INTEGER,
    action VARCHAR(10) NOT NULL,
    changes TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS abitur_log_by_applicant ON abitur_log (kod_id, kod_log);
CREATE INDEX IF NOT EXISTS abitur_log_by_login ON abitur_log (login, kod_log);
CREATE INDEX IF NOT EXISTS abitur_log_by_time ON abitur_log (log_time);
CREATE INDEX IF NOT EXISTS abitur_log_deletes ON abitur_log (kod_id, kod_log) WHERE action = 'delete';
)sql";
    return sql;
}

const char *const kApplicantLimitMessage =
    "В реестре уже 32767 абитуриентов, больше программа не вмещает; новый абитуриент не добавлен.";

const std::string &applicantLimitSql()
{
    static const std::string sql = std::string(R"sql(
CREATE TABLE abitur_count (n INTEGER NOT NULL);
INSERT INTO abitur_count VALUES (0);
CREATE TRIGGER abitur_limit BEFORE INSERT ON abitur WHEN (SELECT n FROM abitur_count) >= 32767
BEGIN SELECT RAISE(ABORT, ')sql") + kApplicantLimitMessage +
                                   R"sql('); END;
CREATE TRIGGER abitur_counted_in AFTER INSERT ON abitur BEGIN UPDATE abitur_count SET n = n + 1; END;
CREATE TRIGGER abitur_counted_out AFTER DELETE ON abitur BEGIN UPDATE abitur_count SET n = n - 1; END;
)sql";
    return sql;
}

} // namespace Store
