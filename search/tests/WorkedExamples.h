#pragma once

#include <array>

namespace SearchTests {

// The selection window's worked examples: faculty 2, specialty 5, form of study 1, form of
// payment 2 and order 3 chosen, with these boxes ticked.
struct SelectionCase {
    const char *name;
    bool chkFac, chkB, chkC, chkD, chkP;
    const char *query;
};

inline constexpr std::array<SelectionCase, 4> kWorkedExamples{{
    {"facultyAndAllBoxes", true, true, true, true, true,
     "select * from abitur where kod_fac=2 and kod_spec=5 and kod_form=1 and kod_oplat=2 and kod_idp=3 order by "
     "abitur.kod_id;"},
    {"facultyAlone", true, false, false, false, false, "select * from abitur where kod_fac=2 order by abitur.kod_id;"},
    {"noFacultyAllBoxes", false, true, true, true, true,
     "select * from abitur where  kod_form=1 and kod_oplat=2 and kod_idp=3 order by abitur.kod_id;"},
    {"noFacultyFormBoxClear", false, true, false, true, true,
     "select * from abitur where  kod_form=1 and kod_oplat=2 and kod_idp=3 order by abitur.kod_id;"},
}};

} // namespace SearchTests
