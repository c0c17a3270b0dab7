/*
 * Shows the modal selection dialog and carries its result into the register. A pick in a list
 * arrives as a position, is translated to a code through the lookup list behind it, and is stored
 * in the SelectionForm, which builds the query on "OK". The handlers must be connected before the
 * lists are filled, since filling selects first entries and so sets the starting choices.
 * openSelection() runs the dialog and, once it was accepted, reloads the register on the query
 * left in the session.
 */
#include "search/SelectionWindow.h"

#include "app/ErrorReporter.h"
#include "app/ProgramState.h"
#include "app/Twips.h"
#include "register/RegisterHost.h"
#include "search/SearchFrame.h"
#include "shared/ChoiceList.h"
#include "shared/Lookups.h"
#include "shared/TextTips.h"
#include "store/Recordset.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

namespace Search {

namespace {

// One frame with its caption-less check box and its list, placed in twips.
struct FrameControls {
    const char *frame;
    // Serves twice: as the frame's title and as the accessible name of the list inside it.
    const char *caption;
    const char *box;
    const char *boxAccessible;
    const char *list;
};

constexpr FrameControls kFacultyFrame{"frFac", "Факультет", "chkFac", "Учитывать факультет", "cboFacultet"};
// In the order of Criterion, whose value picks the entry; entry i goes to row i + 1, below the
// faculty's row 0.
constexpr std::array<FrameControls, 4> kCriterionFrames{{
    {"frSpec", "Специальность", "chkB", "Учитывать специальность", "cboSpec"},
    {"frObuch", "Форма обучения", "chkC", "Учитывать форму обучения", "cboForm"},
    {"frPlata", "Форма оплаты", "chkD", "Учитывать форму оплаты", "cboPlata"},
    {"frPrikaz", "Номер приказа", "chkP", "Учитывать номер приказа", "cboPrikaz"},
}};

constexpr int kFrameX = 120, kFrameTop = 120, kFrameStep = 780, kFrameWidth = 4815, kFrameHeight = 675;
// Five rows, the faculty's and four criteria: 120 + 5 * 780 + 60 = 4080 twips. Another criterion
// needs the 5 raised, or its frame would cover the bottom row.
constexpr int kBottomY = kFrameTop + 5 * kFrameStep + 60;
constexpr int kWindowWidth = kFrameX + kFrameWidth + 120, kWindowHeight = kBottomY + 375 + 180;

// Hands the new box and list back through the reference parameters; the frame owns both as their
// Qt parent, and the window owns the frame.
void buildFrame(QWidget *window, const FrameControls &names, int row, QCheckBox *&box, Shared::ChoiceList *&list)
{
    auto *frame = new QGroupBox(QString::fromUtf8(names.caption), window);
    frame->setObjectName(QString::fromLatin1(names.frame));
    App::placeTwips(frame, kFrameX, kFrameTop + row * kFrameStep, kFrameWidth, kFrameHeight);

    box = new QCheckBox(frame);
    box->setObjectName(QString::fromLatin1(names.box));
    box->setAccessibleName(QString::fromUtf8(names.boxAccessible));
    App::placeTwips(box, 120, 300, 255, 255);

    list = new Shared::ChoiceList(frame);
    list->setObjectName(QString::fromLatin1(names.list));
    list->setAccessibleName(QString::fromUtf8(names.caption));
    // Starting at 480 and 4815 - 600 = 4215 wide, the list ends at 4695, 120 short of the frame's
    // right edge.
    App::placeTwips(list, 480, 270, kFrameWidth - 600, 315);
}

} // namespace

SelectionWindow::SelectionWindow(App::ProgramState &state, App::MessageBoxInterface &box, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_box(box)
{
    setObjectName(QStringLiteral("frmVibor"));
    setWindowTitle(QStringLiteral("Выборка"));
    setModal(true);
    buildControls();
    new Shared::TextTips(this);
    // Only after buildControls(): the entries selected while filling reach the form through the
    // connections made there.
    load();
}

void SelectionWindow::buildControls()
{
    App::resizeTwips(this, kWindowWidth, kWindowHeight);
    setFixedSize(size());

    buildFrame(this, kFacultyFrame, 0, m_chkFac, m_cboFacultet);
    // Same order as Criterion. The specialty entry points at the form's own list object, so it
    // stays valid when another faculty's specialties are read into it.
    std::array<const App::LookupList *, 4> lookups{&m_form.specialties(), &m_state.lookups.lstForm,
                                                   &m_state.lookups.lstOplata, &m_state.lookups.lstPrikaz};
    for (Criterion c : kCriteria) {
        const auto i = static_cast<std::size_t>(c);
        CriterionControls &cc = controls(c);
        buildFrame(this, kCriterionFrames[i], static_cast<int>(i) + 1, cc.box, cc.list);
        cc.lookup = lookups[i];
        // Matches the form's m_ticked, which starts all true. setChecked() does not emit clicked,
        // so clickBox() isn't run here.
        cc.box->setChecked(true);
        connect(cc.list, &Shared::ChoiceList::chosen, this, [this, c](int p) { choose(c, p); });
        connect(cc.box, &QCheckBox::clicked, this, [this, c](bool ticked) { m_form.clickBox(c, ticked); });
    }
    connect(m_cboFacultet, &Shared::ChoiceList::chosen, this, &SelectionWindow::chooseFaculty);
    // The list is switched through the form's signal, not directly by the box, so the form's
    // ticked state and the list change together.
    connect(&m_form, &SelectionForm::listEnabledChanged, this,
            [this](Criterion c, bool enabled) { controls(c).list->setEnabled(enabled); });

    m_chkFull = new QCheckBox(QStringLiteral("&Вся база"), this);
    m_chkFull->setObjectName(QStringLiteral("chkFull"));
    m_chkFull->setAccessibleName(QStringLiteral("Вся база"));
    App::placeTwips(m_chkFull, kFrameX + 120, kBottomY, 1935, 375);

    m_cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    App::placeTwips(m_cmdOk, kFrameX + kFrameWidth - 2175, kBottomY, 1035, 375);
    m_cmdCancel = new QPushButton(QStringLiteral("&Отмена"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Ends flush with the frames at 4935; "OK" ends at 3795, which leaves a gap of 105 between the
    // buttons.
    App::placeTwips(m_cmdCancel, kFrameX + kFrameWidth - 1035, kBottomY, 1035, 375);

    // The window has a cancel button but no default one: Enter in a list or on a check box must
    // not run the selection.
    m_cmdOk->setAutoDefault(false);
    m_cmdCancel->setAutoDefault(false);

    connect(m_cmdOk, &QPushButton::clicked, this, &SelectionWindow::clickOk);
    // Escape and the title bar's close reach reject() as well.
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SelectionWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus, and nothing else.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A check box or a list is no QPushButton, so the cast gives null and Enter is swallowed
        // without effect.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    // Other keys keep the dialog's own handling; Escape reaches reject() this way.
    QDialog::keyPressEvent(event);
}

void SelectionWindow::load()
{
    // Each filler selects its first entry, which runs the list's handler and so sets the window
    // variables. A lookup list left empty by the register's load cannot fill its list: that is
    // reported and the window still opens with the other lists.
    using Shared::fillChoiceList;
    // The specialty list has no step of its own: selecting the first faculty runs chooseFaculty(),
    // which fills it.
    App::runEachStep(App::reportThroughMyError(m_state, m_box),
                     {
                         [this] { fillChoiceList(*m_cboFacultet, m_state.lookups.lstFacultet); },
                         [this] { fillChoiceList(*controls(Criterion::Form).list, m_state.lookups.lstForm); },
                         [this] { fillChoiceList(*controls(Criterion::Plata).list, m_state.lookups.lstOplata); },
                         [this] { fillChoiceList(*controls(Criterion::Prikaz).list, m_state.lookups.lstPrikaz); },
                     });
}

void SelectionWindow::chooseFaculty(int p)
{
    std::int16_t code = 0;
    // Without a code for this position the earlier faculty and its specialties stay in force.
    if (!Shared::codeAt(m_state.lookups.lstFacultet, p, code))
        return;
    Shared::ChoiceList &cboSpec = *controls(Criterion::Spec).list;
    // A failed read is told once, here; the list then offers nothing.
    bool found = false;
    // found stays false when the read throws, so a failure and a faculty without specialties both
    // end in the cleared list below.
    App::runGuarded([&] { found = m_form.chooseFaculty(m_state.cnBase, code); },
                    App::reportThroughMyError(m_state, m_box));
    // Filling selects the first specialty, which runs choose() and replaces the condition left
    // from the previous faculty. The form's list must be loaded by then, as choose() looks the
    // code up in it.
    if (found)
        App::runGuarded([&] { Shared::fillChoiceList(cboSpec, m_form.specialties(), Shared::Shown::CipherAndName); },
                        App::ignoreFailure());
    else
        cboSpec.clear();
}

void SelectionWindow::choose(Criterion c, int p)
{
    std::int16_t code = 0;
    // Position p is valid only against the lookup list that filled this choice list, hence the
    // pointer kept beside each one.
    if (Shared::codeAt(*controls(c).lookup, p, code))
        m_form.choose(c, code);
}

void SelectionWindow::clickOk()
{
    // These two boxes have no click handler, so their state is passed on here, before accept()
    // reads it.
    m_form.setFacultyTicked(m_chkFac->isChecked());
    m_form.setWholeBase(m_chkFull->isChecked());
    const SelectionResult result = m_form.accept();
    // The session is written only on this path, so closing the dialog any other way leaves the
    // register's query alone.
    m_state.session.sqlAbitur = result.sqlAbitur;
    m_state.session.viborFlag = result.viborFlag;
    accept();
}

void openSelection(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                   QWidget *parent)
{
    SelectionWindow window(state, box, parent);
    if (window.exec() != QDialog::Accepted)
        return;
    // The reload comes first: the search frame to restore and the record set counted below are
    // those of the reloaded register.
    host.reloadWindow();
    restoreSearchFrames(host.window());
    // A selection that matches nobody is a normal outcome: the register shows the empty set, and
    // one calm message says why.
    const Store::Recordset &rs = state.session.rsAbitur;
    bool nobody = false;
    // A set that isn't open is not counted, and a failing count leaves nobody false, so the
    // message appears only for a set known to be empty.
    App::runGuarded([&] { nobody = rs.state() == Store::Option::StateOpen && rs.recordCount() == 0; },
                    App::ignoreFailure());
    if (nobody)
        box.tell(QStringLiteral("Абитуриенты, отвечающие условиям выборки, не найдены."), App::MsgIcon::Information);
}

} // namespace Search
