// Documents exported through the real window, read back from the saved .doc paragraph by paragraph.

#include "ExportFixture.h"
#include "export/BrowsForm.h"
#include "export/DocumentNames.h"
#include "export/DocumentWriter.h"
#include "print/PagedDocument.h"
#include "print/Preview.h"
#include "print/tests/PdfText.h"
#include "settings/DeskSettings.h"
#include "settings/InstallationSettings.h"
#include "word/Document.h"
#include "word/Errors.h"
#include "word/tests/DocReader.h"
#include "word/tests/TestSupport.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace ExportTest;
using App::MsgIcon;

namespace {

using WordTest::Para;

// Tests fill this by position, so the field order is part of its use: {"Третий", 2, 21, 1, 100, 2}
// sets fac 2, spec 21, otdel 1, bal 100 and idp 2, and leaves the rest at their defaults. A field
// inserted in the middle would silently shift those values. The names are bare pointers, so the
// text behind them must live until add() has run.
struct Applicant {
    const char *family;
    int fac = 1, spec = 11, otdel = 1;
    int bal = 100;
    int idp = 1, oplat = 1, form = 1;
    const char *otch = "Отчество";
};

// Whole paragraphs, compared character by character, with four spaces between cipher and name.
// kGroupCases copies them during static initialisation, which runs in order of definition, so they
// must stay above that table.
const QString kSpec11 = "Специальность: 050301    Русский язык и литература";
const QString kSpec12 = "Специальность: 030601    Журналистика";
const QString kSpec21 = "Специальность: 080105    Финансы и кредит";

// The pages of a .doc as LibreOffice lays it out.
std::vector<QStringList> libreOfficePages(const QString &doc)
{
    // The folder is deleted when the function returns; the PDF is read while the return value is
    // being built, which is still in time.
    QTemporaryDir out;
    const WordTest::ProcessResult converted = WordTest::convertWithLibreOffice(doc, "pdf", out.path());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and compile
    // only in void functions.
    EXPECT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    return PrintTest::pdfPageLines(out.filePath(QFileInfo(doc).completeBaseName() + ".pdf"));
}

// Whether a label's text fits its width as drawn.
bool fits(const QLabel &label)
{
    // contentsRect() leaves out the label's frame and margins, so the text is held to the width it
    // can really be drawn in.
    return label.fontMetrics().horizontalAdvance(label.text()) <= label.contentsRect().width();
}

// The document line as the clerk reads it, wherever the machine keeps its files: "Документ: " and
// the path, whole where it fits the line, else with its middle given up for "…" and never the
// file name; the tool tip holds the path whole.
void expectDocumentLine(const QLabel &line, const QString &path)
{
    const QString whole = "Документ: " + path;
    EXPECT_TRUE(fits(line)) << line.text().toStdString();
    EXPECT_EQ(line.toolTip(), path);
    // The whole text is measured, not the shown one, so a label that shortens a path which would
    // have fitted fails here.
    if (line.fontMetrics().horizontalAdvance(whole) <= line.contentsRect().width()) {
        EXPECT_EQ(line.text(), whole);
        return;
    }
    // indexOf() gives -1 when there is no ellipsis, so the check also catches a text that was
    // replaced or cut off without one. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    const qsizetype gap = line.text().indexOf(QChar(0x2026));
    ASSERT_GT(gap, 0) << line.text().toStdString();
    EXPECT_TRUE(line.text().startsWith("Документ: ")) << line.text().toStdString();
    // What stands on each side of the ellipsis must be an untouched start and end of the full
    // text. For "Документ: /a/long/x.doc" shown as "Документ: /a…/x.doc", left(gap) is "Документ:
    // /a" and mid(gap + 1) is "/x.doc"; the ellipsis is one UTF-16 unit, hence the 1.
    EXPECT_TRUE(whole.startsWith(line.text().left(gap))) << line.text().toStdString();
    EXPECT_TRUE(whole.endsWith(line.text().mid(gap + 1))) << line.text().toStdString();
    EXPECT_TRUE(line.text().endsWith(QFileInfo(path).fileName())) << line.text().toStdString();
}

// Each test adds applicants, exports through the window and then reads three things back: the
// saved file, the paths the viewer was given and the messages shown. The texts are stored in
// SetUp, before a window opens. kStored[0] and [1] frame an order, [2] and [3] head a submission,
// and [6] heads an act.
struct ExportDocumentTest : ::testing::Test, ExportFixture {
    void SetUp() override { storeTexts(1, 1, kStored); }

    // The values are bound in the order of the SQL columns, which is not the order of Applicant:
    // there idp, oplat and form follow bal, here they come before it and reversed. A null otch is
    // bound as an empty Store::Value, because a text value cannot be built from a null pointer.
    void add(const Applicant &a)
    {
        state.cnBase.execute("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, "
                             "kod_oplat, kod_idp, kol_bal)"
                             " VALUES (?, ?, ?, 'Имя', ?, ?, ?, ?, ?, ?)",
                             {a.fac, a.spec, a.family, a.otch ? Store::Value(a.otch) : Store::Value(), a.otdel, a.form,
                              a.oplat, a.idp, a.bal});
    }

