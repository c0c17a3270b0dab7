// The selection model: what insertions, formatting and EndOf do to the document, in the
// sequences the export writer issues.

#include "TestSupport.h"
#include "errors/Error.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

using namespace WordTest;

namespace {

// Plain numbers, because setAlignment takes an int and the paragraphs read back hold one. The
// value 3 is accepted too, as the random test below relies on, while -1 and 4 are refused.
constexpr int L = 0, C = 1, R = 2;

// A paragraph as expected: text, alignment, and (size in points, bold) of its characters as
// runs; the last run includes the paragraph mark.
struct Para {
    // Without the paragraph mark, although the runs include it: the text "Ректору" goes with the
    // run "Ректору\r".
    std::u16string text;
    int alignment;
    std::vector<std::tuple<std::u16string, int, bool>> runs;
};

// Turns the short notation of the cases into the type paragraphs() returns, so that a whole
// document is compared in one step.
std::vector<ReadParagraph> toRead(const std::vector<Para> &paras)
{
    std::vector<ReadParagraph> out;
    for (const Para &p : paras) {
        ReadParagraph r{p.text, p.alignment, {}};
        // Sizes are doubled because the runs read back are in half-points: 14 becomes 28. 0x0419
        // is the Windows language number for Russian, expected of every run.
        for (const auto &[text, points, bold] : p.runs)
            r.runs.push_back({text, points * 2, bold, 0x0419});
        out.push_back(r);
    }
    return out;
}

// gtest builds a new fixture for each test, so each starts with its own application holding one
// new document, and no text or formatting carries over.
class SelectionFixture : public ::testing::Test {
protected:
    SelectionFixture() : app(viewer), doc(app.documents().add()), sel(app.activeWindow().selection()) {}
    std::vector<ReadParagraph> paragraphs() const { return expectedParagraphs(doc.content()); }

    // The order of these members matters. They are initialised as declared: app needs viewer, doc
    // comes from app, and sel is reached through the active window, which belongs to doc because
    // it was added last. Destruction runs backwards, so app goes before the viewer it was given.
    RecordingViewer viewer;
    Word::Application app;
    Word::Document &doc;
    Word::Selection &sel;
};

struct BlockCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores.
    const char *name;
    std::vector<Block> blocks;
    std::vector<Para> expected;
};

// gtest finds this overload by the argument's type and prints the name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const BlockCase &c, std::ostream *out)
{
    *out << c.name;
}

class Blocks : public SelectionFixture, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocks, produceTheseParagraphs)
{
    // The blocks go in through the selection, but the check reads the whole document, so a block
    // that also changed a paragraph outside itself would fail here.
    writeBlocks(sel, GetParam().blocks);
    EXPECT_EQ(paragraphs(), toRead(GetParam().expected));
}

// The paragraph a new document already has. Insertions go in before its mark, so it stays last,
// and it keeps 12 points, regular weight and left alignment as long as the selection never covers
// that mark or stands as an insertion point in it when formatted.
const Para finalEmpty{u"", L, {{u"\r", 12, false}}};

