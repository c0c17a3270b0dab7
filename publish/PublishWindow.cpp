/*
 * A dialog that asks for a destination folder and a name style, remembers both in the
 * installation's settings and starts the publication. The controls are filled from the settings
 * when the window is built and again when another settings file is set. Pressing the publish
 * button stores them first and then publishes with the same values. The folder prompt, the clock
 * and the settings file can be supplied from outside, so the window itself depends on no file
 * dialog or system time.
 */
#include "publish/PublishWindow.h"

#include "app/Captions.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "settings/InstallationSettings.h"
#include "shared/Controls.h"
#include "store/Error.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace Publish {

// Returns the publication only after telling the user of it; a blank folder, or an error caught
// here, is told as well and gives an empty result.
std::optional<Published> publishAndTell(const Store::Connection &connection, App::MessageBoxInterface &box,
                                        const QString &destination, NameStyle style, const Clock &clock)
{
    if (destination.trimmed().isEmpty()) {
        box.tell(QStringLiteral("Укажите папку, в которую публиковать списки."), App::MsgIcon::Exclamation);
        return std::nullopt;
    }
    try {
        // The clock is asked here, at the moment of publishing, so a window left open for long
        // does not stamp the lists with the time it was opened.
        const Published published = publish(connection, destination.trimmed(), style, clock());
        box.tell(QStringLiteral("Списки опубликованы (%1) в папке %2.")
                     .arg(published.lists)
                     .arg(QDir::toNativeSeparators(published.folder)),
                 App::MsgIcon::Information);
        return published;
    } catch (const Store::Error &error) {
        box.tell(QString::fromStdString(error.description()), App::MsgIcon::Critical);
    }
    return std::nullopt;
}

PublishWindow::PublishWindow(App::ProgramState &state, App::MessageBoxInterface &box, Clock clock, QWidget *parent)
    : QDialog(parent), m_state(state), m_box(box), m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("frmPublish"));
    setWindowTitle(QStringLiteral("Опубликовать списки"));

    auto *root = new QVBoxLayout(this);
    auto *folderRow = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Папка для сайта:"), this);
    m_txtFolder = new QLineEdit(this);
    m_txtFolder->setObjectName(QStringLiteral("txtFolder"));
    m_txtFolder->setAccessibleName(QStringLiteral("Папка для сайта"));
    label->setBuddy(m_txtFolder);
    folderRow->addWidget(label);
    folderRow->addWidget(m_txtFolder, 1);
    QPushButton *browse = Shared::rowButton(folderRow, this, "cmdBrowse", QStringLiteral("&Обзор…"));
    root->addLayout(folderRow);

    auto *names = new QGroupBox(QStringLiteral("На страницах абитуриент показан"), this);
    names->setObjectName(QStringLiteral("frNames"));
    auto *namesLayout = new QVBoxLayout(names);
    // The buttons share one parent, the group box, and Qt makes radio buttons of one parent
    // exclusive, so checking one clears the others.
    const auto option = [&](const char *name, const QString &caption) {
        auto *button = new QRadioButton(caption, names);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(App::visibleCaption(caption));
        namesLayout->addWidget(button);
        return button;
    };
    m_optInitials = option("optInitials", QStringLiteral("&фамилией и инициалами (Иванов И. И.)"));
    m_optFull = option("optFull", QStringLiteral("фамилией, именем и о&тчеством"));
    m_optNumber = option("optNumber", QStringLiteral("&регистрационным номером"));
    root->addWidget(names);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *publishButton = Shared::rowButton(buttons, this, "cmdPublish", QStringLiteral("Оп&убликовать"));
    QPushButton *close = Shared::rowButton(buttons, this, "cmdClose", QStringLiteral("&Закрыть"));
    root->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, [this] {
        // Without a prompt the button does nothing, and a cancelled prompt, which gives an empty
        // string, leaves the typed folder alone.
        const QString chosen = m_prompt ? m_prompt(m_txtFolder->text()) : QString();
        if (!chosen.isEmpty())
            m_txtFolder->setText(QDir::toNativeSeparators(chosen));
    });
    connect(publishButton, &QPushButton::clicked, this, &PublishWindow::publishLists);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Called only once the controls exist, as it writes to them. The size comes last, so that its
    // height hint covers the finished layout.
    showSettings();
    resize(560, sizeHint().height());
}

std::unique_ptr<Settings::InstallationSettings> PublishWindow::settings() const
{
    // A new object for each use. With no file set, the settings are those InstallationSettings
    // finds for the program folder.
    return m_iniFile.isEmpty() ? std::make_unique<Settings::InstallationSettings>(m_state.programFolder)
                               : std::make_unique<Settings::InstallationSettings>(m_state.programFolder, m_iniFile);
}

void PublishWindow::setSettingsFile(const QString &iniFile)
{
    // The path must be stored before the refresh, since settings() picks the file by it. Anything
    // typed but not yet published is replaced.
    m_iniFile = iniFile;
    showSettings();
}

void PublishWindow::showSettings()
{
    const std::unique_ptr<Settings::InstallationSettings> stored = settings();
    m_txtFolder->setText(stored->value(kFolderKey).toString());
    // A missing or unknown value reads as Initials, so one option is checked even on first use.
    const NameStyle style = nameStyleOf(stored->value(kNamesKey).toString());
    (style == NameStyle::FullName         ? m_optFull
     : style == NameStyle::RegisterNumber ? m_optNumber
                                          : m_optInitials)
        ->setChecked(true);
}

// The last return covers the initials option and also the case of no option checked.
NameStyle PublishWindow::nameStyle() const
{
    if (m_optFull->isChecked())
        return NameStyle::FullName;
    if (m_optNumber->isChecked())
        return NameStyle::RegisterNumber;
    return NameStyle::Initials;
}

void PublishWindow::publishLists()
{
    const std::unique_ptr<Settings::InstallationSettings> stored = settings();
    // Stored before publishing, so the choices are kept even if the publication fails, and a blank
    // folder is stored too. Closing the window without publishing stores nothing.
    stored->setValue(kFolderKey, m_txtFolder->text().trimmed());
    stored->setValue(kNamesKey, settingOf(nameStyle()));
    // Writes the settings out before the publication starts, rather than when the object is
    // destroyed.
    stored->sync();
    publishAndTell(m_state.cnBase, m_box, m_txtFolder->text(), nameStyle(), m_clock);
}

void openPublishWindow(App::ProgramState &state, App::MessageBoxInterface &box, QWidget *parent)
{
    PublishWindow window(
        state, box, [] { return QDateTime::currentDateTime(); }, parent);
    window.setFolderPrompt([parent](const QString &suggested) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка для сайта"), suggested);
    });
    // The dialog is modal and lives on the stack: this call returns once it is closed.
    window.exec();
}

} // namespace Publish
