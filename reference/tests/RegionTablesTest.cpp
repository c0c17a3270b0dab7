/*
 * Checks the query texts and the opening steps of the region and district tables without a window.
 * Failures are provoked by the state of the tables and the connection: districts are opened before
 * the regions, then again after the connection is closed, and a region is chosen while no list of
 * regions has been loaded.
 */
#include "reference/RegionTables.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "testsupport/TestDatabase.h"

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
