/*
 * Turns rows of the change log into entries ready to show and writes a deleted applicant back into
 * the register. Loading, filtering, scrolling and refreshing all read through readPage, which
 * resolves names and recognises restores. m_entries stays newest first, so the id at its front is
 * where refresh starts and the id at its back is where fetchMore goes on. Signals go out after
 * m_entries has changed, with the row numbers a view needs. A restore passes canRestore,
 * restoreRefusal and a question before it writes, then refreshes the list to pick up its own log
 * entry.
 */
#include "changes/ChangeLogForm.h"

#include "app/MessageBox.h"
#include "app/Texts.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/Schema.h"

#include <algorithm>
#include <map>
#include <set>

namespace Changes {

namespace {
using Store::Option::CmdText;
using Store::Option::LockReadOnly;
using Store::Option::OpenStatic;

// The same layout that fromLogTime takes apart by position.
const char *const kTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// Reads the date from characters 0 to 9 and the time from character 11 on, as UTC. In a zone at
// UTC+6, "2024-03-05 21:30:00.250" becomes 03:30:00.250 on 6 March.
QDateTime fromLogTime(const std::string &text, const QTimeZone &zone)
{
    const QString t = QString::fromStdString(text);
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time = QTime::fromString(t.mid(11, 12), QStringLiteral("HH:mm:ss.zzz"));
    // A time logged without milliseconds fails the longer format, so its first eight characters
    // are tried alone.
    if (!time.isValid())
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc()).toTimeZone(zone);
}

// Gives the UTC moment at which the day begins in the zone: 6 March 2024 at UTC+6 gives
// "2024-03-05 18:00:00.000".
std::string toLogTime(const QDate &day, const QTimeZone &zone)
{
    return QDateTime(day, QTime(0, 0), zone)
        .toTimeZone(QTimeZone::utc())
        .toString(QLatin1String(kTimeFormat))
        .toStdString();
}

// Joins keys for an SQL "in" list: {3, 7} gives "3, 7". An empty set gives an empty text and so a
// malformed "in ()", which is why callers check for keys first.
std::string keyList(const std::set<std::int32_t> &keys)
{
    std::string list;
    for (const std::int32_t k : keys)
        list += (list.empty() ? "" : ", ") + std::to_string(k);
    return list;
}

// "Фамилия Имя Отчество" from the columns of a logged line's side.
QString nameOf(const std::vector<LoggedColumn> &columns, bool before)
{
    QStringList parts;
    // The outer loop fixes the order of the name's parts, whatever order the columns were logged
    // in. Parts that are empty or logged as null are left out, so no double blanks arise.
    for (const char *column : {"family", "name", "otch"})
        for (const LoggedColumn &c : columns)
            if (c.column == column) {
                const std::string &side = before ? c.before : c.after;
                if (!side.empty() && side != Store::kLogNull)
                    parts << App::fromStored(side);
            }
    return parts.join(QLatin1Char(' '));
}

// Expects a query that yields a row, as "select count(*)" does. Errors are not caught here; they
// pass through restoreRefusal to the handler in restore.
int countOf(const Store::Connection &connection, const std::string &sql)
{
    Store::Recordset rs;
    rs.open(sql, connection, OpenStatic, LockReadOnly, CmdText);
    return rs.field(0).toInt32();
}
} // namespace

// Reads nothing yet. The connection and the box are kept by reference, so both must outlive the
// form.
ChangeLogForm::ChangeLogForm(Store::Connection &connection, App::MessageBoxInterface &box, QTimeZone zone,
                             QObject *parent)
    : QObject(parent), m_connection(connection), m_box(box), m_zone(std::move(zone))
{
}

QString ChangeLogForm::actionText(Action action)
{
    switch (action) {
    case Action::Added:
        return QStringLiteral("добавлен");
    // Leaves the switch for the final return, which also answers for a value outside the
    // enumeration.
    case Action::Changed:
        break;
    case Action::Deleted:
        return QStringLiteral("удалён");
    case Action::Restored:
        return QStringLiteral("восстановлен");
    }
    return QStringLiteral("изменён");
}

