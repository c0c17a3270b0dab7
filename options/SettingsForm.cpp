#include "options/SettingsForm.h"

#include "app/InstallationSettings.h"
#include "app/MessageBox.h"

#include <QSettings>

namespace Options {

SettingsForm::SettingsForm(App::InstallationSettings &settings, App::MessageBoxInterface &box)
    : m_settings(settings), m_box(box), m_stored(App::readDeskSettings(settings)), m_seen(m_stored)
{
}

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
bool SettingsForm::followOtherWindows(App::DeskSettings &values)
{
    m_settings.sync(); // also takes in what other programs stored meanwhile
    const App::DeskSettings now = App::readDeskSettings(m_settings);
    QStringList both;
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
    follow(&App::DeskSettings::documentsFolder, QStringLiteral("Папка для документов"), text);
    follow(&App::DeskSettings::askBeforeOpening, QStringLiteral("Спрашивать перед открытием каждого документа"),
           [](bool ask) { return ask ? QStringLiteral("да") : QStringLiteral("нет"); });
    follow(&App::DeskSettings::numberedNames, kNumberedNamesCaption,
           [](bool numbered) { return numbered ? QStringLiteral("да") : QStringLiteral("нет"); });
    follow(&App::DeskSettings::safetyCopies, QStringLiteral("Хранить копий реестра"),
           [](int n) { return QString::number(n); });
    follow(&App::DeskSettings::server, QStringLiteral("Сервер"), text);
    follow(&App::DeskSettings::serverDatabase, QStringLiteral("База данных"), text);
    follow(&App::DeskSettings::otherServerOptions, QString(), none);
    follow(&App::DeskSettings::storedPassword, QString(), none);
    follow(&App::DeskSettings::unreadableServerText, QString(), none);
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

bool SettingsForm::save(const App::DeskSettings &values)
{
    App::DeskSettings cleaned = values;
    cleaned.documentsFolder = cleaned.documentsFolder.trimmed();
    cleaned.server = cleaned.server.trimmed();
    cleaned.serverDatabase = cleaned.serverDatabase.trimmed();
    const QStringList problems = App::deskSettingsProblems(cleaned);
    if (!problems.isEmpty()) {
        m_box.tell(QStringLiteral("Настройки не сохранены:\n") + problems.join(QLatin1Char('\n')),
                   App::MsgIcon::Exclamation);
        return false;
    }
    if (cleaned == m_stored && !m_stored.storedPassword)
        return true;
    if (!followOtherWindows(cleaned))
        return false;
    if (!App::writeDeskSettings(m_settings, cleaned)) {
        m_box.tell(QStringLiteral("Настройки не сохранены: файл настроек установки %1 недоступен для записи.")
                       .arg(App::installationSettingsFile(m_settings.programFolder())),
                   App::MsgIcon::Critical);
        return false;
    }
    if (m_settings.sync() != QSettings::NoError) {
        m_box.tell(QStringLiteral("Настройки не сохранены: файл настроек %1 недоступен для записи.")
                       .arg(m_settings.fileName()),
                   App::MsgIcon::Critical);
        return false;
    }
    const bool serverChanged = cleaned.server != m_stored.server || cleaned.serverDatabase != m_stored.serverDatabase;
    m_stored = m_seen = App::readDeskSettings(m_settings);
    if (serverChanged)
        m_box.tell(QStringLiteral("Настройки сохранены. Сервер и база данных будут использованы при следующем запуске "
                                  "программы."),
                   App::MsgIcon::Information);
    return true;
}

} // namespace Options
