/*
 * Turns the choices made in the selection window into the applicant query. Each choice overwrites
 * its criterion's stored fragment, and unticking a box empties it. accept() then joins the
 * fragments in a fixed order, so an empty one simply drops out.
 */
#include "search/SelectionForm.h"

#include "app/ProgramState.h"
#include "shared/Lookups.h"

namespace Search {

SelectionForm::SelectionForm(QObject *parent) : QObject(parent)
{
}

QString SelectionForm::conditionFor(Criterion c, std::int16_t code)
{
    // Indexed by the enum's value, so the order must stay that of Criterion.
    static const std::array<QString, 4> fragments{QStringLiteral(" and kod_spec="), QStringLiteral(" and kod_form="),
                                                  QStringLiteral(" and kod_oplat="), QStringLiteral(" and kod_idp=")};
    return fragments[index(c)] + QString::number(code);
}

void SelectionForm::chooseFaculty(std::int16_t code)
{
    m_kodFac = code;
}

bool SelectionForm::chooseFaculty(const Store::Connection &connection, std::int16_t code)
{
    // Stored before the read: even when that throws, the new faculty is in force, without a
    // specialty condition.
    chooseFaculty(code);
    bool found = false;
    try {
        found = Shared::loadSpecialties(connection, code, m_specialties);
    } catch (...) {
        clearCondition(Criterion::Spec);
        throw;
    }
    if (!found)
        clearCondition(Criterion::Spec);
    return found;
}

void SelectionForm::choose(Criterion c, std::int16_t code)
{
    m_conditions[index(c)] = conditionFor(c, code);
    // Kept apart from the fragment, because accept() needs the code without a faculty even after
    // unticking has emptied the fragment.
    if (c == Criterion::Form)
        m_kodForm = code;
}

void SelectionForm::clearCondition(Criterion c)
{
    m_conditions[index(c)].clear();
}

void SelectionForm::clickBox(Criterion c, bool ticked)
{
    m_ticked[index(c)] = ticked;
    if (!ticked)
        m_conditions[index(c)].clear();
    emit listEnabledChanged(c, ticked);
}

SelectionResult SelectionForm::accept()
{
    static const QString orderBy = QStringLiteral(" order by abitur.kod_id;");
    if (m_wholeBase)
        return {App::kDefaultSqlAbitur, false};
    const QString &oplat = condition(Criterion::Plata);
    const QString &idp = condition(Criterion::Prikaz);
    // Faculty 3 with specialty 5 and the other criteria unticked gives "where kod_fac=3 and
    // kod_spec=5 order by abitur.kod_id;".
    if (m_facultyTicked)
        return {QStringLiteral("select * from abitur where kod_fac=") + QString::number(m_kodFac) +
                    condition(Criterion::Spec) + condition(Criterion::Form) + oplat + idp + orderBy,
                true};
    // "where " and " kod_form=" meet with two blanks between them.
    m_conditions[index(Criterion::Form)] = QStringLiteral(" kod_form=") + QString::number(m_kodForm);
    return {QStringLiteral("select * from abitur where ") + condition(Criterion::Form) + oplat + idp + orderBy, true};
}

} // namespace Search