// Each block is its pieces, then size, bold and alignment. The header case has five marks, a text
// and a mark, which makes five empty paragraphs and "Приказ", all at 14 points, followed by the
// untouched final one. A Mark that opens a later block makes an empty paragraph with that block's
// own formatting, as the left-aligned one between "Ректору" and "Представление" shows.
INSTANTIATE_TEST_SUITE_P(
    Export, Blocks,
    ::testing::Values(BlockCase{"EmptyDocumentIsOneEmptyParagraph", {}, {finalEmpty}},
                      BlockCase{"OrderHeaderFormatsItsSixParagraphsOnly",
                                {{{Mark, Mark, Mark, Mark, Mark, QStringLiteral("Приказ"), Mark}, 14, false, L}},
                                {{u"", L, {{u"\r", 14, false}}},
                                 {u"", L, {{u"\r", 14, false}}},
                                 {u"", L, {{u"\r", 14, false}}},
                                 {u"", L, {{u"\r", 14, false}}},
                                 {u"", L, {{u"\r", 14, false}}},
                                 {u"Приказ", L, {{u"Приказ\r", 14, false}}},
                                 finalEmpty}},
                      BlockCase{"RightThenLeftBlocksKeepTheirOwnAlignment",
                                {{{QStringLiteral("Ректору"), Mark}, 14, false, R},
                                 {{Mark, QStringLiteral("Представление"), Mark}, 14, false, L}},
                                {{u"Ректору", R, {{u"Ректору\r", 14, false}}},
                                 {u"", L, {{u"\r", 14, false}}},
                                 {u"Представление", L, {{u"Представление\r", 14, false}}},
                                 finalEmpty}},
                      BlockCase{"BoldHeadingDoesNotLeakIntoTheNextLine",
                                {{{Mark, QStringLiteral("Факультет"), Mark}, 14, true, C},
                                 {{Mark, QStringLiteral("1. Иванов"), Mark}, 12, false, L}},
                                {{u"", C, {{u"\r", 14, true}}},
                                 {u"Факультет", C, {{u"Факультет\r", 14, true}}},
                                 {u"", L, {{u"\r", 12, false}}},
                                 {u"1. Иванов", L, {{u"1. Иванов\r", 12, false}}},
                                 finalEmpty}},
                      BlockCase{
                          "CentredBlockAfterRightBlockSplitsTheFinalParagraph",
                          // The final paragraph took no alignment, so text inserted into it starts left
                          // and only this block's alignment applies.
                          {{{QStringLiteral("a"), Mark}, 12, false, R}, {{QStringLiteral("b"), Mark}, 14, false, C}},
                          {{u"a", R, {{u"a\r", 12, false}}}, {u"b", C, {{u"b\r", 14, false}}}, finalEmpty}},
                      BlockCase{"CrLfInsideTextIsOneParagraphMark",
                                {{{Mark, QStringLiteral("Ответственный секретарь\r\n"),
                                   QStringLiteral("приемной комиссии\t\tПетров"), Mark},
                                  12,
                                  false,
                                  L}},
                                {{u"", L, {{u"\r", 12, false}}},
                                 {u"Ответственный секретарь", L, {{u"Ответственный секретарь\r", 12, false}}},
                                 {u"приемной комиссии\t\tПетров", L, {{u"приемной комиссии\t\tПетров\r", 12, false}}},
                                 finalEmpty}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelectionFixture, insertionExtendsTheSelectionAndEndOfCollapsesIt)
{
    // The text goes in before the final mark, so the selection is 0 to 3 and the mark moves from 0
    // to 3 without being selected.
    sel.insertAfter(QStringLiteral("abc"));
    EXPECT_EQ(sel.start(), 0u);
    EXPECT_EQ(sel.end(), 3u);
    sel.insertParagraphAfter();
    EXPECT_EQ(sel.text(), QStringLiteral("abc\r"));
    // The end is already at 4 and stays there; the start jumps from 0 to 4. The value returned is
    // 0 even though the start moved.
    EXPECT_EQ(sel.endOf(), 0);
    EXPECT_EQ(sel.start(), 4u);
    EXPECT_EQ(sel.end(), 4u);
    // With the selection collapsed, "d" is selected alone. Without endOf the selection would have
    // grown to "abc\rd".
    sel.insertAfter(std::u16string_view(u"d"));
    EXPECT_EQ(sel.text(), QStringLiteral("d"));
    EXPECT_EQ(doc.content().text, u"abc\rd\r");
}

TEST_F(SelectionFixture, lineEndsBecomeParagraphMarksAndControlCharactersSpaces)
{
    // CR LF counts as one line end, and a lone CR or LF as one each. The other control characters
    // in the last row become one space apiece, while tab and vertical tab stay. The NUL is
    // appended separately because fromUtf16 stops reading its argument at the first NUL.
    const struct {
        QString input;
        std::u16string document;
    } rows[] = {
        {QStringLiteral("a\r\nb"), u"a\rb"},
        {QStringLiteral("a\rb\nc"), u"a\rb\rc"},
        {QStringLiteral("\r\n\r\n"), u"\r\r"},
        {QStringLiteral("\n\r"), u"\r\r"}, // LF CR is two line ends
        {QStringLiteral("tab\tline\vbreak"), u"tab\tline\vbreak"},
        {QString::fromUtf16(u"cell\u0007page\u000Cfield\u0013nul") + QChar(0), u"cell page field nul "},
    };
    for (const auto &row : rows) {
        // A new application for each row, hiding the fixture's own. An insertion extends the
        // selection, so with a shared one the text of earlier rows would still be selected and the
        // comparison would fail.
        RecordingViewer viewer;
        Word::Application app(viewer);
        Word::Selection &s = app.documents().add().activeWindow().selection();
        s.insertAfter(row.input);
        EXPECT_EQ(s.text().toStdU16String(), row.document) << row.input.toStdString();
    }
}

TEST_F(SelectionFixture, formattingCoversTheWholeSelectionAndNothingElse)
{
    sel.insertAfter(QStringLiteral("plain"));
    // Collapsing first keeps "plain" out of the selection; otherwise the 14 points and bold set
    // below would reach it as well.
    sel.endOf();
    sel.insertAfter(QStringLiteral("big"));
    sel.font().setSize(14);
    sel.font().setBold(true);
    EXPECT_EQ(sel.font().size(), 14);
    // Bold is read as a number, -1 for on and 0 for off, which leaves room for the third answer
    // given by a mixed selection.
    EXPECT_EQ(sel.font().bold(), -1);
    sel.endOf();
    sel.insertAfter(QStringLiteral("next")); // default formatting again, not the previous run's
    EXPECT_EQ(sel.font().size(), 12);
    EXPECT_EQ(sel.font().bold(), 0);
    sel.insertParagraphAfter();
    EXPECT_EQ(paragraphs(),
              toRead({{u"plainbignext", L, {{u"plain", 12, false}, {u"big", 14, true}, {u"next\r", 12, false}}},
                      finalEmpty}));
}

// "a" is made 14 points and bold before "b" arrives with default formatting, and both are
// selected. No single size or weight fits them, so both properties answer 9999999, the number Word
// uses for an undefined value.
TEST_F(SelectionFixture, mixedSelectionReportsUndefined)
{
    sel.insertAfter(QStringLiteral("a"));
    sel.font().setSize(14);
    sel.font().setBold(true);
    sel.insertAfter(QStringLiteral("b"));
    EXPECT_EQ(sel.font().size(), 9999999);
    EXPECT_EQ(sel.font().bold(), 9999999);
}

TEST_F(SelectionFixture, splitParagraphKeepsItsAlignment)
{
    sel.paragraphFormat().setAlignment(R); // the insertion point's paragraph: the final one
    sel.insertAfter(QStringLiteral("one\rtwo"));
    sel.endOf();
    // Adds a second mark before the final one. The document is then "one\rtwo\r\r", three
    // paragraphs, and both inserted marks must have taken the alignment of the paragraph they
    // split.
    sel.insertParagraphAfter();
    const auto paras = paragraphs();
    ASSERT_EQ(paras.size(), 3u);
    for (const ReadParagraph &p : paras)
        EXPECT_EQ(p.alignment, R);
}

TEST_F(SelectionFixture, alignmentTouchesOnlyParagraphsOfTheSelection)
{
    // Three paragraphs of 6, 7 and 6 characters with their marks, so the selection is 0 to 19 and
    // the final mark sits at 19, just outside it.
    sel.insertAfter(QStringLiteral("first\rsecond\rthird\r"));
    sel.paragraphFormat().setAlignment(C); // ends after third's mark: the final paragraph is untouched
    sel.endOf();
    sel.paragraphFormat().setAlignment(R); // an insertion point: only the paragraph holding it
    sel.insertAfter(QStringLiteral("x"));
    std::vector<int> alignments;
    for (const ReadParagraph &p : paragraphs())
        alignments.push_back(p.alignment);
    EXPECT_EQ(alignments, (std::vector<int>{C, C, C, R}));
    // A selection ending inside a paragraph touches that paragraph too.
    sel.insertAfter(QStringLiteral("\ry"));
    // The selection is now "x\ry", 19 to 22. The mark after "x" lies inside it, and "y" belongs to
    // the paragraph closed by the final mark at 22, so both paragraphs turn from right to left.
    sel.paragraphFormat().setAlignment(L);
    alignments.clear();
    for (const ReadParagraph &p : paragraphs())
        alignments.push_back(p.alignment);
    EXPECT_EQ(alignments, (std::vector<int>{C, C, C, L, L}));
}

struct ErrorCase {
    const char *name;
    // Must throw Errors::Error. It gets an application without documents and adds one itself when
    // it needs one, which is what lets the first case test the empty state.
    std::function<void(Word::Application &)> act;
    int number;
};

void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.name;
}

// Shares its name with the namespace of the exception type, which is why the handler below has to
// write ::Errors::Error from the global scope.
class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, raiseTheirNumberWithRussianTextAndTheLayerAsSource)
{
    RecordingViewer viewer;
    Word::Application app(viewer);
    try {
        GetParam().act(app);
        // Reached when act returns normally. FAIL records the failure and leaves the test, so a
        // missing error cannot pass unnoticed.
        FAIL() << "no error";
    } catch (const ::Errors::Error &error) {
        EXPECT_EQ(error.number(), GetParam().number);
        EXPECT_EQ(error.source(), "Kerlan.Word");
        // One lowercase Russian letter is enough, so the wording of a message can change without
        // touching this test.
        EXPECT_TRUE(QString::fromStdString(error.description()).contains(QRegularExpression(QStringLiteral("[а-я]"))));
    }
}