void ChangeLogForm::tellUnread(const Errors::Error &error)
{
    m_box.tell(QStringLiteral("Журнал изменений не прочитан: ") + App::fromStored(error.description()),
               App::MsgIcon::Exclamation);
}

void ChangeLogForm::load()
{
    try {
        // The names come before the first page because readPage asks m_names for the text of each
        // field.
        m_names.load(m_connection);
        QStringList logins;
        for (const std::string &login : Store::changeLogLogins(m_connection))
            logins << App::fromStored(login);
        m_logins = logins;
        emit loginsChanged();
    } catch (const Store::Error &error) {
        tellUnread(error);
    }
    // Set even after a failure above, so the first page is still tried and later filter changes do
    // read the log.
    m_loaded = true;
    reread(kPage);
}

void ChangeLogForm::setKeyFilter(std::optional<std::int32_t> key)
{
    m_key = key;
    if (m_loaded)
        reread(kPage);
}

void ChangeLogForm::setLoginFilter(const QString &login)
{
    m_login = login;
    if (m_loaded)
        reread(kPage);
}

void ChangeLogForm::setDayFilter(std::optional<QDate> day)
{
    m_day = day;
    if (m_loaded)
        reread(kPage);
}

// The filters set are combined; one not set leaves its member as ChangeLogFilter initialises it.
Store::ChangeLogFilter ChangeLogForm::filter() const
{
    Store::ChangeLogFilter f;
    f.key = m_key;
    if (!m_login.isEmpty())
        f.login = m_login.toStdString();
    if (m_day) {
        f.fromTime = toLogTime(*m_day, m_zone);
        // The end is the next calendar day's midnight, not 24 hours on, so a day of 23 or 25 hours
        // at a clock change is covered whole.
        f.toTime = toLogTime(m_day->addDays(1), m_zone);
    }
    return f;
}

void ChangeLogForm::refresh()
{
    try {
        QStringList logins;
        for (const std::string &login : Store::changeLogLogins(m_connection))
            logins << App::fromStored(login);
        // Signalled only on a difference, so a refresh without new clerks leaves the window's list
        // alone.
        if (logins != m_logins) {
            m_logins = logins;
            emit loginsChanged();
        }
    } catch (const Store::Error &) {
        // told by the reading below
    }
    // Without entries there is no newest id to read from, so the first page is read whole.
    if (m_entries.empty()) {
        reread(kPage);
        return;
    }
    // So many new entries that the list starts over from the newest page.
    constexpr int kMostAtTheTop = 1000;
    try {
        bool more = false;
        std::vector<Entry> fresh = readPage(std::nullopt, kMostAtTheTop, more, m_entries.front().id);
        // With more than 1000 new entries, putting the newest 1000 on top would leave a gap above
        // the old ones. Starting over keeps the list unbroken.
        if (more) {
            reread(kPage);
            return;
        }
        if (fresh.empty())
            return;
        const int count = static_cast<int>(fresh.size());
        // m_more stays as it was: new entries on top say nothing about older ones still to be
        // read.
        m_entries.insert(m_entries.begin(), std::make_move_iterator(fresh.begin()),
                         std::make_move_iterator(fresh.end()));
        emit entriesPrepended(count);
    } catch (const Store::Error &error) {
        tellUnread(error);
    }
}

// Replaces the whole list. The number given goes to readPage as its limit, so no more entries than
// that are held afterwards.
void ChangeLogForm::reread(int atLeast)
{
    try {
        bool more = false;
        // Read into locals first: if this throws, m_entries and m_more still describe the old list
        // and no signal is sent.
        std::vector<Entry> entries = readPage(std::nullopt, atLeast, more);
        m_entries = std::move(entries);
        m_more = more;
    } catch (const Store::Error &error) {
        tellUnread(error);
        return;
    }
    emit entriesReset();
}

