/*
 * Checks the surname lookup without any window, against the ten namesakes: findNamesakes must
 * return the keys of the matching rows in key order, and FindKodId the first of them or 0. Both
 * work on the connection in the program state and are given a scripted message box, so the tests
 * can read what would have been shown. One test walks a table of typed texts; the other closes the
 * connection first and compares the message with the store's own error.
 */
#include "app/ProgramState.h"
#include "search/Find.h"
#include "search/tests/Namesakes.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "testsupport/ScriptedMessageBox.h"

#include <gtest/gtest.h>

using namespace Search;
using TestSupport::ScriptedMessageBox;

namespace {

struct FindTest : ::testing::Test {
    // Declared first so that it is destroyed last, after the state whose connection is open on it.
    TestSupport::TestDatabase db{0};
    App::ProgramState state;
    ScriptedMessageBox box;

    void SetUp() override
    {
        SearchTests::addNamesakes(db);
        db.open(state.cnBase);
    }
};

struct LookupCase {
    const char *name;
    const char *typed;
    std::vector<std::int32_t> keys;
};

const LookupCase kLookups[] = {
    {"sameCase", "Иванов", {1, 3}},
    {"lowerCaseCyrillic", "иванов", {1, 3}},
    {"upperCaseCyrillic", "ИВАНОВ", {1, 3}},
    {"eFindsYo", "Семенов", {4, 7}},
    {"yoFindsE", "семёнов", {4, 7}},
    {"singleQuote", "о'нил", {5}},
    {"backslash", "Ю\\Ли", {10}},
    {"underscoreIsNoWildcard", "Ким_Ли", {8}},
    {"underscoreMatchesOnlyItself", "Кимали", {9}},
    {"percentIsLiteralInTheExactLookup", "Иванов%", {}},
    {"prefixIsNotEnough", "Иван", {}},
    {"trailingBlankCounts", "Иванов ", {}},
    {"nobody", "Сидоров", {}},
};

TEST_F(FindTest, findsEveryNamesakeAsTypedIgnoringCaseAndYo)
{
    for (const LookupCase &c : kLookups) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(findNamesakes(state, box, typed), c.keys) << c.name;
        // For "Иванов" the keys are {1, 3}, so this must be 1; with no keys it must be 0.
        EXPECT_EQ(FindKodId(state, box, typed), c.keys.empty() ? 0 : c.keys.front()) << c.name;
    }
    // Finding nobody is silent here: the empty list or the 0 is the whole answer.
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(FindTest, failureOtherThanNoRowIsShownDescriptionFirstAndGivesZero)
{
    state.cnBase.close();
    EXPECT_EQ(FindKodId(state, box, "Иванов"), 0);
    ASSERT_EQ(box.shown().size(), 1u);
    const auto &shown = box.shown()[0];
    EXPECT_EQ(shown.title, "Kerlan");
    EXPECT_EQ(shown.icon, App::MsgIcon::None);
    EXPECT_EQ(shown.buttons, App::MsgButtons::Ok);
    // The store's own failure for a closed connection, shown description first.
    Store::Recordset probe;
    try {
        probe.open("select 1", state.cnBase, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                   Store::Option::CmdText);
        FAIL() << "a closed connection opened a record set";
    } catch (const Store::Error &e) {
        ASSERT_EQ(e.number(), Store::ErrorNumber::ConnectionClosed);
        EXPECT_EQ(shown.text, QString::fromStdString(e.description()) + " 3709 " + QString::fromStdString(e.source()));
    }
}

} // namespace
