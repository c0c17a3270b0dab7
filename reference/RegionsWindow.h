#pragma once

#include "app/ErrorReporter.h"
#include "app/StartUp.h"
#include "reference/RegionTables.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace Store {
class Connection;
class Recordset;
} // namespace Store
namespace App {
class MessageBoxInterface;
} // namespace App
namespace Shared {
class ChoiceList;
class RecordsetModel;
} // namespace Shared

namespace Reference {

class DataControl;

// frmObl: the regions on the left (the region list, the fields of the current region row with its
// data control, Add/Cancel/Update/Del), the districts of the region chosen in the list on the right.
// The list and the region data control are independent: the list picks the districts shown, the
// data control the region row shown. Failures of the load and of saving and deleting show the
// number, description and source of the error; a failing handler never ends the program.
class RegionsWindow : public QWidget, public App::MainWindowInterface {
    Q_OBJECT
public:
    RegionsWindow(const Store::Connection &cnBase, App::MessageBoxInterface &box, QWidget *parent = nullptr);
    ~RegionsWindow() override;

    // The load handler: Oblasti, AddOblasti.
    void loadWindow() override;
    QWidget *widget() override { return this; }

    const RegionTables &tables() const { return m_tables; }

private:
    void buildControls();

    // Routines.
    void oblasti();
    void addOblasti();
    void raionSql();
    void msGrid();
    // The grid's current row becomes the district data control's.
    void followDistrictRow();

    // Handlers.
    void regionChosen(int position);
    void addRow(DataControl &control, const std::function<void(Store::Recordset &)> &start);
    void cancelRow(DataControl &control);
    void updateRegion();
    void updateDistrict();
    void deleteRegion();
    void deleteDistrict();

    enum class Rows { Regions, Districts };
    // The handler of a save (or of a move, which saves) or a delete of a region or district row:
    // a refusal because the row changed meanwhile goes to showAfterRowChanged, others are shown.
    App::FailureHandler writeFailure(Rows rows, bool deleting);
    // After the store refused a write because another desk (or window) changed or deleted the row
    // since this window read it: the edit given up, the rows read again, the clerk told.
    void showAfterRowChanged(Rows rows, bool deleting);

    App::MessageBoxInterface &m_box;
    App::FailureHandler m_plainError;
    RegionTables m_tables;

    Shared::ChoiceList *m_cboObl = nullptr;
    QLineEdit *m_txtKodObl = nullptr;
    QLineEdit *m_txtNameObl = nullptr;
    QLineEdit *m_txtKodRaion = nullptr;
    QLineEdit *m_txtNameRaion = nullptr;
    DataControl *m_adObl = nullptr;
    DataControl *m_adRaion = nullptr;
    QTableView *m_msRaion = nullptr;
    Shared::RecordsetModel *m_districts = nullptr;
};

} // namespace Reference
