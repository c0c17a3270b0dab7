/*
 * Turns an edited record-set row into one INSERT, UPDATE or DELETE whose WHERE clause repeats the
 * values read earlier, so a row that has changed in those values is not matched. Where the backend
 * logs by itself, the statement is first offered to it to run alone; if that yields no result, or
 * the backend keeps no log, the write runs in an explicit Transaction. Inside that transaction,
 * writes to the applicants' table are passed to record, which writes the log entry or leaves it to
 * the server and tells the other desks. A write that does not hit exactly one row raises
 * RowChanged before the commit is reached. The writer holds references to the backend and the
 * record-set data, so both must outlive it.
 */
#include "store/RowWriter.h"

#include "store/Error.h"
#include "store/Schema.h"
#include "store/TextFold.h"

namespace Store {

namespace {
[[noreturn]] void raise(std::int32_t number, const std::string &description)
{
    throw Error(number, description, "Kerlan.Store");
}

bool isApplicants(const std::string &table)
{
    // Table names are compared without regard to ASCII case, so the spelling a query used does not
    // decide whether a write is logged.
    return lowerAscii(table) == "abitur";
}

std::string shown(const Value &v)
{
    return v.isNull() ? kLogNull : v.toText();
}
} // namespace

std::string RowWriter::logText(const std::string &action, const std::vector<Value> &before,
                               const std::vector<Value> &after, const std::set<std::size_t> &columns, Value &key) const
{
    const auto &info = m_data.columns;
    std::string changes;
    for (std::size_t i = 0; i < info.size(); ++i) {
        // In a join, columns of other tables appear in the same row; they are no part of the
        // applicant's entry.
        if (!isApplicants(info[i].table))
            continue;
        // Comes before the filter on columns, so the key is found even when it is not among the
        // changed columns. The new row is preferred, since an add has no old one.
        if (lowerAscii(info[i].origin) == "kod_id")
            key = after.empty() ? before[i] : after[i];
        if (!columns.count(i))
            continue;
        // An empty vector means that side of the write does not exist, as before does for an add;
        // it must not be indexed.
        const Value old = before.empty() ? Value() : before[i];
        const Value now = after.empty() ? Value() : after[i];
        if (action == "change" && old == now)
            continue;
        // One line per column, old value, arrow, new value. A side that does not exist is left
        // blank, while a stored Null is shown as kLogNull, so the two can be told apart.
        changes += (changes.empty() ? "" : "\n") + info[i].origin + ": " + (before.empty() ? "" : shown(old)) +
                   kLogArrow + (after.empty() ? "" : shown(now));
    }
    return changes;
}

void RowWriter::log(const std::string &action, const std::vector<Value> &before, const std::vector<Value> &after,
                    const std::set<std::size_t> &columns)
{
    // Stays Null when the record set has no kod_id column of the applicants' table.
    Value key;
    const std::string changes = logText(action, before, after, columns, key);
    // A change that changes nothing (a change opened and accepted untouched) is no event: nothing
    // is logged and no other desk is told.
    if (action == "change" && changes.empty())
        return;
    record(action, key, changes);
}

void RowWriter::record(const std::string &action, const Value &key, const std::string &changes)
{
    // A server that keeps the log by its own triggers takes no entry from a desk.
    if (m_backend.logsByItself()) {
        // The entry itself comes from the server, but the other desks still have to be told.
        m_backend.tellOtherDesks(action);
        return;
    }
    // Has to come before the prepare, because the INSERT names the log table.
    m_backend.ensureLogTable();
    // The time is spliced in as an SQL expression of the backend, so it is not among the bound
    // values: four placeholders, four values.
    const auto st = m_backend.prepare("INSERT INTO abitur_log (log_time, login, kod_id, action, changes) VALUES (" +
                                      m_backend.currentTimeSql() + ", ?, ?, ?, ?)");
    st->bind({Value(m_backend.login()), key, Value(action), Value(changes)});
    st->step();
    m_backend.tellOtherDesks(action);
}

std::string RowWriter::singleTable() const
{
    std::string table;
    for (const auto &c : m_data.columns) {
        // A column without a base table, such as a computed one, does not count against the single
        // table.
        if (c.table.empty())
            continue;
        if (table.empty())
            table = c.table;
        else if (lowerAscii(table) != lowerAscii(c.table))
            raise(ErrorNumber::NotUpdatable,
                  inRunLanguage("Набор записей построен по нескольким таблицам; строку нельзя удалить.",
                                "The record set is built on several tables; the row cannot be deleted."));
    }
    if (table.empty())
        raise(ErrorNumber::NotUpdatable,
              inRunLanguage("Набор записей не связан с таблицей; строку нельзя изменить.",
                            "The record set is not tied to a table; the row cannot be changed."));
    return table;
}

std::string RowWriter::tableOf(const std::set<std::size_t> &changed) const
{
    std::string table;
    // Only the changed columns matter here: a record set joined from two tables can still be saved
    // as long as the edits stay within one of them.
    for (std::size_t i : changed) {
        if (table.empty())
            table = m_data.columns[i].table;
        else if (lowerAscii(table) != lowerAscii(m_data.columns[i].table))
            raise(ErrorNumber::NotUpdatable,
                  inRunLanguage("Изменены поля разных таблиц; такую запись сохранить нельзя.",
                                "Fields of different tables were changed; such a record cannot be saved."));
    }
    return table.empty() ? singleTable() : table;
}

RowWriter::RowCondition RowWriter::rowCondition(const std::vector<Value> &row, const std::string &table,
                                                const std::set<std::size_t> &changed) const
{
    const auto &columns = m_data.columns;
    const auto keys = m_backend.primaryKey(table);
    std::set<std::size_t> use;
    // The key is usable only if the table has one and the result holds each of its columns. With a
    // key of two columns and only one of them read, haveKey ends up false.
    bool haveKey = !keys.empty();
    for (const auto &key : keys) {
        bool found = false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].table == table && lowerAscii(columns[i].origin) == lowerAscii(key)) {
                use.insert(i);
                found = true;
                break;
            }
        }
        haveKey = haveKey && found;
    }
    if (!haveKey) {
        // A partial key could match several rows, so it is dropped and the columns read from the
        // table identify the row together.
        use.clear();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].table == table)
                use.insert(i);
    }
    // The changed columns are compared by their original values as well, so a row whose key still
    // matches but whose edited field was altered elsewhere is not found.
    use.insert(changed.begin(), changed.end());
    RowCondition cond;
    std::set<std::string> done;
    for (std::size_t i : use) {
        // The same base column may be selected twice; one comparison is enough.
        if (!done.insert(lowerAscii(columns[i].origin)).second)
            continue;
        if (!cond.sql.empty())
            cond.sql += " AND ";
        const std::string quoted = quoteIdentifier(columns[i].origin);
        // In SQL a comparison with NULL is never true, so a Null needs IS NULL and takes no
        // parameter. The other values are pushed in the order their conditions are written, which
        // is the order they are bound in.
        if (row[i].isNull()) {
            cond.sql += quoted + " IS NULL";
        } else {
            cond.sql += m_backend.sameValueCondition(quoted, columns[i].kind == ColumnInfo::Kind::Text);
            cond.params.push_back(row[i]);
        }
    }
    if (cond.sql.empty())
        raise(ErrorNumber::NotUpdatable,
              inRunLanguage("Строку нельзя изменить: в наборе нет столбцов таблицы.",
                            "The row cannot be changed: the set has no columns of the table."));
    // Without a key two rows may be equal in all columns compared. The subquery picks one by its
    // row identity; otherwise both would be written, the count would be 2 and the write would be
    // refused.
    if (!haveKey) {
        const std::string id = m_backend.rowIdentity();
        cond.sql = id + " = (SELECT " + id + " FROM " + quoteIdentifier(table) + " WHERE " + cond.sql + " LIMIT 1)";
    }
    return cond;
}

