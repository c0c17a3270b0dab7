/*
 * Keeps one window's view of the desk settings and saves the clerk's edits without silently losing
 * what another window stored meanwhile. m_stored holds the values the edits are measured against,
 * and m_seen the stored values last looked at, so a conflict is reported once. A save trims and
 * checks the values, merges them with the current store, writes, and then reads both copies back.
 * Each refusal is told in a message box and returned as false, leaving m_stored as it was.
 */
#include "options/SettingsForm.h"

#include "app/MessageBox.h"
#include "settings/InstallationSettings.h"

#include <QSettings>

namespace Options {

// m_seen is copied from m_stored, so m_stored has to be declared before it in the class: members
// are initialised in order of declaration.
SettingsForm::SettingsForm(Settings::InstallationSettings &settings, App::MessageBoxInterface &box)
    : m_settings(settings), m_box(box), m_stored(Settings::readDeskSettings(settings)), m_seen(m_stored)
{
}

// Gives at most one note, the password first, and an empty string when there is nothing to tell.
QString SettingsForm::storedServerNote() const
{
    if (m_stored.storedPassword)
        return QStringLiteral("В настройках подключения к серверу записан пароль; при сохранении он будет удалён "
                              "из них.");
    if (!m_stored.unreadableServerText.isEmpty())
        return QStringLiteral("Подключение к серверу записано в виде, который это окно не разбирает: «%1». Оно "
                              "сохранится как есть, пока здесь не указан сервер.")
            .arg(m_stored.unreadableServerText);
    return {};
}

// Another program window of this installation (a second desk's program on the same account) may
// have saved settings since this window read them. What the clerk did not change here takes that
// window's value instead of writing the old one back over it; a setting both changed, each to its
// own value, is not overwritten unasked: the save is refused once, naming it, and the next save
// writes the clerk's values knowingly.
bool SettingsForm::followOtherWindows(Settings::DeskSettings &values)
{
    m_settings.sync(); // also takes in what other programs stored meanwhile
    const Settings::DeskSettings now = Settings::readDeskSettings(m_settings);
    QStringList both;
    // Compares three values of one setting. Say 5 copies were read and 7 are stored now: a clerk
    // who left 5 gets 7, while one who entered 9 is asked. Nothing is asked if both chose 7, or if
    // 7 was already seen at an earlier refusal. A setting without a caption is never asked about.
    const auto follow = [&](auto member, const QString &caption, const auto &shown) {
        auto &mine = values.*member;
        const auto &read = m_stored.*member;
        const auto &theirs = now.*member;
        if (mine == read)
            mine = theirs;
        else if (!caption.isEmpty() && theirs != read && theirs != mine && theirs != m_seen.*member)
            both << QStringLiteral("«%1»: сохранено сейчас «%2», у вас «%3»").arg(caption, shown(theirs), shown(mine));
    };
    const auto text = [](const QString &t) { return t; };
    const auto none = [](const auto &) { return QString(); }; // not edited in the window: no caption
    follow(&Settings::DeskSettings::documentsFolder, QStringLiteral("Папка для документов"), text);
    follow(&Settings::DeskSettings::askBeforeOpening, QStringLiteral("Спрашивать перед открытием каждого документа"),
           [](bool ask) { return ask ? QStringLiteral("да") : QStringLiteral("нет"); });
    follow(&Settings::DeskSettings::numberedNames, kNumberedNamesCaption,
           [](bool numbered) { return numbered ? QStringLiteral("да") : QStringLiteral("нет"); });
    follow(&Settings::DeskSettings::safetyCopies, QStringLiteral("Хранить копий реестра"),
           [](int n) { return QString::number(n); });
    follow(&Settings::DeskSettings::server, QStringLiteral("Сервер"), text);
    follow(&Settings::DeskSettings::serverDatabase, QStringLiteral("База данных"), text);
    follow(&Settings::DeskSettings::otherServerOptions, QString(), none);
    follow(&Settings::DeskSettings::storedPassword, QString(), none);
    follow(&Settings::DeskSettings::unreadableServerText, QString(), none);
    // Set after all the comparisons and before the result is known. The next save then passes,
    // unless the stored value has changed yet again.
    m_seen = now;
    if (both.isEmpty())
        return true;
    m_box.tell(QStringLiteral("Настройки не сохранены: пока окно было открыто, их изменили в другом окне "
                              "программы.\n") +
                   both.join(QLatin1Char('\n')) +
                   QStringLiteral("\nНажмите «Сохранить» ещё раз, чтобы записать ваши значения, или «Отмена», чтобы "
                                  "оставить сохранённые."),
               App::MsgIcon::Exclamation);
    return false;
}

bool SettingsForm::save(const Settings::DeskSettings &values)
{
    // Trimmed before checking and comparing, so that added spaces alone do not count as a change.
    Settings::DeskSettings cleaned = values;
    cleaned.documentsFolder = cleaned.documentsFolder.trimmed();
    cleaned.server = cleaned.server.trimmed();
    cleaned.serverDatabase = cleaned.serverDatabase.trimmed();
    const QStringList problems = Settings::deskSettingsProblems(cleaned);
    if (!problems.isEmpty()) {
        m_box.tell(QStringLiteral("Настройки не сохранены:\n") + problems.join(QLatin1Char('\n')),
                   App::MsgIcon::Exclamation);
        return false;
    }
    // Unchanged values succeed without a write. A stored password forces one, because
    // storedServerNote() says that saving removes it.
    if (cleaned == m_stored && !m_stored.storedPassword)
        return true;
    if (!followOtherWindows(cleaned))
        return false;
    if (!Settings::writeDeskSettings(m_settings, cleaned)) {
        m_box.tell(QStringLiteral("Настройки не сохранены: файл настроек установки %1 недоступен для записи.")
                       .arg(Settings::installationSettingsFile(m_settings.programFolder())),
                   App::MsgIcon::Critical);
        return false;
    }
    // QSettings holds changes back and reports a failed write through its status after a sync, so
    // success is not known before this point.
    if (m_settings.sync() != QSettings::NoError) {
        m_box.tell(QStringLiteral("Настройки не сохранены: файл настроек %1 недоступен для записи.")
                       .arg(m_settings.fileName()),
                   App::MsgIcon::Critical);
        return false;
    }
    // Worked out before m_stored is replaced, as afterwards there would be no difference to find.
    // A server taken over from another window counts as well.
    const bool serverChanged = cleaned.server != m_stored.server || cleaned.serverDatabase != m_stored.serverDatabase;
    // Read back rather than copied from cleaned, so later saves compare with what is really
    // stored.
    m_stored = m_seen = Settings::readDeskSettings(m_settings);
    if (serverChanged)
        m_box.tell(QStringLiteral("Настройки сохранены. Сервер и база данных будут использованы при следующем запуске "
                                  "программы."),
                   App::MsgIcon::Information);
    return true;
}

} // namespace Options
