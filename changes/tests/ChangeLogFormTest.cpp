// The window of changes without its widgets: what the log lists, its filters and pages, and the
// restore of a deleted applicant, on a file and on a server.
#include "changes/ChangeLogForm.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <gtest/gtest.h>

#include <map>

using Changes::ChangeLogForm;
using Action = ChangeLogForm::Action;

namespace {

// The form is built while cn is still closed, because member initialisers run before the
// constructor body opens the connection. It therefore has nothing to show until a test calls
// load() or sets a filter. The form holds on to cn and box, so it is declared after them: it is
// built last and destroyed first.
struct ChangeLogFormTest : ::testing::Test {
    ChangeLogFormTest() { db.open(cn); }

    // The stored row of the applicant with this key, column by column.
    std::map<std::string, Store::Value> stored(int key)
    {
        // An empty map means that no such applicant is stored, and the tests use it as the sign of
        // a delete. Otherwise the map holds each column with its value, so comparing two maps
        // compares whole rows, Nulls included.
        Store::Recordset rs;
        rs.open("select * from abitur where kod_id = " + std::to_string(key), cn, 3, 1, 1);
        std::map<std::string, Store::Value> row;
        if (rs.recordCount() == 1)
            for (int c = 0; c < rs.fieldCount(); ++c)
                row[rs.fieldName(c)] = rs.field(c);
        return row;
    }
    // Deletes the applicant through a record set that reads only some of his columns, as a
    // window's query may.
    void deleteThroughNarrowQuery(int key)
    {
        Store::Recordset rs;
        rs.open("select kod_id, family from abitur where kod_id = " + std::to_string(key), cn, 2, 3, 1);
        rs.deleteCurrent(1);
    }
    QString ownLogin()
    {
        // A server names the account of the session itself; on a file the log entries are expected
        // under the fixed login 'tester'.
        Store::Recordset who;
        who.open(db.backend() == TestSupport::Backend::Server ? "select session_user as u" : "select 'tester' as u", cn,
                 3, 1, 1);
        return QString::fromStdString(who.field(0).toText());
    }
    int rowOf(const ChangeLogForm &form, Action action, int key)
    {
        // The list runs newest first, so the first match is the latest such entry. The result is
        // -1 when there is none, which callers must check before using it as an index.
        for (std::size_t i = 0; i < form.entries().size(); ++i)
            if (form.entries()[i].action == action && form.entries()[i].key == key)
                return static_cast<int>(i);
        return -1;
    }

