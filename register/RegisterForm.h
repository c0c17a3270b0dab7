#pragma once

#include "app/ErrorReporter.h"
#include "app/LookupList.h"
#include "register/EditButtons.h"
#include "shared/RecordsetModel.h"
#include "store/Value.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {

// The applicant register without its widgets: the register's record sets (the applicant query's
// rsAbitur and the grid's rsGrid), the applicant shown, the six choices and their codes, the
// editing state, and the rules of moving, adding, changing and deleting. The window binds its
// controls to the properties here and forwards the user's acts to the commands; everything a test
// needs to check a rule is readable here without a screen.
//
// The position is what the scroll bar shows: 1..count (1..1 on an empty register). Setting it to
// another value moves the register there and shows that applicant; setting the value it already
// has does nothing. A choice set from the register (or picked by the user) runs the choice's rule
// at once: a faculty loads its own specialties, which then show their first entry.
class RegisterForm : public QObject {
    Q_OBJECT
public:
    enum class Field { Family, Name, Otch, Score };
    // The six choice lists, in the order of the register's columns kod_fac .. kod_idp.
    enum class Choice { Faculty, Specialty, Department, Form, Payment, Order };
    static constexpr int kChoices = 6;

    RegisterForm(App::ProgramState &state, App::MessageBoxInterface &box, QObject *parent = nullptr);
    ~RegisterForm() override;

    // The full load: the initial editing state, the register and grid reopened on the current
    // query, the lookup lists reloaded and the choices filled, the first applicant shown. Every
    // step reports its own failure through the error reporter and the next one still runs.
    void load();
    // Reopens the register on the current query (a search, a reset) without reloading the lookups.
    void reopen();

    // Properties.
    const QString &text(Field f) const { return m_texts[index(f)]; }
    // What the user typed into a field; the rules read it when saving. Typing while browsing
    // begins a change of the applicant shown, as «Изменить» does, so that Enter stores the
    // correction and Escape asks about it.
    void setText(Field f, const QString &text);
    // Whether the user changed a field, or picked a choice, since the applicant was last shown.
    bool typed(Field f) const { return m_typed[index(f)]; }
    bool picked(Choice c) const { return m_picked[index(c)]; }
    // The entries a choice list shows; the specialties are this register's own.
    const App::LookupList &entries(Choice c) const;
    // The list position of a choice, -1 when it shows none.
    int choice(Choice c) const { return m_choices[index(c)]; }
    std::int16_t kodFac() const { return m_kodFac; }
    const QString &kodSpec() const { return m_kodSpec; } // decimal digits of the specialty's code
    std::int16_t kodOtdel() const { return m_kodOtdel; }
    std::int16_t kodForm() const { return m_kodForm; }
    std::int16_t kodOplat() const { return m_kodOplat; }
    std::int16_t kodIdp() const { return m_kodIdp; }
    // The specialty query of the last faculty chosen here.
    const QString &specialtyQuery() const { return m_specialtyQuery; }

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    const QString &counter() const { return m_counter; }
    // The editing controls as shown (no delete or change on an empty register).
    const EditControls &controls() const { return m_shownControls; }
    // The register has an applicant to show (its set is open and not empty).
    bool hasApplicant() const;
    // False while an applicant is being added or changed: the grid then no longer moves the register.
    bool browsing() const { return m_browsing; }
    // The register shows a selection ("Была выполнена выборка!"); follows the query at a full load.
    bool selectionShown() const { return m_selectionShown; }
    Shared::RecordsetModel &grid() { return m_grid; }
    // The further columns the grid shows (kol_bal, kod_fac, ...), in the grid's order.
    const QStringList &furtherColumns() const { return m_furtherColumns; }
    // The grid's column the register is ordered by, -1 in the key order.
    int orderSection() const;
    bool orderDescending() const;

    // Commands.
    // Moves to a position, as the user moving the scroll bar; clamped to the register's range.
    void setPosition(int position);
    // The user picked a choice list's entry (also the one already shown).
    void choose(Choice c, int position);
    // The user picked a grid row (0-based): while browsing the register moves to that applicant.
    void pickGridRow(int row);
    void add();
    // "Обновить" and "Принять": true when the applicant was stored.
    bool saveNew();
    void change();
    bool saveChange();
    void remove(); // "Удалить", after the user's confirmation
    // Escape: an open add or change is given up (after asking, when something was typed or
    // picked) and the stored applicant is shown again. Returns false when nothing was open or the
    // user chose to go on.
    bool abandon();
    // Shows these further columns (names not among them are left out), in the grid's order.
    void setFurtherColumns(const QStringList &columns);
    // A click on a grid column's header: the register in that column's order (by name for a code),
    // a second click on it reverses the order. Both record sets are read in the new order and the
    // applicant shown stays shown, at his new place. Only while browsing.
    void orderBy(int section);
    // The register back in the key order (as entered), the applicant shown staying shown.
    void orderByKey();
    // The window is closing (its close button, Alt+F4, «Выход»): an open add or change with
    // something typed or picked asks "Сохранить изменения?" — Да stores it (and the window may
    // close only when it was stored), Нет gives it up, Отмена keeps the window and the edit.
    // Returns whether the window may close; with nothing open or typed it may at once.
    bool mayClose();
    // The question "Удалить" asks: the applicant named on a second line.
    QString deleteQuestion() const;

signals:
    void textsChanged();
    void entriesChanged(Choice c);
    void choiceChanged(Choice c, int position);
    void positionChanged(int position);
    void maximumChanged(int maximum);
    void counterChanged(const QString &counter);
    void controlsChanged(const EditControls &controls);
    void selectionShownChanged(bool shown);
    // The grid's record set stands on this row (0-based, within the model's rows): the grid follows;
    // -1 when the grid has no row for the applicant shown, and marks none.
    void gridRowChanged(int row);
    // The register's record sets were read again (a load, "Сброс", a search, a selection).
    void registerReopened();
    // The register's order or the grid's columns changed: the header's order mark follows.
    void orderChanged();
    // A rule wants the user's attention on a field (the one to type in, the one that was wrong).
    void focusRequested(Field f);

private:
    static std::size_t index(Field f) { return static_cast<std::size_t>(f); }
    static std::size_t index(Choice c) { return static_cast<std::size_t>(c); }

