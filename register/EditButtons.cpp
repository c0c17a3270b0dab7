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
        c.grid = false;
        break;
    case EditStep::ChangeSaved:
        c.add = c.del = c.change = true;
        c.ok = false;
        c.grid = true;
        break;
    case EditStep::Deleted:
        c.defaultButton = EditControls::Default::Add;
        break;
    }
    return c;
}

} // namespace Register
