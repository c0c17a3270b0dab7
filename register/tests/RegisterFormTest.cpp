// The register's rules without a window: moving, the choices, editing, and what a desk does when
// another desk has changed or deleted the applicant first.
#include "app/ProgramState.h"
#include "register/RegisterForm.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestDatabase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Register::RegisterForm;
using Field = Register::RegisterForm::Field;
using Choice = Register::RegisterForm::Choice;
using App::MsgAnswer;
using App::MsgIcon;

namespace {

struct RegisterFormTest : ::testing::Test {
    TestSupport::TestDatabase db{25};
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    std::unique_ptr<RegisterForm> form;

    void load()
    {
        db.open(state.cnBase);
        form = std::make_unique<RegisterForm>(state, box);
        form->load();
        ASSERT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    }
    // A column of one applicant as stored now, read on a connection of its own.
    Store::Value stored(int kodId, const std::string &column) const
    {
        Store::Connection c;
        db.open(c);
        Store::Recordset rs;
        rs.open("select " + column + " from abitur where kod_id=" + std::to_string(kodId) + ";", c,
                Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
        return rs.eof() ? Store::Value() : rs.field(0);
    }
    QStringList texts() const
    {
        return {form->text(Field::Family), form->text(Field::Name), form->text(Field::Otch), form->text(Field::Score)};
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
        EXPECT_EQ(state.session.rsGrid.absolutePosition(), c.position) << "the grid follows";
    }
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(RegisterFormTest, aFacultyChosenLoadsItsOwnSpecialtiesAndTheFirstIsChosen)
{
    load();
    QSignalSpy entries(form.get(), &RegisterForm::entriesChanged);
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
    const struct {
        const char *name;
        Step steps;
        bool browsing;
        const char *counter;
        int storedCount;
    } cases[] = {
        {"add opens an empty applicant",
         [](RegisterForm &f, auto &) { f.add(); }, false, "Добавление новой записи.", 25},
        {"an empty add stores the placeholders",
         [](RegisterForm &f, auto &) {
             f.add();
             f.saveNew();
         },
         true, "Запись: 26 из 26", 26},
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
             f.setPosition(4);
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
        TestSupport::TestDatabase fresh{25};
        App::ProgramState s;
        TestSupport::ScriptedMessageBox b;
        fresh.open(s.cnBase);
        RegisterForm f(s, b);
        f.load();
        c.steps(f, b);
        EXPECT_EQ(f.browsing(), c.browsing) << c.name;
        EXPECT_EQ(f.counter(), c.counter) << c.name;
        EXPECT_EQ(s.session.rsAbitur.recordCount(), c.storedCount) << c.name;
    }
}

TEST_F(RegisterFormTest, savesWriteWhatTheFormHolds)
{
    load();
    form->add();
    form->choose(Choice::Faculty, 2); // faculty 3, specialty 31
    form->saveNew();
    EXPECT_EQ(stored(26, "family"), Store::Value("-"));
    EXPECT_EQ(stored(26, "otch"), Store::Value("."));
    EXPECT_EQ(stored(26, "kol_bal"), Store::Value(0));
    EXPECT_EQ(stored(26, "kod_fac"), Store::Value(3));
    EXPECT_EQ(stored(26, "kod_spec"), Store::Value(31));
    EXPECT_EQ(form->grid().rowCount(), 26);

    QSignalSpy focus(form.get(), &RegisterForm::focusRequested);
    form->change();
    form->setText(Field::Score, "40000");
    form->saveChange();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("Баллы")) << box.shown()[0].text.toStdString();
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus[0][0].value<Field>(), Field::Score);
    EXPECT_FALSE(form->browsing()) << "the change stays open";
    EXPECT_EQ(stored(26, "kol_bal"), Store::Value(0));
}

// Another desk works on the same register: its writes reach this desk's register only when this
// desk reads the row afresh (a change opening) or writes it (the store refuses a row changed or
// deleted since it was read).
TEST_F(RegisterFormTest, anotherDeskHasChangedOrDeletedTheApplicantFirst)
{
    using Step = std::function<void(RegisterForm &, TestSupport::TestDatabase &)>;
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
             f.setText(Field::Family, "Новая");
             f.saveChange();
             EXPECT_EQ(f.kodOplat(), 2);
         },
         "", false, "Другое"},
        {"what the user typed before the change opened is kept",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             f.setText(Field::Name, "Набрано");
             db.exec("update abitur set name='Другое' where kod_id=3;");
             f.change();
             EXPECT_EQ(f.text(Field::Name), "Набрано");
             f.saveChange();
         },
         "", false, "Набрано"},
        {"a change does not open on an applicant deleted meanwhile",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             db.exec("delete from abitur where kod_id=3;");
             f.change();
         },
         "больше нет", false, ""},
        {"a row changed between opening and saving is refused and the change stays open",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             f.change();
             f.setText(Field::Name, "Моё");
             db.exec("update abitur set name='Другое' where kod_id=3;");
             f.saveChange();
             EXPECT_EQ(f.text(Field::Name), "Моё") << "nothing typed is lost";
         },
         "не сохранен", true, "Другое"},
        {"a row deleted between opening and saving is refused",
         [](RegisterForm &f, TestSupport::TestDatabase &db) {
             f.change();
             db.exec("delete from abitur where kod_id=3;");
             f.saveChange();
         },
         "не сохранен", true, ""},
    };
    for (const auto &c : cases) {
        TestSupport::TestDatabase fresh{25};
        App::ProgramState s;
        TestSupport::ScriptedMessageBox b;
        fresh.open(s.cnBase);
        RegisterForm f(s, b);
        f.load();
        f.setPosition(3);
        c.steps(f, fresh);
        if (*c.message) {
            ASSERT_EQ(b.shown().size(), 1u) << c.name << ": " << b.texts().join("\n").toStdString();
            EXPECT_TRUE(b.shown()[0].text.contains(QString::fromUtf8(c.message))) << c.name << ": "
                                                                                    << b.shown()[0].text.toStdString();
        } else {
            EXPECT_TRUE(b.shown().empty()) << c.name << ": " << b.texts().join("\n").toStdString();
        }
        EXPECT_EQ(!f.browsing() && f.controls().ok, c.changing) << c.name;
        Store::Connection other;
        fresh.open(other);
        Store::Recordset rs;
        rs.open("select name, kod_oplat from abitur where kod_id=3;", other, Store::Option::OpenStatic,
                Store::Option::LockReadOnly, Store::Option::CmdText);
        EXPECT_EQ(rs.eof() ? std::string() : rs.field(0).toText(), c.storedName) << c.name;
    }
}

} // namespace