// Adds another document on each call. The reference leads into objects reached through app, so app
// has to outlive its use.
Word::Selection &newSelection(Word::Application &app)
{
    return app.documents().add().activeWindow().selection();
}

// The refused values sit right at the limits where there is one: 1639 is one above Word's largest
// font size, and alignment 4 follows the last accepted value, 3. NaN has its own case because its
// comparisons with a lower and an upper limit are both false, so a test for "too small or too
// large" alone would let it through. Document items count from 1, which makes 0 invalid.
INSTANTIATE_TEST_SUITE_P(
    Model, Errors,
    ::testing::Values(
        ErrorCase{"NoActiveWindowBeforeAnyDocument", [](Word::Application &app) { app.activeWindow(); }, 4248},
        ErrorCase{"SizeZero", [](Word::Application &app) { newSelection(app).font().setSize(0); }, 4608},
        ErrorCase{"SizeTooLarge", [](Word::Application &app) { newSelection(app).font().setSize(1639); }, 4608},
        ErrorCase{"SizeNotANumber", [](Word::Application &app) { newSelection(app).font().setSize(std::nan("")); },
                  4608},
        ErrorCase{"AlignmentNegative",
                  [](Word::Application &app) { newSelection(app).paragraphFormat().setAlignment(-1); }, 4608},
        ErrorCase{"AlignmentFour", [](Word::Application &app) { newSelection(app).paragraphFormat().setAlignment(4); },
                  4608},
        ErrorCase{"TabStopAlignmentDecimal",
                  [](Word::Application &app) {
                      // The cast makes a value just past the three alignments that the random test
                      // below uses, 0 to 2.
                      newSelection(app).paragraphFormat().setTabStops({{100, static_cast<Word::TabAlignment>(3)}});
                  },
                  4608},
        ErrorCase{"TabStopNegative",
                  [](Word::Application &app) { newSelection(app).paragraphFormat().setTabStops({{-1}}); }, 4608},
        ErrorCase{"TabStopPastTwentyTwoInches",
                  [](Word::Application &app) {
                      newSelection(app).paragraphFormat().setTabStops({{Word::MaxTabPosition + 1}});
                  },
                  4608},
        ErrorCase{"TwoTabStopsAtOnePosition",
                  [](Word::Application &app) {
                      // The two stops differ in alignment, yet they clash, because the position
                      // alone has to be unique.
                      newSelection(app).paragraphFormat().setTabStops(
                          {{500, Word::TabAlignment::Left}, {500, Word::TabAlignment::Right}});
                  },
                  4608},
        ErrorCase{"SixtyFiveTabStops",
                  [](Word::Application &app) {
                      std::vector<Word::TabStop> stops;
                      // Positions 0, 100 and so on up to 6400: none negative, repeated or past the
                      // maximum, so the number of stops is the one thing left to refuse.
                      for (int i = 0; i < 65; ++i)
                          stops.push_back({static_cast<std::int16_t>(100 * i)});
                      newSelection(app).paragraphFormat().setTabStops(stops);
                  },
                  4608},
        ErrorCase{"OrientationTwo", [](Word::Application &app) { app.documents().add().setOrientation(2); }, 4608},
        ErrorCase{"DocumentItemZero", [](Word::Application &app) { app.documents().item(0); }, 4608},
        ErrorCase{"FileFormatOtherThanDoc",
                  [](Word::Application &app) { app.documents().add().saveAs(QStringLiteral("x.docx"), 12); }, 5901},
        ErrorCase{"EmptyFileName", [](Word::Application &app) { app.documents().add().saveAs(QString(), 0); }, 5902}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Application, addedDocumentBecomesActiveAndActivateSwitches)
{
    RecordingViewer viewer;
    Word::Application app(viewer);
    // This reference is used again after the second document is added, so adding must not move
    // documents that already exist.
    Word::Document &first = app.documents().add();
    Word::Document &second = app.documents().add();
    EXPECT_EQ(&app.activeDocument(), &second);
    first.activate();
    EXPECT_EQ(&app.activeWindow(), &first.activeWindow());
    // Counted from 1 in the order of adding; activating the first document does not reorder the
    // collection.
    EXPECT_EQ(&app.documents().item(2), &second);
    EXPECT_FALSE(app.visible());
}

} // namespace

