#include "options/SettingsForm.h"

#include "app/InstallationSettings.h"
#include "app/MessageBox.h"

#include <QSettings>

namespace Options {

SettingsForm::SettingsForm(App::InstallationSettings &settings, App::MessageBoxInterface &box)
    : m_settings(settings), m_box(box), m_stored(App::readDeskSettings(settings))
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
    App::writeDeskSettings(m_settings, cleaned);
    if (m_settings.sync() != QSettings::NoError) {
        m_box.tell(QStringLiteral("Настройки не сохранены: файл настроек %1 недоступен для записи.")
                       .arg(m_settings.fileName()),
                   App::MsgIcon::Critical);
        return false;
    }
    const bool serverChanged = cleaned.server != m_stored.server || cleaned.serverDatabase != m_stored.serverDatabase;
    m_stored = App::readDeskSettings(m_settings);
    if (serverChanged)
        m_box.tell(QStringLiteral("Настройки сохранены. Сервер и база данных будут использованы при следующем запуске "
                                  "программы."),
                   App::MsgIcon::Information);
    return true;
}

} // namespace Options
