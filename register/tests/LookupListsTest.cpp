// The main window's choice lists: filling, the current codes and the specialty cascade.
#include "RegisterFixture.h"

#ifndef _WIN32
#include "store/testing/LoopbackRelay.h"
#endif

#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace RegisterTest;

namespace {

// Checks how the choice lists are filled, which code each choice leaves in the form, and how
// picking a faculty refills the specialties. Each test calls load() itself, so that it can change
// the tables first. pick() then acts as the user, and the results are read from the lists, the
// form's codes and the stored rows.
struct LookupListsTest : RegisterTestBase {
    // A user's pick: the list's choice handler runs also for the entry already selected.
    void pick(const char *name, int p)
    {
        // setCurrentIndex alone does not emit activated, which Qt keeps for the user's own choice,
        // so the signal is sent by hand. It is sent even when the index stays the same.
        list(name)->setCurrentIndex(p);
        emit list(name)->activated(p);
    }
};

TEST_F(LookupListsTest, listsHoldTheirTablesInLoadOrderWithTheFirstChosen)
{
    load();
    const struct {
        const char *list;
        QStringList entries;
    } lists[] = {
        {"cboFacultet", {"Филологический", "Экономический", "Юридический"}},
        {"cboLang", {"рус", "кырг"}},
        {"cboForm", {"дневная", "заочная"}},
        {"cboPlata", {"бюджет", "контракт"}},
        {"cboPrikaz", {"12-к", "15-к"}},
    };
    for (const auto &l : lists) {
        QStringList entries;
        for (int i = 0; i < list(l.list)->count(); ++i)
            entries << list(l.list)->itemText(i);
        EXPECT_EQ(entries, l.entries) << l.list;
        EXPECT_EQ(list(l.list)->listIndex(), 0) << l.list;
    }
    // Specialty entries join two parts with a hyphen.
    EXPECT_EQ(list("cboSpec")->itemText(0), "050301-Русский язык и литература");
    // These are codes from the tables, not list positions: entry 0 carries code 1.
    EXPECT_EQ(window->form().kodOtdel(), 1);
    EXPECT_EQ(window->form().kodForm(), 1);
    EXPECT_EQ(window->form().kodOplat(), 1);
    EXPECT_EQ(window->form().kodIdp(), 1);
}

TEST_F(LookupListsTest, pickingAFacultyReplacesTheSpecialtiesAndChoosesTheFirst)
{
    load();
    pick("cboFacultet", 1);
    EXPECT_EQ(window->form().kodFac(), 2);
    EXPECT_EQ(window->form().specialtyQuery(),
              "select kod_spec, name_spec, shifr_spec from spec where kod_fac=2 order by spec.kod_spec;");
    ASSERT_EQ(list("cboSpec")->count(), 2);
    EXPECT_EQ(specialties().kod[1], 21);
    EXPECT_EQ(specialties().kod[2], 22);
    EXPECT_EQ(list("cboSpec")->listIndex(), 0);
    EXPECT_EQ(window->form().kodSpec(), "21");
    pick("cboSpec", 1);
    EXPECT_EQ(window->form().kodSpec(), "22");
    pick("cboFacultet", 1); // the same faculty again still runs the cascade
    EXPECT_EQ(window->form().kodSpec(), "21");
}

TEST_F(LookupListsTest, aFacultyWithoutSpecialtiesOffersNoneAndANewApplicantGetsNone)
{
    db.exec("insert into facultet values (4, 'Новый');");
    load();
    pick("cboFacultet", 3);
    EXPECT_EQ(window->form().kodFac(), 4);
    EXPECT_EQ(list("cboSpec")->count(), 0);
    EXPECT_EQ(specialties().count, 0);
    EXPECT_EQ(window->form().kodSpec(), "11");
    EXPECT_TRUE(box.texts().isEmpty());

    button("cmdAdd")->click();
    text("txtKolBal")->setText("150");
    button("cmdUpdate")->click();
    EXPECT_EQ(stored(26, "kod_fac"), Store::Value(4));
    EXPECT_TRUE(stored(26, "kod_spec").isNull());
}

TEST_F(LookupListsTest, aReferenceTableWithoutRowsIsReportedAndTheOthersLoad)
{
    db.exec("delete from tb_prikaz;");
    load();
    EXPECT_EQ(box.shown().size(), 2u); // the loader and the filler, each through the error reporter
    for (const auto &shown : box.shown())
        EXPECT_EQ(shown.title, "Kerlan");
    // Only the list of the emptied table stays empty. The other lists and the register itself
    // still open.
    EXPECT_EQ(list("cboPrikaz")->count(), 0);
    EXPECT_EQ(list("cboPlata")->count(), 2);
    EXPECT_EQ(counter(), "Запись: 1 из 25");
}

// What the window shows: the counter, the fields and every list with its entries and the entry
// chosen.
QStringList shown(LookupListsTest &t)
{
    QStringList shown{t.counter(), t.fields().join('|')};
    for (const char *name : {"cboFacultet", "cboSpec", "cboLang", "cboForm", "cboPlata", "cboPrikaz"}) {
        QStringList entries;
        for (int i = 0; i < t.list(name)->count(); ++i)
            entries << t.list(name)->itemText(i);
        shown << QString("%1: %2 [%3]").arg(name, entries.join(", ")).arg(t.list(name)->listIndex());
    }
    return shown;
}

QStringList shownAt(LookupListsTest &t, int position)
{
    t.hBase()->setValue(position);
    return shown(t);
}

void addSpecialty(const Store::Connection &connection, int kodSpec, const char *name, int kodFac)
{
    Store::Recordset rs;
    rs.open("select * from spec order by kod_spec", connection, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.addNew();
    rs.setField("kod_spec", Store::Value(kodSpec));
    rs.setField("name_spec", Store::Value(name));
    rs.setField("shifr_spec", Store::Value("000000"));
    rs.setField("kod_fac", Store::Value(kodFac));
    rs.update();
}

// Each faculty's specialties are read at its first showing after the register was read: moving on
// to applicants of the same and of other faculties shows exactly what it showed, with the table
// gone meanwhile, and on a server sends nothing at all.
TEST_F(LookupListsTest, movingBetweenApplicantsReadsEachFacultysSpecialtiesOnlyAtItsFirstShowing)
{
#ifndef _WIN32
    std::unique_ptr<TestSupport::LoopbackRelay> relay;
    if (db.backend() == TestSupport::Backend::Server) {
        relay = std::make_unique<TestSupport::LoopbackRelay>(db.serverLogin().connectionString);
        Store::ServerLogin login = db.serverLogin();
        login.connectionString = relay->relayed(login.connectionString);
        state.cnBase.openServer(login);
    }
#endif
    load();
    QList<QStringList> before;
    for (int position = 1; position <= 5; ++position) // faculties 1, 1, 2, 2, 3
        before << shownAt(*this, position);
    db.exec("ALTER TABLE spec RENAME TO spec_away");
#ifndef _WIN32
    const int exchanges = relay ? relay->exchanges() : 0;
#endif
    for (const int position : {4, 1, 5, 2, 3, 1, 2})
        EXPECT_EQ(shownAt(*this, position), before[position - 1]) << position;
    grid()->setCurrentIndex(grid()->model()->index(4, 0)); // a pick in the grid
    EXPECT_EQ(shown(*this), before[4]);
#ifndef _WIN32
    if (relay) {
        EXPECT_EQ(relay->exchanges(), exchanges);
    }
#endif
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    db.exec("ALTER TABLE spec_away RENAME TO spec");
}

// A specialty this desk adds shows at the next showing of its faculty; one another desk adds shows
// after «Сброс», as other desks' applicants do.
TEST_F(LookupListsTest, aSpecialtyThisDeskAddsShowsAtOnceAndOneAnotherDeskAddsAfterTheReset)
{
    load();
    addSpecialty(state.cnBase, 13, "Лингвистика", 1);
    hBase()->setValue(2);
    EXPECT_EQ(list("cboSpec")->count(), 3);
    EXPECT_EQ(list("cboSpec")->itemText(2), "000000-Лингвистика");

    hBase()->setValue(3);
    db.exec("INSERT INTO spec VALUES (23, 'Менеджмент', '080507', 2)");
    hBase()->setValue(4);
    EXPECT_EQ(list("cboSpec")->count(), 2) << "the register never moves under the clerk's hands";
    window->openFormKerlan(); // «Сброс»
    hBase()->setValue(4);
    ASSERT_EQ(list("cboSpec")->count(), 3);
    EXPECT_EQ(list("cboSpec")->itemText(2), "080507-Менеджмент");
    EXPECT_EQ(list("cboSpec")->listIndex(), 1) << "his own specialty, 22";
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
}

// A faculty whose specialties could not be read keeps nothing: told once while the failure lasts,
// read again at the next showing, and then shown as stored.
TEST_F(LookupListsTest, specialtiesThatCouldNotBeReadAreReadAgainAtTheNextMove)
{
    load(); // faculty 1 shown and kept
    db.exec("ALTER TABLE spec RENAME TO spec_away");
    hBase()->setValue(3);
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(list("cboSpec")->count(), 0);
    hBase()->setValue(4);
    hBase()->setValue(1);
    EXPECT_EQ(list("cboSpec")->count(), 2) << "faculty 1 was kept";
    hBase()->setValue(4);
    EXPECT_EQ(box.shown().size(), 1u) << "told once";
    db.exec("ALTER TABLE spec_away RENAME TO spec");
    hBase()->setValue(3);
    ASSERT_EQ(list("cboSpec")->count(), 2);
    EXPECT_EQ(list("cboSpec")->itemText(0), "080105-Финансы и кредит");
    EXPECT_EQ(list("cboSpec")->listIndex(), 0);
    EXPECT_EQ(box.shown().size(), 1u);
}

} // namespace

namespace {

TEST_F(LookupListsTest, aWheelPassingOverAListPicksNothingUntilTheListHasTheFocus)
{
    load();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    Shared::ChoiceList *faculty = list("cboFacultet");
    QSignalSpy chosen(faculty, &Shared::ChoiceList::chosen);
    auto wheel = [&] {
        QWheelEvent event(QPointF(5, 5), faculty->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(faculty, &event);
    };
    wheel();
    EXPECT_EQ(faculty->currentIndex(), 0);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_FALSE(faculty->hasFocus());
    faculty->setFocus();
    ASSERT_TRUE(faculty->hasFocus());
    wheel();
    EXPECT_EQ(faculty->currentIndex(), 1);
}

} // namespace
