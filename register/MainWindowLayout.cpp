// The window's controls and menus, placed in twips as the register's layout gives them.
#include "app/ProgramState.h"
#include "app/Twips.h"
#include "register/GridColumns.h"
#include "register/MainWindow.h"
#include "register/RowNumberHeader.h"
#include "register/ScoreKeyFilter.h"
#include "shared/ChoiceList.h"
#include "shared/Controls.h"
#include "shared/RecordsetModel.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace Register {

namespace {

using Shared::coloured;
using Shared::named;

// Gives ownership of the label to `parent`, so the pointer needs no delete.
QLabel *label(QWidget *parent, const char *objectName, const QString &text)
{
    return named(new QLabel(text, parent), objectName);
}

} // namespace

// Runs in a fixed order: a control is created and placed first and only then handed to `grows`,
// which reads its geometry at that moment. Controls not handed to it, such as the counter label
// and the buttons, keep their place when the window grows.
void MainWindow::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    const QColor blue(0, 0, 255);
    // `target` is the address of the member pointer, so the loop below both creates the field and
    // stores it in the window. The columns are 2415 twips wide and 105 apart: 120 + 2415 = 2535,
    // and the next starts at 2640.
    const struct {
        const char *label;
        const char *field;
        QString caption;
        int x;
        QLineEdit **target;
    } names[] = {
        {"lblFamily", "txtFamily", QStringLiteral("Фамилия"), 120, &m_txtFamily},
        {"Label1", "txtName", QStringLiteral("Имя"), 2640, &m_txtName},
        {"Label2", "txtOtch", QStringLiteral("Отчество"), 5160, &m_txtOtch},
    };
    for (const auto &n : names) {
        QLabel *l = coloured(label(client, n.label, n.caption), blue);
        App::placeTwips(l, n.x, 120, 2415, 255);
        *n.target = named(new QLineEdit(client), n.field, n.caption);
        App::placeTwips(*n.target, n.x, 360, 2415, 375);
        l->setBuddy(*n.target);
        grows(l, Growth::Stretch);
        grows(*n.target, Growth::Stretch);
    }

    m_tabData = named(new QTabWidget(client), "tabData");
    m_tabData->setAccessibleName(QStringLiteral("Обязательные данные"));
    App::placeTwips(m_tabData, 120, 840, 6855, 2655);
    // Created without a parent because `addTab` takes the page over; from then on the tab widget
    // owns it and what it holds.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabData_page0"));
    m_tabData->addTab(page, QStringLiteral("&Обязательные данные"));
    // Places inside the tabbed frame count from its outer corner, tab strip included.
    const int stripHeight = m_tabData->tabBar()->sizeHint().height() + 2;
    // Turns a place counted from the tab frame into one counted from its page, whose origin lies
    // lower by the tab strip. At 15 twips to the pixel, y 720 is pixel 48; with a strip hint of
    // 24, `stripHeight` is 26 and the control lands at 22 on the page.
    const auto placeInTab = [&](QWidget *w, int x, int y, int width, int height) {
        QRect r = App::twipsRect(x, y, width, height);
        r.translate(-2, -stripHeight);
        w->setGeometry(r);
    };

    const struct {
        const char *label;
        const char *list;
        QString caption;
        int x, y, w;
        Shared::ChoiceList **target;
    } lists[] = {
        {"Label3", "cboFacultet", QStringLiteral("Факультет"), 240, 720, 2295, &m_cboFacultet},
        {"Label4", "cboSpec", QStringLiteral("Специальность"), 2640, 720, 2295, &m_cboSpec},
        {"Label5", "cboLang", QStringLiteral("Отделение"), 5040, 720, 1575, &m_cboLang},
        {"Label6", "cboForm", QStringLiteral("Форма обучения"), 240, 1320, 1575, &m_cboForm},
        {"Label7", "cboPlata", QStringLiteral("Форма оплаты"), 1920, 1320, 1575, &m_cboPlata},
        {"Label8", "cboPrikaz", QStringLiteral("Номер приказа"), 3600, 1320, 1575, &m_cboPrikaz},
    };
    for (const auto &n : lists) {
        QLabel *l = label(page, n.label, n.caption);
        // The label takes the 240 twips above its list and leaves 15 free: for y 720 it runs from
        // 465 to 705.
        placeInTab(l, n.x, n.y - 255, n.w, 240);
        *n.target = named(new Shared::ChoiceList(page), n.list, n.caption);
        placeInTab(*n.target, n.x, n.y, n.w, 315);
        l->setBuddy(*n.target);
        // The third argument marks a control of the page, so `placeForSize` stretches it by the
        // tab's ratio and not by the window's.
        grows(l, Growth::Stretch, true);
        grows(*n.target, Growth::Stretch, true);
    }
    m_txtKolBal = named(new QLineEdit(page), "txtKolBal", QStringLiteral("Баллы"));
    placeInTab(m_txtKolBal, 5400, 1320, 855, 375);
    grows(m_txtKolBal, Growth::Stretch, true);
    grows(m_tabData, Growth::Widen);
    // An event filter sees the field's events before the field does, so a key can be stopped
    // before it changes the text.
    m_txtKolBal->installEventFilter(new ScoreKeyFilter(m_box, m_txtKolBal));

    m_lblInfo = label(client, "lblInfo", QStringLiteral("Запись:"));
    App::placeTwips(m_lblInfo, 240, 3600, 3255, 255);
    m_hBase = named(new QScrollBar(Qt::Horizontal, client), "hBase", QStringLiteral("Переход по записям"));
    App::placeTwips(m_hBase, 3600, 3600, 3255, 375);
    grows(m_hBase, Growth::Widen);
    // Record numbers start at 1, so 1..1 is the bar's empty state: it has a valid value but
    // nowhere to move until a register sets the real count.
    m_hBase->setRange(1, 1);
    m_lblVibor = coloured(label(client, "lblVibor", QStringLiteral("Была выполнена выборка!")), QColor(0, 128, 0));
    App::placeTwips(m_lblVibor, 240, 3840, 3255, 255);
    m_lblVibor->hide();

    // Each button and menu has an access key (Alt+letter) of its own within the window; the tab
    // "Обязательные данные" holds О, the search frame's buttons Н and С.
    // Enter presses the window's default button (keyPressEvent), not whichever has the focus.
    m_cmdAdd = Shared::placedButton(client, "cmdAdd", QStringLiteral("&Добавить"), 360, 4080, 975, 375);
    m_cmdUpdate = Shared::placedButton(client, "cmdUpdate", QStringLiteral("О&бновить"), 1440, 4080, 975, 375);
    m_cmdDel = Shared::placedButton(client, "cmdDel", QStringLiteral("&Удалить"), 2520, 4080, 975, 375);
    m_cmdChange = Shared::placedButton(client, "cmdChange", QStringLiteral("&Изменить"), 3600, 4080, 975, 375);
    // The key is Р because П already opens the menu "Помощь"; a letter used twice in the window
    // would make Alt+letter ambiguous.
    m_cmdOk = Shared::placedButton(client, "cmdOk", QStringLiteral("П&ринять"), 4680, 4080, 975, 375);
    m_cmdPrint = Shared::placedButton(client, "cmdPrint", QStringLiteral("О&тчет"), 5880, 4080, 1095, 375);

    m_frame1 = named(new QGroupBox(QStringLiteral("Поиск"), client), "Frame1");
    App::placeTwips(m_frame1, 7080, 960, 2535, 2055);
    // The tab ends at 120 + 6855 = 6975 twips and this frame starts at 7080, so it has to move
    // along when the tab widens or the two would overlap.
    grows(m_frame1, Growth::Shift);

    m_dbBase = named(new QTableView(client), "dbBase", QStringLiteral("Список абитуриентов"));
    App::placeTwips(m_dbBase, 120, 4560, 6735, 1935);
    grows(m_dbBase, Growth::Grow);
    // The header is replaced before the row height and the Fixed mode are set below; set earlier,
    // they would go to the old header and be lost.
    m_dbBase->setVerticalHeader(new RowNumberHeader(m_dbBase));
    // The model stays the form's; the view does not own it. `setModel` also gives the view a new
    // selection model, so connections to `selectionModel()` must be made after this line.
    m_dbBase->setModel(&m_form.grid());
    m_dbBase->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbBase->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbBase->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go to the next and previous control: stepping through the cells instead
    // would move the register to the next applicant after the third visible column and keep
    // keyboard users inside the grid.
    m_dbBase->setTabKeyNavigation(false);
    m_dbBase->verticalHeader()->setDefaultSectionSize(App::twipsToPixels(285));
    m_dbBase->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_dbBase->horizontalHeader()->setDefaultSectionSize(App::twipsToPixels(1800));
    m_dbBase->horizontalHeader()->setStretchLastSection(true);
    // A click on a column's header orders the register by it; a right click chooses the columns.
    QHeaderView *header = m_dbBase->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no arrow on any column, which stands for the order without a chosen column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, &m_form, &RegisterForm::orderBy);
    // `exec` returns only once the menu has closed, and a chosen action has run its handlers by
    // then, so the menu can be deleted at once. Without the delete each right click would leave
    // another menu as a child of the window until the window itself goes.
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &at) {
        QMenu *menu = gridColumnsMenu();
        menu->exec(header->mapToGlobal(at));
        delete menu;
    });

    // `placeForSize` measures growth against this size and divides by its width, so it must be set
    // before the first call there.
    m_layoutSize = App::twipsRect(0, 0, 9675, 6585).size();
    client->installEventFilter(this);

    // Filled last, when all six pointers are set. `list` indexes this array by the number of the
    // `Choice`, so two entries swapped here would show one list's entries in the other.
    m_lists = {m_cboFacultet, m_cboSpec, m_cboLang, m_cboForm, m_cboPlata, m_cboPrikaz};
}

