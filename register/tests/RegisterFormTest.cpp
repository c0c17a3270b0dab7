// The register's rules without a window: moving, the choices, editing, and what a desk does when
// another desk has changed or deleted the applicant first.
#include "app/ProgramState.h"
#include "register/RegisterForm.h"
#include "settings/DeskSettings.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using Register::RegisterForm;
using Field = Register::RegisterForm::Field;
using Choice = Register::RegisterForm::Choice;
using App::MsgAnswer;
using App::MsgIcon;

namespace {

// A register of its own for one case of a table: a fresh database, the form loaded on the query
// given (the whole register when none) and moved to a position.
struct CaseRegister {
    // The position counts from 1 and setPosition() brings it into range: with one applicant, a
    // case that asks for 3 stands on 1. On the whole fresh register the position is also the
    // applicant's key.
    explicit CaseRegister(int position, int applicants = 25, const char *search = nullptr) : db{applicants}
    {
        // The order matters: load() needs the connection open and the query in the session, and
        // there is nothing to move through before it.
        db.open(state.cnBase);
        if (search)
            state.session.sqlAbitur = QString::fromUtf8(search);
        form.load();
        form.setPosition(position);
    }
    TestSupport::TestDatabase db;
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    // Built from state and box, so it has to be declared after them. Destruction runs in reverse:
    // the form goes first, later the state with its connection, and the database last.
    RegisterForm form{state, box};
};

// For tests that follow one register through several steps. Nothing is opened until load(), so a
// test can first change the stored data with db.exec(). Tests of independent cases build a
// CaseRegister for each instead, so that no case sees what another has stored.
struct RegisterFormTest : ::testing::Test {
    TestSupport::TestDatabase db{25};
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    std::unique_ptr<RegisterForm> form;

