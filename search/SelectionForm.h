#pragma once

#include "app/LookupList.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

namespace Store {
class Connection;
} // namespace Store

namespace Search {

// The four criteria that have a check box of their own beside the faculty.
enum class Criterion { Spec, Form, Plata, Prikaz };
inline constexpr std::array<Criterion, 4> kCriteria{Criterion::Spec, Criterion::Form, Criterion::Plata,
                                                    Criterion::Prikaz};

// What "OK" leaves behind.
struct SelectionResult {
    QString sqlAbitur;
    bool viborFlag = false;
};

// The rules of the selection window, without its widgets: the window variables (the chosen
// faculty and form of study, one condition per criterion), the check boxes, and the query "OK"
// builds from them. Codes come from the lookup lists only, never from typed text.
class SelectionForm : public QObject {
    Q_OBJECT
public:
    explicit SelectionForm(QObject *parent = nullptr);

    // The condition fragment of a criterion for a code: " and kod_spec=5" and the like.
    static QString conditionFor(Criterion c, std::int16_t code);

    // A faculty chosen in its list; the specialty condition follows from the specialty chosen next.
    void chooseFaculty(std::int16_t code);
    // The same, with the faculty's specialties read into this window's own list (the register's
    // keeps following the register's faculty). A faculty without specialties offers none and
    // filters by none, never another faculty's: false then, the list empty. A failed read leaves
    // the same and passes to the caller.
    bool chooseFaculty(const Store::Connection &connection, std::int16_t code);
    const App::LookupList &specialties() const { return m_specialties; }
    // A code chosen in a criterion's list sets its condition, whether its box is ticked or not.
    void choose(Criterion c, std::int16_t code);
    // A criterion that has nothing to choose (a faculty without specialties) counts no longer.
    void clearCondition(Criterion c);
    // A click on a criterion's box: ticked enables its list; clear disables it and empties the
    // condition, which stays empty until an entry is chosen again.
    void clickBox(Criterion c, bool ticked);
    void setFacultyTicked(bool ticked) { m_facultyTicked = ticked; }
    void setWholeBase(bool ticked) { m_wholeBase = ticked; }

    std::int16_t viborKodFac() const { return m_kodFac; }
    std::int16_t viborKodForm() const { return m_kodForm; }
    const QString &condition(Criterion c) const { return m_conditions[index(c)]; }
    bool listEnabled(Criterion c) const { return m_ticked[index(c)]; }

    // "OK": "Вся база" wins and gives the default query without the selection flag. Otherwise the
    // faculty's query carries every condition; without a faculty the specialty never counts and
    // the form of study always does, from the form chosen last.
    SelectionResult accept();

signals:
    void listEnabledChanged(Criterion c, bool enabled);

private:
    static std::size_t index(Criterion c) { return static_cast<std::size_t>(c); }

    std::int16_t m_kodFac = 0;
    std::int16_t m_kodForm = 0;
    std::array<QString, 4> m_conditions;
    std::array<bool, 4> m_ticked{true, true, true, true};
    bool m_facultyTicked = false;
    bool m_wholeBase = false;
    App::LookupList m_specialties;
};

} // namespace Search
