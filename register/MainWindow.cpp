// The window itself: its controls bound to the register form, the menus' child windows, closing
// and Enter.
#include "register/MainWindow.h"

#include "app/ProgramState.h"
#include "app/Twips.h"
#include "settings/DeskSettings.h"
#include "shared/ChoiceList.h"
#include "shared/Lookups.h"
#include "shared/RecordsetModel.h"
#include "shared/TextTips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>

namespace Register {

MainWindow::MainWindow(App::ProgramState &state, App::MessageBoxInterface &box, ChildWindows children, QWidget *parent)
    : QMainWindow(parent), m_box(box), m_children(std::move(children)), m_programFolder(state.programFolder),
      m_report(App::reportThroughMyError(state, box)), m_form(state, box), m_elsewhere(state.cnBase)
{
    setObjectName(QStringLiteral("frmKerlan"));
    setWindowTitle(QStringLiteral("Kerlan — реестр абитуриентов"));
    buildControls();
    buildMenus();
    // The client area has the register's size; the menu bar comes on top of it.
    App::placeTwips(this, 1320, 1620, 9675, 6585);
    resize(width(), height() + menuBar()->sizeHint().height());

    bindForm();
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] { openChild(m_children.openExport); });
    if (m_children.buildSearch)
        m_children.buildSearch(*this, m_frame1);
    new Shared::TextTips(this);

    m_lblElsewhere = new QLabel(this);
    m_lblElsewhere->setObjectName(QStringLiteral("lblElsewhere"));
    statusBar()->addWidget(m_lblElsewhere, 1);
    statusBar()->setSizeGripEnabled(false);
    connect(&m_elsewhere, &ChangesElsewhere::textChanged, m_lblElsewhere, &QLabel::setText);
    connect(&m_form, &RegisterForm::registerReopened, &m_elsewhere, &ChangesElsewhere::clear);
    resize(width(), height() + statusBar()->sizeHint().height());
    // The layout's size is the window's smallest; a larger window gives the grid the room gained.
    setMinimumSize(size());
}

MainWindow::~MainWindow() = default;

void MainWindow::bindForm()
{
    // The form to the controls.
    connect(&m_form, &RegisterForm::textsChanged, this, &MainWindow::showTexts);
    connect(&m_form, &RegisterForm::entriesChanged, this, &MainWindow::showEntries);
    connect(&m_form, &RegisterForm::choiceChanged, this, &MainWindow::showChoice);
    connect(&m_form, &RegisterForm::positionChanged, this, [this](int position) {
        const QScopedValueRollback<bool> showing(m_showing, true);
        m_hBase->setValue(position);
    });
    connect(&m_form, &RegisterForm::maximumChanged, this, [this](int maximum) {
        const QScopedValueRollback<bool> showing(m_showing, true);
        m_hBase->setRange(1, maximum);
    });
    connect(&m_form, &RegisterForm::counterChanged, m_lblInfo, &QLabel::setText);
    connect(&m_form, &RegisterForm::controlsChanged, this, &MainWindow::showControls);
    connect(&m_form, &RegisterForm::selectionShownChanged, m_lblVibor, &QWidget::setVisible);
    connect(&m_form, &RegisterForm::gridRowChanged, this, &MainWindow::showGridRow);
    connect(&m_form, &RegisterForm::focusRequested, this, [this](Field f) { field(f)->setFocus(); });
    connect(&m_form, &RegisterForm::orderChanged, this, &MainWindow::showOrder);
    connect(&m_form, &RegisterForm::registerReopened, this, &MainWindow::showOrder);
    showControls(m_form.controls());

    // The user's acts to the form.
    for (const Field f : {Field::Family, Field::Name, Field::Otch, Field::Score})
        connect(field(f), &QLineEdit::textChanged, this, [this, f](const QString &text) { m_form.setText(f, text); });
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        const auto c = static_cast<Choice>(i);
        connect(m_lists[i], &Shared::ChoiceList::chosen, this, [this, c](int position) {
            if (!m_showing)
                m_form.choose(c, position);
        });
    }
    connect(m_hBase, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_showing)
            m_form.setPosition(value);
    });
    connect(m_dbBase->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // The grid follows a move made by the form: the form shows the applicant itself.
        if (current.isValid() && !m_syncingGrid)
            m_form.pickGridRow(current.row());
    });
    connect(m_cmdAdd, &QPushButton::clicked, &m_form, &RegisterForm::add);
    connect(m_cmdUpdate, &QPushButton::clicked, &m_form, &RegisterForm::saveNew);
    connect(m_cmdDel, &QPushButton::clicked, &m_form, &RegisterForm::remove);
    connect(m_cmdChange, &QPushButton::clicked, &m_form, &RegisterForm::change);
    connect(m_cmdOk, &QPushButton::clicked, &m_form, &RegisterForm::saveChange);
}

QLineEdit *MainWindow::field(Field f) const
{
    // There is no default branch, so a compiler can warn when a Field is added; Score leaves the
    // switch for the last return.
    switch (f) {
    case Field::Family:
        return m_txtFamily;
    case Field::Name:
        return m_txtName;
    case Field::Otch:
        return m_txtOtch;
    case Field::Score:
        break;
    }
    return m_txtKolBal;
}

