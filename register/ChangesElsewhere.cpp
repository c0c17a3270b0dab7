#include "register/ChangesElsewhere.h"

#include "store/Connection.h"
#include "store/DeskNotices.h"

#include <QSocketNotifier>
#include <QStringList>

namespace Register {

ChangesElsewhere::ChangesElsewhere(Store::Connection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    // From now on the connection hears the other desks (until then the server sends it nothing).
    m_connection.takeChangesElsewhere();
    watch();
    m_tell.setSingleShot(true);
    m_tell.setInterval(Store::kTellInterval);
    connect(&m_tell, &QTimer::timeout, this, &ChangesElsewhere::tellOthers);
    m_connection.onUntoldSaves([this] {
        if (!m_tell.isActive())
            m_tell.start();
    });
}

ChangesElsewhere::~ChangesElsewhere()
{
    m_connection.onUntoldSaves({});
    m_connection.tellOtherDesksNow();
}

void ChangesElsewhere::tellOthers()
{
    m_connection.tellOtherDesksNow();
    // Held back still (a transaction open, the connection lost): tried again an interval later.
    if (m_connection.hasUntoldSaves())
        m_tell.start();
    // The exchange may have taken in other desks' notices that the socket no longer shows.
    poll();
}

void ChangesElsewhere::watch()
{
    const Store::Connection::NoticeSocket socket = m_connection.noticeSocket();
    if (socket.socket < 0) {
        m_notifier.reset();
        return;
    }
    if (m_notifier && m_watched == socket.generation)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(socket.socket), QSocketNotifier::Read);
    m_watched = socket.generation;
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ChangesElsewhere::poll);
}

void ChangesElsewhere::poll()
{
    const auto told = m_connection.takeChangesElsewhere();
    // A connection found lost has closed its socket: it is watched no more.
    watch();
    if (!told.any() && told.lost == m_lost)
        return;
    m_added += told.added;
    m_changed += told.changed;
    m_deleted += told.deleted;
    // Once lost, the line says so until the register is read again (which connects anew).
    m_lost = m_lost || told.lost;
    emit textChanged(text());
}

void ChangesElsewhere::clear()
{
    // Drops what arrived before this reading too: the register just read shows it.
    m_connection.takeChangesElsewhere();
    watch();
    const QString warning = QString::fromStdString(m_connection.connectionWarning());
    if (m_added == 0 && m_changed == 0 && m_deleted == 0 && !m_lost && warning == m_warning)
        return;
    m_added = m_changed = m_deleted = 0;
    m_lost = false;
    m_warning = warning;
    emit textChanged(text());
}

QString ChangesElsewhere::text() const
{
    // Without the connection nothing more is heard: the counts may be short, and the clerk would
    // take a quiet line for "nothing changed". "Сброс" connects again and shows the register as
    // stored. The line fits the window's width.
    if (m_lost)
        return QStringLiteral("Связь с сервером прервалась: изменения других рабочих мест не видны. Нажмите «Сброс».");
    const QString told = changesElsewhereText(m_added, m_changed, m_deleted);
    return told.isEmpty() ? m_warning : told;
}

QString changesElsewhereText(int added, int changed, int deleted)
{
    QStringList parts;
    if (added)
        parts << QStringLiteral("добавлено %1").arg(added);
    if (changed)
        parts << QStringLiteral("изменено %1").arg(changed);
    if (deleted)
        parts << QStringLiteral("удалено %1").arg(deleted);
    if (parts.isEmpty())
        return {};
    // Short enough for the window's status line with all three counts at their largest.
    return QStringLiteral("Другие рабочие места: ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral(". «Сброс» покажет их.");
}

} // namespace Register
