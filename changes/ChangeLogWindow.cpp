/*
 * Builds the modal log window and joins its controls to the form: the filters call the form's
 * setters, and the form's signals bring the grids, the clerk list, the count and the restore
 * button up to date. The constructor makes the widgets, then the connections, and loads last, so
 * that the handlers are in place for whatever the load signals. The picked entry is remembered by
 * its id, since its row shifts when entries are added above or the list is read again. A free
 * function turns a register position into a key and runs the window.
 */
#include "changes/ChangeLogWindow.h"

#include "app/Captions.h"
#include "app/ProgramState.h"
#include "register/ApplicantKey.h"
#include "register/ChangesElsewhere.h"
#include "register/RegisterHost.h"
#include "shared/Controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <limits>

namespace Changes {

namespace {
// Settings shared by both grids: read-only, with one whole row picked at a time. The view gets its
// selection model from setModel, so handlers on the selection can be connected only after this
// call.
QTableView *grid(QWidget *parent, const char *objectName, const QString &accessibleName, QAbstractItemModel *model)
{
    auto *view = Shared::named(new QTableView(parent), objectName, accessibleName);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of walking through the cells.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    // One line a row: the full text of a long cell is its tool tip and the fields' grid below.
    view->setWordWrap(false);
    // Rows have one fixed height, the font's height plus 8 pixels, so their contents are not
    // measured.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// A button of the bottom row with an access key; it speaks its caption as drawn.
QPushButton *button(QBoxLayout *row, QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = Shared::named(new QPushButton(caption, parent), objectName, App::visibleCaption(caption));
    // Push buttons in a QDialog are auto-default, so without this Enter in a filter field could
    // press one of them.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}
} // namespace

// The models keep a reference to m_form, so it must be declared before them. They also connect to
// its signals in their own constructors, ahead of the handlers below, and Qt calls slots in the
// order of connection. On a reset the grid's model is therefore already renewed, and the fields'
// model cleared, when the window picks its entry again.
ChangeLogWindow::ChangeLogWindow(Store::Connection &connection, App::MessageBoxInterface &box,
                                 Register::ChangesElsewhere &elsewhere, std::optional<std::int32_t> key,
                                 QWidget *parent)
    : QDialog(parent), m_form(connection, box), m_model(m_form), m_fieldsModel(m_form)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Журнал изменений"));
    auto *root = new QVBoxLayout(this);

    auto *filters = new QHBoxLayout;
    auto *keyCaption = new QLabel(QStringLiteral("&Абитуриент (ключ)"), this);
    m_txtKey = Shared::named(new QLineEdit(this), "txtKey", QStringLiteral("Абитуриент (ключ)"));
    // The upper bound is that of the 32-bit key the filter takes.
    m_txtKey->setValidator(new QIntValidator(1, std::numeric_limits<std::int32_t>::max(), m_txtKey));
    m_txtKey->setPlaceholderText(QStringLiteral("все"));
    keyCaption->setBuddy(m_txtKey);
    auto *loginCaption = new QLabel(QStringLiteral("&Сотрудник"), this);
    m_cboLogin = Shared::named(new QComboBox(this), "cboLogin", QStringLiteral("Сотрудник"));
    loginCaption->setBuddy(m_cboLogin);
    m_chkDay = Shared::named(new QCheckBox(QStringLiteral("За &день"), this), "chkDay", QStringLiteral("За день"));
    m_dtDay = Shared::named(new QDateEdit(QDate::currentDate(), this), "dtDay", QStringLiteral("За день: дата"));
    m_dtDay->setCalendarPopup(true);
    m_dtDay->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // Matches the box, which starts unticked; dayChosen keeps the two in step later.
    m_dtDay->setEnabled(false);
    // The field inside the date control is what a screen reader lands on.
    if (auto *inner = m_dtDay->findChild<QLineEdit *>())
        inner->setAccessibleName(m_dtDay->accessibleName());
    filters->addWidget(keyCaption);
    filters->addWidget(m_txtKey);
    filters->addSpacing(12);
    filters->addWidget(loginCaption);
    filters->addWidget(m_cboLogin, 1);
    filters->addSpacing(12);
    filters->addWidget(m_chkDay);
    filters->addWidget(m_dtDay);
    root->addLayout(filters);

    m_grdLog = grid(this, "grdLog", QStringLiteral("Записи журнала"), &m_model);
    m_grdLog->horizontalHeader()->resizeSection(ChangeLogModel::When, 140);
    m_grdLog->horizontalHeader()->resizeSection(ChangeLogModel::Who, 90);
    m_grdLog->horizontalHeader()->resizeSection(ChangeLogModel::What, 100);
    m_grdLog->horizontalHeader()->resizeSection(ChangeLogModel::Applicant, 260);
    // The log gets three parts of the spare height and the fields' grid two.
    root->addWidget(m_grdLog, 3);
    m_grdFields = grid(this, "grdFields", QStringLiteral("Поля записи"), &m_fieldsModel);
    m_grdFields->horizontalHeader()->resizeSection(0, 160);
    m_grdFields->horizontalHeader()->resizeSection(1, 300);
    root->addWidget(m_grdFields, 2);

    auto *buttons = new QHBoxLayout;
    m_lblCount = Shared::named(new QLabel(this), "lblCount");
    buttons->addWidget(m_lblCount, 1);
    m_cmdRestore = button(buttons, this, "cmdRestore", QStringLiteral("&Восстановить"));
    QPushButton *close = button(buttons, this, "cmdClose", QStringLiteral("&Закрыть"));
    root->addLayout(buttons);

    // Runs on each edit of the text, so typing 123 filters by 1, 12 and then 123. An empty field
    // does not convert to a number and lifts the filter.
    connect(m_txtKey, &QLineEdit::textChanged, this, [this](const QString &text) {
        bool ok = false;
        const int key = text.toInt(&ok);
        m_form.setKeyFilter(ok ? std::optional<std::int32_t>(key) : std::nullopt);
    });
    // The activated signal comes from the user's choice, not from setCurrentIndex, so refilling
    // the list sets no filter. Row 0 is "все" and is passed on as an empty login.
    connect(m_cboLogin, &QComboBox::activated, this,
            [this](int index) { m_form.setLoginFilter(index <= 0 ? QString() : m_cboLogin->itemText(index)); });
    // Serves both the box and the date. While the box is unticked the form gets no day, whatever
    // the date control holds.
    const auto dayChosen = [this] {
        m_dtDay->setEnabled(m_chkDay->isChecked());
        m_form.setDayFilter(m_chkDay->isChecked() ? std::optional<QDate>(m_dtDay->date()) : std::nullopt);
    };
    connect(m_chkDay, &QCheckBox::toggled, this, dayChosen);
    connect(m_dtDay, &QDateEdit::dateChanged, this, dayChosen);
    // Id 0 stands for no entry. A model reset clears the selection without emitting this signal,
    // so m_pickedId outlives the reset and the handler below can look for it.
    connect(m_grdLog->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &now) {
        m_pickedId = now.isValid() ? m_form.entries()[static_cast<std::size_t>(now.row())].id : 0;
        showPicked();
    });
    connect(&m_form, &ChangeLogForm::entriesReset, this, [this] {
        // The entry picked stays picked when it is still listed.
        const auto &entries = m_form.entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].id == m_pickedId) {
                m_grdLog->selectionModel()->setCurrentIndex(m_model.index(static_cast<int>(i), 0),
                                                            QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
                break;
            }
        // When the entry is no longer listed, no row is current, and this call empties the fields
        // and updates the button. The id is kept, so the entry is picked again if a later reading
        // lists it before another row is chosen.
        showPicked();
        showCount();
    });
    // Entries added at the end leave the picked row where it was, so only the count changes.
    connect(&m_form, &ChangeLogForm::entriesAppended, this, [this] { showCount(); });
    // The view's current index moves down by itself, but the fields' model holds a plain row
    // number and must be given the new one.
    connect(&m_form, &ChangeLogForm::entriesPrepended, this, [this] {
        showCount();
        showPicked(); // the same entry, one row further down
    });
    connect(&m_form, &ChangeLogForm::loginsChanged, this, &ChangeLogWindow::showLogins);
    connect(m_cmdRestore, &QPushButton::clicked, this, [this] { m_form.restore(pickedRow()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Another desk's change reaches the quiet line as a notice; the log shows it at once.
    connect(&elsewhere, &Register::ChangesElsewhere::textChanged, &m_form, &ChangeLogForm::refresh);

    if (key) {
        // Without the blocker setText would fire textChanged and set the filter a second time.
        const QSignalBlocker quiet(m_txtKey);
        m_txtKey->setText(QString::number(*key));
        m_form.setKeyFilter(key);
    }
    // Comes after the key filter, so the load already knows which applicant is wanted.
    m_form.load();
    resize(900, 600);
}

int ChangeLogWindow::pickedRow() const
{
    const QModelIndex current = m_grdLog->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Refills the list and shows the form's current filter in it. findText gives -1 for a login that
// is not listed, and max turns that into row 0.
void ChangeLogWindow::showLogins()
{
    const QString chosen = m_form.loginFilter();
    const QSignalBlocker quiet(m_cboLogin);
    m_cboLogin->clear();
    m_cboLogin->addItem(QStringLiteral("все"));
    m_cboLogin->addItems(m_form.logins());
    m_cboLogin->setCurrentIndex(chosen.isEmpty() ? 0 : std::max(0, m_cboLogin->findText(chosen)));
}

void ChangeLogWindow::showCount()
{
    // Counts the entries read so far, not the whole log: with 200 read and more to come the label
    // is "Записей: 200 (и ещё, дальше по списку)".
    const int n = static_cast<int>(m_form.entries().size());
    m_lblCount->setText(
        n == 0 ? QStringLiteral("Записей нет")
               : QStringLiteral("Записей: %1%2")
                     .arg(n)
                     .arg(m_form.canFetchMore() ? QStringLiteral(" (и ещё, дальше по списку)") : QString()));
}

// Brings the fields' grid and the button in line with the current row. With nothing picked the row
// is -1, which empties the grid, and the form is asked about -1 as well.
void ChangeLogWindow::showPicked()
{
    const int row = pickedRow();
    m_fieldsModel.setRow(row);
    m_cmdRestore->setEnabled(m_form.canRestore(row));
}

void openChangeLogWindow(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                         Register::ChangesElsewhere &elsewhere, int shownPosition, QWidget *parent)
{
    std::optional<std::int32_t> key;
    if (shownPosition > 0) {
        const Store::Value shown = Register::keyAt(state.session.rsAbitur, shownPosition);
        // A key that is not an integer, such as Null, leaves the filter unset, and the window
        // opens on the whole log.
        if (shown.type() == Store::Value::Type::Integer)
            key = shown.toInt32();
    }
    ChangeLogWindow window(state.cnBase, box, elsewhere, key, parent);
    // The window is the connection's context, so the link ends with it. The host is captured by
    // reference and has to last until exec returns.
    QObject::connect(&window.form(), &ChangeLogForm::registerChanged, &window, [&host] { host.openFormKerlan(); });
    window.exec();
}

} // namespace Changes
