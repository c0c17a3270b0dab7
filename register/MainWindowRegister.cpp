// Loading the register, moving through it, the choice lists and the grid.
#include "register/ApplicantKey.h"
#include "shared/ChoiceList.h"
#include "register/GridModel.h"
#include "shared/Lookups.h"
#include "register/MainWindow.h"

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "store/Error.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace Register {

namespace {

QString fieldText(const Store::Recordset &rs, const char *column)
{
    return App::fromStored(rs.field(column).toText());
}

// A scroll bar cannot show a position outside its range; an empty register has none.
void requirePosition(int position)
{
    if (position < 1)
        throw Store::Error(380, "Недопустимое значение свойства: номер записи " + std::to_string(position) + ".",
                           "Kerlan.hBase");
}

} // namespace

void MainWindow::loadWindow()
{
    App::runEachStep(m_report, {
        [&] { hide(); },
        [&] {
            // A full load starts from the window's initial settings.
            applyControls(EditStep::Loaded);
            m_state.browseFlag = true;
        },
    });
    reopenRegister();
    App::runEachStep(m_report, {
        [&] { Shared::SprFacultet(m_state); },
        [&] { Shared::SprOtdel(m_state); },
        [&] { Shared::SprFormObuch(m_state); },
        [&] { Shared::SprOplata(m_state); },
        [&] { Shared::SprPrikaz(m_state); },
        [&] { fillChoiceList(*m_cboFacultet, m_state.lstFacultet); },
        [&] { fillChoiceList(*m_cboLang, m_state.lstOtdel); },
        [&] { fillChoiceList(*m_cboForm, m_state.lstForm); },
        [&] { fillChoiceList(*m_cboPlata, m_state.lstOplata); },
        [&] { fillChoiceList(*m_cboPrikaz, m_state.lstPrikaz); },
    });
    showReopenedRegister();
    App::runGuarded([&] { m_lblVibor->setVisible(m_state.viborFlag); }, m_report);
    ++m_loads;
}

void MainWindow::openFormKerlan()
{
    App::runGuarded([&] { hide(); }, m_report);
    reopenRegister();
    showReopenedRegister();
    App::runGuarded([&] { show(); }, m_report);
}

void MainWindow::reopenRegister()
{
    App::runEachStep(m_report, {
        [&] { openAbitur(); },
        [&] { openGrid(); },
        [&] { setScrollRange(); },
    });
}

void MainWindow::showReopenedRegister()
{
    App::runEachStep(m_report, {
        [&] { myMoveRecord(); },
        [&] { showCounter(); },
        [&] { myChangeFalse(); },
        [&] { bindGrid(); },
        [&] { gridVid(); },
        [&] {
            const int position = m_state.rsGrid.absolutePosition();
            requirePosition(position);
            m_hBase->setValue(position);
        },
    });
}

