#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace Store {
class Connection;
} // namespace Store

namespace Register {

// The main window's quiet line when several desks share the register: how many applicants other
// desks added, changed or deleted since this desk last read the register, and that "Сброс" shows
// them; or that the connection to the server was lost, so that nothing more is heard. The
// register itself never moves under the clerk's hands. Widget-free: the line watches the
// connection's socket and reads what arrives there (other desks' notices, or the connection's
// end, which the network's keepalive probes find while the desk is idle), so an idle desk sends
// nothing to the server. poll() reads at once; clear() follows each reading of the register
// ("Сброс", a search, a selection) and watches the connection as it is then. A server across the
// network reached without encryption is said on the line while nothing else is.
//
// It also sees that this desk's own saves reach the other desks in time: a save the connection
// holds back (a desk tells at most once an interval) is told when the interval's timer fires,
// though the clerk saves nothing more, and what is left when the line goes.
class ChangesElsewhere : public QObject {
    Q_OBJECT
public:
    explicit ChangesElsewhere(Store::Connection &connection, QObject *parent = nullptr);
    ~ChangesElsewhere() override;

    void poll();
    void clear();
    QString text() const;

signals:
    void textChanged(const QString &text);

private:
    // Watches the connection's present socket (none on a file or once lost).
    void watch();
    // Tells the other desks the saves held back, and hears what came meanwhile.
    void tellOthers();

    Store::Connection &m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_tell;          // single shot: the saves held back go out when it fires
    unsigned m_watched = 0; // the connection's generation the notifier watches
    QString m_warning;
    int m_added = 0, m_changed = 0, m_deleted = 0;
    bool m_lost = false; // the connection to the server was lost since the register was read
};

// The line's words; empty when nothing changed elsewhere.
QString changesElsewhereText(int added, int changed, int deleted);

} // namespace Register
