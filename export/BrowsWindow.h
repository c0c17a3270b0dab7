#pragma once

#include "export/DocumentNames.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App
namespace Print {
class Preview;
} // namespace Print
namespace Shared {
class ChoiceList;
} // namespace Shared
namespace Word {
class DocumentViewer;
} // namespace Word

namespace Export {

class BrowsForm;
class DocumentWriter;

// The export window frmBrows ("Экспорт"): the choices of a document, the stored texts of the
// chosen pair on the three tabs of ssShapka, "Записать" and "Экспорт"; after an export the count
// ("Записей: N", lblCount) and, on a line of its own across the window, where the last document
// was saved (lblDocument), with "Просмотр и печать…" and "Сохранить PDF" of that document under
// it. The window only lays out its controls and forwards their events;
// BrowsForm holds the state and the rules.
class BrowsWindow : public QDialog {
    Q_OBJECT
public:
    BrowsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                SeedSource seed = clockSeed(), QWidget *parent = nullptr);
    ~BrowsWindow() override;

    // The opening sequence: fills the lists (which loads the texts of the first pair), selects the
    // tab "Приказы" and clears the score flag.
    void load();

    BrowsForm &form() { return *m_form; }
    const DocumentWriter &writer() const { return *m_writer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close button of the frame, Alt+F4 and "Закрыть" alike: asks about unsaved texts.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void showFlags();
    void showDocument();
    void showText(int field, const QString &text);
    QWidget *addTextField(int field, QWidget *page);

    App::ProgramState &m_state;
    std::unique_ptr<DocumentWriter> m_writer;
    std::unique_ptr<Print::Preview> m_preview;
    BrowsForm *m_form = nullptr;

    Shared::ChoiceList *m_cboPlata = nullptr;
    Shared::ChoiceList *m_cboForm = nullptr;
    Shared::ChoiceList *m_cboPrikaz = nullptr;
    Shared::ChoiceList *m_cboFacultet = nullptr;
    QCheckBox *m_chkPrikaz = nullptr;
    QCheckBox *m_chkBall = nullptr;
    QGroupBox *m_frFacultet = nullptr;
    QLabel *m_lblCount = nullptr;
    QLabel *m_lblDocument = nullptr;
    QPushButton *m_cmdBrows = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdPreview = nullptr;
    QPushButton *m_cmdPdf = nullptr;
    QTabWidget *m_ssShapka = nullptr;
    std::array<QWidget *, 7> m_fields{};
};

// Opens frmBrows modally over `parent`, as the register's "Отчет" does.
void openBrowsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                     QWidget *parent);

} // namespace Export