namespace {

// The formats one character at a time, as plainly as they can be stated: what the document's runs
// must give for every character after any sequence of the selection's operations.
struct PerCharacterModel {
    // Starts as a new document does, with the final mark alone in default format. Text and format
    // must keep the same length, since one index serves both.
    std::u16string text = u"\r";
    std::vector<Word::CharFormat> format = std::vector<Word::CharFormat>(1);
    // The end is exclusive, and start equal to end is an insertion point. The end never passes the
    // final mark, because each insertion moves both on by the same amount.
    std::size_t start = 0, end = 0;

    void insert(std::u16string_view chars)
    {
        // The mark that closes the paragraph receiving the text. The search cannot fail, since the
        // final mark is at or after end. New characters copy this mark's paragraph properties but
        // take default size and weight, not those of their neighbour.
        const std::size_t mark = text.find(u'\r', end);
        Word::CharFormat inserted;
        inserted.alignment = format[mark].alignment;
        inserted.keepWithNext = format[mark].keepWithNext;
        inserted.tabStops = format[mark].tabStops;
        text.insert(end, chars);
        format.insert(format.begin() + static_cast<std::ptrdiff_t>(end), chars.size(), inserted);
        end += chars.size();
    }
    void forEachMark(const std::function<void(Word::CharFormat &)> &apply)
    {
        // The last selected character, or the insertion point itself. In "x\r\r" with 0 to 2
        // selected, last is 1: the mark at 1 is changed and the loop stops, leaving the one at 2
        // alone. Had the selection ended inside a paragraph, the loop would run on to the mark
        // that closes it.
        const std::size_t last = end > start ? end - 1 : start;
        for (std::size_t cp = text.find(u'\r', start); cp != std::u16string::npos; cp = text.find(u'\r', cp + 1)) {
            apply(format[cp]);
            if (cp >= last)
                break;
        }
    }
    template <class Get> double same(Get get) const
    {
        // Looks at one character at least, so an insertion point reports the format of the
        // character it stands before.
        for (std::size_t cp = start; cp < std::max(end, start + 1); ++cp) {
            if (get(format[cp]) != get(format[start]))
                return 9999999;
        }
        return get(format[start]);
    }
};

} // namespace

