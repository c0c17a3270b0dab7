#pragma once

namespace Register {

// The enabled state of the register's editing controls and which button Enter presses.
struct EditControls {
    enum class Default { Add, Update };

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
    Loaded,    // the window's full load: the initial state
    Reopened,  // the register reopened on a new query: the save button goes off; an open add ends
    AddStarted,
    AddSaved,
    ChangeStarted,
    ChangeSaved,
    Deleted,
};

// The controls after a step, given the controls before it. A step changes only the controls it
// is about; everything else keeps its state.
EditControls nextControls(const EditControls &before, EditStep step);

} // namespace Register