void MainWindow::openAbitur()
{
    Store::Recordset &rs = m_state.rsAbitur;
    if (rs.state() == Store::Option::StateOpen)
        rs.close();
    rs.open(m_state.sqlAbitur.toStdString(), m_state.cnBase, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    m_txtFamily->setText(fieldText(rs, "family"));
    m_txtName->setText(fieldText(rs, "name"));
    m_txtOtch->setText(fieldText(rs, "otch"));
    m_txtKolBal->setText(fieldText(rs, "kol_bal"));
}

void MainWindow::openGrid()
{
    Store::Recordset &rs = m_state.rsGrid;
    if (rs.state() == Store::Option::StateOpen)
        rs.close();
    rs.open(m_state.sqlAbitur.toStdString(), m_state.cnBase, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
}

void MainWindow::loadTxt()
{
    App::runGuarded(
        [&] {
            const Store::Recordset &rs = m_state.rsAbitur;
            m_txtFamily->setText(fieldText(rs, "family"));
            m_txtName->setText(fieldText(rs, "name"));
            m_txtOtch->setText(fieldText(rs, "otch"));
            m_txtKolBal->setText(fieldText(rs, "kol_bal"));
        },
        App::reportPlain(m_box));
}

void MainWindow::myMoveRecord()
{
    for (const Choice &c : m_choices) {
        const Store::Value v = m_state.rsAbitur.field(c.column);
        if (v.isNull()) {
            c.list->setListIndex(-1);
            continue;
        }
        c.list->setListIndex(Shared::FindKodPos(c.list->count(), v.toInt16(), *c.lookup) - 1);
    }
}

void MainWindow::showCounter()
{
    const Store::Recordset &rs = m_state.rsAbitur;
    m_lblInfo->setText(QStringLiteral("Запись: ") + QString::number(rs.absolutePosition()) + QStringLiteral(" из ") +
                       QString::number(rs.recordCount()));
}

void MainWindow::setScrollRange()
{
    // The position is taken before the range changes: a smaller register would otherwise clamp
    // the old value first, and the scroll bar's handler would move the register to its end.
    // Qt keeps maximum >= minimum, so an empty register leaves the bar at 1..1.
    const int count = m_state.rsAbitur.recordCount();
    const int position = m_state.rsAbitur.absolutePosition();
    m_hBase->setMinimum(1);
    if (position >= 1 && position <= m_hBase->maximum()) {
        m_hBase->setValue(position);
        m_hBase->setRange(1, count);
    } else {
        m_hBase->setRange(1, count);
    }
    requirePosition(position);
    m_hBase->setValue(position);
}

void MainWindow::setScrollValue(int value)
{
    m_hBase->setValue(value);
}

App::FailureHandler MainWindow::moveFailure()
{
    // A move on an empty register has nothing to show and is no fault; anything else is reported.
    return [this](const Store::Error &error) {
        const Store::Recordset &rs = m_state.rsAbitur;
        if (rs.state() == Store::Option::StateOpen && rs.recordCount() == 0)
            return;
        m_report(error);
    };
}

void MainWindow::onScroll(int value)
{
    const App::FailureHandler failure = moveFailure();
    bool moved = false;
    const bool there = App::runGuarded(
        [&] {
            if (m_state.rsAbitur.absolutePosition() != value) {
                m_state.rsAbitur.setAbsolutePosition(value);
                moved = true;
            }
        },
        failure);
    if (!there)
        return;
    if (moved) {
        // Once the register has moved, the window shows its row, which the editing buttons act
        // on, also when the grid has no row there (an applicant added outside the current search).
        App::runGuarded([&] { moveGrid(value); }, failure);
        loadTxt();
    }
    App::runGuarded(
        [&] {
            myMoveRecord();
            showCounter();
        },
        failure);
}

void MainWindow::moveGrid(int position)
{
    // The grid shows the register's applicant: the row with the same key, else the same place.
    const int same = sameApplicantRow(m_state.rsAbitur, position, m_state.rsGrid);
    m_state.rsGrid.setAbsolutePosition(same > 0 ? same : position);
    const int row = m_state.rsGrid.absolutePosition() - 1;
    if (row < 0 || row >= m_grid->rowCount())
        return;
    const QModelIndex current = m_dbBase->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    m_syncingGrid = true;
    m_dbBase->selectionModel()->setCurrentIndex(m_grid->index(row, column),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncingGrid = false;
}

void MainWindow::bindGrid()
{
    m_grid->rebind();
    // A bound grid shows the record set's current row as its own.
    const int position = m_state.rsGrid.absolutePosition();
    if (position >= 1)
        moveGrid(position);
}

void MainWindow::gridVid()
{
    // Only surname, name and patronymic are shown, under Russian captions; the model leaves the
    // other columns out (the cells are locked anyway: every change goes through the editing
    // buttons). Setting the same columns again costs nothing.
    m_grid->showColumns({3, 4, 5}, {QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество")});
}

void MainWindow::onGridRowChanged(int row)
{
    // The grid follows a move made in code: whoever moved it shows the applicant.
    if (m_syncingGrid)
        return;
    // A row the user picks moves the grid's record set, as a bound grid does.
    App::runGuarded([&] { m_state.rsGrid.setAbsolutePosition(row + 1); }, App::ignoreFailure());
    if (!m_state.browseFlag)
        return;
    const App::FailureHandler ignore = App::ignoreFailure();
    App::runEachStep(ignore, {
        [&] {
            // The register's place of the applicant picked: the row with the same key, else the
            // same place.
            const int position = m_state.rsGrid.absolutePosition();
            const int same = sameApplicantRow(m_state.rsGrid, position, m_state.rsAbitur);
            m_hBase->setValue(same > 0 ? same : position);
        },
        [&] { loadTxt(); },
        [&] { gridVid(); },
    });
}

void MainWindow::onFacultetChosen(int p)
{
    std::int16_t code = 0;
    if (!Shared::codeAt(m_state.lstFacultet, p, code))
        return;
    const App::FailureHandler ignore = App::ignoreFailure();
    App::runEachStep(ignore, {
        [&] { m_state.sqlSpec = Shared::specQuery(code); },
        [&] { m_state.curKodFac = code; },
        [&] {
            // A faculty without specialties offers none rather than another faculty's.
            try {
                Shared::SprSpec(m_state, m_state.sqlSpec);
            } catch (...) {
                m_state.lstSpec = App::LookupList();
                throw;
            }
        },
        [&] { fillChoiceList(*m_cboSpec, m_state.lstSpec, Shared::Shown::CipherAndName); },
    });
    m_ownSqlSpec = m_state.sqlSpec;
}

void MainWindow::onChoice(int which, int p)
{
    std::int16_t code = 0;
    if (!Shared::codeAt(*m_choices[static_cast<std::size_t>(which)].lookup, p, code))
        return;
    switch (which) {
    case 1:
        m_state.curKodSpec = QString::number(code);
        break;
    case 2:
        m_state.curKodOtdel = code;
        break;
    case 3:
        m_state.curKodForm = code;
        break;
    case 4:
        m_state.curKodOplat = code;
        break;
    case 5:
        m_state.curKodIdp = code;
        break;
    default:
        break;
    }
}

void MainWindow::reloadOwnSpecialties()
{
    // The selection window loads the shared specialty list for its own faculty; the specialty
    // list of this window still shows this window's faculty, so load that one back.
    std::int16_t code = 0;
    if (Shared::codeAt(m_state.lstFacultet, m_cboFacultet->listIndex(), code))
        m_ownSqlSpec = Shared::specQuery(code);
    if (m_ownSqlSpec.isEmpty())
        return;
    m_state.sqlSpec = m_ownSqlSpec;
    App::runGuarded([&] { Shared::SprSpec(m_state, m_state.sqlSpec); },
                    [&](const Store::Error &) { m_state.lstSpec = App::LookupList(); });
}

} // namespace Register