    // The scroll-bar model: a value outside the range is clamped, and a changed value moves the
    // register (moveTo) before the call returns.
    void setValue(int value);
    void setRange(int maximum);

    bool reopenRegister();       // record sets and the position; false when they could not be read
    void showReopenedRegister(); // choices, counter, save button, grid
    // (Re)open the register's record sets on the current applicant query: the applicants are
    // read, and the grid opens on the rows they read.
    void openAbitur();
    void openGrid();
    void readTexts();
    void loadTxt();
    void showChoices();
    void showChoice(Choice c);
    void refreshUntouched();
    void showCounter();
    void setCounter(const QString &counter);
    void setScrollRange();
    void moveTo(int value);
    void moveGrid(int position);
    void bindGrid();
    void gridVid();
    void readCodeNames();
    void reorder(const QString &column, bool descending);
    // Sets a choice from code: raises error 380 for a position the list lacks, then runs its rule.
    void setChoice(Choice c, int position);
    void fill(Choice c);
    void runChoice(Choice c, int position);
    void chooseFaculty(int position);
    App::FailureHandler moveFailure();

    void applyControls(EditStep step);
    // Publishes the controls as shown when they differ from what was last published.
    void publishControls();
    // After every command, whatever failed in it: the grid's current row is the register's
    // applicant (while browsing), so a pick or a button never acts on someone else.
    void syncGrid();
    void setBrowsing(bool browsing) { m_browsing = browsing; }
    void reopened();
    void clearTexts();
    // A save or an abandon ends the edit: nothing shown counts as typed or picked any longer, so
    // the next change neither writes an old value back nor asks about one.
    void forgetTyped();
    // Whether an add or a change is open, and whether anything was typed or picked in it.
    bool adding() const;
    bool changing() const;
    bool somethingTyped() const;
    // Ends an open add or change without storing it: the stored applicant is shown again.
    void endEdit();
    bool prepareSave(std::int16_t &score);
    // One column a save writes: the value stored and how the window showed it.
    struct Written {
        const char *column;
        QString caption;
        Store::Value value;
        QString shown;
    };
    std::vector<Written> writtenColumns(bool adding, std::int16_t score) const;
    // Whether the faculty and specialty a save leaves stored are a pair the register holds (or no
    // specialty); tells why not, or that the check failed, and then nothing is stored.
    bool pairIsHeld(bool adding, const std::vector<Written> &written);
    // The write of the fields; false when refused. A change refused because the row changed or
    // went meanwhile sets rowChanged and tells nothing: the caller shows the applicant as stored.
    bool storeApplicant(bool adding, const std::vector<Written> &written, bool &rowChanged);
    // Asks, and deletes the applicant shown (his key in key). RowChanged: the store refused the
    // delete because the row changed or went meanwhile; Failed: refused otherwise, and the register
    // read afresh.
    enum class Deletion { Deleted, Declined, RowChanged, Failed };
    Deletion deleteRecord(Store::Value &key);
    enum class Refused { Change, Delete };
    // After a write the store refused because another desk (or window) changed or deleted the
    // applicant since he was read: the register read again, shown as stored, editing over, told.
    void showAfterRowChanged(Refused act, const std::vector<Written> &written);
    void showAtPosition();
    // After the register was read again: the grid on the rows it read (one read serves both, as
    // at a load), standing on the applicant at position.
    void gridOnRegisterRowsAt(int position);
    enum class Saved { Added, Changed, Deleted };
    // After this desk stored, changed or deleted the applicant with this key: the grid's record
    // set follows in place, his row read again through the grid's own query (its search, its
    // order), without reading the register; read once in full only where his place in a chosen
    // order may have moved, or a new row's place is not known from its key. Then the grid is
    // shown again on the register's applicant. Other desks' changes are not brought in by this:
    // the register never moves under the clerk's hands.
    void showSavedInGrid(Saved saved, const Store::Value &key);

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    App::FailureHandler m_report;
    Shared::RecordsetModel m_grid;

    std::array<QString, 4> m_texts;
    std::array<bool, 4> m_typed{};
    std::array<int, kChoices> m_choices{-1, -1, -1, -1, -1, -1};
    std::array<bool, kChoices> m_picked{};
    App::LookupList m_specialties;
    bool m_specialtiesUnread = false;      // the shown faculty's specialties could not be read
    bool m_specialtiesFailureTold = false; // told, and no list read since
    QString m_specialtyQuery;
    std::int16_t m_kodFac = 0;
    QString m_kodSpec;
    std::int16_t m_kodOtdel = 0;
    std::int16_t m_kodForm = 0;
    std::int16_t m_kodOplat = 0;
    std::int16_t m_kodIdp = 0;

    int m_position = 1;
    int m_maximum = 1;
    QString m_counter;
    EditControls m_controls;
    EditControls m_shownControls;
    bool m_browsing = true;
    bool m_selectionShown = false;
    QStringList m_furtherColumns;
};

} // namespace Register
