#pragma once

#include "store/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Legacy {

// One column of a Jet table as the file declares it.
struct JetColumn {
    std::string name;
    std::string type; // the Jet type's name: "Text", "Long Integer", "Date/Time", ...
    int size = 0;     // declared size in bytes (characters for Text in Jet 3)
    // False for OLE objects, binary and attachment columns: the register holds no such data, so
    // their values read as Null and a caller that needs one must refuse the column.
    bool readable = true;
};

struct JetTable {
    std::string name;
    std::vector<JetColumn> columns;
};

// A Jet 3 or Jet 4 (Access 97 to 2003) file, read through mdbtools' libmdb.
//
// The file is read into memory at construction and never opened for writing, so nothing this
// class does can change it. Values come as the store's values:
//   Yes/No                         Integer 0 or 1
//   Byte, Integer, Long Integer    Integer
//   Single, Double                 Real (a Single as the shortest decimal that reads back to it)
//   Currency, Decimal              Text holding the exact decimal number ("-12.345"), since a
//                                  double cannot carry all of their digits
//   Date/Time                      Text, ISO 8601: "YYYY-MM-DD" when there is no time of day,
//                                  otherwise "YYYY-MM-DDTHH:MM:SS" (rounded to the second)
//   Text, Memo                     Text in UTF-8
//   Replication ID                 Text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
//   OLE object, Binary             Null (the column is marked not readable)
// and Null where the file holds no value. Jet 4 stores texts as UCS-2; Jet 3 stores them in a
// Windows code page that the file does not reliably name, so the caller gives it (Cyrillic
// registers use 1251, the default).
//
// Failures raise Store::Error with a Russian description naming the file or the table.
class JetFile {
public:
    explicit JetFile(const std::string &path, int codePage = 1251);
    ~JetFile();
    JetFile(const JetFile &) = delete;
    JetFile &operator=(const JetFile &) = delete;

    // The user tables in the order of the file's catalog; the system tables (MSys*) are left out.
    const std::vector<JetTable> &tables() const;
    // The table of that name, letter case ignored; nullptr when there is none.
    const JetTable *findTable(const std::string &name) const;
    // Calls onRow with the values of each row of the table, in the order of its columns.
    void readRows(const std::string &table, const std::function<void(const std::vector<Store::Value> &)> &onRow) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// Date/Time as Jet stores it (days since 1899-12-30; the fraction is the time of day, counted
// forward from midnight even before that day) as ISO 8601 text.
std::string jetDateToIso(double days);

// Currency as Jet stores it (a 64-bit count of ten-thousandths) as exact decimal text without
// trailing zeros: 123450 -> "12.345", 50000 -> "5".
std::string jetCurrencyToText(std::int64_t tenThousandths);

} // namespace Legacy