// Stores the geometry in pixels relative to the control's parent, as it is now. A call after the
// window has grown would record the stretched place as the base.
void MainWindow::grows(QWidget *w, Growth growth, bool inTab)
{
    m_placed.push_back({w, w->geometry(), growth, inTab});
}

// Works each place out from the stored base and never from the current geometry, so repeated
// resizing adds up no rounding errors and the original size brings the original layout back. With
// a layout 645 pixels wide and a client of 774, `dx` is 129 and the names' row stretches by 774 /
// 645 = 1.2, while a tab 457 wide stretches by 586 / 457, about 1.28.
void MainWindow::placeForSize(QSize client)
{
    const QSize gained = client - m_layoutSize;
    const int dx = std::max(0, gained.width());
    // The names' row stretches with the window; the tab's rows with the tab.
    const double rowStretch = static_cast<double>(m_layoutSize.width() + dx) / m_layoutSize.width();
    double tabStretch = 1.0;
    // The tab's ratio needs a pass of its own: the controls on its page were recorded before the
    // tab, so a single pass would place them before the ratio is known.
    for (const Placed &p : m_placed)
        if (p.widget == m_tabData)
            tabStretch = static_cast<double>(p.base.width() + dx) / p.base.width();
    for (const Placed &p : m_placed)
        p.widget->setGeometry(grownRect(p.base, p.growth, gained, p.inTab ? tabStretch : rowStretch));
}