std::vector<Value> RowWriter::insert(const std::string &table, const std::set<std::size_t> &changed,
                                     const std::vector<Value> &values)
{
    const auto &columns = m_data.columns;
    std::vector<std::string> names, readBack;
    std::vector<Value> params;
    for (std::size_t i : changed) {
        names.push_back(columns[i].origin);
        params.push_back(values[i]);
    }
    // mapped and readBack are filled side by side: stored value k belongs to record-set column
    // mapped[k]. Reading back lets the caller see what the database holds, including columns that
    // were not set here.
    std::vector<std::size_t> mapped;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (lowerAscii(columns[i].table) != lowerAscii(table))
            continue;
        readBack.push_back(columns[i].origin);
        mapped.push_back(i);
    }
    // Starts as all Null; columns of other tables stay that way.
    std::vector<Value> row(columns.size());
    const auto place = [&](const std::vector<Value> &stored) {
        for (std::size_t k = 0; k < mapped.size(); ++k)
            row[mapped[k]] = stored[k];
    };
    // Where the database logs by itself the add is the transaction's only statement, and goes with
    // its commit.
    if (m_backend.logsByItself())
        if (const auto stored =
                m_backend.insertAlone(table, names, params, readBack, isApplicants(table) ? "add" : "")) {
            place(*stored);
            return row;
        }
    // Reached when the store keeps the log, or when insertAlone returned no result.
    Transaction tx(m_backend);
    place(m_backend.insertRow(table, names, params, readBack));
    // All mapped columns are listed, not just those the user filled in, so the entry shows the row
    // as it was stored.
    if (isApplicants(table))
        log("add", {}, row, std::set<std::size_t>(mapped.begin(), mapped.end()));
    tx.commit();
    return row;
}