    // A failed ASSERT_TRUE leaves only this function, and the calling test goes on. The box must
    // be empty here, so that a test counting messages afterwards starts from none.
    void load()
    {
        db.open(state.cnBase);
        form = std::make_unique<RegisterForm>(state, box);
        form->load();
        ASSERT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    }
    // A column of one applicant as stored now, read on a connection of its own; Null when he is gone.
    Store::Value stored(int kodId, const std::string &column) const { return storedIn(db, kodId, column); }
    // Static and given the database, so that a case can read the one in its own CaseRegister. A
    // second connection shows what has reached the store, not what the form or its recordset still
    // holds. A column that is null in the row gives the same answer as a missing row.
    static Store::Value storedIn(const TestSupport::TestDatabase &db, int kodId, const std::string &column)
    {
        Store::Connection c;
        db.open(c);
        Store::Recordset rs;
        rs.open("select " + column + " from abitur where kod_id=" + std::to_string(kodId) + ";", c,
                Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
        return rs.eof() ? Store::Value() : rs.field(0);
    }
    QStringList texts() const { return texts(*form); }
    static QStringList texts(const RegisterForm &f)
    {
        return {f.text(Field::Family), f.text(Field::Name), f.text(Field::Otch), f.text(Field::Score)};
    }
};

TEST_F(RegisterFormTest, loadShowsTheFirstApplicantWithHisChoicesAndBrowses)
{
    load();
    EXPECT_EQ(texts(), (QStringList{"Фамилия1", "Имя1", "Отчество1", "101"}));
    EXPECT_EQ(form->counter(), "Запись: 1 из 25");
    EXPECT_EQ(form->position(), 1);
    EXPECT_EQ(form->maximum(), 25);
    EXPECT_TRUE(form->browsing());
    EXPECT_EQ(form->controls(), Register::EditControls{});
    EXPECT_EQ(form->entries(Choice::Faculty).count, 3);
    EXPECT_EQ(form->kodFac(), 1);
    EXPECT_EQ(form->kodSpec(), "11");
    EXPECT_EQ(form->entries(Choice::Specialty).count, 2) << "only the specialties of the faculty shown";
    EXPECT_EQ(form->grid().rowCount(), 25);
    EXPECT_FALSE(form->selectionShown());
}

// One form goes through the cases in turn, so each is a move from where the last one ended.
// Requests outside 1 to 25 are not refused but brought to the nearest end: 99 gives 25, 0 and -3
// give 1, without a message.
TEST_F(RegisterFormTest, aPositionMovesTheRegisterWithinItsRange)
{
    load();
    const struct {
        int asked;
        int position;
        const char *family;
    } cases[] = {
        {7, 7, "Фамилия7"}, {25, 25, "Фамилия25"}, {0, 1, "Фамилия1"}, {99, 25, "Фамилия25"}, {-3, 1, "Фамилия1"},
    };
    for (const auto &c : cases) {
        form->setPosition(c.asked);
        EXPECT_EQ(form->position(), c.position) << c.asked;
        EXPECT_EQ(form->text(Field::Family), c.family) << c.asked;
        EXPECT_EQ(form->counter(), QString("Запись: %1 из 25").arg(c.position)) << c.asked;
        // The grid has a recordset of its own, rsGrid, which must move along or grid and fields
        // would stand on different applicants.
        EXPECT_EQ(state.session.rsGrid.absolutePosition(), c.position) << "the grid follows";
    }
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(RegisterFormTest, aFacultyChosenLoadsItsOwnSpecialtiesAndTheFirstIsChosen)
{
    load();
    QSignalSpy entries(form.get(), &RegisterForm::entriesChanged);
    // choose() takes a list index counted from 0, while the kod array is read from 1: index 1 is
    // the second faculty, with key 2, and kod[1] below is the first specialty of its list, 21.
    form->choose(Choice::Faculty, 1);
    EXPECT_EQ(form->kodFac(), 2);
    EXPECT_EQ(form->entries(Choice::Specialty).kod[1], 21);
    EXPECT_EQ(form->choice(Choice::Specialty), 0);
    EXPECT_EQ(form->kodSpec(), "21");
    EXPECT_EQ(entries.count(), 1);
    form->choose(Choice::Specialty, 1);
    EXPECT_EQ(form->kodSpec(), "22");
    form->choose(Choice::Specialty, 5); // no such entry: nothing changes
    EXPECT_EQ(form->kodSpec(), "22");
    EXPECT_TRUE(form->picked(Choice::Specialty));
}

TEST_F(RegisterFormTest, editingCommandsFollowTheirRules)
{
    using Step = std::function<void(RegisterForm &, TestSupport::ScriptedMessageBox &)>;
    // Each case starts on applicant 1 of a fresh register of 25 and is judged by the mode, the
    // counter text and the rows in the form's recordset. An open add still counts 25 rows; only a
    // stored one makes 26.
    const struct {
        const char *name;
        Step steps;
        bool browsing;
        const char *counter;
        int storedCount;
    } cases[] = {
        {"add opens an empty applicant", [](RegisterForm &f, auto &) { f.add(); }, false, "Добавление новой записи.",
         25},
        {"an add with only a score stores the placeholders",
         [](RegisterForm &f, auto &) {
             f.add();
             // The score is the one field that has to be typed: 0 is enough here, while the next
             // case types a family but no score and stays open.
             f.setText(Field::Score, "0");
             f.saveNew();
         },
         true, "Запись: 26 из 26", 26},
        {"an empty score keeps the add open",
         [](RegisterForm &f, auto &) {
             f.add();
             f.setText(Field::Family, "Петров");
             f.saveNew();
         },
         false, "Добавление новой записи.", 25},
        {"a score that is no number keeps the add open",
         [](RegisterForm &f, auto &) {
             f.add();
             f.setText(Field::Score, "12a");
             f.saveNew();
         },
         false, "Добавление новой записи.", 25},
        {"a change stores what is typed",
         [](RegisterForm &f, auto &) {
             f.setPosition(4);
             f.change();
             f.setText(Field::Name, "Новое");
             f.saveChange();
         },
         true, "Запись: 4 из 25", 25},
        {"a delete answered yes shows the follower",
         [](RegisterForm &f, auto &box) {
             // With row 4 of 25 gone, position 4 stays and now shows the applicant who was fifth,
             // so the counter reads 4 of 24.
             f.setPosition(4);
             // remove() asks at once, so the scripted answer has to be waiting before the call.
             box.answer(MsgAnswer::Yes);
             f.remove();
         },
         true, "Запись: 4 из 24", 24},
        {"a delete answered no keeps the applicant",
         [](RegisterForm &f, auto &box) {
             f.setPosition(4);
             box.answer(MsgAnswer::No);
             f.remove();
         },
         true, "Запись: 4 из 25", 25},
    };
    for (const auto &c : cases) {
        CaseRegister r(1);
        RegisterForm &f = r.form;
        TestSupport::ScriptedMessageBox &b = r.box;
        c.steps(f, b);
        EXPECT_EQ(f.browsing(), c.browsing) << c.name;
        EXPECT_EQ(f.counter(), c.counter) << c.name;
        EXPECT_EQ(r.state.session.rsAbitur.recordCount(), c.storedCount) << c.name;
    }
}

TEST_F(RegisterFormTest, savesWriteWhatTheFormHolds)
{
    load();
    form->add();
    form->choose(Choice::Faculty, 2); // faculty 3, specialty 31
    form->setText(Field::Score, "0");
    form->saveNew();
    // The new applicant has key 26, next after the 25 stored. Family and otch were left empty and
    // are stored as placeholders; specialty 31 was not chosen but came with faculty 3 as the first
    // of its list.
    EXPECT_EQ(stored(26, "family"), Store::Value("-"));
    EXPECT_EQ(stored(26, "otch"), Store::Value("."));
    EXPECT_EQ(stored(26, "kol_bal"), Store::Value(0));
    EXPECT_EQ(stored(26, "kod_fac"), Store::Value(3));
    EXPECT_EQ(stored(26, "kod_spec"), Store::Value(31));
    EXPECT_EQ(form->grid().rowCount(), 26);

    QSignalSpy focus(form.get(), &RegisterForm::focusRequested);
    form->change();
    // A whole number, but above the limit of 500 that holds when the installation sets none, so
    // the save is refused and the stored 0 stays.
    form->setText(Field::Score, "40000");
    form->saveChange();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("Баллы")) << box.shown()[0].text.toStdString();
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus[0][0].value<Field>(), Field::Score);
    EXPECT_FALSE(form->browsing()) << "the change stays open";
    EXPECT_EQ(stored(26, "kol_bal"), Store::Value(0));
}

// Whatever ended the last edit, the next one starts with nothing typed or picked: Escape asks
// nothing, and the fields show the applicant as stored.
TEST_F(RegisterFormTest, anEditEndedBySavingOrAbandoningLeavesNothingTyped)
{
    using Step = std::function<void(RegisterForm &, TestSupport::ScriptedMessageBox &)>;
    const struct {
        const char *name;
        Step ended;
    } cases[] = {
        {"a saved change",
         [](RegisterForm &f, auto &) {
             f.change();
             f.setText(Field::Otch, "Новое");
             f.choose(Choice::Payment, 1);
             f.saveChange();
         }},
        {"a saved add",
         [](RegisterForm &f, auto &) {
             f.add();
             f.setText(Field::Family, "Новиков");
             f.setText(Field::Score, "150");
             f.choose(Choice::Payment, 1);
             f.saveNew();
         }},
        {"an abandoned change",
         [](RegisterForm &f, auto &b) {
             f.change();
             f.setText(Field::Otch, "Новое");
             // Yes gives the typed text up here, whereas in mayClose() it is the answer that
             // saves.
             b.answer(MsgAnswer::Yes);
             f.abandon();
         }},
    };
    for (const auto &c : cases) {
        CaseRegister r(3);
        RegisterForm &f = r.form;
        TestSupport::ScriptedMessageBox &b = r.box;
        c.ended(f, b);
        ASSERT_TRUE(f.browsing()) << c.name;
        // Drops the question asked when the change was abandoned, so that the empty box below
        // speaks for the second edit alone.
        b.clear();
        f.change();
        // These flags tell what the clerk has touched in the present edit. Any left over could
        // make the next save write old values over newer ones, which a later test plays through
        // with another desk.
        for (const Field field : {Field::Family, Field::Name, Field::Otch, Field::Score})
            EXPECT_FALSE(f.typed(field)) << c.name;
        EXPECT_FALSE(f.picked(Choice::Payment)) << c.name;
        // With nothing typed, abandon() returns true without a question, and no answer is scripted
        // for one.
        EXPECT_TRUE(f.abandon()) << c.name;
        EXPECT_TRUE(b.shown().empty()) << c.name << ": " << b.texts().join("\n").toStdString();
    }
}

TEST_F(RegisterFormTest, tabsAndLineBreaksPastedIntoANameAreStoredAsSingleSpaces)
{
    load();
    form->setPosition(3);
    form->change();
    // The tab in front and the line break behind are dropped, while the tab inside the name on the
    // next line becomes one space. After the save the form shows the cleaned text as well.
    form->setText(Field::Family, "\tКовалёв\r\n");
    form->setText(Field::Name, "Анна\tМария");
    EXPECT_TRUE(form->saveChange());
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(form->text(Field::Family), "Ковалёв");
    EXPECT_EQ(stored(3, "family"), Store::Value("Ковалёв"));
    EXPECT_EQ(stored(3, "name"), Store::Value("Анна Мария"));
}

// The highest score is the installation's (the committee's scale), 500 where it sets none or
// sets something that is no score; the save refuses a higher one, naming the field and the range.
TEST_F(RegisterFormTest, theHighestScoreIsTheInstallationsSettingCheckedAtTheSave)
{
    // Each limit is tried from both sides: for 500, a score of 501 is refused and 500 is stored.
    // The setting 40000 is a number but no usable scale, so it counts as none.
    const struct {
        const char *name;
        const char *setting; // null: none
        int highest;
    } cases[] = {{"none", nullptr, 500},
                 {"a scale of 1000", "1000", 1000},
                 {"no number", "много", 500},
                 {"beyond the column", "40000", 500}};
    for (const auto &c : cases) {
        CaseRegister r(1);
        // The folder is set and the setting written after the form has been loaded, so the limit
        // cannot have been taken from them at load().
        r.state.programFolder = QString::fromStdString(TestSupport::utf8(r.db.folder()));
        // The temporary QSettings writes its file when it is destroyed at the end of the
        // statement, before the save that depends on it.
        if (c.setting)
            QSettings(Settings::installationSettingsFile(r.state.programFolder), QSettings::IniFormat)
                .setValue(Settings::kHighestScoreKey, QString::fromUtf8(c.setting));
        r.form.add();
        r.form.setText(Field::Score, QString::number(c.highest + 1));
        EXPECT_FALSE(r.form.saveNew()) << c.name;
        ASSERT_EQ(r.box.shown().size(), 1u) << c.name;
        EXPECT_EQ(
            r.box.shown()[0].text,
            QStringLiteral("Поле «Баллы»: нужно ввести целое число от 0 до %1. Запись не сохранена.").arg(c.highest))
            << c.name;
        r.form.setText(Field::Score, QString::number(c.highest));
        EXPECT_TRUE(r.form.saveNew()) << c.name;
        EXPECT_EQ(RegisterFormTest::storedIn(r.db, 26, "kol_bal"), Store::Value(c.highest)) << c.name;
    }
}

// Closing the window asks about an open add or change as Escape does, with a third answer: Да
// stores it (closing only when it was stored), Нет gives it up, Отмена keeps window and edit.
TEST_F(RegisterFormTest, closingDuringAnEditAsksWhetherToSaveIt)
{
    using Step = std::function<void(RegisterForm &)>;
    // With an answer, the first message must be the question with three buttons; without one, the
    // box has to stay empty. mayClose and stillEditing are separate because an untouched change
    // lets the window close and yet remains open itself.
    const struct {
        const char *name;
        Step edit;
        std::optional<MsgAnswer> answer; // none: nothing is asked
        bool mayClose;
        bool stillEditing; // the edit is open after the answer
        int storedCount;
        const char *storedOtch; // of applicant 3
    } cases[] = {
        {"browsing", [](RegisterForm &) {}, std::nullopt, true, false, 25, "Отчество3"},
        {"a change with nothing typed", [](RegisterForm &f) { f.change(); }, std::nullopt, true, true, 25, "Отчество3"},
        {"a typed change saved", [](RegisterForm &f) { f.setText(Field::Otch, "Новое"); }, MsgAnswer::Yes, true, false,
         25, "Новое"},
        {"a typed change given up",
         [](RegisterForm &f) {
             f.change();
             // A picked entry counts as an edit just like typed text, so closing asks.
             f.choose(Choice::Payment, 1);
         },
         MsgAnswer::No, true, false, 25, "Отчество3"},
        {"a typed change kept open", [](RegisterForm &f) { f.setText(Field::Otch, "Новое"); }, MsgAnswer::Cancel, false,
         true, 25, "Отчество3"},
        {"a typed add saved",
         [](RegisterForm &f) {
             f.add();
             f.setText(Field::Family, "Новиков");
             f.setText(Field::Score, "150");
         },
         MsgAnswer::Yes, true, false, 26, "Отчество3"},
        {"a typed add whose save is refused stays open",
         [](RegisterForm &f) {
             f.add();
             // Yes is answered, but this score cannot be saved, so closing is called off and the
             // add waits for a correction.
             f.setText(Field::Score, "12a");
         },
         MsgAnswer::Yes, false, true, 25, "Отчество3"},
    };
    for (const auto &c : cases) {
        CaseRegister r(3);
        c.edit(r.form);
        if (c.answer)
            r.box.answer(*c.answer);
        EXPECT_EQ(r.form.mayClose(), c.mayClose) << c.name;
        if (c.answer) {
            // A refused save may add its own message after the question, so at least one is
            // expected and the first is examined.
            ASSERT_GE(r.box.shown().size(), 1u) << c.name;
            EXPECT_TRUE(r.box.shown()[0].text.endsWith("Сохранить изменения?")) << c.name;
            EXPECT_EQ(r.box.shown()[0].buttons, App::MsgButtons::YesNoCancel) << c.name;
        } else {
            EXPECT_TRUE(r.box.shown().empty()) << c.name << ": " << r.box.texts().join("\n").toStdString();
        }
        EXPECT_EQ(!r.form.browsing(), c.stillEditing) << c.name;
        EXPECT_EQ(RegisterFormTest::storedIn(r.db, 3, "otch"), Store::Value(c.storedOtch)) << c.name;
        Store::Recordset count;
        count.open("select count(*) from abitur;", r.state.cnBase, Store::Option::OpenStatic,
                   Store::Option::LockReadOnly, Store::Option::CmdText);
        EXPECT_EQ(count.field(0).toInt32(), c.storedCount) << c.name;
    }
}

// A correction typed while browsing begins a change of the applicant shown: the save stores it,
// and giving it up asks.
TEST_F(RegisterFormTest, typingWhileBrowsingBeginsAChange)
{
    load();
    form->setPosition(3);
    db.exec("update abitur set name='Другое' where kod_id=3;"); // another desk, before the typing
    // Opens the change by itself, with no call of change(). The row is read afresh and the typed
    // text must survive that reading, so both the other desk's name and the new otch are expected
    // below.
    form->setText(Field::Otch, "Исправленное");
    EXPECT_FALSE(form->browsing());
    EXPECT_TRUE(form->controls().ok);
    EXPECT_EQ(form->text(Field::Otch), "Исправленное");
    EXPECT_EQ(form->text(Field::Name), "Другое") << "the change reads the row afresh";
    // No means the edit is not given up: abandon() returns false, and the typed text is still
    // there for saveChange().
    box.answer(MsgAnswer::No);
    EXPECT_FALSE(form->abandon()) << "asked, and the clerk goes on";
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(form->saveChange());
    EXPECT_EQ(stored(3, "otch"), Store::Value("Исправленное"));
    EXPECT_EQ(stored(3, "name"), Store::Value("Другое"));
    EXPECT_TRUE(form->browsing());
}

TEST_F(RegisterFormTest, aChangeAcceptedWithNothingChangedWritesNoLogEntry)
{
    load();
    form->setPosition(2);
    form->change();
    // A real change comes first, to show that the log is written at all. The second save, of
    // applicant 3, ends its edit too but has nothing to store, so the log holds one entry, for 2.
    form->setText(Field::Name, "Иное");
    form->saveChange();
    form->setPosition(3);
    form->change();
    form->saveChange();
    ASSERT_TRUE(form->browsing());
    Store::Recordset log;
    log.open("select kod_id from abitur_log;", state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly,
             Store::Option::CmdText);
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.field(0), Store::Value(2));
}

