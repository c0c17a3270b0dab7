#include "store/ConnectionImpl.h"
#include "store/Error.h"
#include "store/PgBackend.h"
#include "store/PgRoles.h"
#include "store/Schema.h"
#include "store/TextFold.h"

#include <libpq-fe.h>
#include <stdexcept>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
} // namespace

namespace {

void replaceOnce(std::string &text, const std::string &from, const std::string &to, bool all)
{
    auto at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("server schema: \"" + from + "\" not found in the file schema");
    do {
        text.replace(at, from.size(), to);
        at = text.find(from, at + to.size());
    } while (all && at != std::string::npos);
}

std::string utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The store's folding as one translate() call: every letter the store folds, with what it folds to.
// Built from the store's own folding, so both databases compare names alike.
std::string foldFunctionBody()
{
    std::string from, to;
    for (char32_t c = 1; c < 0x2000; ++c) {
        const std::u32string folded = foldForCompare(utf8Of(c));
        if (folded.size() == 1 && folded[0] != c) {
            from += utf8Of(c);
            to += utf8Of(folded[0]);
        }
    }
    return "SELECT translate(t, '" + from + "', '" + to + "')";
}

} // namespace

const std::string &auditSql()
{
    // The log: the server writes it, not the desks. Each stored add, change or delete of an
    // applicant, whatever made it, gets its entry in the write's own transaction, with the login
    // that connected (session_user: no SET ROLE changes it) and the server's time. The text is the
    // one the file's log holds, so both read alike: a line "column: old → new" per column in the
    // table's order, "(пусто)" for Null; an add lists every column's new value and a delete every
    // old one (so a deleted applicant can be put back from it), a change only the columns it
    // changed, and a change that changes nothing is no entry. The function runs with its owner's
    // rights: desks may only read the log.
    static const std::string sql =
        std::string("CREATE FUNCTION kerlan.abitur_audit() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                    "SET search_path = kerlan, pg_temp AS $f$\n"
                    "DECLARE\n"
                    "  old_row jsonb := CASE WHEN TG_OP <> 'INSERT' THEN to_jsonb(OLD) END;\n"
                    "  new_row jsonb := CASE WHEN TG_OP <> 'DELETE' THEN to_jsonb(NEW) END;\n"
                    "  col text;\n"
                    "  lines text[] := '{}';\n"
                    "BEGIN\n"
                    "  FOR col IN SELECT attname FROM pg_attribute WHERE attrelid = TG_RELID AND attnum > 0 "
                    "AND NOT attisdropped ORDER BY attnum LOOP\n"
                    "    CONTINUE WHEN TG_OP = 'UPDATE' AND (old_row -> col) IS NOT DISTINCT FROM (new_row -> col);\n"
                    "    lines := lines || (col || ': ' || CASE WHEN old_row IS NULL THEN '' ELSE coalesce(old_row ->> "
                    "col, '") +
        kLogNull + "') END || '" + kLogArrow +
        "' || CASE WHEN new_row IS NULL THEN '' ELSE coalesce(new_row ->> col, '" + kLogNull +
        "') END);\n"
        "  END LOOP;\n"
        "  IF cardinality(lines) = 0 THEN RETURN NULL; END IF;\n"
        "  INSERT INTO abitur_log (log_time, login, kod_id, action, changes) VALUES ("
        "to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS'), session_user, "
        "(coalesce(new_row, old_row) ->> 'kod_id')::integer, "
        "CASE TG_OP WHEN 'INSERT' THEN 'add' WHEN 'UPDATE' THEN 'change' ELSE 'delete' END, "
        "array_to_string(lines, E'\\n'));\n"
        "  RETURN NULL;\n"
        "END $f$;\n"
        "REVOKE ALL ON FUNCTION kerlan.abitur_audit() FROM PUBLIC;\n"
        "CREATE TRIGGER abitur_audit AFTER INSERT OR UPDATE OR DELETE ON kerlan.abitur "
        "FOR EACH ROW EXECUTE FUNCTION kerlan.abitur_audit();\n";
    return sql;
}

