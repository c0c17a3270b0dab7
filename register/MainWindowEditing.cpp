// Adding, changing and deleting applicants with the five editing buttons.
#include "register/ApplicantFields.h"
#include "register/ApplicantKey.h"
#include "shared/ChoiceList.h"
#include "register/GridModel.h"
#include "register/MainWindow.h"

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "store/Error.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace Register {

namespace {

int tableCount(const Store::Connection &connection)
{
    Store::Recordset rs;
    rs.open("select count(*) as n from abitur;", connection, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    return rs.field(0).toInt32();
}

void putPlaceholder(QLineEdit *field, const QString &placeholder)
{
    if (field->text().isEmpty())
        field->setText(placeholder);
}

} // namespace

void MainWindow::applyControls(EditStep step)
{
    m_controls = nextControls(m_controls, step);
    m_cmdAdd->setEnabled(m_controls.add);
    m_cmdUpdate->setEnabled(m_controls.update);
    m_cmdDel->setEnabled(m_controls.del);
    m_cmdChange->setEnabled(m_controls.change);
    m_cmdOk->setEnabled(m_controls.ok);
    m_hBase->setEnabled(m_controls.scroll);
    m_dbBase->setEnabled(m_controls.grid);
    const bool addIsDefault = m_controls.defaultButton == EditControls::Default::Add;
    m_cmdAdd->setDefault(addIsDefault);
    m_cmdUpdate->setDefault(!addIsDefault);
}

void MainWindow::myChangeFalse()
{
    const bool addOpen = m_controls.update && !m_controls.add;
    applyControls(EditStep::Reopened);
    if (addOpen)
        m_state.browseFlag = true; // the abandoned add leaves the grid moving the register again
}

void MainWindow::clearTxt()
{
    for (QLineEdit *field : {m_txtFamily, m_txtName, m_txtOtch, m_txtKolBal})
        field->clear();
}

void MainWindow::clickAdd()
{
    App::runGuarded(
        [&] {
            // Positions and counts travel as 16-bit values: refuse before anything is typed.
            if (tableCount(m_state.cnBase) >= kMaxApplicants) {
                m_box.tell(QStringLiteral("В реестре уже %1 абитуриентов: больше программа не вмещает. "
                                          "Нового абитуриента добавить нельзя.")
                               .arg(kMaxApplicants),
                           App::MsgIcon::Information);
                return;
            }
            applyControls(EditStep::AddStarted);
            m_txtFamily->setFocus();
            clearTxt();
            m_lblInfo->setText(QStringLiteral("Добавление новой записи."));
            m_state.browseFlag = false;
        },
        m_report);
}

bool MainWindow::prepareSave(std::int16_t &score)
{
    // A name holding a control character (pasted with it) is refused before anything is written.
    for (QLineEdit *field : {m_txtFamily, m_txtName, m_txtOtch}) {
        if (const QString refused = App::controlCharacterMessage(field->accessibleName(), field->text());
            !refused.isEmpty()) {
            m_box.tell(refused + QStringLiteral(" Запись не сохранена."), App::MsgIcon::Exclamation);
            field->setFocus();
            return false;
        }
    }
    putPlaceholder(m_txtFamily, kFamilyPlaceholder);
    putPlaceholder(m_txtName, kNamePlaceholder);
    putPlaceholder(m_txtOtch, kOtchPlaceholder);
    putPlaceholder(m_txtKolBal, kScorePlaceholder);
    const std::optional<std::int16_t> parsed = parseScore(m_txtKolBal->text());
    if (!parsed) {
        m_box.tell(QStringLiteral("Поле «Баллы»: нужно ввести целое число от 0 до %1. Запись не сохранена.")
                       .arg(kMaxScore),
                   App::MsgIcon::Information);
        m_txtKolBal->setFocus();
        return false;
    }
    score = *parsed;
    return true;
}

bool MainWindow::storeApplicant(bool adding, std::int16_t score)
{
    Store::Recordset &rs = m_state.rsAbitur;
    const auto text = [](const QLineEdit *field) { return Store::Value(field->text().toStdString()); };
    const Store::Value codes[] = {
        Store::Value(m_state.curKodFac),  Store::Value(m_state.curKodSpec.toStdString()),
        Store::Value(m_state.curKodOtdel), Store::Value(m_state.curKodForm),
        Store::Value(m_state.curKodOplat), Store::Value(m_state.curKodIdp),
    };
    return App::runGuarded(
        [&] {
            if (adding)
                rs.addNew();
            rs.setField("family", text(m_txtFamily));
            rs.setField("name", text(m_txtName));
            rs.setField("otch", text(m_txtOtch));
            // A list that shows no choice writes no code: a change keeps the stored one, a new
            // applicant gets none.
            for (std::size_t i = 0; i < m_choices.size(); ++i) {
                if (m_choices[i].list->listIndex() >= 0)
                    rs.setField(m_choices[i].column, codes[i]);
                else if (adding)
                    rs.setField(m_choices[i].column, Store::Value());
            }
            rs.setField("kol_bal", Store::Value(static_cast<int>(score)));
            rs.update();
        },
        [&](const Store::Error &error) {
            m_box.tell(QStringLiteral("Абитуриент не сохранен: ") + App::plainErrorText(error),
                       App::MsgIcon::Critical);
            App::runGuarded([&] { rs.cancelUpdate(); }, App::ignoreFailure());
        });
}

void MainWindow::requeryGridAt(int position)
{
    m_state.rsGrid.requery(Store::Option::Unspecified);
    m_grid->rebind();
    moveGrid(position);
}

void MainWindow::clickUpdate()
{
    std::int16_t score = 0;
    if (!prepareSave(score) || !storeApplicant(true, score))
        return;
    // The applicant is stored: whatever fails after this is reported and the rest still runs, so
    // the window always returns to browsing (a new applicant outside a search's rows, for one,
    // has no row in the requeried grid).
    App::runEachStep(m_report, {
        [&] { applyControls(EditStep::AddSaved); },
        [&] {
            const Store::Recordset &rs = m_state.rsAbitur;
            m_hBase->setRange(m_hBase->minimum(), rs.recordCount());
            m_hBase->setValue(rs.absolutePosition());
        },
        [&] { showCounter(); },
        [&] { requeryGridAt(m_hBase->value()); },
        [&] { gridVid(); },
        [&] { m_state.browseFlag = true; },
    });
}

void MainWindow::clickChange()
{
    Store::Recordset &rs = m_state.rsAbitur;
    bool gone = false;
    const bool opened = App::runGuarded(
        [&] {
            // The row is read afresh before the change opens; the fields keep what they show.
            // The applicant shown is found again by its key: the requery drops rows that have
            // left the current search, and the old position may then hold another applicant.
            const Store::Value key = keyAt(rs, rs.absolutePosition());
            rs.requery(Store::Option::Unspecified);
            const int position = key.isNull() ? m_hBase->value() : rowWithKey(rs, key);
            if (position == 0) {
                gone = true;
                return;
            }
            rs.setAbsolutePosition(position);
            if (position != m_hBase->value()) {
                // The scroll bar's handler finds the register there: choices and counter follow.
                m_hBase->setValue(position);
                App::runGuarded([&] { moveGrid(position); }, App::ignoreFailure());
            }
            m_hBase->setMaximum(rs.recordCount());
            applyControls(EditStep::ChangeStarted);
            m_state.browseFlag = false;
        },
        m_report);
    if (opened && !gone)
        return;
    if (gone)
        m_box.tell(QStringLiteral("Этого абитуриента больше нет среди записей текущего поиска. Изменение не начато."),
                   App::MsgIcon::Information);
    // The register may now stand on another row: show the row it holds at the scroll bar's
    // value, so that no button acts on an applicant the window does not show.
    App::runGuarded(
        [&] {
            showAtScrollValue();
            showCounter();
        },
        App::ignoreFailure());
}

void MainWindow::clickOk()
{
    std::int16_t score = 0;
    if (!prepareSave(score) || !storeApplicant(false, score))
        return;
    App::runEachStep(m_report, {
        [&] { applyControls(EditStep::ChangeSaved); },
        [&] { requeryGridAt(m_hBase->value()); },
        [&] { gridVid(); },
        [&] { m_state.browseFlag = true; },
    });
}

void MainWindow::clickDelete()
{
    m_state.browseFlag = false;
    delRec();
    App::runGuarded(
        [&] {
            showCounter();
            requeryGridAt(m_hBase->value());
            applyControls(EditStep::Deleted);
            gridVid();
            m_state.browseFlag = true;
        },
        m_report);
}

void MainWindow::delRec()
{
    Store::Recordset &rs = m_state.rsAbitur;
    App::runGuarded(
        [&] {
            if (m_box.show(QStringLiteral("Удалить абитуриента?"), App::kTitle, App::MsgIcon::None,
                           App::MsgButtons::YesNo) == App::MsgAnswer::Yes) {
                rs.deleteCurrent(Store::Option::AffectCurrent);
                rs.requery(Store::Option::Unspecified);
            }
            showAtScrollValue();
        },
        App::reportPlain(m_box));
}

void MainWindow::showAtScrollValue()
{
    // Lowering the maximum lowers a value beyond it.
    m_hBase->setRange(m_hBase->minimum(), m_state.rsAbitur.recordCount());
    m_state.rsAbitur.setAbsolutePosition(m_hBase->value());
    loadTxt();
    myMoveRecord();
}

} // namespace Register