// The faculty and specialty a save leaves stored are a pair the register holds, or no specialty.
TEST_F(RegisterFormTest, aSaveStoresOnlyAFacultyAndSpecialtyPairTheRegisterHolds)
{
    // The odd rows are prepared before load(), so the form reads them as ordinary stored data.
    // Faculty 4 becomes the fourth entry of the faculty list.
    db.exec("update abitur set kod_spec=31 where kod_id=2;");  // not a specialty of faculty 1
    db.exec("insert into facultet values (4, 'Новый');");      // a faculty without specialties
    db.exec("update abitur set kod_fac=NULL where kod_id=4;"); // a specialty without a faculty
    load();

    // The specialties cannot be read: told once, and the change of faculty is not stored.
    form->change();
    // With the table renamed, reading the specialties fails although the faculty can still be
    // chosen. Without its list there is no pair to store, so the save is refused with a second
    // message and faculty 1 stays stored.
    state.cnBase.execute("ALTER TABLE spec RENAME TO spec_away");
    form->choose(Choice::Faculty, 1);
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(form->entries(Choice::Specialty).count, 0);
    form->saveChange();
    ASSERT_EQ(box.shown().size(), 2u) << box.texts().join("\n").toStdString();
    EXPECT_TRUE(box.shown()[1].text.startsWith("Абитуриент не сохранен")) << box.shown()[1].text.toStdString();
    EXPECT_FALSE(form->browsing()) << "the change stays open";
    EXPECT_EQ(stored(1, "kod_fac"), Store::Value(1));
    state.cnBase.execute("ALTER TABLE spec_away RENAME TO spec");
    // The same index again, but not without effect: the specialties are read anew, now that the
    // table is back, and the first, 21, is chosen. The change has stayed open since the refusal
    // and can be saved right away.
    form->choose(Choice::Faculty, 1);
    form->saveChange();
    EXPECT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(stored(1, "kod_fac"), Store::Value(2));
    EXPECT_EQ(stored(1, "kod_spec"), Store::Value(21));

    // A stored specialty of another faculty is not stored again: refused, naming the faculty,
    // until one of the faculty's own is chosen.
    box.clear();
    form->setPosition(2);
    // Faculty 1 has the specialties 11 and 12, so the stored 31 is not in its list and no entry is
    // chosen.
    ASSERT_EQ(form->choice(Choice::Specialty), -1);
    form->change();
    // Only the name is touched, yet the save is refused: the pair is checked even when the clerk
    // has picked neither half. Nothing is stored in part, so the old name stays.
    form->setText(Field::Name, "Иное");
    form->saveChange();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("не относится к факультету «Филологический»"))
        << box.shown()[0].text.toStdString();
    EXPECT_EQ(stored(2, "name"), Store::Value("Имя2"));
    // Index 1 is specialty 12. The name typed before the refusal is still held and goes in with
    // this save.
    form->choose(Choice::Specialty, 1);
    form->saveChange();
    EXPECT_EQ(stored(2, "name"), Store::Value("Иное"));
    EXPECT_EQ(stored(2, "kod_spec"), Store::Value(12));

    // A faculty without specialties leaves the applicant none.
    form->change();
    // Index 3 is faculty 4. The save stores null in place of 12 and tells nothing, so the message
    // count stays at the one from the refusal above.
    form->choose(Choice::Faculty, 3);
    form->saveChange();
    EXPECT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(stored(2, "kod_fac"), Store::Value(4));
    EXPECT_TRUE(stored(2, "kod_spec").isNull());

    // A specialty without a faculty is not stored again either.
    box.clear();
    form->setPosition(4);
    form->change();
    // Again only the name is typed: a specialty without a faculty is no pair, so the name is not
    // stored either.
    form->setText(Field::Name, "Иное");
    EXPECT_FALSE(form->saveChange());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("но не факультет")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(stored(4, "name"), Store::Value("Имя4"));
}