void ChangeLogForm::fetchMore()
{
    if (!m_more || m_entries.empty())
        return;
    try {
        bool more = false;
        // Goes on from the oldest id held instead of a row offset, so entries written meanwhile
        // neither repeat nor shift the page.
        std::vector<Entry> page = readPage(m_entries.back().id, kPage, more);
        m_more = more;
        if (page.empty())
            return;
        // Taken before the insertion, as the index of the first new row: 200 entries held and 200
        // read give the signal 200, 399.
        const int first = static_cast<int>(m_entries.size());
        m_entries.insert(m_entries.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        emit entriesAppended(first, static_cast<int>(m_entries.size()) - 1);
    } catch (const Store::Error &error) {
        // Stops a scrolling view from asking again and repeating the message; the next successful
        // reread sets it anew.
        m_more = false;
        tellUnread(error);
    }
}

std::vector<ChangeLogForm::Entry> ChangeLogForm::readPage(std::optional<std::int64_t> before, int limit, bool &more,
                                                          std::optional<std::int64_t> newerThan)
{
    Store::ChangeLogFilter f = filter();
    f.newerThan = newerThan;
    // One row beyond the limit is asked for, to learn whether more follow without a second query.
    // With a limit of 200, 201 rows mean more, and the extra one is dropped.
    std::vector<Store::ChangeLogEntry> read = Store::readChangeLogPage(m_connection, f, before, limit + 1);
    more = static_cast<int>(read.size()) > limit;
    if (more)
        read.resize(static_cast<std::size_t>(limit));

    // Who each entry is about: his name as stored now, else as his delete entry kept it, else as
    // the entry itself names him. An add of a key deleted before is a restore (keys are never
    // given out twice).
    std::set<std::int32_t> keys;
    // Entries whose key is not an integer are not looked up; they take their name from their own
    // logged columns.
    for (const auto &r : read)
        if (r.key.type() == Store::Value::Type::Integer)
            keys.insert(r.key.toInt32());
    std::map<std::int32_t, QString> names;
    std::map<std::int32_t, std::vector<std::int64_t>> deletes;
    std::set<std::int32_t> present;
    if (!keys.empty()) {
        Store::Recordset rs;
        // One query serves the whole page. Cell 0 is the key and cells 1 to 3 are the parts of the
        // name.
        rs.open("select kod_id, family, name, otch from abitur where kod_id in (" + keyList(keys) + ")", m_connection,
                OpenStatic, LockReadOnly, CmdText);
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList parts;
            for (int c = 1; c <= 3; ++c)
                if (!rs.cell(r, c).isNull())
                    parts << App::storedAsText(rs.cell(r, c));
            names[rs.cell(r, 0).toInt32()] = parts.join(QLatin1Char(' '));
            present.insert(rs.cell(r, 0).toInt32());
        }
        // Deletes matter for the applicants no longer stored (their names) and for adds (a
        // restore); most entries of a page are changes of applicants still there.
        std::set<std::int32_t> asked;
        for (const auto &r : read)
            if (r.key.type() == Store::Value::Type::Integer && (r.action == "add" || !present.count(r.key.toInt32())))
                asked.insert(r.key.toInt32());
        Store::Recordset gone;
        // Ascending log ids matter: each later delete of a key overwrites the name set by an
        // earlier one, so the last stands.
        if (!asked.empty())
            gone.open("select kod_id, kod_log, changes from abitur_log where action = 'delete' and kod_id in (" +
                          keyList(asked) + ") order by kod_log",
                      m_connection, OpenStatic, LockReadOnly, CmdText);
        // asked is tested first because the recordset was never opened when it is empty.
        for (int r = 0; !asked.empty() && r < gone.recordCount(); ++r) {
            const std::int32_t key = gone.cell(r, 0).toInt32();
            deletes[key].push_back(gone.cell(r, 1).toInt64());
            if (!present.count(key)) // the latest delete names him
                names[key] = nameOf(parseChanges(gone.cell(r, 2).toText(), "delete"), true);
        }
    }

    std::vector<Entry> out;
    out.reserve(read.size());
    for (auto &r : read) {
        Entry e;
        e.id = r.id;
        e.time = fromLogTime(r.time, m_zone);
        e.login = App::fromStored(r.login);
        if (r.key.type() == Store::Value::Type::Integer)
            e.key = r.key.toInt32();
        const std::vector<LoggedColumn> columns = parseChanges(r.changes, r.action);
        if (r.action == "add") {
            e.action = Action::Added;
            // Only a delete older than the add counts: an add with id 50 after a delete with id 40
            // is a restore, but a delete with id 60 leaves it a plain add. A key without deletes
            // gets an empty list here.
            if (e.key)
                for (const std::int64_t d : deletes[*e.key])
                    if (d < e.id)
                        e.action = Action::Restored;
        } else if (r.action == "delete") {
            e.action = Action::Deleted;
        }
        const auto known = e.key ? names.find(*e.key) : names.end();
        // A name found but blank also falls back to the entry's own columns: the old side for a
        // delete, the new side otherwise.
        e.applicant =
            known != names.end() && !known->second.isEmpty() ? known->second : nameOf(columns, r.action == "delete");
        for (const LoggedColumn &c : columns) {
            if (c.column == "kod_id")
                continue;
            Field f{c.column, columnCaption(c.column), QString(), QString()};
            if (r.action != "add")
                f.before = m_names.shown(c.column, c.before);
            if (r.action != "delete")
                f.after = m_names.shown(c.column, c.after);
            e.fields.push_back(std::move(f));
        }
        // Moved only after parseChanges has read it; restore parses this text again.
        e.changes = std::move(r.changes);
        out.push_back(std::move(e));
    }
    return out;
}

