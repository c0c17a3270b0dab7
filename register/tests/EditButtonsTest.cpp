// The editing controls as a pure function of the step and the controls before it.
#include "register/EditButtons.h"

#include <gtest/gtest.h>

using Register::EditControls;
using Register::EditStep;
using Register::nextControls;

namespace {

using D = EditControls::Default;

// add, update, del, change, ok, scroll, grid, default
constexpr EditControls kBrowsing{true, false, true, true, false, true, true, D::Add};
constexpr EditControls kAdding{false, true, false, false, false, false, false, D::Update};
constexpr EditControls kChanging{false, false, false, false, true, true, false, D::Ok};

struct Transition {
    const char *name;
    EditControls before;
    EditStep step;
    EditControls after;
};

const Transition kTransitions[] = {
    {"loadedFromAnyState", kAdding, EditStep::Loaded, kBrowsing},
    {"addStartsFromBrowsing", kBrowsing, EditStep::AddStarted, kAdding},
    {"addSavedReturnsToBrowsing", kAdding, EditStep::AddSaved, kBrowsing},
    {"changeStartsFromBrowsing", kBrowsing, EditStep::ChangeStarted, kChanging},
    {"changeSavedReturnsToBrowsing", kChanging, EditStep::ChangeSaved, kBrowsing},
    {"deleteOnlyRestoresTheDefault", kBrowsing, EditStep::Deleted, kBrowsing},
    // A reopen during an add abandons it: the window browses the new set (otherwise nothing could
    // be pressed: "Добавить" off and "Обновить" turned off too).
    {"reopenDuringAdd", kAdding, EditStep::Reopened, {true, false, true, true, false, true, true, D::Add}},
    {"reopenDuringChangeKeepsAccept", kChanging, EditStep::Reopened, kChanging},
    {"reopenWhileBrowsing", kBrowsing, EditStep::Reopened, kBrowsing},
    // "Принять" is left as it was by a save of a new applicant; the scroll bar by a change.
    {"addSavedLeavesAcceptAlone",
     {false, true, false, false, true, false, false, D::Update},
     EditStep::AddSaved,
     {true, false, true, true, true, true, true, D::Add}},
    {"changeLeavesScrollBarAlone",
     {true, false, true, true, false, false, true, D::Add},
     EditStep::ChangeStarted,
     {false, false, false, false, true, false, false, D::Ok}},
    {"changeSavedLeavesSaveButtonAlone",
     {false, true, false, false, true, true, false, D::Update},
     EditStep::ChangeSaved,
     {true, true, true, true, false, true, true, D::Update}},
    // Escape gives up what is open and browses as after a save; while browsing it changes nothing.
    {"escapeDuringAdd", kAdding, EditStep::Abandoned, kBrowsing},
    {"escapeDuringChange", kChanging, EditStep::Abandoned, kBrowsing},
    {"escapeWhileBrowsing", kBrowsing, EditStep::Abandoned, kBrowsing},
};

class EditButtonsTest : public ::testing::TestWithParam<Transition> {};

TEST_P(EditButtonsTest, stepSetsItsControlsAndLeavesTheOthers)
{
    const Transition &t = GetParam();
    EXPECT_EQ(nextControls(t.before, t.step), t.after);
}

INSTANTIATE_TEST_SUITE_P(Transitions, EditButtonsTest, ::testing::ValuesIn(kTransitions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(EditButtons, initialStateIsBrowsing)
{
    EXPECT_EQ(EditControls{}, kBrowsing);
}

TEST(EditButtons, anEmptyRegisterOffersNobodyToDeleteOrChange)
{
    const struct {
        const char *name;
        EditControls state;
        bool hasApplicant;
        EditControls shown;
    } cases[] = {
        {"browsingWithApplicants", kBrowsing, true, kBrowsing},
        {"browsingAnEmptySet", kBrowsing, false, {true, false, false, false, false, true, true, D::Add}},
        {"addingToAnEmptySet", kAdding, false, kAdding},
        {"changingKeepsAccept", kChanging, false, kChanging},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Register::shownControls(c.state, c.hasApplicant), c.shown) << c.name;
}

} // namespace