    TestSupport::TestDatabase db;
    Store::Connection cn;
    TestSupport::ScriptedMessageBox box;
    ChangeLogForm form{cn, box, QTimeZone::utc()};
};

TEST_F(ChangeLogFormTest, listsEachWriteNewestFirstWithTheListsNamesForCodes)
{
    Store::Recordset rs;
    rs.open("select * from abitur order by kod_id", cn, 2, 3, 1);
    // The second applicant in key order, key 2. His change is written before the delete of
    // applicant 3, so it ends up below it, at index 1.
    rs.setAbsolutePosition(2);
    rs.setField("kod_fac", 2);
    rs.setField("kod_spec", 21);
    rs.setField("family", "Новая");
    rs.update();
    deleteThroughNarrowQuery(3);
    // Applicant 2 had specialty 12 until the change above, so its old value can be shown only as a
    // bare code. Specialty 21, used by both entries, stays in the list and keeps its name.
    db.exec("delete from spec where kod_spec = 12"); // a code the lists no longer have

    form.load();
    ASSERT_EQ(form.entries().size(), 2u);
    const auto &deleted = form.entries()[0];
    EXPECT_EQ(deleted.action, Action::Deleted);
    EXPECT_EQ(deleted.key, 3);
    EXPECT_EQ(deleted.login, ownLogin());
    EXPECT_EQ(deleted.applicant, "Фамилия3 Имя3 Отчество3");
    // Every column he had, though the query that deleted him read only two.
    std::map<QString, QString> was;
    // A delete has no new values, so each "after" must be empty. The map drops the order of the
    // fields; only captions and old values are compared.
    for (const auto &f : deleted.fields) {
        EXPECT_TRUE(f.after.isEmpty()) << f.caption.toStdString();
        was[f.caption] = f.before;
    }
    // The key is not among the fields, although the text of a delete entry carries it: it is
    // checked through deleted.key. Codes appear under their list names, such as faculty 2 as
    // "Экономический".
    EXPECT_EQ(was, (std::map<QString, QString>{{"Фамилия", "Фамилия3"},
                                               {"Имя", "Имя3"},
                                               {"Отчество", "Отчество3"},
                                               {"Факультет", "Экономический"},
                                               {"Специальность", "080105-Финансы и кредит"},
                                               {"Отделение", "рус"},
                                               {"Форма обучения", "заочная"},
                                               {"Форма оплаты", "бюджет"},
                                               {"Номер приказа", "12-к"},
                                               {"Баллы", "103"}}));

    const auto &changed = form.entries()[1];
    EXPECT_EQ(changed.action, Action::Changed);
    EXPECT_EQ(changed.applicant, "Новая Имя2 Отчество2"); // as stored now
    // A vector this time, so the order of the fields is compared as well as their values.
    std::vector<std::tuple<QString, QString, QString>> fields;
    for (const auto &f : changed.fields)
        fields.emplace_back(f.caption, f.before, f.after);
    EXPECT_EQ(fields, (std::vector<std::tuple<QString, QString, QString>>{
                          {"Факультет", "Филологический", "Экономический"},
                          {"Специальность", "код 12 (нет в справочнике)", "080105-Финансы и кредит"},
                          {"Фамилия", "Фамилия2", "Новая"}}));
    EXPECT_TRUE(changed.time.isValid());
    // The entry's time and the test's clock may come from different machines, so ten minutes
    // either way are allowed. An error in the time zone would be off by more than that.
    EXPECT_LE(std::abs(changed.time.secsTo(QDateTime::currentDateTimeUtc())), 600);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('\n').toStdString();
}

TEST_F(ChangeLogFormTest, filtersByApplicantClerkAndTheDeskDayAndReadsOnPageByPage)
{
    // Entries written by hand: two clerks, one with a quote in the login, and two days that meet
    // at midnight in the desk's zone (UTC+6), not at the log's UTC midnight.
    std::string rows;
    // The remainders fix the counts expected below. Every third entry is o'brien's, 150 of 450;
    // the keys run 1 to 5 in turn, 90 entries each; the first 300 carry the earlier time and the
    // last 150 the later one.
    for (int i = 0; i < 450; ++i) {
        const char *login = i % 3 == 0 ? "o'brien" : "clerk";
        // In UTC+6 these are 23:59:59.999 on 1 July and 00:00 on 2 July. In UTC both fall on 1
        // July, so a day filter cut at UTC midnight would find 450 entries and none instead of 300
        // and 150.
        const char *time = i < 300 ? "2026-07-01 17:59:59.999" : "2026-07-01 18:00:00.000";
        // The quote in o'brien is doubled because the value stands inside an SQL literal; the
        // login is stored with a single one.
        rows += std::string(rows.empty() ? "" : ", ") + "('" + time + "', '" + (i % 3 == 0 ? "o''brien" : login) +
                "', " + std::to_string(1 + i % 5) + ", 'change', 'kol_bal: 1 → 2')";
    }
    db.exec("insert into abitur_log (log_time, login, kod_id, action, changes) values " + rows);
    // A form of its own, since the fixture's form counts days in UTC.
    ChangeLogForm local(cn, box, QTimeZone(6 * 3600));
    local.load();
    // Each login is listed once however many entries it has, in sorted order.
    EXPECT_EQ(local.logins(), (QStringList{"clerk", "o'brien"}));

    // "All three" needs i divisible by 5 for key 1 and by 3 for o'brien, so by 15, and at least
    // 300 for the second day: 300, 315 and so on to 435, which is 10 entries. The name made of
    // quotes must be compared as plain text. Pasted between quotes into the SQL it would read
    // login = 'o' or ''='' and match all 450.
    const struct {
        const char *name;
        std::optional<std::int32_t> key;
        QString login;
        std::optional<QDate> day;
        int count;
    } cases[] = {
        {"everything", std::nullopt, {}, std::nullopt, 450},
        {"one applicant", 2, {}, std::nullopt, 90},
        {"a clerk whose login holds a quote", std::nullopt, "o'brien", std::nullopt, 150},
        {"nobody of that name", std::nullopt, "o' or ''='", std::nullopt, 0},
        {"the first day as the desk counts it", std::nullopt, {}, QDate(2026, 7, 1), 300},
        {"the next day from its local midnight", std::nullopt, {}, QDate(2026, 7, 2), 150},
        {"all three", 1, "o'brien", QDate(2026, 7, 2), 10},
    };
    for (const auto &c : cases) {
        // All three filters are set in each case, so none is left over from the case before. No
        // load() follows: a setter reads the list again by itself.
        local.setKeyFilter(c.key);
        local.setLoginFilter(c.login);
        local.setDayFilter(c.day);
        std::vector<std::int64_t> ids;
        for (;;) {
            const std::size_t before = local.entries().size();
            // ids still has the length of the previous round, so this checks that one read adds at
            // most a page. In the first round ids is empty and the first page itself is measured.
            EXPECT_LE(before, ids.size() + ChangeLogForm::kPage) << c.name;
            for (std::size_t i = ids.size(); i < before; ++i)
                ids.push_back(local.entries()[i].id);
            if (!local.canFetchMore())
                break;
            local.fetchMore();
        }
        EXPECT_EQ(static_cast<int>(ids.size()), c.count) << c.name;
        // Read backwards the ids must ascend. is_sorted lets equal neighbours pass, so
        // adjacent_find is needed to rule out an entry read twice where two pages meet.
        EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end())
            << c.name << ": newest first, none twice";
        // The right count could still be made of the wrong entries, so each one is held against
        // the filter. The date of e.time is the desk's, which is why it can be compared with the
        // day directly.
        for (const auto &e : local.entries()) {
            EXPECT_TRUE(!c.key || e.key == c.key) << c.name;
            EXPECT_TRUE(c.login.isEmpty() || e.login == c.login) << c.name;
            EXPECT_TRUE(!c.day || e.time.date() == *c.day) << c.name;
        }
    }