    // Sorted by name, not by time, so at(0) is the document just saved only while the folder holds
    // a single .doc. Saved PDFs and lock files ending in "#" do not match the pattern.
    QStringList resultFiles() const { return QDir(state.programFolder).entryList({"*.doc"}, QDir::Files, QDir::Name); }

    // Opens the window, lets `prepare` set it up, presses "Экспорт".
    void exportWith(const std::function<void()> &prepare = {})
    {
        // The window has to exist before `prepare` can reach its widgets, and `prepare` has to
        // finish before the button is pressed.
        openWindow();
        if (prepare)
            prepare();
        // The viewer is called while the click is still being handled, which makes this the place
        // to see the window in its busy state. A test that needs another onOpen must open the
        // window and click by itself, since this assignment replaces it.
        viewer.onOpen = [this] {
            buttonEnabledWhileShown = child<QPushButton>("cmdBrows")->isEnabled();
            cursorWhileShown = window->cursor().shape();
        };
        click("cmdBrows");
    }

    // The one document the export saved.
    std::vector<Para> document()
    {
        // A leftover or second .doc fails here instead of being read by chance. With no file at
        // all the result is empty, so files[0] is not touched.
        const QStringList files = resultFiles();
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        if (files.isEmpty())
            return {};
        return WordTest::readParagraphs(QDir(state.programFolder).filePath(files[0]));
    }

    // The document's non-empty paragraphs.
    QStringList documentTexts()
    {
        QStringList texts;
        // Reads the file again on each call, so the texts are those on disk at that moment.
        for (const Para &p : document())
            if (!p.text.isEmpty())
                texts << p.text;
        return texts;
    }

    // 300 applicants in groups of 1 to 11 over three faculties and 27 specialties, so that headings
    // fall at many places on the pages of a document.
    void addThreeHundredInGroups()
    {
        // Faculty 2 with k = 5 gives specialty 25 with cipher 030205. Each cipher differs, because
        // specialties sharing one are put under one heading. The loop starts at 2, so 11, 21 and
        // 31 must already be in the table, and rows that exist are left as they are.
        for (int fac = 1; fac <= 3; ++fac)
            for (int k = 2; k <= 9; ++k)
                db.exec("INSERT INTO spec VALUES (" + std::to_string(fac * 10 + k) + ", 'Специальность " +
                        std::to_string(fac * 10 + k) + "', '0" + std::to_string(30000 + fac * 100 + k) + "', " +
                        std::to_string(fac) + ") ON CONFLICT DO NOTHING");
        // One transaction around all the inserts spares a commit for each of the 300 rows.
        state.cnBase.execute("BEGIN");
        int added = 0;
        for (int group = 0; added < 300; ++group) {
            // Group 20 gets faculty 1 + 20 / 18 % 3 = 2, specialty 20 + 1 + 10 % 9 = 22,
            // department 1 and size 1 + 140 % 11 = 9. Eighteen groups in a row cover nine
            // specialties in two departments, so no combination comes twice and no two groups
            // merge. The 300 are reached in group 50, which is cut from 10 applicants to 2.
            const int fac = 1 + group / 18 % 3;
            const int spec = fac * 10 + 1 + group / 2 % 9; // 11..19, 21..29, 31..39
            const int size = 1 + (group * 7) % 11;
            for (int i = 0; i < size && added < 300; ++i, ++added)
                add({"Абитуриент", fac, spec, 1 + group % 2});
        }
        state.cnBase.execute("COMMIT");
    }

    QString countLabel() const { return child<QLabel>("lblCount")->text(); }
    // The file name at the end of the document line.
    QString documentInLabel() const { return QFileInfo(child<QLabel>("lblDocument")->text()).fileName(); }

