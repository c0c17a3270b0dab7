/*
 * Works out which editing controls are enabled, and which button is the default, from the last
 * state and a step. nextControls() copies the state and alters the fields the step concerns;
 * shownControls() narrows a state for an empty register. Nothing is stored here, so the caller
 * must keep the result for the next step.
 */
#include "register/EditButtons.h"

namespace Register {

EditControls nextControls(const EditControls &before, EditStep step)
{
    EditControls c = before;
    switch (step) {
    case EditStep::Loaded:
        c = EditControls{};
        break;
    case EditStep::Reopened:
        // A reopen shows the first applicant of the new set, so an open add is abandoned: with only
        // the save button turned off the window would be stuck with nothing to press.
        if (c.update && !c.add)
            return nextControls(before, EditStep::AddSaved);
        // Reached while browsing or with a change open; a change keeps ok and its default button,
        // so it stays open.
        c.update = false;
        break;
    case EditStep::AddStarted:
        c.add = false;
        c.update = true;
        c.defaultButton = EditControls::Default::Update;
        c.del = c.change = false;
        c.scroll = c.grid = false;
        break;
    case EditStep::AddSaved:
        c.update = false;
        c.add = c.del = c.change = true;
        c.defaultButton = EditControls::Default::Add;
        c.scroll = c.grid = true;
        break;
    case EditStep::ChangeStarted:
        c.add = c.update = c.del = c.change = false;
        c.ok = true;
        c.defaultButton = EditControls::Default::Ok;
        c.grid = false;
        break;
    case EditStep::ChangeSaved:
        c.add = c.del = c.change = true;
        c.ok = false;
        if (c.defaultButton == EditControls::Default::Ok)
            c.defaultButton = EditControls::Default::Add;
        c.grid = true;
        break;
    case EditStep::Deleted:
        c.defaultButton = EditControls::Default::Add;
        break;
    case EditStep::Abandoned:
        // An open add shows as update on with add off, an open change as ok on; while browsing
        // neither holds and the state returns unchanged.
        if (c.update && !c.add)
            return nextControls(before, EditStep::AddSaved);
        if (c.ok)
            return nextControls(before, EditStep::ChangeSaved);
        break;
    }
    return c;
}

EditControls shownControls(const EditControls &controls, bool hasApplicant)
{
    EditControls c = controls;
    if (!hasApplicant)
        c.del = c.change = false;
    return c;
}

} // namespace Register
