/*
 * Builds the settings dialog from three groups of fields, fills them with the values SettingsForm
 * read from the store, and hands the edited values back to it on saving. The constructor builds,
 * fills and wires the widgets; from then on data goes from the fields through typed() into the
 * form's save, and a true answer closes the dialog. Checking, storing and telling the clerk about
 * problems are left to the form. openSettingsWindow joins the store, the dialog and the system's
 * folder chooser for one modal run.
 */
#include "options/SettingsWindow.h"

#include "settings/InstallationSettings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Options {

namespace {

// Returns the widget it was given, so that creating and naming fit in one expression. The object
// name is what findChild looks for, so changing one breaks the lookups by that name.
template <class T> T *named(T *widget, const char *objectName, const QString &accessibleName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace

// m_form is constructed before the body runs, so the body can already ask it for the stored values
// and the note on the server.
SettingsWindow::SettingsWindow(Settings::InstallationSettings &settings, App::MessageBoxInterface &box,
                               FolderPrompt prompt, QWidget *parent)
    : QDialog(parent), m_form(settings, box), m_prompt(std::move(prompt))
{
    setObjectName(QStringLiteral("frmNastr"));
    setWindowTitle(QStringLiteral("Настройка"));
    auto *root = new QVBoxLayout(this);

    auto *documents = new QGroupBox(QStringLiteral("Документы"), this);
    auto *docForm = new QFormLayout(documents);
    const QString folderCaption = QStringLiteral("Папка для документов");
    m_txtFolder = named(new QLineEdit(documents), "txtFolder", folderCaption);
    m_txtFolder->setPlaceholderText(QStringLiteral("папка программы"));
    auto *browse = named(new QPushButton(QStringLiteral("&Обзор…"), documents), "cmdBrowse",
                         QStringLiteral("Обзор… папки для документов"));
    // Push buttons in a QDialog are auto-default, and a focused one takes Enter. Without this,
    // Enter on the browse button would open the folder chooser instead of saving.
    browse->setAutoDefault(false);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_txtFolder, 1);
    folderRow->addWidget(browse);
    docForm->addRow(folderCaption, folderRow);
    // The ampersand marks the shortcut letter in the visible text, so the accessible name is given
    // separately without it.
    m_chkAsk = named(new QCheckBox(QStringLiteral("Спр&ашивать перед открытием каждого документа"), documents),
                     "chkAsk", QStringLiteral("Спрашивать перед открытием каждого документа"));
    docForm->addRow(m_chkAsk);
    m_chkNumbered = named(new QCheckBox(QStringLiteral("Называть документы Result000n.doc (по &номеру)"), documents),
                          "chkNumbered", kNumberedNamesCaption);
    m_chkNumbered->setToolTip(QStringLiteral("Иначе документ называется по содержанию: вид, номер приказа или "
                                             "специальность, факультет, дата и время."));
    docForm->addRow(m_chkNumbered);
    root->addWidget(documents);

    auto *copies = new QGroupBox(QStringLiteral("Резервные копии"), this);
    auto *copiesForm = new QFormLayout(copies);
    const QString copiesCaption = QStringLiteral("Хранить копий реестра");
    m_spnCopies = named(new QSpinBox(copies), "spnCopies", copiesCaption);
    // Set before the stored number is filled in below: setValue clamps to the range in force, and
    // typed input is held to the same limits.
    m_spnCopies->setRange(Settings::kMinSafetyCopies, Settings::kMaxSafetyCopies);
    // The number is typed into the spin box's own field, which a screen reader announces.
    if (auto *field = m_spnCopies->findChild<QLineEdit *>())
        field->setAccessibleName(copiesCaption);
    copiesForm->addRow(copiesCaption, m_spnCopies);
    root->addWidget(copies);

    auto *server = new QGroupBox(QStringLiteral("Общий сервер (несколько рабочих мест)"), this);
    auto *serverForm = new QFormLayout(server);
    const QString serverCaption = QStringLiteral("Сервер");
    const QString baseCaption = QStringLiteral("База данных");
    m_txtServer = named(new QLineEdit(server), "txtServer", serverCaption);
    m_txtServer->setPlaceholderText(QStringLiteral("пусто: файл базы данных"));
    m_txtBase = named(new QLineEdit(server), "txtBase", baseCaption);
    serverForm->addRow(serverCaption, m_txtServer);
    serverForm->addRow(baseCaption, m_txtBase);
    auto *passwordNote = new QLabel(
        QStringLiteral("Пароль здесь не вводится и не хранится: он остаётся в защищённых настройках учётной записи."),
        server);
    passwordNote->setWordWrap(true);
    serverForm->addRow(passwordNote);
    // The row is made only when there is something to say. The note is read once, which is enough
    // because a successful save closes the window.
    if (const QString note = m_form.storedServerNote(); !note.isEmpty()) {
        auto *storedNote = new QLabel(note, server);
        storedNote->setObjectName(QStringLiteral("lblStoredServer"));
        storedNote->setWordWrap(true);
        serverForm->addRow(storedNote);
    }
    root->addWidget(server);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = named(new QPushButton(QStringLiteral("&Сохранить"), this), "cmdOk", QStringLiteral("Сохранить"));
    auto *cancel = named(new QPushButton(QStringLiteral("Отм&ена"), this), "cmdCancel", QStringLiteral("Отмена"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    const Settings::DeskSettings &stored = m_form.stored();
    m_txtFolder->setText(stored.documentsFolder);
    m_chkAsk->setChecked(stored.askBeforeOpening);
    m_chkNumbered->setChecked(stored.numberedNames);
    m_spnCopies->setValue(stored.safetyCopies);
    m_txtServer->setText(stored.server);
    m_txtBase->setText(stored.serverDatabase);

    // Calling an empty std::function throws, so a window made without a prompt gets an empty
    // answer instead. That is treated like a cancelled choice: the field keeps its text.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = m_prompt ? m_prompt(m_txtFolder->text()) : QString();
        if (!chosen.isEmpty())
            m_txtFolder->setText(chosen);
    });
    connect(ok, &QPushButton::clicked, this, &SettingsWindow::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Lays the six editable values over a copy of the stored ones, so the form can compare the result
// with what it read. The texts go over exactly as typed, without trimming or checks.
Settings::DeskSettings SettingsWindow::typed() const
{
    // What the window does not edit (the connection text's other keywords) stays as stored.
    Settings::DeskSettings d = m_form.stored();
    d.documentsFolder = m_txtFolder->text();
    d.askBeforeOpening = m_chkAsk->isChecked();
    d.numberedNames = m_chkNumbered->isChecked();
    d.safetyCopies = m_spnCopies->value();
    d.server = m_txtServer->text();
    d.serverDatabase = m_txtBase->text();
    return d;
}

// The form receives a temporary copy, so a refusal leaves the fields as the clerk typed them and
// the dialog open.
void SettingsWindow::save()
{
    if (m_form.save(typed()))
        accept();
}

void openSettingsWindow(const QString &programFolder, App::MessageBoxInterface &box, QWidget *parent)
{
    // Declared before the window, and so destroyed after it: the form inside the window keeps a
    // reference to this object.
    Settings::InstallationSettings settings(programFolder);
    SettingsWindow window(
        settings, box,
        [parent](const QString &start) {
            // Cancelling the chooser gives an empty string, which the browse handler takes as
            // "keep the field".
            return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка для документов"), start);
        },
        parent);
    window.exec();
}

} // namespace Options