void RowWriter::update(const std::string &table, const std::vector<Value> &row, const std::set<std::size_t> &changed,
                       const std::vector<Value> &values)
{
    // Built from the row as it was read, not from the new values; the new ones go only into SET.
    const RowCondition cond = rowCondition(row, table, changed);
    std::string sets;
    std::vector<Value> params;
    for (std::size_t i : changed) {
        sets += (sets.empty() ? "" : ", ") + quoteIdentifier(m_data.columns[i].origin) + " = ?";
        params.push_back(values[i]);
    }
    // SET stands before WHERE in the statement, so its parameters must come first.
    params.insert(params.end(), cond.params.begin(), cond.params.end());
    const std::string sql = "UPDATE " + quoteIdentifier(table) + " SET " + sets + " WHERE " + cond.sql;
    // The row as it should look afterwards, needed for the comparison of old and new values in the
    // log text.
    std::vector<Value> after = row;
    for (std::size_t i : changed)
        after[i] = values[i];
    const auto refused = [] {
        raise(ErrorNumber::RowChanged,
              inRunLanguage("Запись не сохранена: после того как её прочитали, её изменили или удалили на "
                            "другом рабочем месте или в другом окне; ничего не записано.",
                            "The record is not saved: after it was read, it was changed or deleted at "
                            "another desk or in another window; nothing is written."));
    };
    // Where the database logs by itself the change is the transaction's only statement: it goes
    // with its commit, and a change that finds no row has stored nothing.
    if (m_backend.logsByItself()) {
        Value key;
        // The text is built only to learn whether an applicant's value really changes; if none
        // does, an empty action is passed. The key is not used on this path.
        const bool tells = isApplicants(table) && !logText("change", row, after, changed, key).empty();
        if (const auto written = m_backend.writeAlone(sql, params, tells ? "change" : "")) {
            if (*written != 1)
                refused();
            return;
        }
    }
    Transaction tx(m_backend);
    const auto st = m_backend.prepare(sql);
    st->bind(params);
    st->step();
    // No row found means that the key or one of the compared values no longer matches. The
    // exception leaves before the log entry and the commit.
    if (st->changes() != 1)
        refused();
    if (isApplicants(table))
        log("change", row, after, changed);
    tx.commit();
}

void RowWriter::remove(const std::string &table, const std::vector<Value> &row)
{
    // A delete compares every column it read, not just the key: deleting a row someone else
    // changed meanwhile would throw their change away unseen.
    std::set<std::size_t> all;
    // Passing these columns as the changed ones makes rowCondition compare them all, even when the
    // key alone would identify the row.
    for (std::size_t i = 0; i < m_data.columns.size(); ++i)
        if (lowerAscii(m_data.columns[i].table) == lowerAscii(table))
            all.insert(i);
    const RowCondition cond = rowCondition(row, table, all);
    const std::string sql = "DELETE FROM " + quoteIdentifier(table) + " WHERE " + cond.sql;
    const auto refused = [] {
        raise(ErrorNumber::RowChanged,
              inRunLanguage("Запись не удалена: после того как её прочитали, её изменили или удалили на "
                            "другом рабочем месте или в другом окне; ничего не удалено.",
                            "The record is not deleted: after it was read, it was changed or deleted "
                            "at another desk or in another window; nothing is deleted."));
    };
    if (m_backend.logsByItself()) {
        // An empty result means the backend did not run the statement by itself, and the
        // transaction below does the work; a count, even zero, means it was run.
        if (const auto written = m_backend.writeAlone(sql, cond.params, isApplicants(table) ? "delete" : "")) {
            if (*written != 1)
                refused();
            return;
        }
    }
    Transaction tx(m_backend);
    // The log keeps every column of the stored row, also those the record set did not read: the
    // applicant is made again from them when the delete is undone. (A server's log reads them
    // itself.)
    Value key;
    std::string changes;
    if (isApplicants(table) && !m_backend.logsByItself()) {
        // Has to run before the delete, while the row still exists, and uses the same condition so
        // that it reads the row about to be deleted. If nothing matches, changes stays empty and
        // the delete below is refused.
        const auto stored = m_backend.prepare("SELECT * FROM " + quoteIdentifier(table) + " WHERE " + cond.sql);
        stored->bind(cond.params);
        if (stored->step()) {
            for (int c = 0; c < stored->columnCount(); ++c) {
                const std::string name = stored->describe(c).name;
                const Value value = stored->column(c);
                if (lowerAscii(name) == "kod_id")
                    key = value;
                // The same line format as in logText, with nothing after the arrow because no new
                // value exists.
                changes += (changes.empty() ? "" : "\n") + name + ": " + shown(value) + kLogArrow;
            }
        }
    }
    const auto st = m_backend.prepare(sql);
    st->bind(cond.params);
    st->step();
    if (st->changes() != 1)
        refused();
    // Called directly instead of through log, because the text was gathered from the stored row
    // above. When the server keeps the log, key and changes are empty here and record does not use
    // them.
    if (isApplicants(table))
        record("delete", key, changes);
    tx.commit();
}

} // namespace Store
