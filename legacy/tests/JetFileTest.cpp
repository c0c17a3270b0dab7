/*
 * Checks the Jet reader against two fixture databases, one Jet 3 and one Jet 4, and against files
 * made on the spot that it must refuse. Table lists, column descriptions and row values are
 * compared with fixed expectations, and the date and currency conversions are also called directly
 * with tables of cases. The helpers at the top read a table into memory and find rows and columns
 * in it; a lookup that finds nothing records a test failure itself.
 */
#include "legacy/JetFile.h"
#include "store/Error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using Store::Value;

// These constants are initialised in the order written, so kFixtures has to stay ahead of the two
// built from it.
const std::string kFixtures = KERLAN_JET_FIXTURES;
const std::string kNwind = kFixtures + "/nwind.mdb";
const std::string kDates = kFixtures + "/DateTestDatabase.mdb";

// Opened as binary so that no byte is translated on the way. A file that cannot be opened gives an
// empty string, on which the at() in jetVersion throws.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The Jet version a file's header gives (its byte at 0x14: 0 for Jet 3, 1 for Jet 4).
int jetVersion(const std::string &path)
{
    return fileBytes(path).at(0x14) + 3;
}

std::vector<std::vector<Value>> allRows(const Legacy::JetFile &file, const std::string &table)
{
    std::vector<std::vector<Value>> rows;
    file.readRows(table, [&](const std::vector<Value> &row) { rows.push_back(row); });
    return rows;
}

// Looks a row up by the value of its first column.
std::vector<Value> rowWithKey(const std::vector<std::vector<Value>> &rows, const Value &key)
{
    for (const auto &row : rows) {
        if (row.at(0) == key)
            return row;
    }
    // The empty row returned next makes the caller's at() throw, so the test ends instead of
    // comparing a wrong row.
    ADD_FAILURE() << "no row with key " << key.toText();
    return {};
}

int columnIndex(const Legacy::JetTable &table, const std::string &name)
{
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == name)
            return static_cast<int>(i);
    }
    ADD_FAILURE() << "no column " << name << " in " << table.name;
    // The failure is already recorded; 0 only lets the caller go on, and what it then compares
    // comes from the first column.
    return 0;
}

// Facts about the fixtures, established once by reading the files and from the published
// contents of the Northwind sample.
TEST(JetFileTest, listsTheUserTablesOfAJet3FileWithTheirRowCounts)
{
    const Legacy::JetFile file(kNwind, 1252);
    EXPECT_EQ(jetVersion(kNwind), 3);
    const std::map<std::string, std::size_t> expected = {
        {"Categories", 8}, {"Customers", 91}, {"Employees", 9},  {"Order Details", 2155}, {"Orders", 830},
        {"Products", 77},  {"Shippers", 3},   {"Suppliers", 29}, {"Umsätze", 830}, // a name outside ASCII, in the
                                                                                   // file's code page 1252
    };
    std::map<std::string, std::size_t> found;
    for (const auto &table : file.tables()) {
        EXPECT_NE(table.name.rfind("MSys", 0), 0u) << "system table listed: " << table.name;
        found[table.name] = allRows(file, table.name).size();
    }
    EXPECT_EQ(found, expected);
    // The map would merge two tables of the same name, so the number of tables is checked on its
    // own.
    EXPECT_EQ(file.tables().size(), 9u);
}

TEST(JetFileTest, describesColumnsWithTheirJetTypes)
{
    const Legacy::JetFile file(kNwind, 1252);
    struct Case {
        const char *table, *column, *type;
        int size;
        bool readable;
    };
    const Case cases[] = {
        {"Customers", "CustomerID", "Text", 5, true},
        {"Products", "UnitPrice", "Currency", 8, true},
        {"Products", "Discontinued", "Yes/No", 0, true},
        {"Order Details", "Quantity", "Integer", 2, true},
        {"Order Details", "Discount", "Single", 4, true},
        {"Orders", "OrderDate", "Date/Time", 8, true},
        {"Employees", "Notes", "Memo", 0, true},
        {"Employees", "Photo", "OLE Object", 0, false},
        {"Employees", "ReportsTo", "Long Integer", 4, true},
    };
    for (const Case &c : cases) {
        const Legacy::JetTable *table = file.findTable(c.table);
        // Ends the test at a missing table, since the pointer is used on the next line.
        ASSERT_NE(table, nullptr) << c.table;
        const auto &column = table->columns.at(static_cast<std::size_t>(columnIndex(*table, c.column)));
        EXPECT_EQ(column.type, c.type) << c.table << "." << c.column;
        EXPECT_EQ(column.size, c.size) << c.table << "." << c.column;
        EXPECT_EQ(column.readable, c.readable) << c.table << "." << c.column;
    }
    // Compares addresses: both spellings must lead to the same table object.
    EXPECT_EQ(file.findTable("customers"), file.findTable("Customers")) << "letter case is ignored";
    EXPECT_EQ(file.findTable("MSysObjects"), nullptr);
}

