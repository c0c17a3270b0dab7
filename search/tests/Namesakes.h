#pragma once

#include "store/testing/TestDatabase.h"

#include <string>

namespace SearchTests {

// A register whose surnames differ only in letter case, in е/ё, or carry a quote, an underscore
// or a backslash. Keys are 1..10 in this order; faculties as given.
inline void addNamesakes(const TestSupport::TestDatabase &db)
{
    struct Row {
        const char *family;
        int kodFac;
    };
    static const Row rows[] = {
        {"Иванов", 1},  {"Петров", 2},  {"ИВАНОВ", 2}, {"Семёнов", 1}, {"О''Нил", 3},
        {"иванова", 2}, {"Семенов", 2}, {"Ким_Ли", 1}, {"КимаЛи", 1},  {"Ю\\Ли", 3},
    };
    const int specOf[] = {0, 11, 21, 31};
    for (const Row &r : rows)
        db.exec(std::string("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, kod_oplat,"
                            " kod_idp, kol_bal) VALUES (") +
                std::to_string(r.kodFac) + ", " + std::to_string(specOf[r.kodFac]) + ", '" + r.family +
                "', 'Имя', 'Отчество', 1, 1, 1, 1, 150)");
}

} // namespace SearchTests