// A change that keeps the pair the row holds is answered from the faculty's specialties as this desk
// keeps them, with the table out of reach meanwhile; a new pair is still asked of the server.
TEST_F(RegisterFormTest, aChangeKeepingItsPairIsCheckedWithoutTheServerAndANewPairWithIt)
{
    load();
    form->setPosition(3); // faculty 2, specialty 21: kept as shown
    // Renamed only after load() and the move to applicant 3, when the list of faculty 2 is already
    // kept: from here on that list alone can vouch for the pair 2 and 21.
    db.exec("ALTER TABLE spec RENAME TO spec_away");
    form->change();
    form->setText(Field::Name, "Иное");
    EXPECT_TRUE(form->saveChange()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(stored(3, "name"), Store::Value("Иное"));
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();

    form->change();
    // 22 belongs to faculty 2 as well, but a new pair has to be looked up in the table, which is
    // away. The save is refused and 21 stays; the change remains open, so saving again is enough
    // once the table is back.
    form->choose(Choice::Specialty, 1); // 22
    EXPECT_FALSE(form->saveChange());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("Абитуриент не сохранен: не удалось проверить"))
        << box.shown()[0].text.toStdString();
    EXPECT_EQ(stored(3, "kod_spec"), Store::Value(21));
    db.exec("ALTER TABLE spec_away RENAME TO spec");
    EXPECT_TRUE(form->saveChange());
    EXPECT_EQ(stored(3, "kod_spec"), Store::Value(22));
}