// Builds the menu afresh on each call, so the ticks and the state of the last entry match what the
// form holds at that moment.
QMenu *MainWindow::gridColumnsMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuGridColumns"));
    const QStringList shown = m_form.furtherColumns();
    for (const GridColumn &c : furtherGridColumns()) {
        const QString column = QString::fromLatin1(c.column);
        QAction *a = menu->addAction(c.caption);
        a->setObjectName(QStringLiteral("mnuColumn_") + column);
        a->setCheckable(true);
        // The tick is set before `toggled` is connected; the other way round, building the menu
        // would itself call `chooseFurtherColumns` for every column already shown.
        a->setChecked(shown.contains(column));
        // `column` is captured by value because it ends with the loop's turn. The list is read
        // again from the form when the tick changes, and a newly ticked column is passed on as the
        // last one.
        connect(a, &QAction::toggled, this, [this, column](bool on) {
            QStringList columns = m_form.furtherColumns();
            if (on)
                columns << column;
            else
                columns.removeAll(column);
            chooseFurtherColumns(columns);
        });
    }
    menu->addSeparator();
    QAction *byKey = menu->addAction(QStringLiteral("По порядку ввода"));
    byKey->setObjectName(QStringLiteral("mnuOrderByKey"));
    // Offered only while the form is browsing and a column orders the register (`orderSection()`
    // is 0 or more); otherwise there is no such order to leave.
    byKey->setEnabled(m_form.browsing() && m_form.orderSection() >= 0);
    connect(byKey, &QAction::triggered, &m_form, &RegisterForm::orderByKey);
    return menu;
}