    // Stays empty if the viewer was not called. An empty optional equals neither true nor false,
    // so a comparison with false cannot pass by accident.
    std::optional<bool> buttonEnabledWhileShown;
    std::optional<Qt::CursorShape> cursorWhileShown;
};

TEST_F(ExportDocumentTest, shouldLayOutAnOrderOfOneApplicant)
{
    add({"Алиева"});
    exportWith();

    // The blank paragraphs are part of the layout: five stand above the order's text, and the one
    // above the faculty carries the faculty's own size, weight and alignment. Each Para gives text
    // and size, then bold and alignment where they differ from the defaults.
    const std::vector<Para> expected{
        {"", 14},          {"", 14},
        {"", 14},          {"", 14},
        {"", 14},          {kStored[0], 14},
        {"", 14, true, 1}, {"Филологический", 14, true, 1},
        {"", 12},          {kSpec11, 12},
        {"", 12},          {"рус отделение", 12},
        {"", 12},          {"1. Алиева Имя Отчество", 12},
        {"", 12},          {kStored[1], 12},
        {"", 12},
    };
    EXPECT_EQ(document(), expected);
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(QFileInfo(viewer.opened[0]).absolutePath(), QFileInfo(state.programFolder).absoluteFilePath());
    // Named by what it holds: the kind and its order number, the one faculty, the moment of saving.
    EXPECT_EQ(QFileInfo(viewer.opened[0]).fileName(),
              Export::contentsFileName({"Приказ 12-к", {"Филологический"}}, QDateTime::fromMSecsSinceEpoch(20261222), 1,
                                       ".doc"));
    EXPECT_EQ(countLabel(), "Записей: 1");
    expectDocumentLine(*child<QLabel>("lblDocument"), QDir::toNativeSeparators(viewer.opened[0]));
    // The two flags are independent: a finished document counts as done, yet none may be left open
    // in the writer.
    EXPECT_TRUE(window->writer().documentDone());
    EXPECT_FALSE(window->writer().documentOpen());
    EXPECT_TRUE(box.shown().empty());
    // The button is disabled and the cursor waiting until the viewer has returned; the two checks
    // that follow require both to be restored afterwards.
    EXPECT_EQ(buttonEnabledWhileShown, false);
    EXPECT_EQ(cursorWhileShown, Qt::WaitCursor);
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

// The count and the document line show whole: the count label holds the count of the largest
// register, and a folder path too long for the line gives up its middle, never the file name.
TEST_F(ExportDocumentTest, shouldShowTheCountAndTheDocumentWhole)
{
    add({"Алиева"});
    openWindow();
    auto *count = child<QLabel>("lblCount");
    auto *line = child<QLabel>("lblDocument");
    EXPECT_EQ(count->text(), "");
    EXPECT_EQ(line->text(), "");
    // Only the width is being tried with this text; the export below overwrites it with the real
    // count.
    count->setText("Записей: 32767");
    EXPECT_TRUE(fits(*count));

    click("cmdBrows");
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(count->text(), "Записей: 1");
    expectDocumentLine(*line, QDir::toNativeSeparators(viewer.opened[0]));

    // A line twice as wide as the first document's path shows the next one, in the same folder, whole.
    const QRect drawn = line->geometry();
    const QString first = "Документ: " + QDir::toNativeSeparators(viewer.opened[0]);
    // The second name may be longer than the first, as it can carry a copy number, so the line is
    // given more than twice the first text's width.
    line->resize(2 * line->fontMetrics().horizontalAdvance(first) + drawn.width(), drawn.height());
    click("cmdBrows");
    ASSERT_EQ(viewer.opened.size(), 2);
    EXPECT_EQ(line->text(), "Документ: " + QDir::toNativeSeparators(viewer.opened[1]));
    // Back to the width of the window's layout, without which the deep path below could still fit
    // whole.
    line->setGeometry(drawn);

    // A folder too long for the line gives up its middle.
    const QString deep =
        QDir(state.programFolder).filePath(QStringList(8, "папка-документов-приёмной-комиссии").join('/'));
    // The folder must exist: a save into one that does not is reported as a failure and opens no
    // document.
    ASSERT_TRUE(QDir().mkpath(deep));
    // Set while the window is open; the next press must already save to the new folder.
    state.programFolder = deep;
    click("cmdBrows");
    ASSERT_EQ(viewer.opened.size(), 3);
    const QString path = QDir::toNativeSeparators(viewer.opened[2]);
    EXPECT_TRUE(path.startsWith(QDir::toNativeSeparators(deep)));
    // expectDocumentLine() accepts a whole path as well, so this makes sure the shortened form is
    // the one being tested.
    EXPECT_TRUE(line->text().contains(QChar(0x2026))) << line->text().toStdString();
    expectDocumentLine(*line, path);
}

TEST_F(ExportDocumentTest, shouldEndASubmissionWithTheSecretarysSignature)
{
    add({"Бакиров"});
    // The tab decides the kind of document. Tab 1 puts kStored[2] and kStored[3] at the head and
    // ends with fixed signature lines in place of a stored closing text.
    exportWith([this] { child<QTabWidget>("ssShapka")->setCurrentIndex(1); });

    const std::vector<Para> expected{
        {kStored[2], 14, false, 2},
        {"", 14},
        {kStored[3], 14},
        {"", 14, true, 1},
        {"Филологический", 14, true, 1},
        {"", 12},
        {kSpec11, 12},
        {"", 12},
        {"рус отделение", 12},
        {"", 12},
        {"1. Бакиров Имя Отчество", 12},
        {"", 12},
        {"Ответственный секретарь", 12},
        {"приемной комиссии\t\t\t\tИванова А. А.", 12},
        {"", 12},
    };
    EXPECT_EQ(document(), expected);
}

TEST_F(ExportDocumentTest, shouldWriteAnActOfOneFacultyWithoutAClosingBlock)
{
    // Belongs to faculty 1 and must drop out once faculty 2 is picked, which leaves a count of 2
    // and numbering that starts at "1. Второй".
    add({"Первый"});
    add({"Второй", 2, 21});
    add({"Третий", 2, 21, 1, 100, 2}); // another order number counts on the act
    exportWith([this] {
        child<QTabWidget>("ssShapka")->setCurrentIndex(2);
        pick("cboFacultet", 1); // Экономический
    });

    const std::vector<Para> expected{
        {kStored[6], 14, false, 1},
        {"", 14, true, 1},
        {"Экономический", 14, true, 1},
        {"", 12},
        {kSpec21, 12},
        {"", 12},
        {"рус отделение", 12},
        {"", 12},
        {"1. Второй Имя Отчество", 12},
        {"2. Третий Имя Отчество", 12},
        {"", 12},
    };
    EXPECT_EQ(document(), expected);
    EXPECT_EQ(countLabel(), "Записей: 2");
}

// The name becomes the end of the test's name, where gtest allows only letters, digits and
// underscores. `expected` leaves out the stored header and closing text, which the test adds
// around it.
struct GroupCase {
    const char *name;
    std::vector<Applicant> applicants;
    QStringList expected;                              // the non-empty paragraphs between header and closing
    std::function<void(ExportFixture &)> prepare = {}; // none: the window as it opens
};

// Several cases insert applicants in another order than they are expected, so insertion order
// cannot pass for sorting: "Бекова" of department 2 goes in before "Алиев" of department 1 and
// comes out after him. The "Чужая" rows differ in oplat or form and must drop out, as must
// department 9, which has no reference row. A score follows the name after ten spaces, so bal 51
// gives "1. А Имя Отчество          51".
const GroupCase kGroupCases[] = {
    {"twoDepartments",
     {{"Бекова", 1, 11, 2}, {"Алиев", 1, 11, 1}},
     {"Филологический", kSpec11, "рус отделение", "1. Алиев Имя Отчество", "кырг отделение", "1. Бекова Имя Отчество"}},
    {"twoSpecialties",
     {{"Алиев", 1, 12}, {"Бекова", 1, 11}, {"Ванина", 1, 11}},
     {"Филологический", kSpec11, "рус отделение", "1. Бекова Имя Отчество", "2. Ванина Имя Отчество", kSpec12,
      "рус отделение", "1. Алиев Имя Отчество"}},
    {"twoFaculties",
     {{"Алиев", 1, 11}, {"Бекова", 1, 11}, {"Ванина", 2, 21}},
     {"Филологический", kSpec11, "рус отделение", "1. Алиев Имя Отчество", "2. Бекова Имя Отчество", "Экономический",
      kSpec21, "рус отделение", "1. Ванина Имя Отчество"}},
    {"twoSpecialtiesSharingACipher",
     {{"Алиев", 1, 11}, {"Бекова", 1, 13}},
     {"Филологический", kSpec11, "рус отделение", "1. Алиев Имя Отчество", "2. Бекова Имя Отчество"}},
    {"departmentWithoutAReferenceRow",
     {{"Алиев", 1, 11}, {"Бекова", 1, 11, 9}},
     {"Филологический", kSpec11, "рус отделение", "1. Алиев Имя Отчество"}},
    {"onlyTheChosenOrderNumber",
     {{"Алиев", 1, 11, 1, 100, 1}, {"Бекова", 1, 11, 1, 100, 2}, {"Чужая", 1, 11, 1, 100, 2, 2}},
     {"Филологический", kSpec11, "рус отделение", "1. Бекова Имя Отчество"},
     [](ExportFixture &f) { f.pick("cboPrikaz", 1); }},
    {"everyOrderNumberWhenNotCounted",
     {{"Алиев", 1, 11, 1, 100, 1}, {"Бекова", 1, 11, 1, 100, 2}, {"Чужая", 1, 11, 1, 100, 2, 1, 2}},
     {"Филологический", kSpec11, "рус отделение", "1. Алиев Имя Отчество", "2. Бекова Имя Отчество"},
     [](ExportFixture &f) {
         // The second order number stays picked while the box is switched off, so the case shows
         // that the pick is ignored, not merely unset. click() toggles, which relies on the box
         // being checked when the window opens.
         f.pick("cboPrikaz", 1);
         f.child<QCheckBox>("chkPrikaz")->click();
     }},
    {"scoreAfterTenSpaces",
     {{"А", 1, 11, 1, 51}, {"Б", 1, 11, 1, 52}, {"В", 1, 11, 1, 53}, {"Г", 1, 11, 1, 54}, {"Д", 1, 11, 1, 87}},
     {"Филологический", kSpec11, "рус отделение", "1. А Имя Отчество          51", "2. Б Имя Отчество          52",
      "3. В Имя Отчество          53", "4. Г Имя Отчество          54", "5. Д Имя Отчество          87"},
     [](ExportFixture &f) { f.child<QCheckBox>("chkBall")->click(); }},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of GroupCase;
// otherwise a failure would print the raw bytes of the struct.
void PrintTo(const GroupCase &c, std::ostream *out)
{
    *out << c.name;
}

class ExportGroupTest : public ExportDocumentTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ExportGroupTest, shouldHeadEachGroupAndNumberItsLinesFromOne)
{
    // Shares cipher 050301 with specialty 11 under another name. It is added for every case,
    // though only the shared cipher case has an applicant in it.
    state.cnBase.execute("INSERT INTO spec VALUES (13, 'Русская филология', '050301', 1)");
    for (const Applicant &a : GetParam().applicants)
        add(a);
    exportWith([this] {
        if (GetParam().prepare)
            GetParam().prepare(*this);
    });

    const QStringList expected = QStringList{kStored[0]} + GetParam().expected + QStringList{kStored[1]};
    EXPECT_EQ(documentTexts(), expected);
    // Compared for equality, so it works both ways: bold text elsewhere fails, and so does a
    // faculty heading that is not bold. The bold blank paragraph above the heading meets the same
    // condition.
    for (const Para &p : document())
        EXPECT_EQ(p.bold, p.size == 14 && p.alignment == 1) << p.text.toStdString(); // faculty headings only
    // Counts the expected lines that begin with a number, a dot and a space. Two departments give
    // "1. Алиев" and "1. Бекова", hence 2, although the numbering starts again.
    EXPECT_EQ(countLabel(),
              QString("Записей: %1").arg(GetParam().expected.filter(QRegularExpression("^\\d+\\. ")).size()));
}

INSTANTIATE_TEST_SUITE_P(Groups, ExportGroupTest, ::testing::ValuesIn(kGroupCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExportDocumentTest, shouldWriteTheTextsAsTheyStandWithoutSavingThem)
{
    add({"Алиев"});
    exportWith([this] {
        typeInto("txtPrikaz", "Изменённый приказ");
        typeInto("txtOsnov", "Изменённое основание");
    });

    const QStringList texts = documentTexts();
    EXPECT_EQ(texts.first(), "Изменённый приказ");
    EXPECT_EQ(texts.last(), "Изменённое основание");
    // The store must still hold the texts from SetUp: what was typed reaches the document only.
    EXPECT_EQ(storedText(1, 1, "prikaz"), kStored[0].toStdString());
    EXPECT_EQ(storedText(1, 1, "osnov"), kStored[1].toStdString());
}

TEST_F(ExportDocumentTest, shouldSayThereAreNoRecordsAndWriteNothing)
{
    // The last value is form 2. All else matches the window's choice, so the form alone leaves the
    // export with nobody.
    add({"Заочник", 1, 11, 1, 100, 1, 1, 2});
    exportWith();

    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Нет записей.");
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Information);
    EXPECT_TRUE(resultFiles().isEmpty());
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_EQ(countLabel(), "Записей: 0");
    EXPECT_FALSE(window->writer().documentDone());
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());
}

TEST_F(ExportDocumentTest, shouldNameTheFileAndItsFolderWhenNoViewerShowsIt)
{
    add({"Алиев"});
    openWindow();
    // The viewer has already recorded the path when this runs, so last() is the document in
    // question. The error is raised after the save, which is why the file, the count and
    // documentDone() are all expected to stand.
    viewer.onOpen = [this] { Word::raise(Word::ErrorKind::CannotShowDocument, viewer.opened.last()); };
    click("cmdBrows");

    const QStringList files = resultFiles();
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(box.shown().size(), 1u);
    const QString text = box.shown()[0].text;
    EXPECT_TRUE(text.startsWith("Документ сохранён, но открыть его не удалось")) << text.toStdString();
    EXPECT_TRUE(text.contains("Файл: " + files[0])) << text.toStdString();
    EXPECT_TRUE(text.contains("Папка: " + QDir::toNativeSeparators(QFileInfo(state.programFolder).absoluteFilePath())))
        << text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(countLabel(), "Записей: 1");
    EXPECT_EQ(documentInLabel(), files[0]);
    EXPECT_TRUE(window->writer().documentDone());
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());