void MainWindow::showTexts()
{
    // A field that already shows its text is left alone: the user may be typing in it, and
    // setting it again would move the cursor to its end.
    for (const Field f : {Field::Family, Field::Name, Field::Otch, Field::Score})
        if (field(f)->text() != m_form.text(f))
            field(f)->setText(m_form.text(f));
}

void MainWindow::showEntries(Choice c)
{
    // clear() and addItems() move the current index themselves, the first item added to an empty
    // list becoming current. The guard covers those signals, and setting the index last brings
    // back the form's choice.
    const QScopedValueRollback<bool> showing(m_showing, true);
    Shared::ChoiceList *l = list(c);
    l->clear();
    l->addItems(Shared::entryTexts(m_form.entries(c),
                                   c == Choice::Specialty ? Shared::Shown::CipherAndName : Shared::Shown::Name));
    l->setCurrentIndex(m_form.choice(c));
}

void MainWindow::showChoice(Choice c, int position)
{
    const QScopedValueRollback<bool> showing(m_showing, true);
    list(c)->setCurrentIndex(position);
}

void MainWindow::showControls(const EditControls &controls)
{
    m_cmdAdd->setEnabled(controls.add);
    m_cmdUpdate->setEnabled(controls.update);
    m_cmdDel->setEnabled(controls.del);
    m_cmdChange->setEnabled(controls.change);
    m_cmdOk->setEnabled(controls.ok);
    m_hBase->setEnabled(controls.scroll);
    m_dbBase->setEnabled(controls.grid);
    // In a main window the default flag affects how a button is drawn; keyPressEvent() does the
    // pressing, through defaultButton().
    m_cmdAdd->setDefault(controls.defaultButton == EditControls::Default::Add);
    m_cmdUpdate->setDefault(controls.defaultButton == EditControls::Default::Update);
    m_cmdOk->setDefault(controls.defaultButton == EditControls::Default::Ok);
}

QPushButton *MainWindow::defaultButton() const
{
    switch (m_form.controls().defaultButton) {
    case EditControls::Default::Add:
        break;
    case EditControls::Default::Update:
        return m_cmdUpdate;
    case EditControls::Default::Ok:
        return m_cmdOk;
    }
    return m_cmdAdd;
}

void MainWindow::showGridRow(int row)
{
    // clear() drops the current cell as well as the selection, so a later pick of the same row
    // counts as a change and signals.
    if (row < 0) {
        const QScopedValueRollback<bool> syncing(m_syncingGrid, true);
        m_dbBase->selectionModel()->clear();
        return;
    }
    const QModelIndex current = m_dbBase->currentIndex();
    // Keeping the column stops the current cell from jumping sideways when the row changes.
    const int column = current.isValid() ? current.column() : 0;
    const QScopedValueRollback<bool> syncing(m_syncingGrid, true);
    m_dbBase->selectionModel()->setCurrentIndex(m_form.grid().index(row, column),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainWindow::showOrder()
{
    const int section = m_form.orderSection();
    m_dbBase->horizontalHeader()->setSortIndicator(section,
                                                   m_form.orderDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MainWindow::chooseFurtherColumns(const QStringList &columns)
{
    m_form.setFurtherColumns(columns);
    if (m_children.storeGridColumns)
        m_children.storeGridColumns(m_form.furtherColumns());
    showOrder();
}

void MainWindow::loadWindow()
{
    App::runGuarded([&] { hide(); }, m_report);
    // The register's folder is known once the program has started on it.
    setWindowTitle(QStringLiteral("Kerlan — реестр абитуриентов, ") + Settings::registerPlace(m_programFolder));
    if (m_children.readGridColumns)
        m_form.setFurtherColumns(m_children.readGridColumns());
    m_form.load();
    showOrder();
}

void MainWindow::openFormKerlan()
{
    // The register is read again in place: the window stays shown, so it neither blinks nor loses
    // the keyboard focus a screen reader follows; only the controls whose contents change repaint.
    m_form.reopen();
}

void MainWindow::setScrollValue(int value)
{
    // The form is moved, not the scroll bar; the bar follows when the form signals
    // positionChanged.
    m_form.setPosition(value);
}

void MainWindow::reloadWindow()
{
    hide();
    loadWindow();
    show();
}

void MainWindow::openSelection()
{
    if (m_children.openSelection)
        m_children.openSelection(*this, this);
}

void MainWindow::openChild(const std::function<void(QWidget *)> &hook)
{
    if (hook)
        hook(this);
}

bool MainWindow::endProgram()
{
    if (!m_form.mayClose())
        return false;
    if (m_children.endProgram)
        m_children.endProgram();
    else
        QCoreApplication::exit(0);
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The user's close control ends the program (after asking about an open edit, as «Выход»
    // does); a close from code (an unload) just closes.
    if (event->spontaneous() && !endProgram()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        placeForSize(static_cast<QResizeEvent *>(event)->size());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // A main window has no default button of its own: Enter that no control took presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A focused, enabled button wins over the default one. During an add, with the focus in a
        // name field, the default is m_cmdUpdate, so Enter leads to saveNew().
        QPushButton *target = defaultButton();
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->isEnabled())
            target = focused;
        // A disabled target is left unpressed, yet the key still counts as handled and goes no
        // further.
        if (target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    // Escape gives up an open add or change; while browsing it does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The key is accepted even when nothing was open; Escape with a modifier falls through to
        // the base class.
        m_form.abandon();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace Register