void MainWindow::buildMenus()
{
    const auto item = [this](QMenu *menu, const char *objectName, const QString &text) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(objectName));
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // The hook is tested when the entry is chosen, so an entry whose hook was not given stays
    // visible and does nothing.
    connect(item(file, "mnuCsv", QStringLiteral("&Сохранить список в CSV…")), &QAction::triggered, this, [this] {
        if (m_children.saveRegisterCsv)
            m_children.saveRegisterCsv(this);
    });
    // `endProgram` returns false when the clerk stays; the signal drops that result, and the
    // window simply remains open.
    connect(item(file, "mnuExit", QStringLiteral("&Выход")), &QAction::triggered, this, &MainWindow::endProgram);

    QMenu *operations = menuBar()->addMenu(QStringLiteral("Оп&ерации"));
    operations->setObjectName(QStringLiteral("mnuOper"));
    connect(item(operations, "mnuVibor", QStringLiteral("&Выборка")), &QAction::triggered, this,
            &MainWindow::openSelection);
    connect(item(operations, "mnuStat", QStringLiteral("&Статистика")), &QAction::triggered, this,
            [this] { openChild(m_children.openStatistics); });
    connect(item(operations, "mnuPublish", QStringLiteral("Оп&убликовать списки…")), &QAction::triggered, this,
            [this] { openChild(m_children.openPublish); });
    // This hook takes the window twice, as the register and as the parent, so it cannot go through
    // `openChild`, whose hooks take only a widget, and is tested here.
    connect(item(operations, "mnuPrikazAll", QStringLiteral("Номер &приказа для списка…")), &QAction::triggered, this,
            [this] {
                if (m_children.openOrderAssignment)
                    m_children.openOrderAssignment(*this, this);
            });
    // Shared by the two entries below, which keep copies of it because this local ends with
    // `buildMenus`. Positions count from 1, so 0 means that no applicant is passed.
    const auto openChangeLog = [this](int shownPosition) {
        if (m_children.openChangeLog)
            m_children.openChangeLog(*this, m_elsewhere, shownPosition, this);
    };
    connect(item(operations, "mnuLog", QStringLiteral("&Журнал изменений…")), &QAction::triggered, this,
            [openChangeLog] { openChangeLog(0); });
    // The position is read at the click: record 12 gives 12 while the register can move, and 0
    // when the scroll bar is locked.
    connect(item(operations, "mnuHistory", QStringLiteral("&История…")), &QAction::triggered, this,
            [this, openChangeLog] { openChangeLog(canMove() ? m_form.position() : 0); });
    connect(item(operations, "mnuNastr", QStringLiteral("&Настройка")), &QAction::triggered, this,
            [this] { openChild(m_children.openSettings); });

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Помощь"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(item(help, "mnuNew", QStringLiteral("&Новое в этой версии")), &QAction::triggered, this,
            [this] { openChild(m_children.openWhatsNew); });
    // О is also the tab's key, but the keys of menu entries count only while their menu is open,
    // so they need to differ only within one menu.
    connect(item(help, "mnuAbout", QStringLiteral("&О программе")), &QAction::triggered, this,
            [this] { openChild(m_children.openAbout); });
}

} // namespace Register
