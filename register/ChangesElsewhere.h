#pragma once

#include <QObject>
#include <QString>

namespace Store {
class Connection;
}

namespace Register {

// The main window's quiet line when several desks share the register: how many applicants other
// desks added, changed or deleted since this desk last read the register, and that "Сброс" shows
// them; or that the connection to the server was lost, so that nothing more is heard. The
// register itself never moves under the clerk's hands. Widget-free: poll() asks the connection
// (the window's timer calls it every second), clear() follows each reading of the register
// ("Сброс", a search, a selection).
class ChangesElsewhere : public QObject {
    Q_OBJECT
public:
    explicit ChangesElsewhere(Store::Connection &connection, QObject *parent = nullptr);

    void poll();
    void clear();
    QString text() const;

signals:
    void textChanged(const QString &text);

private:
    Store::Connection &m_connection;
    int m_added = 0, m_changed = 0, m_deleted = 0;
    bool m_lost = false; // the connection to the server was lost since the register was read
};

// The line's words; empty when nothing changed elsewhere.
QString changesElsewhereText(int added, int changed, int deleted);

} // namespace Register