    // An export that finds nobody keeps naming the last document.
    box.clear();
    db.exec("DELETE FROM abitur");
    click("cmdBrows");
    EXPECT_EQ(countLabel(), "Записей: 0");
    EXPECT_EQ(documentInLabel(), files[0]);
}

// A long order laid out by LibreOffice: no page ends with a faculty, specialty or department
// heading, because headings (and the blank paragraphs between them and the first line) keep with
// the next paragraph. Groups of 1 to 11 applicants put the headings at many places on the pages.
TEST_F(ExportDocumentTest, shouldEndNoPageWithAHeadingOfAThreeHundredApplicantOrder)
{
    addThreeHundredInGroups();
    exportWith();
    ASSERT_EQ(box.shown().size(), 0u);

    // The headings and the blank paragraphs above the first line of a group keep with the next
    // paragraph; the applicant lines and the closing block do not.
    const std::vector<WordTest::ReadParagraph> read =
        WordTest::readDocument(
            WordTest::readFile(QDir(state.programFolder).filePath(resultFiles().at(0)).toStdString()))
            .paragraphs;
    // Goes by the text alone, because the same test is put to the lines of the laid out pages,
    // where no formatting is left to go by.
    const auto isHeading = [](const QString &text) {
        return text.startsWith("Специальность: ") || text.endsWith(" отделение") ||
               QStringList{"Филологический", "Экономический", "Юридический"}.contains(text);
    };
    int headings = 0;
    // Each paragraph is judged together with the next one, so the last is not checked. Adding 1 to
    // i, rather than taking 1 from the unsigned size, also keeps an empty document from wrapping
    // around.
    for (std::size_t i = 0; i + 1 < read.size(); ++i) {
        const QString text = QString::fromStdU16String(read[i].text);
        const QString next = QString::fromStdU16String(read[i + 1].text);
        if (isHeading(text))
            ++headings;
        // A blank paragraph is judged by what follows it: before "1. …" or before a heading it
        // must keep with the next, before the closing text it must not.
        const bool beforeGroupLine = text.isEmpty() && next.startsWith("1. ");
        const bool inHeadingBlock = isHeading(text) || (text.isEmpty() && isHeading(next));
        EXPECT_EQ(read[i].keepWithNext, inHeadingBlock || beforeGroupLine) << i << " \"" << text.toStdString() << "\"";
    }
    // Guards against a loop that passes because it recognised nothing. The data gives 3 faculty,
    // 26 specialty and 51 department headings, 80 in all.
    EXPECT_GT(headings, 50);

    const std::vector<QStringList> pages = libreOfficePages(QDir(state.programFolder).filePath(resultFiles().at(0)));
    // With few pages there would be few page ends at which a heading could be stranded.
    ASSERT_GE(pages.size(), 6u);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // ASSERT, because last() on an empty list is not allowed.
        ASSERT_FALSE(pages[page].isEmpty()) << "page " << page + 1;
        EXPECT_FALSE(isHeading(pages[page].last()))
            << "page " << page + 1 << " ends with \"" << pages[page].last().toStdString() << "\"";
    }
}

