// The question before a second applicant of the same full name is stored, on add and on change.
#include "RegisterFixture.h"
#include "register/SamePerson.h"

using namespace RegisterTest;
using App::MsgAnswer;
using App::MsgButtons;
using Register::FullName;

namespace {

// Each case compares one spelling with the same name, and its label is printed on failure. Letter
// case, blanks around a part and ё written for е do not matter; a blank inside a part or a longer
// surname makes another name.
TEST(SameFullName, shouldCompareAsTheStoreComparesNames)
{
    const FullName ivanova{"Иванова", "Мария", "Сергеевна"};
    const struct {
        const char *name;
        FullName other;
        bool same;
    } cases[] = {
        {"identical", {"Иванова", "Мария", "Сергеевна"}, true},
        {"letterCase", {"ИВАНОВА", "мария", "сергеевна"}, true},
        {"blanksAround", {"  Иванова ", "Мария ", " Сергеевна"}, true},
        {"yoForYe", {"Иванова", "Мария", "Сергеёвна"}, true},
        {"otherPatronymic", {"Иванова", "Мария", "Петровна"}, false},
        {"blankInside", {"Иван ова", "Мария", "Сергеевна"}, false},
        {"longerSurname", {"Иванова-Петрова", "Мария", "Сергеевна"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Register::sameFullName(ivanova, c.other), c.same) << c.name;
}

// Starts with three applicants, so the first one added becomes number 4. An open add and an open
// change are told apart by the enabled button, cmdUpdate or cmdOk, and in both the form must have
// left browsing.
struct SamePersonTest : RegisterTestBase {
    SamePersonTest() : RegisterTestBase(3) {}
    void click(const char *name) { button(name)->click(); }
    bool adding() const { return button("cmdUpdate")->isEnabled() && !window->form().browsing(); }
    bool changing() const { return button("cmdOk")->isEnabled() && !window->form().browsing(); }
    void type(const QString &family, const QString &name, const QString &otch, const QString &score)
    {
        text("txtFamily")->setText(family);
        text("txtName")->setText(name);
        text("txtOtch")->setText(otch);
        text("txtKolBal")->setText(score);
    }
    // Only the surname varies between calls, so a second call tests its spelling alone.
    void addIvanova(const QString &family = "Иванова")
    {
        click("cmdAdd");
        type(family, "Мария", "Сергеевна", "187");
        click("cmdUpdate");
    }
};

TEST_F(SamePersonTest, shouldAskBeforeASecondApplicantOfTheSameNameIsAdded)
{
    load();
    addIvanova();
    // No namesake is stored yet, so the first add passes without a question and gives 3 + 1 = 4
    // rows.
    ASSERT_TRUE(box.shown().empty());
    ASSERT_EQ(storedCount(), 4);

    // The answer is set before the click, because the question is put and answered while the click
    // is handled.
    box.answer(MsgAnswer::No);
    addIvanova(" ИВАНОВА ");
    ASSERT_EQ(box.shown().size(), 1u);
    const auto &question = box.shown()[0];
    EXPECT_EQ(question.buttons, MsgButtons::YesNoDefaultNo);
    // The question shows the applicant as stored, "Иванова", not the typed " ИВАНОВА ".
    EXPECT_EQ(question.text, "В реестре уже есть абитуриент с такими же фамилией, именем и отчеством:\n"
                             "Иванова Мария Сергеевна — Филологический, 050301 Русский язык и литература, балл 187\n"
                             "\n"
                             "Сохранить ещё одного абитуриента с этими данными?");
    // "Нет": nothing stored, the add stays open with what was typed.
    EXPECT_EQ(storedCount(), 4);
    EXPECT_TRUE(adding());
    EXPECT_EQ(fields(), (QStringList{" ИВАНОВА ", "Мария", "Сергеевна", "187"}));

    // The add is still open with its texts, so pressing cmdUpdate again is enough to put the
    // question anew.
    box.answer(MsgAnswer::Yes);
    click("cmdUpdate");
    EXPECT_EQ(storedCount(), 5);
    EXPECT_FALSE(adding());
    // Blanks and capitals reach the store as typed; folding them serves the comparison and does
    // not alter the text.
    EXPECT_EQ(stored(5, "family"), Store::Value(" ИВАНОВА "));
}

TEST_F(SamePersonTest, shouldAskOnAChangeOnlyWhenTheNamesBecomeAnothersAndFindThemOutsideTheSearch)
{
    load();
    addIvanova(); // applicant 4
    // The register narrowed to another surname still knows Иванова.
    state.session.sqlAbitur = "select * from abitur where abitur.family like 'Фамилия%' order by abitur.kod_id;";
    // The narrowed register shows applicants 1 to 3, so number 4 can be found only by a lookup
    // that ignores the current search.
    window->form().reopen();
    ASSERT_EQ(counter(), "Запись: 1 из 3");

    // A change that keeps the applicant's own names asks nothing.
    click("cmdChange");
    text("txtKolBal")->setText("150");
    click("cmdOk");
    EXPECT_TRUE(box.shown().empty());
    EXPECT_EQ(stored(1, "kol_bal"), Store::Value(150));

    // Taking another applicant's names asks; "Нет" keeps the change open and the stored row as it was.
    click("cmdChange");
    // Small letters and a ё match applicant 4 by the comparison rule, not letter for letter.
    type("иванова", "мария", "сергеёвна", "150");
    box.answer(MsgAnswer::No);
    click("cmdOk");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("Иванова Мария Сергеевна — Филологический"))
        << box.shown()[0].text.toStdString();
    EXPECT_TRUE(changing());
    EXPECT_EQ(stored(1, "family"), Store::Value("Фамилия1"));

    box.answer(MsgAnswer::Yes);
    click("cmdOk");
    EXPECT_FALSE(changing());
    EXPECT_EQ(stored(1, "family"), Store::Value("иванова"));
}

TEST_F(SamePersonTest, shouldFindEveryNamesakeExceptTheApplicantItselfThroughTheIndex)
{
    // No window is loaded in this test, so it opens the connection itself and calls the search
    // directly.
    db.open(state.cnBase);
    // The faculty is a Store::Value so that a row can go without one. No row gets a specialty, and
    // the score is 120 for all.
    const auto insert = [&](const char *family, const char *name, const char *otch, Store::Value fac) {
        state.cnBase.execute("INSERT INTO abitur (kod_fac, family, name, otch, kol_bal) VALUES (?, ?, ?, ?, 120)",
                             {fac, family, name, otch});
    };
    insert("Иванова", "Мария", "Сергеевна", 1);   // 4
    insert("ИВАНОВА ", "мария", "сергеевна", {}); // 5
    // This row and the next are near misses: Петровна has 8 letters against the 9 of Сергеевна,
    // and Иванов has 6 against the 7 of Иванова.
    insert("Иванова", "Мария", "Петровна", 1);    // 6
    insert("Иванов", "Мария", "Сергеевна", 1);    // 7
    const FullName wanted{"иванова", "Мария", "Сергеёвна"};
    // Keeps the keys in the order found, so the comparisons below check that order too.
    const auto keys = [&](std::optional<std::int32_t> except) {
        std::vector<std::int32_t> out;
        for (const auto &n : Register::findSamePerson(state.cnBase, wanted, except))
            out.push_back(n.kodId);
        return out;
    };
    EXPECT_EQ(keys(std::nullopt), (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(keys(4), (std::vector<std::int32_t>{5}));

    // With applicant 4 left out, the row without faculty and specialty remains and shows the words
    // used for missing values. The blank after its surname is trimmed for display, while its
    // capitals stay.
    const auto found = Register::findSamePerson(state.cnBase, wanted, 4);
    EXPECT_EQ(Register::samePersonQuestion(found),
              "В реестре уже есть абитуриент с такими же фамилией, именем и отчеством:\n"
              "ИВАНОВА мария сергеевна — факультет не указан, специальность не указана, балл 120\n"
              "\n"
              "Сохранить ещё одного абитуриента с этими данными?");

    // EXPLAIN QUERY PLAN in this form belongs to SQLite, so the plan is checked for the file
    // backend alone.
    if (db.backend() != TestSupport::Backend::File)
        return;
    // The lookup the check makes is served by the index on the names' lengths, not by a scan.
    Store::Recordset plan;
    // 7, 5 and 9 are the lengths of Иванова, Мария and Сергеевна. Letter case and ё for е do not
    // change a trimmed length, so narrowing by length loses no namesake. The query is written out
    // here and must follow the lookup if its conditions change.
    plan.open("explain query plan select a.kod_id from abitur a where length(trim(a.family)) = 7 and "
              "length(trim(a.name)) = 5 and length(trim(a.otch)) = 9;",
              state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    QString detail;
    // The index may be named in any row of the plan, so the texts of all rows are joined before
    // the search.
    for (; !plan.eof(); plan.moveNext())
        detail += QString::fromStdString(plan.field("detail").toText());
    EXPECT_TRUE(detail.contains("abitur_by_name_lengths")) << detail.toStdString();
}

} // namespace