TEST(JetFileTest, readsValuesOfEveryKindAsStoreValues)
{
    const Legacy::JetFile file(kNwind, 1252);
    const auto customers = allRows(file, "Customers");
    const auto products = allRows(file, "Products");
    const auto details = allRows(file, "Order Details");
    const auto employees = allRows(file, "Employees");
    const Legacy::JetTable &c = *file.findTable("Customers");
    const Legacy::JetTable &p = *file.findTable("Products");
    const Legacy::JetTable &e = *file.findTable("Employees");

    const auto alfki = rowWithKey(customers, Value("ALFKI"));
    EXPECT_EQ(alfki.at(columnIndex(c, "CompanyName")), Value("Alfreds Futterkiste"));
    EXPECT_EQ(alfki.at(columnIndex(c, "Region")), Value()) << "an empty field reads as Null";
    EXPECT_EQ(rowWithKey(customers, Value("ANATR")).at(columnIndex(c, "City")), Value("México D.F."));

    struct Product {
        int id;
        const char *name;
        Value price; // Currency, exact decimal text
        int discontinued;
    };
    // Currency comes as text without trailing zeros, 18 and not 18.0000, and a Yes/No field as the
    // number 1 or 0.
    const Product cases[] = {
        {1, "Chai", Value("18"), 0},
        {5, "Chef Anton's Gumbo Mix", Value("21.35"), 1},
        {28, "Rössle Sauerkraut", Value("45.6"), 1},
        {29, "Thüringer Rostbratwurst", Value("123.79"), 1},
        {38, "Côte de Blaye", Value("263.5"), 0},
    };
    for (const Product &want : cases) {
        const auto row = rowWithKey(products, Value(want.id));
        EXPECT_EQ(row.at(columnIndex(p, "ProductName")), Value(want.name));
        EXPECT_EQ(row.at(columnIndex(p, "UnitPrice")), want.price) << want.name;
        EXPECT_EQ(row.at(columnIndex(p, "Discontinued")), Value(want.discontinued)) << want.name;
        EXPECT_EQ(row.at(0).type(), Value::Type::Integer);
    }

    // Order 10250, product 51: 42.40 at a discount of 0.15 (a Single, read as the decimal it shows).
    bool seen = false;
    // A row here is told by order and product together, while rowWithKey looks at the first column
    // only. Without seen the test would pass if the row were never met, as the checks inside would
    // not run.
    for (const auto &row : details) {
        if (row.at(0) == Value(10250) && row.at(1) == Value(51)) {
            EXPECT_EQ(row.at(2), Value("42.4"));
            EXPECT_EQ(row.at(3), Value(35));
            // A Single holds 0.15 as about 0.150000006; simply widened to a double, it would not
            // equal 0.15.
            EXPECT_EQ(row.at(4), Value(0.15));
            seen = true;
        }
    }
    EXPECT_TRUE(seen);

    const auto davolio = rowWithKey(employees, Value(1));
    EXPECT_EQ(davolio.at(columnIndex(e, "LastName")), Value("Davolio"));
    EXPECT_EQ(davolio.at(columnIndex(e, "BirthDate")), Value("1948-12-08"));
    EXPECT_EQ(davolio.at(columnIndex(e, "HireDate")), Value("1992-05-01"));
    EXPECT_EQ(davolio.at(columnIndex(e, "Address")), Value("507 - 20th Ave. E.\r\nApt. 2A"));
    EXPECT_EQ(davolio.at(columnIndex(e, "Photo")), Value()) << "OLE objects are not read";
    EXPECT_EQ(davolio.at(columnIndex(e, "Notes")).toText().rfind("Education includes a BA in psychology", 0), 0u);
}

TEST(JetFileTest, decodesJet3TextsInTheGivenCodePageWith1251ByDefault)
{
    // The byte 0xE4 is "ä" in code page 1252 and "д" in 1251.
    EXPECT_NE(Legacy::JetFile(kNwind).findTable("Umsдtze"), nullptr);
    EXPECT_NE(Legacy::JetFile(kNwind, 1252).findTable("Umsätze"), nullptr);
    // An unknown code page is refused by the constructor, before any table is asked for.
    EXPECT_THROW(Legacy::JetFile(kNwind, 99999), Store::Error);
}