    // What is written since comes on top, as the filter asks, below it what was read stays.
    local.setKeyFilter(2);
    // An empty login stands for every clerk, as nullopt does for the key and the day.
    local.setLoginFilter(QString());
    local.setDayFilter(std::nullopt);
    const std::int64_t newest = local.entries().front().id;
    // One entry passes the filter for key 2 and one does not, so the 90 entries become 91. The
    // entry for key 3 must not appear even though it is new.
    db.exec("insert into abitur_log (log_time, login, kod_id, action, changes) values "
            "('2026-07-03 10:00:00.000', 'clerk', 3, 'change', 'kol_bal: 2 → 3'), "
            "('2026-07-03 10:00:01.000', 'clerk', 2, 'change', 'kol_bal: 2 → 4')");
    local.refresh();
    ASSERT_EQ(local.entries().size(), 91u);
    EXPECT_EQ(local.entries()[0].fields.at(0).after, "4");
    // The entry that was on top before the refresh now stands directly below the new one.
    EXPECT_EQ(local.entries()[1].id, newest);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join('\n').toStdString();
}

TEST_F(ChangeLogFormTest, aRestoredApplicantIsBackWithEveryFieldUnderHisKeyAndTheRestoreIsLogged)
{
    db.exec("update abitur set otch = NULL where kod_id = 3"); // a Null comes back as Null
    const auto before = stored(3);
    deleteThroughNarrowQuery(3);
    form.load();
    // The delete is looked up by action and key, so the test does not rest on its position.
    const int row = rowOf(form, Action::Deleted, 3);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(form.canRestore(row));
    EXPECT_FALSE(form.canRestore(row + 1)); // no entry there

    // The answer is set before the call, because restore() asks and acts within the one call.
    // After a No the applicant must still be missing, with the question as the only box shown.
    box.answer(App::MsgAnswer::No);
    EXPECT_FALSE(form.restore(row));
    EXPECT_TRUE(stored(3).empty());
    ASSERT_EQ(box.shown().size(), 1u);
    // The patronymic is Null, so the name ends after "Имя3" with no gap before the bracket.
    EXPECT_EQ(box.shown()[0].text, "Восстановить абитуриента Фамилия3 Имя3 (ключ 3) таким, каким он был удалён?");
    EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::YesNoDefaultNo);

    box.answer(App::MsgAnswer::Yes);
    EXPECT_TRUE(form.restore(row));
    EXPECT_EQ(stored(3), before);
    // restore() has brought the list up to date itself: its own entry is on top without a load()
    // here.
    ASSERT_FALSE(form.entries().empty());
    EXPECT_EQ(form.entries()[0].action, Action::Restored);
    EXPECT_EQ(form.entries()[0].key, 3);
    EXPECT_EQ(form.entries()[0].login, ownLogin());

    // Once back, the old entry restores nobody a second time, also where the list does not show
    // him restored.
    EXPECT_FALSE(form.canRestore(rowOf(form, Action::Deleted, 3)));
    // Only the delete entry gets this login, so the filter below shows it without the restore
    // entry. canRestore() goes by the listed entries and says yes; restore() must then find the
    // applicant in the register and refuse.
    db.exec("update abitur_log set login = 'nobody' where action = 'delete'");
    form.setLoginFilter("nobody");
    ASSERT_TRUE(form.canRestore(0));
    // Drops the boxes of the earlier calls, so that the refusal is compared alone. No question
    // comes before it.
    box.clear();
    EXPECT_FALSE(form.restore(0));
    EXPECT_EQ(box.texts(),
              QStringList{"Абитуриент Фамилия3 Имя3 уже есть в реестре (ключ 3): его восстановили раньше."});
}