const std::string &saveTokensSql()
{
    // Each desk's last write that changed a row leaves its random token here in the write's own
    // transaction (an add also the new row's key), so that a desk whose connection broke while the
    // write was being committed can ask the server whether it was (see PgBackend::settleLostWrite).
    // A desk sees and deletes only its own tokens and cannot write another's name; it changes none.
    static const std::string sql = "CREATE TABLE kerlan.last_save (token uuid PRIMARY KEY, desk name NOT NULL "
                                   "DEFAULT session_user, made timestamptz NOT NULL DEFAULT now(), row_key text);\n"
                                   "ALTER TABLE kerlan.last_save ENABLE ROW LEVEL SECURITY;\n"
                                   "CREATE POLICY own_tokens ON kerlan.last_save USING (desk = session_user) "
                                   "WITH CHECK (desk = session_user);\n";
    return sql;
}

std::string serverSchemaSql()
{
    std::string tables = schemaSql();
    tables += logTableSql();
    replaceOnce(tables, "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                true);
    replaceOnce(tables, "VARCHAR(255) COLLATE NOCASE", "kerlan.name_text", true);
    // Names: "=", "<>", LIKE and NOT LIKE fold letter case and ё as the store does; in LIKE only
    // "%" is a wildcard. The operators take the domain on both sides, so the server picks them for
    // a name column compared with a literal or a parameter; sorting uses the root Unicode order,
    // which also puts ё with е and capitals with small letters.
    // The limit: once per statement the counter row takes the rows added or deleted; its row lock
    // makes desks adding at the same moment take turns, so the total each sees is exact. The
    // functions run with their owner's rights; desks need none on the counter.
    const std::string limit =
        std::string("CREATE TABLE kerlan.abitur_count (n integer NOT NULL);\n"
                    "INSERT INTO kerlan.abitur_count VALUES (0);\n"
                    "CREATE FUNCTION kerlan.abitur_added() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                    "SET search_path = kerlan, pg_temp AS $f$\n"
                    "DECLARE total integer;\n"
                    "BEGIN\n"
                    "  UPDATE abitur_count SET n = n + (SELECT count(*) FROM added) RETURNING n INTO total;\n"
                    "  IF total > ") +
        std::to_string(kMaxApplicants) + " THEN RAISE EXCEPTION '" + kApplicantLimitMessage +
        "'; END IF;\n"
        "  RETURN NULL;\n"
        "END $f$;\n"
        "CREATE FUNCTION kerlan.abitur_removed() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
        "SET search_path = kerlan, pg_temp AS $f$\n"
        "BEGIN\n"
        "  UPDATE abitur_count SET n = n - (SELECT count(*) FROM removed);\n"
        "  RETURN NULL;\n"
        "END $f$;\n"
        "CREATE TRIGGER abitur_added AFTER INSERT ON kerlan.abitur REFERENCING NEW TABLE AS added "
        "FOR EACH STATEMENT EXECUTE FUNCTION kerlan.abitur_added();\n"
        "CREATE TRIGGER abitur_removed AFTER DELETE ON kerlan.abitur REFERENCING OLD TABLE AS removed "
        "FOR EACH STATEMENT EXECUTE FUNCTION kerlan.abitur_removed();\n";
    return "CREATE SCHEMA kerlan;\n"
           "CREATE FUNCTION kerlan.fold(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$" +
           foldFunctionBody() +
           "$f$;\n"
           "CREATE DOMAIN kerlan.name_text AS varchar(255) COLLATE \"und-x-icu\";\n"
           "CREATE FUNCTION kerlan.name_eq(a kerlan.name_text, b kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT kerlan.fold(a) = kerlan.fold(b)$f$;\n"
           "CREATE FUNCTION kerlan.name_ne(a kerlan.name_text, b kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT kerlan.fold(a) <> kerlan.fold(b)$f$;\n"
           "CREATE FUNCTION kerlan.name_like(a kerlan.name_text, p kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT kerlan.fold(a) LIKE "
           "replace(replace(kerlan.fold(p), '\\', '\\\\'), '_', '\\_')$f$;\n"
           "CREATE FUNCTION kerlan.name_not_like(a kerlan.name_text, p kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT NOT kerlan.name_like(a, p)$f$;\n"
           "CREATE OPERATOR kerlan.= (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_eq, COMMUTATOR = OPERATOR(kerlan.=), NEGATOR = OPERATOR(kerlan.<>));\n"
           "CREATE OPERATOR kerlan.<> (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_ne, COMMUTATOR = OPERATOR(kerlan.<>), NEGATOR = OPERATOR(kerlan.=));\n"
           "CREATE OPERATOR kerlan.~~ (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_like, NEGATOR = OPERATOR(kerlan.!~~));\n"
           "CREATE OPERATOR kerlan.!~~ (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_not_like, NEGATOR = OPERATOR(kerlan.~~));\n" +
           tables + limit + auditSql() + saveTokensSql();
}

bool PgBackend::logsByItself()
{
    if (!m_logsByItself) {
        const PgResultHandle r =
            run("SELECT 1 FROM pg_trigger WHERE tgname = 'abitur_audit' AND tgrelid = "
                "to_regclass('kerlan.abitur')",
                inRunLanguage("Ошибка чтения описания базы", "Reading the database's description failed"));
        m_logsByItself = PQntuples(r.get()) > 0;
    }
    return *m_logsByItself;
}

void createServerDatabase(const ServerLogin &login)
{
    PgBackend backend(login, false);
    Transaction tx(backend);
    const PgResultHandle existing =
        backend.run("SELECT 1 FROM pg_namespace WHERE nspname = 'kerlan'",
                    inRunLanguage("Ошибка чтения описания базы", "Reading the database's description failed"));
    if (PQntuples(existing.get()) > 0)
        throw Error(
            ErrorNumber::ProviderError,
            inRunLanguage("В базе данных " + backend.serverName() + " уже есть таблицы Kerlan; она не изменена.",
                          "The database " + backend.serverName() + " already has Kerlan tables; it is not changed."),
            kSource);
    backend.run(serverSchemaSql(), inRunLanguage("Ошибка создания таблиц", "Creating the tables failed"));
    tx.commit();
}

ServerRolesMade createServerDatabase(const ServerLogin &admin, const ServerRoles &roles,
                                     const std::function<void(Connection &)> &fill)
{
    Connection connection;
    connection.impl()->openServerForSetUp(admin);
    auto &backend = static_cast<PgBackend &>(connection.impl()->backend());
    ServerRolesMade made{roles.group};
    connection.inOneTransaction([&] {
        const PgResultHandle existing =
            backend.run("SELECT 1 FROM pg_namespace WHERE nspname = 'kerlan'",
                        inRunLanguage("Ошибка чтения описания базы", "Reading the database's description failed"));
        if (PQntuples(existing.get()) > 0)
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage(
                            "В базе данных " + backend.serverName() + " уже есть таблицы Kerlan; она не изменена.",
                            "The database " + backend.serverName() + " already has Kerlan tables; it is not changed."),
                        kSource);
        requireRoleMaking(backend);
        backend.run(serverSchemaSql(), inRunLanguage("Ошибка создания таблиц", "Creating the tables failed"));
        if (made.group.empty())
            made.group = std::string(PQdb(backend.conn())) + "_desks";
        makeDeskGroup(backend, made.group);
        if (!roles.login.empty())
            made.loginExisted = addDeskLogin(backend, made.group, roles.login, roles.password) == DeskAdded::Granted;
        // What set-up copies in is no clerk's change: a moved register brings its own history.
        if (fill) {
            backend.run("ALTER TABLE kerlan.abitur DISABLE TRIGGER abitur_audit",
                        inRunLanguage("Ошибка создания таблиц", "Creating the tables failed"));
            fill(connection);
            backend.run("ALTER TABLE kerlan.abitur ENABLE TRIGGER abitur_audit",
                        inRunLanguage("Ошибка создания таблиц", "Creating the tables failed"));
        }
    });
    return made;
}

} // namespace Store