bool ChangeLogForm::canRestore(int row) const
{
    // Takes any row, so a window with nothing picked may pass -1.
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return false;
    const Entry &entry = m_entries[static_cast<std::size_t>(row)];
    // The key check also lets restore and restoreRefusal use the key without testing it again.
    if (entry.action != Action::Deleted || !entry.key)
        return false;
    // Not once a newer entry listed shows him made again (one the filter hides is found by the
    // restore's own check).
    return std::none_of(m_entries.begin(), m_entries.begin() + row,
                        [&](const Entry &e) { return e.key == entry.key && e.action == Action::Restored; });
}

// Returns the message to show, or an empty text when the restore may go on. It only reads, and
// needs an entry with a key. A failed query throws.
QString ChangeLogForm::restoreRefusal(const Entry &entry, const std::vector<LoggedColumn> &columns) const
{
    const QString who = entry.applicant;
    const std::string key = std::to_string(*entry.key);
    if (countOf(m_connection, "select count(*) as n from abitur where kod_id = " + key) > 0)
        return QStringLiteral("Абитуриент %1 уже есть в реестре (ключ %2): его восстановили раньше.")
            .arg(who)
            .arg(*entry.key);
    // Only an entry that kept every column makes him again as he was: one without some (written by
    // an earlier release from a query that read fewer) would make him again with empty fields.
    for (const Store::SchemaTable &table : Store::schemaTables())
        if (table.name == "abitur")
            for (const Store::SchemaColumn &column : table.columns)
                if (std::none_of(columns.begin(), columns.end(),
                                 [&](const LoggedColumn &c) { return c.column == column.name; }))
                    return QStringLiteral("Абитуриента %1 нельзя восстановить: при удалении в журнал записаны не все "
                                          "его данные (нет поля «%2»). Ничего не записано.")
                        .arg(who, columnCaption(column.name));
    // Every code he had must still name an entry of its list; his specialty must still be one of
    // his faculty's.
    static const struct {
        const char *column, *table;
    } lists[] = {{"kod_fac", "facultet"},   {"kod_spec", "spec"},    {"kod_otdel", "otdel"},
                 {"kod_form", "formobuch"}, {"kod_oplat", "oplata"}, {"kod_idp", "tb_prikaz"}};
    // The faculty is looked up beforehand because the specialty's check needs it, and the log may
    // list the specialty first.
    Store::Value faculty;
    for (const LoggedColumn &c : columns)
        if (c.column == "kod_fac")
            faculty = loggedValue(c.column, c.before);
    for (const auto &list : lists)
        for (const LoggedColumn &c : columns) {
            if (c.column != list.column)
                continue;
            const Store::Value code = loggedValue(c.column, c.before);
            // A value that is not an integer points to no list entry, so there is nothing to
            // check.
            if (code.type() != Store::Value::Type::Integer)
                continue;
            std::string sql = std::string("select count(*) as n from ") + list.table + " where " + list.column + " = " +
                              std::to_string(code.toInt64());
            // Specialty 12 of faculty 3 must match both numbers; a specialty 12 now under another
            // faculty counts as missing.
            if (c.column == "kod_spec" && faculty.type() == Store::Value::Type::Integer)
                sql += " and kod_fac = " + std::to_string(faculty.toInt64());
            if (countOf(m_connection, sql) == 0)
                return QStringLiteral("Абитуриента %1 нельзя восстановить: в списке «%2» больше нет его значения "
                                      "(код %3). Ничего не записано.")
                    .arg(who, columnCaption(c.column))
                    .arg(code.toInt64());
        }
    // Refuses at the limit itself, since the restore adds one: with one place left it still goes
    // through.
    if (countOf(m_connection, "select count(*) as n from abitur") >= Store::kMaxApplicants)
        return QStringLiteral("В реестре уже %1 абитуриентов, больше программа не вмещает; абитуриент %2 не "
                              "восстановлен.")
            .arg(Store::kMaxApplicants)
            .arg(who);
    return {};
}

