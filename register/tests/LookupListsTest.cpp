// The main window's choice lists: filling, the current codes and the specialty cascade.
#include "RegisterFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace RegisterTest;

namespace {

struct LookupListsTest : RegisterTestBase {
    // A user's pick: the list's choice handler runs also for the entry already selected.
    void pick(const char *name, int p)
    {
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
    EXPECT_EQ(list("cboSpec")->itemText(0), "050301-Русский язык и литература");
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
    EXPECT_EQ(list("cboPrikaz")->count(), 0);
    EXPECT_EQ(list("cboPlata")->count(), 2);
    EXPECT_EQ(counter(), "Запись: 1 из 25");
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