TEST_F(SelectionFixture, anySequenceOfOperationsGivesEachCharacterTheFormatItWouldHaveCharacterByCharacter)
{
    PerCharacterModel model;
    // A fixed seed, and the remainder instead of a standard distribution, whose results differ
    // between libraries, so a failing step number can be reproduced.
    std::mt19937 random(20261222);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 4000; ++step) {
        switch (pick(9)) {
        case 0:
        case 1: {
            // The alphabet has no LF or other control character that insertAfter would convert, so
            // the same characters can go into the model unchanged.
            std::u16string chars;
            for (int i = 1 + pick(4); i > 0; --i)
                chars.push_back(u"ab \r\u040D\u0D0D"[pick(6)]); // Ѝ and U+0D0D hold the byte of a mark
            sel.insertAfter(std::u16string_view(chars));
            model.insert(chars);
            break;
        }
        case 2:
            sel.insertParagraphAfter();
            model.insert(u"\r");
            break;
        case 3: {
            const int size = 8 + 2 * pick(4);
            sel.font().setSize(size);
            // Empty at an insertion point, so setting a size there must change no character; the
            // same holds for bold below.
            for (std::size_t cp = model.start; cp < model.end; ++cp)
                model.format[cp].halfPoints = static_cast<std::uint16_t>(2 * size);
            break;
        }
        case 4: {
            const bool bold = pick(2) == 1;
            sel.font().setBold(bold);
            for (std::size_t cp = model.start; cp < model.end; ++cp)
                model.format[cp].bold = bold;
            break;
        }
        case 5: {
            const int alignment = pick(4);
            sel.paragraphFormat().setAlignment(alignment);
            model.forEachMark(
                [alignment](Word::CharFormat &f) { f.alignment = static_cast<Word::Alignment>(alignment); });
            break;
        }
        case 6: {
            const bool keep = pick(2) == 1;
            sel.paragraphFormat().setKeepWithNext(keep);
            model.forEachMark([keep](Word::CharFormat &f) { f.keepWithNext = keep; });
            break;
        }
        case 7:
            sel.endOf();
            model.start = model.end;
            break;
        case 8: {
            // None, or up to three stops given out of order: the paragraph keeps them in order.
            std::vector<Word::TabStop> stops;
            // Each i has its own band: 3 gives 1000 to 1899, 2 gives 2000 to 2899 and 1 gives 3000
            // to 3899. The stops are therefore created in ascending order and never share a
            // position.
            for (int i = pick(4); i > 0; --i)
                stops.push_back(
                    {static_cast<std::int16_t>(1000 * (4 - i) + pick(900)), static_cast<Word::TabAlignment>(pick(3))});
            const std::vector<Word::TabStop> ordered = stops;
            // Moves the first stop to the end, so two or three stops reach the selection out of
            // order while the model keeps the ordered copy. An empty list is rotated by 0, because
            // begin() + 1 would be invalid.
            std::rotate(stops.begin(), stops.begin() + (stops.empty() ? 0 : 1), stops.end());
            sel.paragraphFormat().setTabStops(stops);
            model.forEachMark([&ordered](Word::CharFormat &f) { f.tabStops = ordered; });
            break;
        }
        }
        // Checked after each step, but it sees the selected characters alone; the comparison after
        // the loop covers the rest of the document.
        ASSERT_EQ(sel.font().size(), model.same([](const Word::CharFormat &f) { return f.halfPoints / 2.0; }))
            << "step " << step;
        const double bold = model.same([](const Word::CharFormat &f) { return f.bold ? -1.0 : 0.0; });
        ASSERT_EQ(sel.font().bold(), static_cast<int>(bold)) << "step " << step;
    }
    const Word::Content &content = doc.content();
    ASSERT_EQ(content.text, model.text);
    for (std::size_t cp = 0; cp < model.text.size(); ++cp)
        ASSERT_EQ(content.formatAt(cp), model.format[cp]) << "character " << cp;
    // Kept as runs: each starts after the one before and differs from it.
    ASSERT_EQ(content.runs.front().start, 0u);
    for (std::size_t r = 1; r < content.runs.size(); ++r) {
        EXPECT_LT(content.runs[r - 1].start, content.runs[r].start);
        EXPECT_NE(content.runs[r - 1].format, content.runs[r].format);
    }
}

