/*
 * Reads the user tables of a Jet database through libmdb and turns each stored field into a
 * Store::Value. The JetFile constructor loads the whole file into memory, checks its signature,
 * opens a libmdb handle on it, sets the text converters and then lists the tables with their
 * columns. readRows later opens a fresh definition of one table, walks its rows and passes each
 * through fieldValue to the caller's callback. The handle, the bytes behind it and the catalog
 * entries live together in Data, and the helpers at the top convert dates, currency and numbers
 * without using libmdb's display formats.
 */
#include "legacy/JetFile.h"

#include "errors/Language.h"
#include "store/Error.h"
#include "store/TextFold.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mdbtools.h>
#include <utility>

namespace Legacy {

namespace {
const char *const kSource = "Kerlan.Legacy";

[[noreturn]] void raise(const std::string &description)
{
    throw Store::Error(Store::ErrorNumber::ProviderError, description, kSource);
}

// Going through u8string tells the path that the bytes are UTF-8. A plain std::string would be
// read in the platform's narrow encoding, which on Windows breaks Cyrillic names.
std::filesystem::path utf8Path(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// libmdb hands out texts it allocated with GLib.
struct GFree {
    void operator()(char *p) const { g_free(p); }
};
// Takes ownership of the text and frees it even if copying it throws; a null pointer gives an
// empty string.
std::string takeText(char *text)
{
    std::unique_ptr<char, GFree> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

struct TableFree {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableFree>;

std::string typeName(int type)
{
    switch (type) {
    case MDB_BOOL:
        return "Yes/No";
    case MDB_BYTE:
        return "Byte";
    case MDB_INT:
        return "Integer";
    case MDB_LONGINT:
        return "Long Integer";
    case MDB_MONEY:
        return "Currency";
    case MDB_FLOAT:
        return "Single";
    case MDB_DOUBLE:
        return "Double";
    case MDB_DATETIME:
        return "Date/Time";
    case MDB_BINARY:
        return "Binary";
    case MDB_TEXT:
        return "Text";
    case MDB_OLE:
        return "OLE Object";
    case MDB_MEMO:
        return "Memo";
    case MDB_REPID:
        return "Replication ID";
    case MDB_NUMERIC:
        return "Decimal";
    case MDB_COMPLEX:
        return "Attachment";
    default:
        return "Unknown (" + std::to_string(type) + ")";
    }
}

// Lists the types whose values are not converted. fieldValue returns Null for them, and the
// constructor passes the same answer on in each column's readable flag, so a type moved in or out
// here also needs its case in fieldValue.
bool isReadable(int type)
{
    switch (type) {
    case MDB_BINARY:
    case MDB_OLE:
    case MDB_COMPLEX:
        return false;
    default:
        return true;
    }
}

// Builds the number from the highest byte down, then copies the sign bit upwards. The two bytes FE
// FF give 0xFFFE; the top bit is set, so all bits above the sixteenth are filled and the result is
// -2. Eight bytes skip this step, because they fill the value already and a shift by 64 is
// undefined.
std::int64_t littleEndian(const unsigned char *p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    if (bytes < 8 && (p[bytes - 1] & 0x80))
        v |= ~std::uint64_t{0} << (8 * bytes); // sign-extend
    return static_cast<std::int64_t>(v);
}

// A decimal text without trailing zeros after the point ("12.3400" -> "12.34", "5.00" -> "5").
std::string trimDecimal(std::string text)
{
    // Without a point the zeros are part of the number: "100" must not become "1". With one,
    // "-0.00" is cut to "-0" and then becomes "0".
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // Not = "0": GCC 12's -Wrestrict takes a literal copied into a string for an overlap (PR 105651).
    if (text == "-0" || text.empty())
        text.assign(1, '0');
    return text;
}

// The float's shortest decimal form read back as a double, so 0.1f reads as 0.1 rather than
// 0.100000001490116.
double singleToDouble(float f)
{
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, written.ptr, d);
    return d;
}

// Valid for 0 to 99 only; larger values would give characters beyond the digits.
std::string twoDigits(int v)
{
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// Proleptic Gregorian calendar date of a count of days since 1970-01-01.
void civilFromDays(std::int64_t z, std::int64_t &year, int &month, int &day)
{
    // Moves day 0 to 0000-03-01. Years that start in March have their leap day last, so the month
    // lengths follow one formula. For 1970-01-01, z becomes 719468, which gives era 4, doe 135080,
    // yoe 369, doy 306 and mp 10: day 1, month 1, and year 369 + 1600 + 1 = 1970.
    z += 719468;
    // Division truncates towards zero, so negative counts are shifted first to round down; doe
    // then stays within 0 to 146096, the days of one 400-year cycle.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year counted from March, so they belong to the next calendar
    // year.
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

std::string jetDateToIso(double days)
{
    // Refuses NaN and infinities, and bounds the rest so that the conversion to a whole day number
    // below cannot overflow.
    if (!std::isfinite(days) || std::fabs(days) > 1e9)
        raise(Errors::inRunLanguage<std::string>("Недопустимое значение даты в файле: ",
                                                 "A date value the file may not hold: ") +
              std::to_string(days));
    const double whole = std::trunc(days);
    // The fraction counts forward from midnight even for negative days, hence the absolute value:
    // -1.25 is day -1 plus 0.25 of a day, or "1899-12-29T06:00:00".
    std::int64_t seconds = std::llround(std::fabs(days - whole) * 86400.0);
    std::int64_t dayNumber = static_cast<std::int64_t>(whole);
    if (seconds >= 86400) { // 23:59:59.5 and later round into the next day
        seconds -= 86400;
        dayNumber += 1;
    }
    std::int64_t year = 0;
    int month = 0, day = 0;
    civilFromDays(dayNumber - 25569, year, month, day); // 1899-12-30 is 25569 days before 1970-01-01
    std::string y = std::to_string(year < 0 ? -year : year);
    if (y.size() < 4)
        y.insert(0, 4 - y.size(), '0');
    // Texts are appended to a string, never a literal put before one: GCC 12's -Wrestrict takes
    // "literal" + std::string for an overlapping copy (PR 105651).
    std::string text = year < 0 ? "-" : "";
    text.append(y).append(1, '-').append(twoDigits(month)).append(1, '-').append(twoDigits(day));
    // A value at midnight, or one that rounds to it, gets the date alone: 0 gives "1899-12-30" and
    // 25569.5 gives "1970-01-01T12:00:00".
    if (seconds != 0) {
        const int s = static_cast<int>(seconds);
        text.append(1, 'T').append(twoDigits(s / 3600)).append(1, ':').append(twoDigits(s / 60 % 60));
        text.append(1, ':').append(twoDigits(s % 60));
    }
    return text;
}

std::string jetCurrencyToText(std::int64_t units)
{
    const bool negative = units < 0;
    // The magnitude of INT64_MIN does not fit in int64; unsigned arithmetic keeps it.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // The remainder loses its leading zeros as a number, so they are put back: 10050 units leave
    // 50, padded to "0050", and the result is "1.005" rather than "1.5".
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    std::string text = negative ? "-" : "";
    text.append(std::to_string(magnitude / 10000)).append(1, '.').append(fraction);
    return trimDecimal(std::move(text));
}

// Holds what must live as long as the open file. The catalog entries belong to the libmdb handle
// and are only borrowed here.
struct JetFile::Data {
    std::string path;
    std::vector<char> bytes; // libmdb reads the file from here; it must outlive the handle
    MdbHandle *mdb = nullptr;
    std::vector<JetTable> tables;
    std::vector<MdbCatalogEntry *> entries; // parallel to tables

    // The body runs before the members are destroyed, so bytes still exists while the handle
    // closes. It also runs when the JetFile constructor throws after opening the handle, since
    // Data is complete by then.
    ~Data()
    {
        if (mdb)
            mdb_close(mdb);
    }

    // Reads a new definition on each call and hands it to the caller, who must release it before
    // the handle closes. The index must be valid in both tables and entries, as the error text
    // uses the table's name.
    TablePtr openTable(std::size_t index) const
    {
        TablePtr table(mdb_read_table(entries[index]));
        if (!table || !mdb_read_columns(table.get()))
            raise(Errors::inRunLanguage(
                "Не удаётся прочитать описание таблицы " + tables[index].name + " в файле " + path + ".",
                "Cannot read the description of the table " + tables[index].name + " in the file " + path + "."));
        return table;
    }
};

namespace {

void useCodePage(MdbHandle *mdb, int codePage, const std::string &path)
{
    if (mdb->f->jet_version != MDB_VER_JET3)
        return; // Jet 4 and later store UCS-2
#if MDBTOOLS_H_HAVE_ICONV_H
    // Set the handle's converters directly rather than through libmdb's environment variable, which
    // would change the whole process.
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t in = iconv_open("UTF-8", name.c_str());
    iconv_t out = iconv_open(name.c_str(), "UTF-8");
    // Both converters are opened before the handle is touched, so an unknown code page releases
    // whichever one did open and leaves the handle's own pair in place.
    if (in == reinterpret_cast<iconv_t>(-1) || out == reinterpret_cast<iconv_t>(-1)) {
        if (in != reinterpret_cast<iconv_t>(-1))
            iconv_close(in);
        if (out != reinterpret_cast<iconv_t>(-1))
            iconv_close(out);
        raise(Errors::inRunLanguage(
            "Неизвестная кодовая страница " + std::to_string(codePage) + " для текстов файла " + path + ".",
            "An unknown code page " + std::to_string(codePage) + " for the texts of the file " + path + "."));
    }
    // Closes the handle's old converters first, as overwriting them would leak them; the new pair
    // then belongs to the handle.
    mdb_iconv_close(mdb);
    mdb->iconv_in = in;
    mdb->iconv_out = out;
#else
    (void)codePage;
    (void)path;
#endif
}

Store::Value fieldValue(MdbHandle *mdb, const MdbColumn *column, const MdbField &field)
{
    const bool absent = field.is_null != 0;
    // This must come before the test for absent values, or every "No" would read as Null instead
    // of 0.
    if (column->col_type == MDB_BOOL)
        return Store::Value(absent ? 0 : 1); // a Yes/No value is its bit in the row's null mask
    if (absent || !isReadable(column->col_type))
        return {};
    // field.start is an offset into the handle's page buffer, so the row's page must still be the
    // one loaded there.
    const unsigned char *p = mdb->pg_buf + field.start;
    switch (column->col_type) {
    case MDB_BYTE:
        return Store::Value(static_cast<std::int64_t>(p[0]));
    case MDB_INT:
        return Store::Value(littleEndian(p, 2));
    case MDB_LONGINT:
        return Store::Value(littleEndian(p, 4));
    case MDB_MONEY:
        // The 64-bit count becomes exact text; a double would lose digits of large amounts.
        return Store::Value(jetCurrencyToText(littleEndian(p, 8)));
    case MDB_FLOAT:
        return Store::Value(singleToDouble(mdb_get_single(mdb->pg_buf, field.start)));
    case MDB_DOUBLE:
        return Store::Value(mdb_get_double(mdb->pg_buf, field.start));
    case MDB_DATETIME:
        return Store::Value(jetDateToIso(mdb_get_double(mdb->pg_buf, field.start)));
    case MDB_NUMERIC:
        return Store::Value(
            trimDecimal(takeText(mdb_numeric_to_string(mdb, field.start, column->col_scale, column->col_prec))));
    case MDB_REPID:
        return Store::Value(takeText(mdb_uuid_to_string(mdb->pg_buf, field.start)));
    case MDB_TEXT:
    case MDB_MEMO:
        return Store::Value(takeText(mdb_col_to_string(mdb, mdb->pg_buf, field.start, column->col_type, field.siz)));
    default:
        return {};
    }
}

} // namespace

JetFile::JetFile(const std::string &path, int codePage) : m_data(std::make_unique<Data>())
{
    m_data->path = path;
    std::error_code ec;
    // The error_code form does not throw a filesystem exception, so a failed lookup is reported by
    // the raise below like the other failures.
    const auto status = std::filesystem::status(utf8Path(path), ec);
    if (!std::filesystem::exists(status))
        raise(Errors::inRunLanguage("Не найден файл " + path + ".", "The file " + path + " is not found."));
    if (std::filesystem::is_directory(status))
        raise(Errors::inRunLanguage("На месте файла " + path + " находится папка.",
                                    "A folder stands where the file " + path + " should be."));
    {
        std::ifstream in(utf8Path(path), std::ios::binary);
        if (!in)
            raise(Errors::inRunLanguage("Нет доступа на чтение к файлу " + path + ".",
                                        "No permission to read the file " + path + "."));
        m_data->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            raise(Errors::inRunLanguage("Ошибка чтения файла " + path + ".", "Reading the file " + path + " failed."));
    }
    const auto &bytes = m_data->bytes;
    // The size is tested first, so the comparisons of 15 characters at offset 4 stay inside the
    // bytes read.
    if (bytes.size() < 4096 || (std::memcmp(bytes.data() + 4, "Standard Jet DB", 15) != 0 &&
                                std::memcmp(bytes.data() + 4, "Standard ACE DB", 15) != 0))
        raise(Errors::inRunLanguage("Файл " + path + " не является базой данных Microsoft Jet (Access).",
                                    "The file " + path + " is not a Microsoft Jet (Access) database."));

    // The handle reads straight from bytes, so the vector must not be changed or resized from here
    // on.
    m_data->mdb = mdb_open_buffer(m_data->bytes.data(), m_data->bytes.size(), MDB_NOFLAGS);
    if (!m_data->mdb)
        m_data->mdb = mdb_open(path.c_str(), MDB_NOFLAGS); // where the C library cannot read from memory
    if (!m_data->mdb)
        raise(Errors::inRunLanguage(
            "Не удаётся прочитать файл " + path + ": файл Microsoft Jet повреждён или его версия не поддерживается.",
            "Cannot read the file " + path + ": the Microsoft Jet file is damaged or its version is not supported."));
    MdbHandle *mdb = m_data->mdb;
    // Has to come before the catalog is read, because in a Jet 3 file the table and column names
    // are decoded by these converters too.
    useCodePage(mdb, codePage, path);

    GPtrArray *catalog = mdb_read_catalog(mdb, MDB_TABLE);
    if (!catalog)
        raise(Errors::inRunLanguage("Не удаётся прочитать список таблиц файла " + path + ".",
                                    "Cannot read the list of tables of the file " + path + "."));
    for (guint i = 0; i < catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        JetTable table;
        table.name = entry->object_name;
        // Table and entry are added before openTable is called, since it looks both up by index;
        // the two vectors must grow together.
        m_data->tables.push_back(table);
        m_data->entries.push_back(entry);
        TablePtr def = m_data->openTable(m_data->tables.size() - 1);
        for (guint c = 0; c < def->num_cols; ++c) {
            const auto *col = static_cast<const MdbColumn *>(g_ptr_array_index(def->columns, c));
            m_data->tables.back().columns.push_back(
                {col->name, typeName(col->col_type), col->col_size, isReadable(col->col_type)});
        }
    }
}

// Defaulted here, where Data is a complete type, because unique_ptr needs that to delete it.
JetFile::~JetFile() = default;

const std::vector<JetTable> &JetFile::tables() const
{
    return m_data->tables;
}

const JetTable *JetFile::findTable(const std::string &name) const
{
    // Both names are folded before comparing; if several tables fold to the same name, the first
    // in catalog order is returned.
    for (const JetTable &t : m_data->tables) {
        if (Store::foldForCompare(t.name) == Store::foldForCompare(name))
            return &t;
    }
    return nullptr;
}

void JetFile::readRows(const std::string &name,
                       const std::function<void(const std::vector<Store::Value> &)> &onRow) const
{
    const JetTable *wanted = findTable(name);
    if (!wanted)
        raise(Errors::inRunLanguage("В файле " + m_data->path + " нет таблицы " + name + ".",
                                    "The file " + m_data->path + " has no table " + name + "."));
    // findTable returns a pointer into the tables vector, so the distance from its start is the
    // index, which also selects the matching catalog entry.
    const auto index = static_cast<std::size_t>(wanted - m_data->tables.data());
    TablePtr table = m_data->openTable(index);
    MdbHandle *mdb = m_data->mdb;
    mdb_rewind_table(table.get());
    // mdb_crack_row is not told how long this array is, so it has room for the most columns a
    // table can have.
    std::vector<MdbField> fields(MDB_MAX_COLS);
    std::vector<Store::Value> row(table->num_cols);
    while (mdb_fetch_row(table.get())) {
        // mdb_fetch_row leaves the row's page loaded; cracking the row again gives what the bound
        // strings cannot: whether each field is Null, and its stored bytes.
        int start = 0;
        size_t size = 0;
        // mdb_fetch_row has already moved cur_row past the row it read, hence the minus one.
        if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &size) != 0)
            raise(Errors::inRunLanguage("Повреждена запись таблицы " + wanted->name + " в файле " + m_data->path + ".",
                                        "A record of the table " + wanted->name + " in the file " + m_data->path +
                                            " is damaged."));
        // The mask keeps the low 13 bits, the row's offset in the page, and drops the flag bits
        // above: 0x4F00 becomes 0x0F00.
        const int count = mdb_crack_row(table.get(), start & 0x1FFF, size, fields.data());
        if (count < 0)
            raise(Errors::inRunLanguage("Повреждена запись таблицы " + wanted->name + " в файле " + m_data->path + ".",
                                        "A record of the table " + wanted->name + " in the file " + m_data->path +
                                            " is damaged."));
        for (guint c = 0; c < table->num_cols; ++c) {
            const MdbField &field = fields[c];
            const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, field.colnum));
            // Stored under the field's own colnum rather than the loop counter, so the values line
            // up with the table's columns whatever order the fields were cracked in.
            row[static_cast<std::size_t>(field.colnum)] = fieldValue(mdb, column, field);
        }
        // The same vector is refilled for the next row, so a callback that keeps values must copy
        // them. An exception from the callback ends the reading, and the table definition is still
        // released.
        onRow(row);
    }
}

} // namespace Legacy
