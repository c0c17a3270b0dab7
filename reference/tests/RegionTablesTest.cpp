#include "reference/RegionTables.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Reference;
using TestSupport::TestDatabase;

TEST(RegionTablesTest, shouldBuildTheDistrictQueryOfTheChosenRegion)
{
    EXPECT_EQ(districtQuery(7), "select * from raion where raion.kod_obl=7 order by raion;");
    EXPECT_EQ(districtQuery(-12), "select * from raion where raion.kod_obl=-12 order by raion;");
    EXPECT_EQ(kRegionQuery, "select * from oblasti order by obl;");
}

TEST(RegionTablesTest, shouldSkipEachFailingStepOfOpeningTheDistrictsAndGoOn)
{
    TestDatabase db{0};
    // The district carries region code 0, the code that chooseRegion(-1) leaves current, so the
    // query has one row to find.
    db.exec("INSERT INTO raion VALUES (5, 'Без области', 0)");
    Store::Connection cn;
    db.open(cn);
    RegionTables tables(cn);
    tables.chooseRegion(-1); // nothing chosen: code 0
    EXPECT_EQ(tables.curKodObl(), 0);

    // The regions were never opened, so the copy of them fails; the districts open all the same.
    int assigned = 0;
    tables.openDistricts([&] { ++assigned; });
    EXPECT_EQ(assigned, 1);
    ASSERT_EQ(tables.rsRaion()->state(), Store::Option::StateOpen);
    EXPECT_EQ(tables.rsRaion()->field("raion").toText(), "Без области");
    EXPECT_EQ(tables.rsRaion()->cursorLocation(), Store::Option::UseServer);
    EXPECT_EQ(tables.rsRaion()->cursorType(), Store::Option::OpenKeyset);

    // With the connection closed the open fails; the last step still runs.
    cn.close();
    tables.openDistricts([&] { ++assigned; });
    EXPECT_EQ(assigned, 2);
    EXPECT_EQ(tables.rsRaion()->state(), Store::Option::StateClosed);
}

TEST(RegionTablesTest, shouldRefuseAListPositionWithoutARegion)
{
    TestDatabase db{0};
    Store::Connection cn;
    db.open(cn);
    RegionTables tables(cn);
    try {
        // Position 0 has no code behind it while no regions are loaded, whereas -1 is accepted
        // above as no choice.
        tables.chooseRegion(0);
        FAIL() << "no error";
    } catch (const Store::Error &e) {
        EXPECT_EQ(e.number(), Store::ErrorNumber::OutOfRange);
    }
}

// A write refused because the row changed elsewhere: the form ends the edit, keeps the row's code
// (to find it again) and names each typed text that is not what the row stores; a delete loses
// no text. The message says which row was not written and lists what was lost.
TEST(RegionTablesTest, shouldTellWhatATypedRowRefusedAsChangedElsewhereLoses)
{
    TestDatabase db{0};
    db.exec("DELETE FROM raion");
    db.exec("DELETE FROM oblasti");
    db.exec("INSERT INTO oblasti VALUES (1, 'Ошская')");
    db.exec("INSERT INTO oblasti VALUES (2, 'Нарынская')");
    Store::Connection cn;
    db.open(cn);
    RegionTables tables(cn);
    tables.openRegions();
    Store::Recordset &rs = *tables.rsObl();
    const struct {
        const char *name;
        QString code, name_;
        bool deleting;
        QStringList lost;
    } cases[] = {
        {"the name retyped", "2", "Нарын", false, {"Область «Нарын»"}},
        {"the code and the name retyped", "7", "Нарын", false, {"Код области «7»", "Область «Нарын»"}},
        {"nothing retyped", "2", "Нарынская", false, {}},
        {"a delete", "7", "Нарын", true, {}},
    };
    for (const auto &c : cases) {
        rs.moveFirst(); // 2 Нарынская: the regions are in name order
        rs.setField("obl", Store::Value(std::string("Нарын")));
        const RefusedRow refused =
            abandonRefusedRow(rs, {{"Код области", c.code, "kod_obl"}, {"Область", c.name_, "obl"}}, c.deleting);
        EXPECT_FALSE(rs.editing()) << c.name;
        EXPECT_EQ(refused.code, Store::Value(2)) << c.name;
        EXPECT_EQ(refused.lost, c.lost) << c.name;
    }
    EXPECT_EQ(rowChangedMessage(RegionRows::Regions, false, {"Область «Нарын»"}),
              "Область не сохранена: пока окно показывало её, её изменили или удалили на другом рабочем месте или в "
              "другом окне; ничего не записано. Окно показывает области такими, как они сохранены сейчас.\n"
              "Не сохранено из введённого вами: Область «Нарын».");
    EXPECT_TRUE(
        rowChangedMessage(RegionRows::Districts, true, {}).startsWith("Район не удалён: пока окно показывало его"));

    // The region shown afterwards is the one with the same code while it is stored.
    db.exec("DELETE FROM oblasti WHERE kod_obl=2");
    tables.openRegions();
    EXPECT_TRUE(tables.findRegion(Store::Value(1)));
    EXPECT_EQ(tables.rsObl()->field("obl").toText(), "Ошская");
    EXPECT_FALSE(tables.findRegion(Store::Value(2)));
}
