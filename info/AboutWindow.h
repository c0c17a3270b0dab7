#pragma once

#include "info/SystemInfo.h"

#include <QDialog>

namespace App {
class MessageBoxInterface;
} // namespace App

namespace Info {

// The application title the About window shows.
inline const QString kApplicationTitle = QStringLiteral("Kerlan");
// What the program is for, and what its user is trusted with.
inline const QString kDescription =
    QStringLiteral("Реестр абитуриентов приёмной комиссии: ввод и поиск абитуриентов, выборки и статистика, "
                   "приказы о зачислении, представления и акты передачи документов в формате Word.");
inline const QString kDisclaimer =
    QStringLiteral("Реестр содержит персональные данные абитуриентов. Не передавайте копии базы и документов "
                   "посторонним.");

// "Версия " and the build's major, minor and revision numbers.
QString versionLine();

// frmAbout: a fixed, modal dialog centred on the screen. OK (Enter and Escape) closes it;
// "О системе…" starts the system-information program.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(App::MessageBoxInterface &box, SystemInfoPlatform platform, QWidget *parent = nullptr);

private:
    App::MessageBoxInterface &m_box;
    SystemInfoPlatform m_platform;
};

// Shows frmAbout modally over its parent until it is closed.
void showAbout(App::MessageBoxInterface &box, SystemInfoPlatform platform, QWidget *parent);

} // namespace Info
