// The register's loading, moving through it, its choices and the grid's record set.
#include "register/RegisterForm.h"

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "register/ApplicantKey.h"
#include "register/GridColumns.h"
#include "shared/Lookups.h"
#include "store/Error.h"

#include <algorithm>

namespace Register {

namespace {

struct ChoiceColumn {
    const char *column; // the register's column holding the choice's code
    const char *list;   // the window's list, named in the error a bad position raises
};
constexpr std::array<ChoiceColumn, RegisterForm::kChoices> kChoiceColumns{{
    {"kod_fac", "cboFacultet"},
    {"kod_spec", "cboSpec"},
    {"kod_otdel", "cboLang"},
    {"kod_form", "cboForm"},
    {"kod_oplat", "cboPlata"},
    {"kod_idp", "cboPrikaz"},
}};

QString fieldText(const Store::Recordset &rs, const char *column)
{
    return App::fromStored(rs.field(column).toText());
}

// The position cannot be outside the register's range; an empty register has none.
void requirePosition(int position)
{
    if (position < 1)
        throw Store::Error(Store::ErrorNumber::InvalidPropertyValue,
                           "Недопустимое значение свойства: номер записи " + std::to_string(position) + ".",
                           "Kerlan.hBase");
}

} // namespace

RegisterForm::RegisterForm(App::ProgramState &state, App::MessageBoxInterface &box, QObject *parent)
    : QObject(parent), m_state(state), m_box(box), m_report(App::reportThroughMyError(state, box)),
      m_grid(state.session.rsGrid, {})
{
}

RegisterForm::~RegisterForm() = default;

bool RegisterForm::hasApplicant() const
{
    const Store::Recordset &rs = m_state.session.rsAbitur;
    bool has = false;
    App::runGuarded([&] { has = rs.state() == Store::Option::StateOpen && rs.recordCount() > 0; },
                    App::ignoreFailure());
    return has;
}

const App::LookupList &RegisterForm::entries(Choice c) const
{
    switch (c) {
    case Choice::Faculty:
        return m_state.lookups.lstFacultet;
    case Choice::Specialty:
        return m_specialties;
    case Choice::Department:
        return m_state.lookups.lstOtdel;
    case Choice::Form:
        return m_state.lookups.lstForm;
    case Choice::Payment:
        return m_state.lookups.lstOplata;
    case Choice::Order:
        break;
    }
    return m_state.lookups.lstPrikaz;
}

void RegisterForm::setText(Field f, const QString &text)
{
    if (m_texts[index(f)] == text)
        return;
    m_texts[index(f)] = text;
    m_typed[index(f)] = true;
    // The typed field keeps its text through the change's fresh read of the row.
    if (m_browsing && m_shownControls.change)
        change();
}

void RegisterForm::load()
{
    App::runGuarded(
        [&] {
            // A full load starts from the initial editing state.
            applyControls(EditStep::Loaded);
            setBrowsing(true);
            Shared::forgetKeptSpecialties(m_state);
        },
        m_report);
    reopenRegister();
    App::runEachStep(m_report, {
                                   [&] { Shared::SprFacultet(m_state); },
                                   [&] { Shared::SprOtdel(m_state); },
                                   [&] { Shared::SprFormObuch(m_state); },
                                   [&] { Shared::SprOplata(m_state); },
                                   [&] { Shared::SprPrikaz(m_state); },
                                   [&] { readCodeNames(); },
                                   [&] { fill(Choice::Faculty); },
                                   [&] { fill(Choice::Department); },
                                   [&] { fill(Choice::Form); },
                                   [&] { fill(Choice::Payment); },
                                   [&] { fill(Choice::Order); },
                               });
    showReopenedRegister();
    m_selectionShown = m_state.session.viborFlag;
    emit selectionShownChanged(m_selectionShown);
}

void RegisterForm::reopen()
{
    if (reopenRegister())
        showReopenedRegister();
}

bool RegisterForm::reopenRegister()
{
    // One read serves both record sets. A read that fails (the server out of reach) is told once
    // and leaves both as they were, so the window goes on showing the register as last read
    // (fields, counter and grid) and the next reading tries again.
    const bool read = App::runGuarded(
        [&] {
            openAbitur();
            openGrid();
        },
        m_report);
    if (!read)
        return false;
    // Each faculty's specialties are read again as it is next shown, so that a reading of the
    // register brings in other desks' changes to them too; a register kept as last read keeps them.
    Shared::forgetKeptSpecialties(m_state);
    App::runGuarded([&] { setScrollRange(); }, m_report);
    emit registerReopened();
    return true;
}

void RegisterForm::showReopenedRegister()
{
    // An empty set (a new campaign, a selection that matches nobody) is a normal register: no
    // fields, the lists as they stand, "Записей нет", nobody to delete or change, and no error.
    const bool empty = !hasApplicant();
    App::runEachStep(m_report, {
                                   [&] {
                                       if (!empty)
                                           showChoices();
                                   },
                                   [&] { showCounter(); },
                                   [&] { reopened(); },
                                   [&] { bindGrid(); },
                                   [&] { gridVid(); },
                                   [&] {
                                       if (empty)
                                           return;
                                       const int position = m_state.session.rsGrid.absolutePosition();
                                       requirePosition(position);
                                       setValue(position);
                                   },
                               });
    publishControls();
    syncGrid();
}

void RegisterForm::openAbitur()
{
    Store::Recordset &rs = m_state.session.rsAbitur;
    const RegisterOrder order{m_state.session.orderColumn, m_state.session.orderDescending};
    const std::string query = orderedQuery(m_state.session.sqlAbitur, order).toStdString();
    const std::vector<Store::Value> values = m_state.session.sqlAbiturValues();
    if (rs.state() == Store::Option::StateOpen)
        rs.openAgain(query, values);
    else
        rs.open(query, m_state.cnBase, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                Store::Option::CmdText, values);
    readTexts();
}

void RegisterForm::openGrid()
{
    m_state.session.rsGrid.openOnRowsOf(m_state.session.rsAbitur, Store::Option::LockOptimistic);
}

void RegisterForm::readTexts()
{
    const Store::Recordset &rs = m_state.session.rsAbitur;
    if (!hasApplicant())
        m_texts = {};
    else
        m_texts = {fieldText(rs, "family"), fieldText(rs, "name"), fieldText(rs, "otch"), fieldText(rs, "kol_bal")};
    m_typed = {};
    emit textsChanged();
}

void RegisterForm::loadTxt()
{
    App::runGuarded([&] { readTexts(); }, App::reportPlain(m_box));
}

void RegisterForm::showChoices()
{
    // The faculty comes first: its rule loads the specialties the next choice is looked up in.
    m_picked = {};
    for (std::size_t i = 0; i < kChoiceColumns.size(); ++i)
        showChoice(static_cast<Choice>(i));
}

void RegisterForm::showChoice(Choice c)
{
    const Store::Value v = m_state.session.rsAbitur.field(kChoiceColumns[index(c)].column);
    if (v.isNull()) {
        setChoice(c, -1);
        return;
    }
    const App::LookupList &list = entries(c);
    setChoice(c, Shared::FindKodPos(list.count, v.toInt16(), list) - 1);
}

void RegisterForm::refreshUntouched()
{
    // The row as read afresh replaces what is shown, except what the user has typed or picked:
    // a change then starts from what another desk may have stored meanwhile, and writes none of
    // its old values back over it.
    const Store::Recordset &rs = m_state.session.rsAbitur;
    const std::array<QString, 4> fresh{fieldText(rs, "family"), fieldText(rs, "name"), fieldText(rs, "otch"),
                                       fieldText(rs, "kol_bal")};
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (!m_typed[i])
            m_texts[i] = fresh[i];
    emit textsChanged();
    for (std::size_t i = 0; i < kChoiceColumns.size(); ++i)
        if (!m_picked[i])
            showChoice(static_cast<Choice>(i));
}

void RegisterForm::showCounter()
{
    const Store::Recordset &rs = m_state.session.rsAbitur;
    if (!hasApplicant()) {
        setCounter(QStringLiteral("Записей нет"));
        return;
    }
    setCounter(QStringLiteral("Запись: ") + QString::number(rs.absolutePosition()) + QStringLiteral(" из ") +
               QString::number(rs.recordCount()));
}

void RegisterForm::setCounter(const QString &counter)
{
    m_counter = counter;
    emit counterChanged(m_counter);
}

void RegisterForm::setValue(int value)
{
    value = std::clamp(value, 1, m_maximum);
    if (value == m_position)
        return;
    m_position = value;
    emit positionChanged(value);
    moveTo(value);
}

void RegisterForm::setRange(int maximum)
{
    m_maximum = std::max(1, maximum);
    emit maximumChanged(m_maximum);
    setValue(m_position);
}

void RegisterForm::setScrollRange()
{
    // The position is taken before the range changes: a smaller register would otherwise clamp
    // the old position first, and the register would move to its end. An empty register keeps
    // the range 1..1.
    const int count = m_state.session.rsAbitur.recordCount();
    if (count == 0) {
        setRange(0);
        return;
    }
    const int position = m_state.session.rsAbitur.absolutePosition();
    if (position >= 1 && position <= m_maximum)
        setValue(position);
    setRange(count);
    requirePosition(position);
    setValue(position);
}

void RegisterForm::setPosition(int position)
{
    setValue(position);
}

App::FailureHandler RegisterForm::moveFailure()
{
    // A move on an empty register has nothing to show and is no fault; anything else is reported.
    return [this](const Store::Error &error) {
        const Store::Recordset &rs = m_state.session.rsAbitur;
        if (rs.state() == Store::Option::StateOpen && rs.recordCount() == 0)
            return;
        m_report(error);
    };
}

void RegisterForm::moveTo(int value)
{
    const App::FailureHandler failure = moveFailure();
    bool moved = false;
    const bool there = App::runGuarded(
        [&] {
            if (m_state.session.rsAbitur.absolutePosition() != value) {
                m_state.session.rsAbitur.setAbsolutePosition(value);
                moved = true;
            }
        },
        failure);
    if (!there)
        return;
    if (moved) {
        // Once the register has moved, its row is what the editing commands act on and what is
        // shown, also when the grid has no row there (an applicant added outside the current search).
        App::runGuarded([&] { moveGrid(value); }, failure);
        loadTxt();
    }
    App::runGuarded(
        [&] {
            showChoices();
            showCounter();
        },
        failure);
}

void RegisterForm::moveGrid(int position)
{
    // The grid shows the register's applicant: the row with the same key, else the same place.
    const int same = sameApplicantRow(m_state.session.rsAbitur, position, m_state.session.rsGrid);
    if (same == 0 && !keyAt(m_state.session.rsAbitur, position).isNull()) {
        // The grid has no row for him (added or changed outside the current search): it marks no
        // row rather than another applicant's, and nothing failed.
        emit gridRowChanged(-1);
        return;
    }
    m_state.session.rsGrid.setAbsolutePosition(same > 0 ? same : position);
    const int row = m_state.session.rsGrid.absolutePosition() - 1;
    if (row < 0 || row >= m_grid.rowCount())
        return;
    emit gridRowChanged(row);
}

void RegisterForm::bindGrid()
{
    m_grid.rebind();
    // The grid shows its record set's current row.
    const int position = m_state.session.rsGrid.absolutePosition();
    if (position >= 1)
        moveGrid(position);
}

void RegisterForm::gridVid()
{
    // Surname, name and patronymic, then the further columns chosen, under Russian captions; the
    // model leaves the other columns out (the cells are locked anyway: every change goes through
    // the editing commands). Setting the same columns again costs nothing.
    QStringList columns, captions;
    for (const GridColumn &c : gridColumns()) {
        const QString name = QString::fromLatin1(c.column);
        if (columns.size() < 3 || m_furtherColumns.contains(name)) {
            columns << name;
            captions << c.caption;
        }
    }
    m_grid.showColumns(columns, captions);
}

void RegisterForm::readCodeNames()
{
    Shared::RecordsetModel::CodeNames names;
    for (const GridColumn &c : furtherGridColumns())
        if (c.nameTable)
            names.insert(QString::fromLatin1(c.column), Register::readCodeNames(m_state.cnBase, c));
    m_grid.setCodeNames(names);
}

void RegisterForm::setFurtherColumns(const QStringList &columns)
{
    const QStringList chosen = chosenFurtherColumns(columns);
    if (chosen == m_furtherColumns)
        return;
    m_furtherColumns = chosen;
    gridVid();
    emit orderChanged();
    syncGrid();
}

int RegisterForm::orderSection() const
{
    const QString &column = m_state.session.orderColumn;
    if (column.isEmpty())
        return -1;
    for (int section = 0; section < m_grid.columnCount(); ++section) {
        const int field = m_grid.recordsetColumn(section);
        if (field >= 0 && m_state.session.rsGrid.state() == Store::Option::StateOpen &&
            QString::fromStdString(m_state.session.rsGrid.fieldName(field)).compare(column, Qt::CaseInsensitive) == 0)
            return section;
    }
    return -1;
}

bool RegisterForm::orderDescending() const
{
    return m_state.session.orderDescending;
}

void RegisterForm::orderBy(int section)
{
    const int field = m_grid.recordsetColumn(section);
    const Store::Recordset &rs = m_state.session.rsGrid;
    if (field < 0 || rs.state() != Store::Option::StateOpen)
        return;
    const QString column = QString::fromStdString(rs.fieldName(field)).toLower();
    const bool again = column.compare(m_state.session.orderColumn, Qt::CaseInsensitive) == 0;
    reorder(column, again && !m_state.session.orderDescending);
}

void RegisterForm::orderByKey()
{
    reorder(QString(), false);
}

void RegisterForm::reorder(const QString &column, bool descending)
{
    // A reading in the middle of an add or a change would show another applicant in the fields
    // being typed; the grid is off then anyway.
    if (!m_browsing)
        return;
    const Store::Value key =
        hasApplicant() ? keyAt(m_state.session.rsAbitur, m_state.session.rsAbitur.absolutePosition()) : Store::Value();
    m_state.session.orderColumn = column;
    m_state.session.orderDescending = descending;
    reopenRegister();
    // The grid's record set stands on him: showing the reopened register moves the register there
    // and shows him, at his place in the new order.
    App::runGuarded(
        [&] {
            if (const int row = rowWithKey(m_state.session.rsGrid, key); row > 0)
                m_state.session.rsGrid.setAbsolutePosition(row);
        },
        App::ignoreFailure());
    showReopenedRegister();
    emit orderChanged();
}

void RegisterForm::pickGridRow(int row)
{
    // A row the user picks moves the grid's record set.
    App::runGuarded([&] { m_state.session.rsGrid.setAbsolutePosition(row + 1); }, App::ignoreFailure());
    if (!m_browsing)
        return;
    const App::FailureHandler ignore = App::ignoreFailure();
    App::runEachStep(ignore, {
                                 [&] {
                                     // The register's place of the applicant picked: the row with the same key, else
                                     // the same place.
                                     Store::Recordset &rs = m_state.session.rsAbitur;
                                     const int position = m_state.session.rsGrid.absolutePosition();
                                     int same = sameApplicantRow(m_state.session.rsGrid, position, rs);
                                     if (same == 0 && !keyAt(m_state.session.rsGrid, position).isNull()) {
                                         // The grid was read after the register and holds an applicant it lacks
                                         // (another desk added him meanwhile): the register is read afresh too, so that
                                         // the fields show the applicant picked rather than whoever stands at his
                                         // place.
                                         rs.requery(Store::Option::Unspecified);
                                         same = sameApplicantRow(m_state.session.rsGrid, position, rs);
                                         // The reading leaves the record set on its first row, wherever the position
                                         // was.
                                         if (const int count = rs.recordCount(); count > 0)
                                             rs.setAbsolutePosition(std::min(same > 0 ? same : position, count));
                                         setRange(rs.recordCount());
                                         showChoices();
                                         showCounter();
                                     }
                                     setValue(same > 0 ? same : position);
                                 },
                                 [&] { loadTxt(); },
                                 [&] { gridVid(); },
                             });
}

void RegisterForm::fill(Choice c)
{
    // A list filled afresh shows nothing until its first entry is chosen; a list without entries
    // cannot choose one (error 380).
    m_choices[index(c)] = -1;
    emit entriesChanged(c);
    setChoice(c, 0);
}

void RegisterForm::setChoice(Choice c, int position)
{
    if (position < -1 || position >= entries(c).count)
        throw Store::Error(Store::ErrorNumber::InvalidPropertyValue,
                           "Недопустимое значение свойства: в списке нет элемента " + std::to_string(position) + ".",
                           std::string("Kerlan.") + kChoiceColumns[index(c)].list);
    m_choices[index(c)] = position;
    emit choiceChanged(c, position);
    runChoice(c, position);
}

void RegisterForm::choose(Choice c, int position)
{
    if (position < -1 || position >= entries(c).count)
        return;
    m_picked[index(c)] = true;
    m_choices[index(c)] = position;
    emit choiceChanged(c, position);
    runChoice(c, position);
}

void RegisterForm::runChoice(Choice c, int position)
{
    if (c == Choice::Faculty) {
        chooseFaculty(position);
        return;
    }
    std::int16_t code = 0;
    if (!Shared::codeAt(entries(c), position, code))
        return;
    switch (c) {
    case Choice::Specialty:
        m_kodSpec = QString::number(code);
        break;
    case Choice::Department:
        m_kodOtdel = code;
        break;
    case Choice::Form:
        m_kodForm = code;
        break;
    case Choice::Payment:
        m_kodOplat = code;
        break;
    case Choice::Order:
        m_kodIdp = code;
        break;
    case Choice::Faculty:
        break;
    }
}

void RegisterForm::chooseFaculty(int position)
{
    std::int16_t code = 0;
    if (!Shared::codeAt(m_state.lookups.lstFacultet, position, code))
        return;
    m_specialtyQuery = Shared::specQuery(code);
    m_kodFac = code;
    // A faculty without specialties offers none rather than another faculty's; its empty list
    // chooses nothing, so the specialty code stays what it was. A list that cannot be read offers
    // none either: the failure is told once (not again at every move while it lasts), and the
    // save checks the pair it would store. Kept lists shown meanwhile do not end the failure; a
    // list read again does.
    bool read = false;
    m_specialtiesUnread = !App::runGuarded([&] { Shared::keptSpecialties(m_state, code, m_specialties, read); },
                                           [&](const Store::Error &error) {
                                               if (!m_specialtiesFailureTold)
                                                   m_report(error);
                                               m_specialtiesFailureTold = true;
                                           });
    if (read)
        m_specialtiesFailureTold = false;
    App::runGuarded([&] { fill(Choice::Specialty); }, App::ignoreFailure());
}

} // namespace Register