// Another desk works on the same register: its writes reach this desk's register only when this
// desk reads the row afresh (a change opening) or writes it (the store refuses a row changed or
// deleted since it was read; see the next test).
TEST_F(RegisterFormTest, anotherDeskHasChangedOrDeletedTheApplicantFirst)
{
    using Step = std::function<void(RegisterForm &, TestSupport::TestDatabase &)>;
    // Each case runs on applicant 3, with db.exec() in the part of the other desk. Where that call
    // stands among the steps decides the case: what is written before change() is read in with the
    // row, so the save is not refused.
    const struct {
        const char *name;
        Step steps;
        const char *message; // part of the one message shown, empty for none
        bool changing;       // the change is (still) open
        const char *storedName;
    } cases[] = {
        {"a change opens on what the other desk stored",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             db.exec("update abitur set name='Другое' where kod_id=3;");
             f.change();
             EXPECT_EQ(f.text(Field::Name), "Другое");
         },
         "", true, "Другое"},
        {"saving a change keeps the other desk's values the user did not touch",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             db.exec("update abitur set name='Другое', kod_oplat=2 where kod_id=3;");
             f.change();
             // Only the family is typed. Name and payment come from the row as change() read it,
             // so the save does not undo the other desk's work.
             f.setText(Field::Family, "Новая");
             f.saveChange();
             EXPECT_EQ(f.kodOplat(), 2);
         },
         "", false, "Другое"},
        {"what the user typed before the change opened is kept",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             // Typing opens the change at once, and the other desk writes after it. change() must
             // then read the row again without dropping the typed name; on the row as first read,
             // the store would refuse the save.
             f.setText(Field::Name, "Набрано");
             db.exec("update abitur set name='Другое' where kod_id=3;");
             f.change();
             EXPECT_EQ(f.text(Field::Name), "Набрано");
             f.saveChange();
         },
         "", false, "Набрано"},
        {"nothing typed in an earlier change is written again over the other desk's save",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             f.change();
             f.setText(Field::Score, "222");
             f.choose(Choice::Payment, 1); // "контракт"
             f.saveChange();
             // Written after the first save, so 444 and 1 are the newest values. A leftover 222 or
             // payment pick would show in the fields or be stored again along with the otch typed
             // last.
             db.exec("update abitur set kol_bal=444, kod_oplat=1 where kod_id=3;");
             f.change();
             EXPECT_EQ(f.text(Field::Score), "444");
             EXPECT_EQ(f.kodOplat(), 1);
             f.setText(Field::Otch, "Новое");
             f.saveChange();
             EXPECT_EQ(storedIn(db, 3, "kol_bal"), Store::Value(444));
             EXPECT_EQ(storedIn(db, 3, "kod_oplat"), Store::Value(1));
             EXPECT_EQ(storedIn(db, 3, "otch"), Store::Value("Новое"));
         },
         "", false, "Имя3"},
        {"a change does not open on an applicant deleted meanwhile",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             db.exec("delete from abitur where kod_id=3;");
             f.change();
         },
         "больше нет", false, ""},
    };
    for (const auto &c : cases) {
        CaseRegister r(3);
        RegisterForm &f = r.form;
        TestSupport::ScriptedMessageBox &b = r.box;
        TestSupport::TestDatabase &fresh = r.db;
        c.steps(f, fresh);
        if (*c.message) {
            ASSERT_EQ(b.shown().size(), 1u) << c.name << ": " << b.texts().join("\n").toStdString();
            EXPECT_TRUE(b.shown()[0].text.contains(QString::fromUtf8(c.message)))
                << c.name << ": " << b.shown()[0].text.toStdString();
        } else {
            EXPECT_TRUE(b.shown().empty()) << c.name << ": " << b.texts().join("\n").toStdString();
        }
        EXPECT_EQ(!f.browsing() && f.controls().ok, c.changing) << c.name;
        // An empty storedName means that the row is gone: storedIn() then gives a null Value,
        // which is not compared with an empty text.
        EXPECT_EQ(storedIn(fresh, 3, "name"), *c.storedName ? Store::Value(c.storedName) : Store::Value()) << c.name;
    }
}

