/*
 * Fills a new register with demo data: fillReference writes the lookup tables, and addApplicants
 * adds random applicants that refer to them. Both take faculties and specialties from the same
 * list and compute specialty codes by the same rule, so the codes in an applicant's row match the
 * reference rows. fillReference has to run on the same database for those codes to have rows to
 * point to. Each function sends its rows in one transaction of its own.
 */
#include "DemoData.h"

#include <random>
#include <string>
#include <vector>

namespace Tools {

namespace {

// The position of a specialty in the list decides its code, so reordering the entries renumbers
// them.
struct Faculty {
    int code;
    const char *name;
    std::vector<std::pair<const char *, const char *>> specialties; // cipher, name
};

const std::vector<Faculty> &faculties()
{
    static const std::vector<Faculty> list = {
        {1,
         "Филологический факультет",
         {{"050301", "Русский язык и литература"}, {"031001", "Филология"}, {"030601", "Журналистика"}}},
        {2,
         "Экономический факультет",
         {{"080105", "Финансы и кредит"},
          {"080109", "Бухгалтерский учёт, анализ и аудит"},
          {"080502", "Экономика и управление на предприятии"}}},
        {3, "Юридический факультет", {{"030501", "Юриспруденция"}, {"030505", "Правоохранительная деятельность"}}},
        {4,
         "Факультет математики и информатики",
         {{"010101", "Математика"},
          {"230105", "Программное обеспечение вычислительной техники"},
          {"010501", "Прикладная математика и информатика"}}},
        {5,
         "Факультет истории и международных отношений",
         {{"030401", "История"}, {"030701", "Международные отношения"}}},
    };
    return list;
}

const char *const kRegions[][2] = {
    {"1", "Чуйская область"},        {"2", "Ошская область"},    {"3", "Джалал-Абадская область"},
    {"4", "Иссык-Кульская область"}, {"5", "Нарынская область"}, {"6", "Таласская область"},
    {"7", "Баткенская область"},
};

// The third column is the code of the region in kRegions that the district belongs to, so each
// value here needs a row there.
const char *const kDistricts[][3] = {
    {"101", "Аламудунский район", "1"}, {"102", "Сокулукский район", "1"},   {"103", "Московский район", "1"},
    {"104", "Жайылский район", "1"},    {"105", "Кеминский район", "1"},     {"201", "Кара-Сууский район", "2"},
    {"202", "Узгенский район", "2"},    {"203", "Ноокатский район", "2"},    {"301", "Базар-Коргонский район", "3"},
    {"302", "Сузакский район", "3"},    {"303", "Токтогульский район", "3"}, {"401", "Иссык-Кульский район", "4"},
    {"402", "Тюпский район", "4"},      {"403", "Тонский район", "4"},       {"501", "Ат-Башинский район", "5"},
    {"502", "Кочкорский район", "5"},   {"601", "Таласский район", "6"},     {"602", "Бакай-Атинский район", "6"},
    {"701", "Баткенский район", "7"},   {"702", "Лейлекский район", "7"},
};

// Masculine forms, each of which becomes feminine by adding one letter in addApplicants; a surname
// that declines otherwise would come out wrong. The number of entries, 20, is repeated there as a
// literal, as are the 12 of both name lists and the 10 of kFathers, so a changed list needs its
// number changed too.
const char *const kSurnames[] = {"Иванов",   "Петров", "Сидоров",   "Асанов",    "Токтогулов",  "Кузнецов", "Семёнов",
                                 "Мамбетов", "Орлов",  "Жумабеков", "Смирнов",   "Абдыкадыров", "Волков",   "Садыков",
                                 "Николаев", "Исаев",  "Морозов",   "Турдубаев", "Лебедев",     "Осмонов"};
const char *const kMaleNames[] = {"Александр", "Азамат", "Дмитрий", "Нурлан", "Сергей", "Бакыт",
                                  "Алексей",   "Эрлан",  "Иван",    "Тимур",  "Максим", "Руслан"};
const char *const kFemaleNames[] = {"Анна",  "Айгуль",   "Мария",   "Жылдыз", "Елена",   "Айжан",
                                    "Ольга", "Гульнара", "Наталья", "Асель",  "Татьяна", "Динара"};
// Stems of patronymics: "Асанов" gives "Асанович" for a man and "Асановна" for a woman.
const char *const kFathers[] = {"Александров", "Асанов", "Петров",  "Бакытов",  "Сергеев",
                                "Нурланов",    "Иванов", "Маратов", "Николаев", "Эркинов"};

void exec(Store::Connection &c, const std::string &sql, const std::vector<Store::Value> &params = {})
{
    c.execute(sql, params);
}

} // namespace

void fillReference(Store::Connection &c)
{
    exec(c, "BEGIN");
    int specCode = 0;
    for (const auto &f : faculties()) {
        exec(c, "INSERT INTO facultet (kod_fac, facultet) VALUES (?, ?)", {f.code, f.name});
        int k = 0;
        for (const auto &[cipher, name] : f.specialties) {
            // The faculty's code followed by the specialty's place from 1: the third specialty of
            // faculty 2 gets 23. This stays unique while a faculty has at most nine specialties; a
            // tenth in faculty 1 would get 20, inside the range of faculty 2.
            specCode = f.code * 10 + ++k;
            exec(c, "INSERT INTO spec (kod_spec, name_spec, shifr_spec, kod_fac) VALUES (?, ?, ?, ?)",
                 {specCode, name, cipher, f.code});
        }
    }
    // The codes of these three tables run from 1 without gaps, because addApplicants draws them as
    // 1 + pick(number of rows).
    exec(c, "INSERT INTO otdel VALUES (1, 'русское'), (2, 'кыргызское')");
    exec(c, "INSERT INTO formobuch VALUES (1, 'дневная'), (2, 'заочная'), (3, 'вечерняя')");
    exec(c, "INSERT INTO oplata VALUES (1, 'бюджет'), (2, 'контракт')");
    exec(c, "INSERT INTO tb_prikaz VALUES (1, '125-к'), (2, '126-к'), (3, '140-к')");
    // Order texts exist for the day form only, one row for each of the two kinds of payment.
    exec(c, "INSERT INTO prikaz (kod_oplat, kod_form, prikaz, osnov, rector, preds, data_p, otvet, txt_act) VALUES "
            "(1, 1, 'в число студентов первого курса дневной формы обучения на места, финансируемые из бюджета, "
            "следующих лиц:', 'протокол заседания приёмной комиссии № 5', 'Ректору университета\r\nпрофессору "
            "Абдрахманову А. А.', 'к зачислению в число студентов первого курса следующих абитуриентов:', "
            "'1 августа 2026 г.', 'Жумабекова Н. К.', 'Акт передачи личных дел абитуриентов в деканат'), "
            "(2, 1, 'в число студентов первого курса дневной формы обучения на контрактной основе следующих лиц:', "
            "'договоры об оказании образовательных услуг', 'Ректору университета\r\nпрофессору Абдрахманову А. А.', "
            "'к зачислению на контрактной основе следующих абитуриентов:', '5 августа 2026 г.', 'Жумабекова Н. К.', "
            "'Акт передачи личных дел абитуриентов в деканат')");
    // The tables above hold codes as text, so they are turned into integers before they are bound.
    for (const auto &r : kRegions)
        exec(c, "INSERT INTO oblasti (kod_obl, obl) VALUES (?, ?)", {std::stoi(r[0]), r[1]});
    for (const auto &d : kDistricts)
        exec(c, "INSERT INTO raion (kod_raion, raion, kod_obl) VALUES (?, ?, ?)",
             {std::stoi(d[0]), d[1], std::stoi(d[2])});
    exec(c, "COMMIT");
}

void addApplicants(Store::Connection &c, int n, std::uint32_t seed)
{
    // The C++ standard fixes the sequence of mt19937, and a plain remainder is used in place of a
    // library distribution, whose results differ between implementations. The same seed therefore
    // gives the same applicants everywhere.
    std::mt19937 rng(seed);
    // Gives 0 to count - 1; count must be above zero.
    auto pick = [&rng](int count) { return static_cast<int>(rng() % static_cast<std::uint32_t>(count)); };
    exec(c, "BEGIN");
    for (int i = 0; i < n; ++i) {
        const auto &f = faculties()[static_cast<std::size_t>(pick(static_cast<int>(faculties().size())))];
        // Must follow the numbering in fillReference: faculty 3 has two specialties, so this gives
        // 31 or 32.
        const int spec = f.code * 10 + 1 + pick(static_cast<int>(f.specialties.size()));
        const bool female = pick(2) == 1;
        std::string family = kSurnames[pick(20)];
        std::string name = female ? kFemaleNames[pick(12)] : kMaleNames[pick(12)];
        std::string otch = std::string(kFathers[pick(10)]) + (female ? "на" : "ич");
        if (female)
            family += "а";
        // Values in a braced list are evaluated from left to right, so these draws keep their
        // order; adding or moving one changes the applicants a seed gives. The last value runs
        // from 110 to 250.
        exec(c,
             "INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, kod_oplat, kod_idp, "
             "kol_bal)"
             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {f.code, spec, family, name, otch, 1 + pick(2), 1 + pick(3), 1 + pick(2), 1 + pick(3), 110 + pick(141)});
    }
    exec(c, "COMMIT");
}

} // namespace Tools
