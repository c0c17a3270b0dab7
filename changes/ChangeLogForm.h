#pragma once

#include "changes/LoggedChanges.h"
#include "store/ChangeLog.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>
#include <vector>

namespace App {
class MessageBoxInterface;
} // namespace App
namespace Store {
class Connection;
} // namespace Store
namespace Errors {
class Error;
} // namespace Errors

namespace Changes {

// The window of changes without its widgets: the register's log, newest first, filtered by
// applicant, clerk and day, read a page at a time (a campaign writes hundreds of thousands of
// entries; the window shows the newest and reads on as the clerk scrolls), and the restore of a
// deleted applicant from what his delete entry kept.
//
// Times are kept in UTC by the database; the form shows them, and takes the day, in the zone given
// (the desk's own). Failures of reading are told through the box and leave the rows as they were.
class ChangeLogForm : public QObject {
    Q_OBJECT
public:
    enum class Action { Added, Changed, Deleted, Restored };

    struct Field {
        std::string column;
        QString caption;
        QString before, after; // as the lists show them; empty for the side an entry has not
    };

    struct Entry {
        std::int64_t id = 0;
        QDateTime time; // in the form's zone; invalid when the log holds a time it cannot read
        QString login;
        std::optional<std::int32_t> key;
        Action action = Action::Changed;
        QString applicant; // "Фамилия Имя Отчество", as stored now or as last logged
        std::vector<Field> fields;
        std::string changes; // as logged
    };

    static constexpr int kPage = 200;

    ChangeLogForm(Store::Connection &connection, App::MessageBoxInterface &box,
                  QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    // Reads the lists' names, the clerks and the first page. A filter set before only takes its
    // value; once loaded, each filter reads the log again.
    void load();

    void setKeyFilter(std::optional<std::int32_t> key);
    void setLoginFilter(const QString &login); // empty: every clerk
    void setDayFilter(std::optional<QDate> day);
    std::optional<std::int32_t> keyFilter() const { return m_key; }
    QString loginFilter() const { return m_login; }
    std::optional<QDate> dayFilter() const { return m_day; }

    const std::vector<Entry> &entries() const { return m_entries; }
    QStringList logins() const { return m_logins; }
    // Whether older entries of the filter may follow the ones read; fetchMore reads the next page.
    bool canFetchMore() const { return m_more; }
    void fetchMore();
    // Puts the entries of the filter written since the newest one read (at another desk too) at
    // the top; the entries read stay as they are, and so does the one the window has picked.
    void refresh();

    // Whether "Восстановить" applies to the entry at row: a delete of an applicant no newer entry
    // listed shows restored (a pure function of the entries).
    bool canRestore(int row) const;
    // Makes the deleted applicant of the entry at row again, every column as his delete entry kept
    // it and under his old key, after a question naming him. Refused with a message when his key
    // is taken (restored already), a list no longer holds one of his codes, or the register is
    // full. The restore is logged as an add of his key. Returns whether he was stored.
    bool restore(int row);

    static QString actionText(Action action);

signals:
    // The entries were read anew from the first (filter, refresh).
    void entriesReset();
    // Entries were appended from first on (fetchMore).
    void entriesAppended(int first, int last);
    // count entries were put before the first (refresh).
    void entriesPrepended(int count);
    void loginsChanged();
    // A restore stored an applicant: the register's windows read it again.
    void registerChanged();

private:
    void reread(int atLeast);
    void tellUnread(const Errors::Error &error);
    std::vector<Entry> readPage(std::optional<std::int64_t> before, int limit, bool &more,
                                std::optional<std::int64_t> newerThan = std::nullopt);
    Store::ChangeLogFilter filter() const;
    QString restoreRefusal(const Entry &entry, const std::vector<LoggedColumn> &columns) const;

    Store::Connection &m_connection;
    App::MessageBoxInterface &m_box;
    QTimeZone m_zone;
    CodeNames m_names;
    std::optional<std::int32_t> m_key;
    QString m_login;
    std::optional<QDate> m_day;
    std::vector<Entry> m_entries;
    QStringList m_logins;
    bool m_more = false;
    bool m_loaded = false;
};

} // namespace Changes