TEST_F(ChangeLogFormTest, aRestoreIsRefusedWhenAListLacksHisCodeOrTheRegisterIsFull)
{
    // Each statement spoils one condition of the restore after the delete. Specialty 21 still
    // exists in the second case but no longer belongs to the applicant's faculty 2, so the pair is
    // what counts. The shortened entry holds the key and the three names, and "Факультет" is the
    // first field found missing. The recursion counts from 1 to 32743 and adds that many rows,
    // enough with the applicants left to reach the limit of 32767.
    const struct {
        const char *name;
        std::string sql;
        QString message;
    } cases[] = {
        {"his faculty is gone", "delete from facultet where kod_fac = 2",
         "Абитуриента Фамилия3 Имя3 Отчество3 нельзя восстановить: в списке «Факультет» больше нет его значения (код "
         "2). "
         "Ничего не записано."},
        {"his specialty is another faculty's now", "update spec set kod_fac = 3 where kod_spec = 21",
         "Абитуриента Фамилия3 Имя3 Отчество3 нельзя восстановить: в списке «Специальность» больше нет его значения "
         "(код 21). Ничего не записано."},
        {"his delete entry kept only some of his fields",
         "update abitur_log set changes = 'kod_id: 3 → \nfamily: Фамилия3 → \nname: Имя3 → \notch: Отчество3 → ' "
         "where action = 'delete'",
         "Абитуриента Фамилия3 Имя3 Отчество3 нельзя восстановить: при удалении в журнал записаны не все его данные "
         "(нет поля «Факультет»). Ничего не записано."},
        {"the register is full",
         "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 32743) "
         "INSERT INTO abitur (family, name, otch, kol_bal) SELECT 'Ф', 'И', 'О', 0 FROM k",
         "В реестре уже 32767 абитуриентов, больше программа не вмещает; абитуриент Фамилия3 Имя3 Отчество3 не "
         "восстановлен."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes lists, log or register for good, so each starts on a database of its
        // own.
        TestSupport::TestDatabase other;
        Store::Connection desk;
        other.open(desk);
        Store::Recordset rs;
        rs.open("select * from abitur where kod_id = 3", desk, 2, 3, 1);
        rs.deleteCurrent(1);
        // The delete has to remain the newest entry, because restore(0) below takes the top one;
        // logged inserts would push it down.
        other.execUnlogged(c.sql);
        TestSupport::ScriptedMessageBox told;
        ChangeLogForm refusing(desk, told, QTimeZone::utc());
        refusing.load();
        EXPECT_FALSE(refusing.restore(0));
        // The refusal is the only box: the clerk is not asked to confirm a restore that cannot be
        // done.
        EXPECT_EQ(told.texts(), QStringList{c.message});
        Store::Recordset back;
        // A refused restore must leave no row behind, not even a partly filled one.
        back.open("select count(*) from abitur where kod_id = 3", desk, 3, 1, 1);
        EXPECT_EQ(back.field(0).toInt32(), 0);
    }
}

} // namespace