// The same order previewed, saved as PDF and printed through a printer: three times the same
// pages, each ending with no heading, and LibreOffice's layout of the .doc within a page of it
// (its fonts' metrics differ slightly), the same lines opening and closing the pages.
TEST_F(ExportDocumentTest, shouldPreviewPrintAndSaveAsPdfTheOrderOnTheseSamePagesAsLibreOffice)
{
    addThreeHundredInGroups();
    exportWith();
    click("cmdPreview");
    // The preview takes its title from the saved document's file name, without the extension.
    ASSERT_EQ(preview.titles, QStringList{QFileInfo(resultFiles().at(0)).completeBaseName()});
    const std::vector<QStringList> previewed = preview.pages;
    ASSERT_GE(previewed.size(), 6u);

    click("cmdPdf");
    const QString doc = QDir(state.programFolder).filePath(resultFiles().at(0));
    const QString pdf = QDir(state.programFolder).filePath(QFileInfo(doc).completeBaseName() + ".pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    // The one message is that of the PDF; the export and the preview must have shown none.
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Файл PDF сохранён: " + QDir::toNativeSeparators(pdf));
    const std::vector<QStringList> saved = PrintTest::pdfPageLines(pdf);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QDir(state.programFolder).filePath("printed.pdf"));
    // Built from the saved document the window's writer keeps, so the printer gets the same
    // content as the preview and the PDF. The printer is prepared from the document before
    // printing.
    const Print::PagedDocument document(window->writer().savedDocument()->content());
    Print::preparePrinter(printer, document, "Приказ");
    ASSERT_TRUE(document.print(printer));
    EXPECT_EQ(PrintTest::pdfPageLines(printer.outputFileName()), saved);

    // ASSERT, because the loop below indexes both lists with one counter.
    ASSERT_EQ(saved.size(), previewed.size());
    const auto firstAndLast = [](const QStringList &lines) {
        return lines.isEmpty() ? QStringList() : QStringList{lines.first(), lines.last()};
    };
    for (std::size_t page = 0; page < saved.size(); ++page) {
        // Previewed lines include blank ones and uneven spacing, so they are brought to the form
        // of the PDF's lines before their ends are compared.
        QStringList shown;
        for (const QString &line : previewed[page])
            if (!line.isEmpty())
                shown << line.simplified();
        EXPECT_EQ(firstAndLast(shown), firstAndLast(saved[page])) << "page " << page + 1;
        EXPECT_FALSE(saved[page].last().startsWith("Специальность: ") || saved[page].last().endsWith(" отделение"))
            << "page " << page + 1;
    }

    const std::vector<QStringList> libreOffice = libreOfficePages(doc);
    // The sizes are unsigned and would wrap around if subtracted directly, hence the casts.
    EXPECT_LE(std::abs(static_cast<int>(libreOffice.size()) - static_cast<int>(saved.size())), 1);
    int samePages = 0;
    // Only pages present in both layouts are compared, but each of those must open and close with
    // the same lines.
    for (std::size_t page = 0; page < std::min(saved.size(), libreOffice.size()); ++page)
        samePages += firstAndLast(saved[page]) == firstAndLast(libreOffice[page]);
    EXPECT_EQ(samePages, static_cast<int>(std::min(saved.size(), libreOffice.size())));
}

