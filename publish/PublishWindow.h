#pragma once

#include "publish/Publication.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace Settings {
class InstallationSettings;
} // namespace Settings

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Publish {

using Clock = std::function<QDateTime()>;

// Publishes and tells the clerk: where the folder went and how many lists it holds, or why
// nothing was published (no folder given, a failure). Returns the publication when one was made.
std::optional<Published> publishAndTell(const Store::Connection &connection, App::MessageBoxInterface &box,
                                        const QString &destination, NameStyle style, const Clock &clock);

// "Опубликовать списки" (frmPublish): the folder the committee copies to its website, what the
// pages show of each applicant, and the button that publishes. The folder and the choice of names
// are the installation's settings ("Publication/Folder", "Publication/Names"), which the scheduled
// command (kerlan-initdb --publish) reads too.
class PublishWindow : public QDialog {
    Q_OBJECT
public:
    PublishWindow(App::ProgramState &state, App::MessageBoxInterface &box, Clock clock, QWidget *parent = nullptr);

    // Keeps the installation's settings in this INI file instead of the user's store (tests).
    void setSettingsFile(const QString &iniFile);
    // Asks for a folder, suggesting the one typed; an empty answer keeps it.
    void setFolderPrompt(std::function<QString(const QString &)> prompt) { m_prompt = std::move(prompt); }
    NameStyle nameStyle() const;
    // Stores the folder and the names' choice, then publishes.
    void publishLists();

private:
    std::unique_ptr<Settings::InstallationSettings> settings() const;
    void showSettings();

    App::ProgramState &m_state;
    QString m_iniFile;
    App::MessageBoxInterface &m_box;
    Clock m_clock;
    std::function<QString(const QString &)> m_prompt;
    QLineEdit *m_txtFolder = nullptr;
    QRadioButton *m_optInitials = nullptr;
    QRadioButton *m_optFull = nullptr;
    QRadioButton *m_optNumber = nullptr;
};

// The installation's setting "Publication/Folder".
inline const QString kFolderKey = QStringLiteral("Publication/Folder");

// Opens frmPublish modally over `parent`, with the system clock and a folder dialog.
void openPublishWindow(App::ProgramState &state, App::MessageBoxInterface &box, QWidget *parent);

} // namespace Publish
