// Page breaks on paragraphs of one-unit lines, a page holding `body` of them.
#include "print/Pagination.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using Print::LinePosition;
using Print::ParagraphLines;

namespace Print {
void PrintTo(const LinePosition &at, std::ostream *out)
{
    *out << '(' << at.paragraph << ',' << at.line << ')';
}
} // namespace Print

namespace {

struct P {
    std::size_t lines = 1;
    bool keep = false;
    bool blank = false;
};
const P Heading{1, true};
const P Blank{1, false, true};
const P KeptBlank{1, true, true};

struct Case {
    std::string name;
    std::vector<P> paragraphs;
    double body;
    std::vector<LinePosition> pages;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<ParagraphLines> linesOf(const std::vector<P> &paragraphs)
{
    std::vector<ParagraphLines> out;
    for (const P &p : paragraphs)
        out.push_back({std::vector<double>(p.lines, 1.0), p.keep, p.blank});
    return out;
}

class Pagination : public ::testing::TestWithParam<Case> {};

TEST_P(Pagination, shouldBreakPagesAsTheRulesSay)
{
    EXPECT_EQ(Print::paginate(linesOf(GetParam().paragraphs), GetParam().body), GetParam().pages);
}

const std::vector<P> ten(10, P{});

INSTANTIATE_TEST_SUITE_P(
    Cases, Pagination,
    ::testing::Values(
        Case{"emptyDocumentHasOnePage", {}, 5, {{0, 0}}}, Case{"linesFillEachPage", ten, 4, {{0, 0}, {4, 0}, {8, 0}}},
        Case{"aPageHoldsWhatFitsExactly", std::vector<P>(4, P{}), 4, {{0, 0}}},
        // Headings (an empty line and the title, both kept with the next) at a page's foot go
        // over with the line they head.
        Case{"headingsAtTheFootMoveToTheNextPage", {P{}, P{}, KeptBlank, Heading, P{}, P{}}, 4, {{0, 0}, {2, 0}}},
        Case{"aHeadingRightAboveTheBreakMoves", {P{}, P{}, P{}, Heading, P{}}, 4, {{0, 0}, {3, 0}}},
        // A run of kept paragraphs that fills the page from its top cannot move: plain break.
        Case{"keptRunFromThePageTopBreaksPlainly",
             {Heading, Heading, Heading, Heading, Heading, P{}},
             3,
             {{0, 0}, {3, 0}}},
        Case{"keptRunOnASecondPageStopsAtThePageTop",
             {P{}, P{}, Heading, Heading, Heading, P{}},
             3,
             {{0, 0}, {2, 0}, {5, 0}}},
        // Widow and orphan control.
        Case{"threeLinesAtAFootOfTwoMoveWhole", {P{}, P{}, P{3}}, 4, {{0, 0}, {2, 0}}},
        Case{"aLastLineAloneGoesOverWithTheOneBefore", {P{}, P{4}}, 4, {{0, 0}, {1, 2}}},
        Case{"aFirstLineAloneAtTheFootGoesOver", {P{}, P{}, P{}, P{4}}, 4, {{0, 0}, {3, 0}}},
        Case{"aLongParagraphSplitsWhereBothSidesKeepTwo", {P{9}}, 4, {{0, 0}, {0, 4}, {0, 7}}},
        Case{"twoLinesCannotSplitAndGoOverTogether", {P{}, P{}, P{}, P{2}}, 4, {{0, 0}, {3, 0}}},
        // A paragraph of one line taller than the page gets a page of its own.
        Case{"aLineTallerThanThePageStandsAlone", {P{}, P{}}, 0.5, {{0, 0}, {1, 0}}},
        // No page of nothing but empty paragraphs at the end; empty lines within stay.
        Case{"noBlankLastPage", {P{}, P{}, P{}, P{}, Blank}, 4, {{0, 0}}},
        Case{"noBlankLastPages", {P{}, P{}, P{}, P{}, Blank, Blank, Blank, Blank, Blank}, 4, {{0, 0}}},
        Case{"blankLinesBeforeTextStay", {P{}, P{}, P{}, P{}, Blank, P{}}, 4, {{0, 0}, {4, 0}}},
        Case{"aDocumentOfBlankLinesKeepsItsFirstPage", {Blank, Blank, Blank}, 2, {{0, 0}}}),
    [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

} // namespace
