#pragma once

namespace Register {

// The enabled state of the register's editing controls and which button Enter presses.
struct EditControls {
    // Enter presses "Добавить" while browsing, "Обновить" during an add, "Принять" during a change.
    enum class Default { Add, Update, Ok };

    bool add = true;
    bool update = false;
    bool del = true;
    bool change = true;
    bool ok = false;
    bool scroll = true;
    bool grid = true;
    Default defaultButton = Default::Add;

    bool operator==(const EditControls &) const = default;
};

// What just happened to the window.
enum class EditStep {
    Loaded,   // the window's full load: the initial state
    Reopened, // the register reopened on a new query: the save button goes off; an open add ends
    AddStarted,
    AddSaved,
    ChangeStarted,
    ChangeSaved,
    Deleted,
    Abandoned, // Escape: an open add or change is given up, the stored applicant shown again
};

// The controls after a step, given the controls before it. A step changes only the controls it
// is about; everything else keeps its state.
EditControls nextControls(const EditControls &before, EditStep step);

// The controls as shown: with no applicant in the register (an empty set) there is nobody to
// delete or change, so "Удалить" and "Изменить" are off until there is one.
EditControls shownControls(const EditControls &controls, bool hasApplicant);

} // namespace Register