bool ChangeLogForm::restore(int row)
{
    if (!canRestore(row))
        return false;
    // A copy, because reread and refresh change m_entries, and a reference into it could be left
    // dangling.
    const Entry entry = m_entries[static_cast<std::size_t>(row)];
    const std::vector<LoggedColumn> columns = parseChanges(entry.changes, "delete");
    try {
        // Refusals come before the question, so the clerk is not asked to confirm what cannot be
        // done.
        if (const QString refusal = restoreRefusal(entry, columns); !refusal.isEmpty()) {
            m_box.tell(refusal, App::MsgIcon::Exclamation);
            return false;
        }
        if (m_box.show(QStringLiteral("Восстановить абитуриента %1 (ключ %2) таким, каким он был удалён?")
                           .arg(entry.applicant)
                           .arg(*entry.key),
                       App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNoDefaultNo) != App::MsgAnswer::Yes)
            return false;
        Store::Recordset rs;
        // The key was just found to be free, so this normally selects no rows; it supplies the
        // table's columns for the new one.
        rs.open("select * from abitur where kod_id = " + std::to_string(*entry.key), m_connection,
                Store::Option::OpenDynamic, Store::Option::LockOptimistic, CmdText);
        rs.addNew();
        rs.setField("kod_id", Store::Value(*entry.key));
        // A delete entry keeps its values on the old side. Logged columns that the table does not
        // have are passed over.
        for (const LoggedColumn &c : columns)
            if (c.column != "kod_id" && rs.fieldIndex(c.column) >= 0)
                rs.setField(c.column, loggedValue(c.column, c.before));
        try {
            rs.update();
        } catch (...) {
            // Drops the pending new row before the error travels on to the handler below, which
            // tells the clerk.
            rs.cancelUpdate();
            throw;
        }
    } catch (const Store::Error &error) {
        m_box.tell(QStringLiteral("Абитуриент %1 не восстановлен: %2")
                       .arg(entry.applicant, App::fromStored(error.description())),
                   App::MsgIcon::Exclamation);
        return false;
    }
    emit registerChanged();
    // Brings in the add just logged. If the filters let it through, readPage marks it as a
    // restore, and canRestore then answers false for the delete below it.
    refresh();
    return true;
}

} // namespace Changes