TEST(JetFileTest, readsJet4TextsAndDatesFarOutsideTheUsualRange)
{
    const Legacy::JetFile file(kDates);
    EXPECT_EQ(jetVersion(kDates), 4);
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(file.tables().size(), 1u);
    const Legacy::JetTable &t = file.tables().front();
    EXPECT_EQ(t.name, "DateTest");
    const auto rows = allRows(file, "DateTest");
    ASSERT_EQ(rows.size(), 6u);
    struct Case {
        int id;
        const char *dateTime, *date, *time, *longText, *shortText;
    };
    // Rows 3 and 4 have a different year in each date column, so columns taken in the wrong order
    // would show. The fixture has six rows, and five of them are compared here.
    const Case cases[] = {
        {1, "2021-12-02", "2021-12-02", "2021-12-02", "Hello", "Hello"},
        {2, "9999-01-01", "9999-01-01", "9999-01-01", "Year 9999", "Year 1999"},
        {3, "1898-01-01", "1899-01-01", "1900-01-01", "Pre-1900 years", "Pre-1900 years"},
        {4, "0632-01-01", "0633-01-01", "0634-01-01", "Pre-1000 years", "Pre-1000 years"},
        {6, "2021-12-02", "2021-12-02", "2021-12-02", "New line\r\nin field", "No new line"},
    };
    for (const Case &c : cases) {
        const auto row = rowWithKey(rows, Value(c.id));
        EXPECT_EQ(row.at(columnIndex(t, "DateTimeCol")), Value(c.dateTime)) << c.id;
        EXPECT_EQ(row.at(columnIndex(t, "DateCol")), Value(c.date)) << c.id;
        EXPECT_EQ(row.at(columnIndex(t, "TimeCol")), Value(c.time)) << c.id;
        EXPECT_EQ(row.at(columnIndex(t, "LongTextCol")), Value(c.longText)) << c.id;
        EXPECT_EQ(row.at(columnIndex(t, "ShortTextCol")), Value(c.shortText)) << c.id;
    }
}

TEST(JetFileTest, convertsJetDateNumbersToIsoText)
{
    struct Case {
        double days;
        const char *iso;
    };
    // The whole part counts days from 1899-12-30 and the fraction is the time of day. For -1.25
    // the day is -1, 29 December, and .25 adds six hours. 45000.99999999 is less than a
    // millisecond short of midnight and moves to the next day. Midnight is written without a time.
    const Case cases[] = {
        {0, "1899-12-30"},
        {2, "1900-01-01"},
        {60, "1900-02-28"}, // no 29 February 1900, unlike spreadsheet day numbers
        {36526.5, "2000-01-01T12:00:00"},
        {-1.25, "1899-12-29T06:00:00"}, // before 1899-12-30 the time still counts forward
        {-0.5, "1899-12-30T12:00:00"},
        {45000.99999999, "2023-03-16"}, // rounds to the next midnight
        {-657434, "0100-01-01"},        // the first day Jet allows
        {2958465.999988426, "9999-12-31T23:59:59"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Legacy::jetDateToIso(c.days), c.iso) << c.days;
}

TEST(JetFileTest, convertsCurrencyToExactDecimalText)
{
    struct Case {
        std::int64_t units;
        const char *text;
    };
    // A unit is a ten-thousandth: 213500 is 21.3500 and loses its trailing zeros. INT64_MIN has no
    // positive counterpart in 64 bits, so a conversion that simply changed the sign would overflow
    // on it.
    const Case cases[] = {
        {0, "0"},
        {5, "0.0005"},
        {-5, "-0.0005"},
        {213500, "21.35"},
        {180000, "18"},
        {INT64_MAX, "922337203685477.5807"}, // more digits than a double holds
        {INT64_MIN, "-922337203685477.5808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Legacy::jetCurrencyToText(c.units), c.text) << c.units;
}

TEST(JetFileTest, refusesWhatIsNotAReadableJetFileWithAClearMessage)
{
    // The process number in the name keeps test runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("kerlan-jet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string sqlite = (dir / "pk_base.mdb").string();
    // The name ends in .mdb but the contents begin as SQLite, so the extension alone must not be
    // enough. The temporary stream closes at the end of the statement, before the reader opens the
    // file.
    std::ofstream(sqlite, std::ios::binary) << "SQLite format 3" << std::string(5000, '\0');
    const std::string cut = (dir / "cut.mdb").string();
    // Keeps the first 4096 bytes, so the file begins as a real Jet file and then ends too early.
    // For this case the message must at least name the path.
    std::ofstream(cut, std::ios::binary) << fileBytes(kNwind).substr(0, 4096);
    struct Case {
        std::string path, message;
    };
    const Case cases[] = {
        {(dir / "absent.mdb").string(), "Не найден файл"},
        {dir.string(), "находится папка"},
        {sqlite, "не является базой данных Microsoft Jet"},
        {cut, cut},
    };
    for (const Case &c : cases) {
        try {
            // The rows are read inside the try as well, since a cut file may fail on opening or
            // only later, and either is accepted.
            const Legacy::JetFile file(c.path);
            for (const auto &table : file.tables())
                file.readRows(table.name, [](const std::vector<Value> &) {});
            ADD_FAILURE() << "accepted " << c.path;
        } catch (const Store::Error &e) {
            // Only a part of the message is compared. The expected words are Russian, so the test
            // depends on the language the messages come in.
            EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(JetFileTest, leavesTheFileByteForByteUnchanged)
{
    const std::string before = fileBytes(kNwind);
    {
        // The inner block destroys the JetFile before the second reading, so a write made on
        // closing would be noticed too.
        const Legacy::JetFile file(kNwind);
        for (const auto &table : file.tables())
            file.readRows(table.name, [](const std::vector<Value> &) {});
        // An unknown table has to raise an error and not pass for an empty one.
        EXPECT_THROW(file.readRows("NoSuchTable", [](const std::vector<Value> &) {}), Store::Error);
    }
    EXPECT_EQ(fileBytes(kNwind), before);
}

} // namespace
