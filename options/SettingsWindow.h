#pragma once

#include "options/SettingsForm.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace Options {

// The window frmNastr ("Настройка") over SettingsForm. "Сохранить" closes it once the values are
// stored; refused values keep it open with what was typed.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    // Asks for a folder, starting at the one given; an empty answer keeps the field.
    using FolderPrompt = std::function<QString(const QString &start)>;

    SettingsWindow(Settings::InstallationSettings &settings, App::MessageBoxInterface &box, FolderPrompt prompt,
                   QWidget *parent = nullptr);

    Settings::DeskSettings typed() const;
    void save();

private:
    SettingsForm m_form;
    FolderPrompt m_prompt;
    QLineEdit *m_txtFolder = nullptr;
    QCheckBox *m_chkAsk = nullptr;
    QCheckBox *m_chkNumbered = nullptr;
    QSpinBox *m_spnCopies = nullptr;
    QLineEdit *m_txtServer = nullptr;
    QLineEdit *m_txtBase = nullptr;
};

// Opens the window modally for the installation in programFolder.
void openSettingsWindow(const QString &programFolder, App::MessageBoxInterface &box, QWidget *parent);

} // namespace Options