// The runs themselves, at any place: insertions anywhere before the final mark in any format and
// changes of any range, against the formats kept one per character.
TEST(Content, insertionsAndChangesAnywhereKeepEachCharacterItsFormat)
{
    Word::Content content;
    std::vector<Word::CharFormat> model(1);
    std::mt19937 random(7);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Two choices for each of four properties give 16 formats, few enough that neighbouring
    // insertions often match and their runs have to be joined.
    const auto anyFormat = [&pick] {
        return Word::CharFormat{static_cast<std::uint16_t>(20 + 4 * pick(2)), pick(2) == 1,
                                static_cast<Word::Alignment>(pick(2)), pick(2) == 1};
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t size = content.text.size();
        if (pick(2) == 0) {
            const std::size_t at = pick(size); // before the final mark at the latest
            const std::u16string chars(1 + pick(3), u'x');
            const Word::CharFormat format = anyFormat();
            content.insert(at, chars, format);
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), chars.size(), format);
        } else {
            // from is at most size - 1 and to at most size, so a range can be empty or take in the
            // final mark.
            const std::size_t from = pick(size), to = from + pick(size - from + 1);
            const bool bold = pick(2) == 1;
            content.changeFormat(from, to, [bold](Word::CharFormat &f) { f.bold = bold; });
            for (std::size_t cp = from; cp < to; ++cp)
                model[cp].bold = bold;
        }
        ASSERT_EQ(content.text.size(), model.size());
        for (std::size_t cp = 0; cp < model.size(); ++cp)
            ASSERT_EQ(content.formatAt(cp), model[cp]) << "step " << step << ", character " << cp;
        ASSERT_EQ(content.runs.front().start, 0u);
        for (std::size_t r = 1; r < content.runs.size(); ++r) {
            ASSERT_LT(content.runs[r - 1].start, content.runs[r].start);
            ASSERT_NE(content.runs[r - 1].format, content.runs[r].format) << "step " << step;
        }
        // A change that reaches the end of the text must not leave an empty run behind the last
        // character.
        ASSERT_LT(content.runs.back().start, content.text.size());
    }
}