// A change or delete of applicant 3 that the store refuses because another desk changed or deleted
// him after this desk read him: nothing is overwritten; the register is read again and shows him
// as stored now (or his neighbour), editing is over, position, counter and grid agree, and the one
// message says what happened and names what the clerk typed that is not stored.
TEST_F(RegisterFormTest, aWriteRefusedBecauseAnotherDeskWasFirstShowsTheRegisterAsStoredNow)
{
    enum class Act { Change, Delete };
    // Without applicant 1, applicant 3 moves from position 3 to 2 of 24 and has to be found again
    // where he now stands. His new name is just what the clerk types below, so the message names
    // only the family and the form of study as not stored. Where he is deleted instead, the name
    // is listed too.
    const std::vector<std::string> changed{"delete from abitur where kod_id=1;",
                                           "update abitur set name='Другое', kol_bal=7 where kod_id=3;"};
    const std::vector<std::string> deleted{"delete from abitur where kod_id=3;"};
    const QStringList third{"Фамилия3", "Другое", "Отчество3", "7"}, fourth{"Фамилия4", "Имя4", "Отчество4", "104"};
    const struct {
        const char *name;
        int applicants;
        // A search adds a case of its own: renamed to «Чужая», applicant 3 is still stored but no
        // longer fits the pattern, so the other 24 are shown, with 4 in his place.
        const char *search; // the register's query, null for the whole register
        std::vector<std::string> meanwhile;
        Act act;
        // Where the form stands after the refusal. An empty register also reports 1, the lowest
        // position there is.
        int position;
        const char *counter;
        QStringList texts;
        QStringList message;      // parts of the message told
        const char *storedFamily; // of applicant 3, empty when deleted
    } cases[] = {
        {"changed, then a change: he is shown as stored, the typed values not stored are named",
         25,
         nullptr,
         changed,
         Act::Change,
         2,
         "Запись: 2 из 24",
         third,
         {"Абитуриент не сохранен: ", "изменили на другом рабочем месте или в другом окне",
          "таким, как он сохранён сейчас", "Не сохранено из введённого вами: Фамилия «Моя», Форма обучения «дневная».",
          "«Изменить»"},
         "Фамилия3"},
        {"deleted, then a change: his neighbour is shown, everything typed is named",
         25,
         nullptr,
         deleted,
         Act::Change,
         3,
         "Запись: 3 из 24",
         fourth,
         {"Абитуриент не сохранен: ", "(Фамилия3 Имя3 Отчество3)", "удалили на другом рабочем месте", "реестр без него",
          "Фамилия «Моя», Имя «Другое», Форма обучения «дневная»."},
         ""},
        {"changed, then a delete: he is shown as stored and may be deleted again",
         25,
         nullptr,
         changed,
         Act::Delete,
         2,
         "Запись: 2 из 24",
         third,
         {"Абитуриент не удалён: ", "изменили на другом рабочем месте", "таким, как он сохранён сейчас",
          "«Удалить» ещё раз"},
         "Фамилия3"},
        {"deleted, then a delete: his neighbour is shown",
         25,
         nullptr,
         deleted,
         Act::Delete,
         3,
         "Запись: 3 из 24",
         fourth,
         {"Абитуриент (Фамилия3 Имя3 Отчество3) уже удалён на другом рабочем месте", "реестр без него"},
         ""},
        {"changed out of the search, then a change: the search without him",
         25,
         "select * from abitur where family like 'Фамилия%' order by abitur.kod_id;",
         {"update abitur set family='Чужая' where kod_id=3;"},
         Act::Change,
         3,
         "Запись: 3 из 24",
         fourth,
         {"(Фамилия3 Имя3 Отчество3)", "под текущий поиск он больше не подходит", "«Сброс» покажет его",
          "Фамилия «Моя», Имя «Другое», Форма обучения «дневная»."},
         "Чужая"},
        {"the only applicant deleted, then a change: an empty register",
         1,
         nullptr,
         {"delete from abitur where kod_id=1;"},
         Act::Change,
         1,
         "Записей нет",
         {"", "", "", ""},
         {"удалили на другом рабочем месте", "Фамилия «Моя», Имя «Другое»."},
         ""},
    };
    for (const auto &c : cases) {
        CaseRegister r(3, c.applicants, c.search);
        RegisterForm &f = r.form;
        TestSupport::ScriptedMessageBox &b = r.box;
        TestSupport::TestDatabase &fresh = r.db;
        App::ProgramState &s = r.state;
        // The edit is opened and filled before the other desk writes, so that the row is out of
        // date when saveChange() comes. Opened afterwards, change() would read the new row and
        // nothing would be refused.
        if (c.act == Act::Change) {
            f.change();
            f.setText(Field::Family, "Моя");
            f.setText(Field::Name, "Другое");
            f.choose(Choice::Form, 0); // "дневная"; applicant 3 is stored with "заочная"
        }
        for (const std::string &sql : c.meanwhile)
            fresh.exec(sql);
        if (c.act == Act::Change) {
            f.saveChange();
        } else {
            // The row to delete was read when the form moved to it, before the other desk wrote,
            // so the store refuses even after a yes.
            b.answer(MsgAnswer::Yes);
            f.remove();
        }

        // A delete asks first.
        ASSERT_EQ(b.shown().size(), c.act == Act::Delete ? 2u : 1u)
            << c.name << ": " << b.texts().join("\n").toStdString();
        const auto &told = b.shown().back();
        for (const QString &part : c.message)
            EXPECT_TRUE(told.text.contains(part))
                << c.name << ": " << told.text.toStdString() << "\nlacks: " << part.toStdString();
        EXPECT_EQ(told.icon, MsgIcon::Exclamation) << c.name;
        EXPECT_TRUE(f.browsing()) << c.name;
        EXPECT_FALSE(s.session.rsAbitur.editing()) << c.name;
        // The second argument tells whether the register has rows; only the case with one
        // applicant ends without any.
        EXPECT_EQ(f.controls(), Register::shownControls(Register::EditControls{}, c.applicants > 1)) << c.name;
        EXPECT_EQ(texts(f), c.texts) << c.name;
        EXPECT_EQ(f.position(), c.position) << c.name;
        EXPECT_EQ(f.counter(), c.counter) << c.name;
        // The cases with 25 applicants each end with 24, through a deletion or the search; the
        // single applicant leaves none. maximum() still gives 1 then, and the grid has no row
        // whose position could be checked.
        const int rows = c.applicants > 1 ? 24 : 0;
        EXPECT_EQ(f.maximum(), std::max(rows, 1)) << c.name;
        EXPECT_EQ(f.grid().rowCount(), rows) << c.name;
        if (rows > 0) {
            EXPECT_EQ(s.session.rsGrid.absolutePosition(), c.position) << c.name;
        }
        if (c.texts == third) {
            // Where a change was refused, the clerk had picked entry 0, so 2 shows that the pick
            // was dropped with the rest of his typing.
            EXPECT_EQ(f.kodForm(), 2) << c.name << ": the stored form of study is shown";
        }
        // Read from the table itself: the typed family «Моя» must not have reached it, whatever
        // the form shows.
        EXPECT_EQ(storedIn(fresh, 3, "family"), *c.storedFamily ? Store::Value(c.storedFamily) : Store::Value())
            << c.name;
    }
}

} // namespace
