/*
 * Builds the regions and districts editor and ties its widgets to the record sets in m_tables.
 * Loading runs oblasti and then addOblasti; choosing a region runs regionChosen, which reopens the
 * districts for both the grid and their data control. Each successful save or delete reads the
 * affected rows again instead of patching the widgets. Handlers run their work under
 * App::runGuarded, with m_plainError for ordinary failures and writeFailure for writes, which
 * sends a row changed elsewhere to showAfterRowChanged.
 */
#include "reference/RegionsWindow.h"

#include "app/Captions.h"
#include "app/MessageBox.h"
#include "app/Texts.h"
#include "app/Twips.h"
#include "reference/DataControl.h"
#include "shared/ChoiceList.h"
#include "shared/Controls.h"
#include "shared/RecordsetModel.h"
#include "shared/TextTips.h"
#include "store/Error.h"
#include "store/Recordset.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <array>

namespace Reference {

namespace {
// The captions below pair with these columns by position, so both lists must keep the same order
// and length.
const QStringList kGridColumns = {QStringLiteral("kod_raion"), QStringLiteral("kod_obl"), QStringLiteral("raion")};
const QStringList kGridCaptions = {QStringLiteral("Код района"), QStringLiteral("Код области"),
                                   QStringLiteral("Район")};
} // namespace

// m_plainError is set in the initializer list because buildControls already captures it in a
// connection. m_tables keeps a reference to the connection, so cnBase must outlive the window.
RegionsWindow::RegionsWindow(const Store::Connection &cnBase, App::MessageBoxInterface &box, QWidget *parent)
    : QWidget(parent, Qt::Window), m_box(box), m_plainError(App::reportPlain(box, App::MsgIcon::Critical)),
      m_tables(cnBase)
{
    setObjectName(QStringLiteral("frmObl"));
    setWindowTitle(QStringLiteral("Районы и области Республики"));
    App::resizeTwips(this, 8235, 5130);
    buildControls();
    new Shared::TextTips(this);
}

RegionsWindow::~RegionsWindow() = default;

// Runs once, from the constructor. The widgets and the grid's model get the window as parent,
// which deletes them with it. Fields are mapped to columns before a record set is assigned, and
// signals are connected last, when each member that a handler uses exists.
void RegionsWindow::buildControls()
{
    // The region's buttons and the district's share their captions; the accessible name says
    // which rows a button acts on. Each has an access key of its own.
    const auto addButton = [this](const char *name, const QString &text, const QString &accessibleName, int x, int y,
                                  int w, int h) {
        return Shared::placed(new QPushButton(text, this), name, x, y, w, h, accessibleName);
    };
    const auto addField = [this](const char *name, const QString &text, const QString &accessibleName, int x, int y,
                                 int w, int h) {
        return Shared::placed(new QLineEdit(text, this), name, x, y, w, h, accessibleName);
    };
    auto *label = new QLabel(QStringLiteral("Об&ласти"), this);
    label->setObjectName(QStringLiteral("Label1"));
    App::placeTwips(label, 120, 240, 3135, 195);

    m_cboObl = new Shared::ChoiceList(this);
    m_cboObl->setObjectName(QStringLiteral("cboObl"));
    m_cboObl->setAccessibleName(QStringLiteral("Области"));
    App::placeTwips(m_cboObl, 120, 480, 2895, 315);
    // The access key in the label's text works only through a buddy: it moves the focus to the
    // list.
    label->setBuddy(m_cboObl);

    m_txtKodObl = addField("txtKodObl", QString(), QStringLiteral("Код области"), 120, 1200, 615, 375);
    m_txtNameObl = addField("txtNameObl", QString(), QStringLiteral("Область"), 960, 1200, 2775, 375);

    // Moving to another row saves typed text, so a move can be refused like a save. The control
    // therefore gets the write handler, with false because it does not delete.
    m_adObl = new DataControl(QStringLiteral("Области"), writeFailure(Rows::Regions, false), this);
    m_adObl->setObjectName(QStringLiteral("adObl"));
    m_adObl->setRowsName(QStringLiteral("Записи областей"));
    App::placeTwips(m_adObl, 240, 1920, 3255, 375);
    m_adObl->binding().addMapping(m_txtKodObl, "kod_obl");
    m_adObl->binding().addMapping(m_txtNameObl, "obl");

    QPushButton *add =
        addButton("cmdAdd", QStringLiteral("&Добавить"), QStringLiteral("Добавить область"), 240, 3000, 975, 495);
    QPushButton *cancel = addButton("cmdCancel", QStringLiteral("&Отменить"),
                                    QStringLiteral("Отменить изменения области"), 1440, 3000, 975, 495);
    QPushButton *update =
        addButton("cmdUpdate", QStringLiteral("&Сохранить"), QStringLiteral("Сохранить область"), 2640, 3000, 975, 495);
    QPushButton *del =
        addButton("cmdDel", QStringLiteral("&Удалить"), QStringLiteral("Удалить область"), 2640, 3720, 975, 495);

    // The districts of the region chosen in the list, as the district data control's record set
    // holds them, with that control's current row as the grid's.
    // Its fixed column is blank, and its three columns stay when the record set cannot be read.
    m_districts = new Shared::RecordsetModel({.numberedRows = false, .keepMissingColumns = true}, this);
    // Until msGrid runs, the columns are set up without captions.
    m_districts->showColumns(kGridColumns, {});
    m_msRaion = new QTableView(this);
    m_msRaion->setObjectName(QStringLiteral("msRaion"));
    m_msRaion->setAccessibleName(QStringLiteral("Районы"));
    // The view creates its selection model here. The connection to currentChanged below is made on
    // that object, so setting another model later would leave the connection on the old one.
    m_msRaion->setModel(m_districts);
    m_msRaion->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_msRaion->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_msRaion->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of walking through its cells.
    m_msRaion->setTabKeyNavigation(false);
    // The header row and the header column are the grid's fixed row and fixed column.
    m_msRaion->verticalHeader()->setMinimumWidth(App::twipsToPixels(240));
    // The codes take what their captions need, the district's name the rest.
    m_msRaion->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_msRaion->horizontalHeader()->setStretchLastSection(true);
    App::placeTwips(m_msRaion, 4080, 120, 4095, 1575);

    m_adRaion = new DataControl(QStringLiteral("Районы"), writeFailure(Rows::Districts, false), this);
    m_adRaion->setObjectName(QStringLiteral("adRaion"));
    m_adRaion->setRowsName(QStringLiteral("Записи районов"));
    App::placeTwips(m_adRaion, 4560, 1800, 2655, 375);

    m_txtKodRaion = addField("txtKodRaion", QString(), QStringLiteral("Код района"), 4560, 2280, 735, 375);
    m_txtNameRaion = addField("txtNameRaion", QString(), QStringLiteral("Район"), 5400, 2280, 2655, 375);
    m_adRaion->binding().addMapping(m_txtKodRaion, "kod_raion");
    m_adRaion->binding().addMapping(m_txtNameRaion, "raion");

    QPushButton *addR =
        addButton("cmdAddR", QStringLiteral("Доб&авить"), QStringLiteral("Добавить район"), 4440, 3000, 975, 495);
    QPushButton *cancelR = addButton("cmdCancelR", QStringLiteral("Отм&енить"),
                                     QStringLiteral("Отменить изменения района"), 5520, 3000, 975, 495);
    QPushButton *updateR =
        addButton("cmdUpdateR", QStringLiteral("Сохра&нить"), QStringLiteral("Сохранить район"), 6600, 3000, 975, 495);
    QPushButton *delR =
        addButton("cmdDelR", QStringLiteral("Удал&ить"), QStringLiteral("Удалить район"), 6600, 3720, 975, 495);

    connect(m_cboObl, &Shared::ChoiceList::chosen, this, &RegionsWindow::regionChosen);
    // followDistrictRow sets the current index as well, so moving the district data control also
    // ends up here.
    connect(m_msRaion->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { App::runGuarded([this] { msGrid(); }, m_plainError); });
    connect(m_adRaion, &DataControl::moved, this, &RegionsWindow::followDistrictRow);
    connect(add, &QPushButton::clicked, this, [this] { addRow(*m_adObl, startRow); });
    // The region's code is read at the click, not when the connection is made, so the new district
    // belongs to the region chosen by then.
    connect(addR, &QPushButton::clicked, this,
            [this] { addRow(*m_adRaion, [this](Store::Recordset &rs) { startDistrict(rs, m_tables.curKodObl()); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelRow(*m_adObl); });
    connect(cancelR, &QPushButton::clicked, this, [this] { cancelRow(*m_adRaion); });
    connect(update, &QPushButton::clicked, this, &RegionsWindow::updateRegion);
    connect(updateR, &QPushButton::clicked, this, &RegionsWindow::updateDistrict);
    connect(del, &QPushButton::clicked, this, &RegionsWindow::deleteRegion);
    connect(delR, &QPushButton::clicked, this, &RegionsWindow::deleteDistrict);
}

void RegionsWindow::loadWindow()
{
    App::runGuarded(
        [this] {
            // Both steps share one guard: if the regions cannot be opened, the list is not touched
            // and one error is shown.
            oblasti();
            addOblasti();
        },
        m_plainError);
}

void RegionsWindow::oblasti()
{
    m_tables.openRegions();
    m_adObl->setRecordset(m_tables.rsObl());
}

void RegionsWindow::addOblasti()
{
    // Names are added in record order, so list position p belongs to slot p + 1 of the code table.
    // The index is set only after the reading, when the code for position 0 is in place.
    m_cboObl->clear();
    m_tables.readRegions([this](const QString &name) { m_cboObl->addItem(name); });
    m_cboObl->setListIndex(0);
    m_tables.rsObl()->moveFirst();
    // The reading loop moved the region rows under the data control: show the first one.
    m_adObl->refresh();
}

void RegionsWindow::raionSql()
{
    // The data control receives the new set as the last step of openDistricts. The grid then takes
    // its rows from the control rather than from m_tables, so both show the same record set and a
    // position in one is valid in the other.
    m_tables.openDistricts([this] { m_adRaion->setRecordset(m_tables.rsRaion()); });
    m_districts->setRecordset(m_adRaion->recordset());
    followDistrictRow();
}

void RegionsWindow::msGrid()
{
    m_districts->showColumns(kGridColumns, kGridCaptions);
}

void RegionsWindow::followDistrictRow()
{
    const std::shared_ptr<Store::Recordset> &rs = m_adRaion->recordset();
    int row = -1;
    // Positions count from 1 and grid rows from 0. Without a record set, or when the position
    // cannot be read, row stays -1; a row being added has position -1 and gives -2.
    App::runGuarded([&] { row = rs ? rs->absolutePosition() - 1 : -1; }, App::ignoreFailure());
    QItemSelectionModel *selection = m_msRaion->selectionModel();
    // A row with no place in the grid leaves nothing selected, so the grid does not point at a
    // district other than the one in the fields.
    if (row < 0 || row >= m_districts->rowCount()) {
        selection->clear();
        return;
    }
    const QModelIndex current = m_msRaion->currentIndex();
    // Keeps the column the user was in and moves only the row; the flags replace the former
    // selection with the whole new row.
    selection->setCurrentIndex(m_districts->index(row, current.isValid() ? current.column() : 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RegionsWindow::regionChosen(int position)
{
    App::runGuarded(
        [this, position] {
            // The order matters: chooseRegion builds the query that raionSql opens, and msGrid
            // puts the captions on the reloaded columns. Position -1 stands for no region and
            // queries code 0. Saves and deletes of districts call this method with the unchanged
            // list index just to read the rows again.
            m_tables.chooseRegion(position);
            raionSql();
            msGrid();
        },
        m_plainError);
}

void RegionsWindow::addRow(DataControl &control, const std::function<void(Store::Recordset &)> &start)
{
    App::runGuarded(
        [&control, &start] {
            // The row is started before the refresh, so that the fields show the new row and not
            // the one left behind.
            start(control.requireRecordset());
            control.refresh();
        },
        m_plainError);
}

// The row being added, or the edits not yet stored, are abandoned; the fields show the stored row.
void RegionsWindow::cancelRow(DataControl &control)
{
    App::runGuarded(
        [&control] {
            Store::Recordset &rs = control.requireRecordset();
            rs.cancelUpdate();
            control.refresh();
        },
        m_plainError);
}

// A save the store refuses (a code outside the column's range, a code already taken) is reported;
// the row keeps its pending values so that the user can correct them or cancel, and nothing is
// written.
void RegionsWindow::updateRegion()
{
    App::runGuarded(
        [this] {
            // The texts are taken from the fields before any refresh overwrites them. If the store
            // refuses the save, the error leaves this block at once and the reload below does not
            // run, so the typed texts stay.
            saveRegion(m_adObl->requireRecordset(), m_txtKodObl->text(), m_txtNameObl->text());
            m_adObl->refresh();
            // A new name can change the sort order and with it every list position, so the set is
            // reopened and the list and codes are rebuilt. addOblasti ends on the first region,
            // not on the one just saved.
            oblasti();
            addOblasti();
        },
        writeFailure(Rows::Regions, false));
}

void RegionsWindow::updateDistrict()
{
    App::runGuarded(
        [this] {
            // The district is stored under the region chosen in the list, whatever row the region
            // data control shows.
            saveDistrict(m_adRaion->requireRecordset(), m_txtKodRaion->text(), m_txtNameRaion->text(),
                         m_tables.curKodObl());
            m_adRaion->refresh();
            // regionChosen has a guard of its own, so a failure while reading again is shown
            // plainly and is not taken for a refused save.
            regionChosen(m_cboObl->listIndex());
        },
        writeFailure(Rows::Districts, false));
}

void RegionsWindow::deleteRegion()
{
    App::runGuarded(
        [this] {
            Store::Recordset &rs = m_adObl->requireRecordset();
            const QString name = App::storedAsText(rs.field("obl"));
            // The districts are counted for the code of the data control's current row, which is
            // the row to be deleted, and not for the region chosen in the list.
            const RegionDelete question =
                regionDeleteQuestion(name, m_tables.districtCount(rs.field("kod_obl").toInt16()));
            if (!question.allowed) {
                m_box.tell(question.text, App::MsgIcon::Exclamation);
                return;
            }
            // "No" is the default button, and any answer other than "Yes" leaves the row stored.
            if (m_box.show(question.text, App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNoDefaultNo) !=
                App::MsgAnswer::Yes)
                return;
            rs.deleteCurrent(Store::Option::AffectCurrent);
            m_adObl->refresh();
            oblasti();
            addOblasti();
        },
        writeFailure(Rows::Regions, true));
}

void RegionsWindow::deleteDistrict()
{
    App::runGuarded(
        [this] {
            Store::Recordset &rs = m_adRaion->requireRecordset();
            // The name in the question comes from the current row of the record set, the same row
            // that deleteCurrent removes, and not from the text field, which may hold unsaved
            // typing.
            if (m_box.show(districtDeleteQuestion(App::storedAsText(rs.field("raion"))), App::kTitle,
                           App::MsgIcon::Question, App::MsgButtons::YesNoDefaultNo) != App::MsgAnswer::Yes)
                return;
            rs.deleteCurrent(Store::Option::AffectCurrent);
            m_adRaion->refresh();
            regionChosen(m_cboObl->listIndex());
        },
        writeFailure(Rows::Districts, true));
}

App::FailureHandler RegionsWindow::writeFailure(Rows rows, bool deleting)
{
    // rows and deleting are copied into the handler because it runs after this method has
    // returned. It also captures the window, so it must not be called once the window is gone.
    return [this, rows, deleting](const Store::Error &error) {
        if (error.number() == Store::ErrorNumber::RowChanged)
            showAfterRowChanged(rows, deleting);
        else
            m_plainError(error);
    };
}

// The edit is given up, both lists are read again and the clerk is told what was not stored
// (the rules: abandonRefusedRow and rowChangedMessage).
void RegionsWindow::showAfterRowChanged(Rows rows, bool deleting)
{
    const bool regions = rows == Rows::Regions;
    DataControl &control = regions ? *m_adObl : *m_adRaion;
    // Filled field by field: GCC 12 takes the temporaries of two braced lists under a ?: for
    // uninitialized in an optimised build (-Wmaybe-uninitialized).
    std::vector<TypedField> typed;
    // The typed texts are collected before anything else, because the reload below overwrites the
    // fields.
    const auto add = [&typed](const QLineEdit *field, const char *column) {
        typed.push_back({field->accessibleName(), field->text(), column});
    };
    // The code must be added first: abandonRefusedRow takes the first entry's column as the one
    // that identifies the row.
    add(regions ? m_txtKodObl : m_txtKodRaion, regions ? "kod_obl" : "kod_raion");
    add(regions ? m_txtNameObl : m_txtNameRaion, regions ? "obl" : "raion");
    RefusedRow refused;
    // If giving up the edit fails, refused stays empty: the rows are still read again and the
    // message still appears, only without a list of lost texts.
    App::runGuarded([&] { refused = abandonRefusedRow(control.requireRecordset(), typed, deleting); },
                    App::ignoreFailure());
    App::runGuarded(
        [&] {
            if (regions) {
                oblasti();
                addOblasti();
                // addOblasti has left the set on the first region, so the refused one is looked up
                // by its code and shown again. If it is no longer stored, the first region stays
                // on show.
                if (m_tables.findRegion(refused.code))
                    m_adObl->refresh();
            } else {
                regionChosen(m_cboObl->listIndex());
            }
        },
        m_plainError);
    // The message comes last, when the window already shows the rows it speaks of, and it appears
    // even if reading them again failed.
    m_box.tell(rowChangedMessage(regions ? RegionRows::Regions : RegionRows::Districts, deleting, refused.lost),
               App::MsgIcon::Exclamation);
}

} // namespace Reference