// "Просмотр и печать…" and "Сохранить PDF" wait for an export's document; a PDF never replaces
// another: the second of the same document gets the next free name.
TEST_F(ExportDocumentTest, shouldPrintAndSaveAsPdfOnlyASavedDocumentAndNeverOverAnotherPdf)
{
    add({"Алиева"});
    openWindow();
    EXPECT_FALSE(child<QPushButton>("cmdPreview")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdPdf")->isEnabled());
    click("cmdBrows");
    EXPECT_TRUE(child<QPushButton>("cmdPreview")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdPdf")->isEnabled());

    // Taken while there is one .doc in the folder; both PDF names are derived from it.
    const QString base = QDir(state.programFolder).filePath(QFileInfo(resultFiles().at(0)).completeBaseName());
    click("cmdPdf");
    click("cmdPdf");
    ASSERT_TRUE(QFileInfo::exists(base + ".pdf"));
    ASSERT_TRUE(QFileInfo::exists(base + " (2).pdf"));
    for (const QString &pdf : {base + ".pdf", base + " (2).pdf"})
        EXPECT_TRUE(PrintTest::pdfPageLines(pdf).at(0).contains("1. Алиева Имя Отчество")) << pdf.toStdString();

    // A later export that finds nobody leaves the saved document to print.
    state.cnBase.execute("DELETE FROM abitur");
    // Finding nobody must not clear the writer's saved document: the preview below still shows the
    // applicant whose row is gone.
    click("cmdBrows");
    click("cmdPreview");
    ASSERT_EQ(preview.pages.size(), 1u);
    EXPECT_TRUE(preview.pages[0].contains("1. Алиева Имя Отчество"));
}

// Stored texts reach the fields and the document with every character: a leading U+FEFF too.
TEST_F(ExportDocumentTest, shouldKeepALeadingByteOrderMarkInTheFieldsAndTheDocument)
{
    // Written as a code point because the character is invisible in source. Qt's UTF-8 decoding
    // drops a leading U+FEFF, so a plain conversion on the way from store to document would lose
    // it.
    const QString mark(QChar(0xFEFF));
    // Kept in a variable because Applicant holds only the pointer that c_str() returns.
    const std::string family = (mark + "Алиева").toStdString();
    add({family.c_str()});
    // Without a WHERE clause every stored order text is changed, and this must come before the
    // window opens and loads its fields.
    state.cnBase.execute("UPDATE prikaz SET prikaz = ?", {(mark + "ЗАЧИСЛИТЬ").toStdString()});
    exportWith();
    EXPECT_EQ(fieldText("txtPrikaz"), mark + "ЗАЧИСЛИТЬ");
    const QStringList texts = documentTexts();
    EXPECT_TRUE(texts.contains(mark + "ЗАЧИСЛИТЬ")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("1. " + mark + "Алиева Имя Отчество")) << texts.join(" | ").toStdString();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing it with the earlier text fails the
// test instead of stopping it.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The documents of a kind and faculty saved in one minute: the later ones get the copy's number,
// none replaces another; a document of several faculties, or not chosen by order, says neither.
TEST_F(ExportDocumentTest, shouldNameEachDocumentByWhatItHoldsAndNeverReplaceOne)
{
    add({"Алиев"});
    // Must be the same moment the export puts in its names; otherwise the file written below would
    // not stand in the export's way, and copy 2 would not be expected.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(20261222);
    const QString first = QDir(state.programFolder)
                              .filePath(Export::contentsFileName({"Приказ 12-к", {"Филологический"}}, at, 1, ".doc"));
    writeFile(first, "earlier document");
    exportWith();
    EXPECT_EQ(contents(first), "earlier document");
    // value(0) gives an empty string when nothing was opened, so the check fails without an index
    // error.
    EXPECT_EQ(viewer.opened.value(0),
              QFileInfo(QDir(state.programFolder)
                            .filePath(Export::contentsFileName({"Приказ 12-к", {"Филологический"}}, at, 2, ".doc")))
                  .absoluteFilePath());

    // With a second faculty present and the order number switched off, both parts drop out of the
    // name. That makes it a different name, so it starts again at copy 1.
    add({"Бекова", 2, 21});
    viewer.opened.clear();
    exportWith([this] { child<QCheckBox>("chkPrikaz")->click(); });
    EXPECT_EQ(QFileInfo(viewer.opened.value(0)).fileName(), Export::contentsFileName({"Приказ", {}}, at, 1, ".doc"));
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

// With numbered names kept (an installation setting), a Result name is drawn as before.
struct NumberedNamesTest : ExportDocumentTest {
    QTemporaryDir settingsDir;
    void SetUp() override
    {
        // setPath() affects only QSettings objects created later, so it comes before the settings
        // are first used. The test's value then goes to a temporary folder and not to the user's
        // own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        Settings::InstallationSettings(state.programFolder).setValue(Settings::kNumberedNamesKey, true);
    }
};

TEST_F(NumberedNamesTest, shouldSaveUnderTheOneNameNeitherTakenNorOpenElsewhere)
{
    add({"Алиев"});
    // 1..53 hold earlier documents, 54..105 are held open by a word processor: 106 is left.
    for (int n = 1; n <= 105; ++n) {
        // Numbers 54 to 105 have only a lock file in the form LibreOffice leaves beside an open
        // document, ".~lock.<name>#"; the documents themselves do not exist.
        const QString path = Export::resultPath(state.programFolder, n);
        if (n <= 53)
            writeFile(path, "earlier document " + QByteArray::number(n));
        else
            writeFile(QDir(state.programFolder).filePath(".~lock." + QFileInfo(path).fileName() + "#"), "lock");
    }
    exportWith();

    EXPECT_TRUE(box.shown().empty());
    // With a single name left, the outcome is the same whichever way the names are drawn.
    const QString saved = Export::resultPath(state.programFolder, 106);
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(viewer.opened[0], QFileInfo(saved).absoluteFilePath());
    EXPECT_NO_THROW(WordTest::readDocument(WordTest::readFile(saved.toStdString())));
    for (int n = 1; n <= 53; ++n)
        EXPECT_EQ(contents(Export::resultPath(state.programFolder, n)), "earlier document " + QByteArray::number(n));
    // The name was free on disk, so only respect for the lock file can have kept the export from
    // using it.
    EXPECT_FALSE(QFileInfo::exists(Export::resultPath(state.programFolder, 54)));
}

// Every drawn name taken: the numbers count on past them, so a folder holds any number of documents.
TEST_F(NumberedNamesTest, shouldCountOnPastTheDrawnNamesOnceEveryOneIsTaken)
{
    add({"Алиев"});
    for (int n = 1; n <= Export::kNameCount; ++n)
        writeFile(Export::resultPath(state.programFolder, n), "earlier document " + QByteArray::number(n));
    // Two exports, because the second must also pass over the document the first has just saved.
    exportWith();
    exportWith();

    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    for (int n = 1; n <= Export::kNameCount; ++n)
        EXPECT_EQ(contents(Export::resultPath(state.programFolder, n)), "earlier document " + QByteArray::number(n));
    // The literals are kNameCount + 1 and + 2, and have to change together with that constant.
    EXPECT_EQ(viewer.opened, (QStringList{QFileInfo(Export::resultPath(state.programFolder, 107)).absoluteFilePath(),
                                          QFileInfo(Export::resultPath(state.programFolder, 108)).absoluteFilePath()}));
    EXPECT_TRUE(window->writer().documentDone());
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());
}

TEST_F(ExportDocumentTest, shouldReportASaveThatFailsWhileFinishing)
{
    add({"Алиев"});
    // The folder does not exist, so the document is composed as usual and only its saving fails.
    state.programFolder += "/removed folder";
    exportWith();

    ASSERT_EQ(box.shown().size(), 1u);
    // Only the error's number at the start and its source at the end are compared, so the wording
    // between may change.
    EXPECT_TRUE(box.shown()[0].text.startsWith("5903 ")) << box.shown()[0].text.toStdString();
    EXPECT_TRUE(box.shown()[0].text.endsWith(" Kerlan.Word")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::None);
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_FALSE(window->writer().documentDone());
    EXPECT_FALSE(window->writer().documentOpen());
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());
}

TEST_F(ExportDocumentTest, shouldReportAFailureInTheMiddleAndLeaveNoDocument)
{
    add({"Алиев"});
    // The null otch belongs to the second of three sorted lines, so the header, the headings and
    // one applicant are already written when the export fails.
    add({"Бекова", 1, 11, 1, 100, 1, 1, 1, nullptr});
    add({"Ванина"});
    exportWith();

    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Документ не создан.\n94 ")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(resultFiles().isEmpty());
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_FALSE(window->writer().documentOpen());
    EXPECT_FALSE(window->writer().documentDone());
    EXPECT_TRUE(child<QPushButton>("cmdBrows")->isEnabled());
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    // The count is shown before the lines are written, so it names all three although the document
    // was given up.
    EXPECT_EQ(countLabel(), "Записей: 3");

    // Mended, the next export starts a document of its own: one header, all three lines.
    state.cnBase.execute("UPDATE abitur SET otch = 'Отчество'");
    box.clear();
    click("cmdBrows");
    EXPECT_TRUE(box.shown().empty());
    // Text left over from the failed attempt would show up here as a second header or a repeated
    // "1. Алиев"; documentTexts() also checks that there is just one file.
    EXPECT_EQ(documentTexts(),
              QStringList({kStored[0], "Филологический", kSpec11, "рус отделение", "1. Алиев Имя Отчество",
                           "2. Бекова Имя Отчество", "3. Ванина Имя Отчество", kStored[1]}));
}

} // namespace
