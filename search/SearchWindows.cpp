/*
 * Sets two callbacks of the register's ChildWindows that forward to the search frame and the
 * selection window; state and box are captured by reference, the host comes with each call.
 */
#include "search/SearchWindows.h"

#include "register/RegisterHost.h"
#include "search/SearchFrame.h"
#include "search/SelectionWindow.h"

namespace Search {

void installSearch(Register::ChildWindows &children, App::ProgramState &state, App::MessageBoxInterface &box)
{
    children.buildSearch = [&state, &box](Register::RegisterHost &host, QGroupBox *frame) {
        buildSearchFrame(state, box, host, frame);
    };
    children.openSelection = [&state, &box](Register::RegisterHost &host, QWidget *parent) {
        openSelection(state, box, host, parent);
    };
}

} // namespace Search
