// The same-name check a save makes, at the register's full size, beside the write it precedes.
// BM_SamePersonNewName is a name nobody has; BM_SamePersonRealisticRegister a register of common
// names with namesakes; BM_SamePersonCrowdedLengths the worst the generated register offers: its names all have the
// same three lengths, so the index leaves about two thirds of the register to compare. BM_StoredChange is one stored
// change of an applicant through a record set, the reference a save already costs.
#include "register/SamePerson.h"
#include "store/Recordset.h"
#include "store/testing/SharedFixture.h"
#include "store/testing/TestDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Fixture {
    explicit Fixture(int applicants) : db(applicants) { db.open(connection); }
    TestSupport::TestDatabase db;
    Store::Connection connection;
};

Fixture &fixtureOf(int applicants)
{
    return TestSupport::sharedFixture<Fixture>(applicants);
}

void BM_SamePersonNewName(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    const Register::FullName name{"Иванова", "Мария", "Сергеевна"};
    for (auto _ : s)
        benchmark::DoNotOptimize(Register::findSamePerson(f.connection, name));
}

void BM_SamePersonCrowdedLengths(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    const Register::FullName name{"Фамилия20000", "Имя20000", "Отчество20000"};
    std::size_t found = 0;
    for (auto _ : s)
        found = Register::findSamePerson(f.connection, name, 1).size();
    if (s.range(0) >= 20000 && found != 1)
        s.SkipWithError("the namesake was not found");
}

// A register of names as a committee meets them: 32,767 applicants drawn from common surnames,
// first names and patronymics (many namesakes among them).
Fixture &realisticFixture()
{
    static std::unique_ptr<Fixture> f;
    if (f)
        return *f;
    f = std::make_unique<Fixture>(0);
    static const char *const families[] = {
        "Иванова",  "Петров",    "Сидоренко", "Ким",         "Абдыкадыров", "Жумабаева", "Смирнов", "Кузнецова",
        "Попов",    "Васильева", "Осмонов",   "Токтогулова", "Соколов",     "Михайлова", "Новиков", "Фёдорова",
        "Морозов",  "Волкова",   "Алексеев",  "Лебедева",    "Семёнов",     "Егорова",   "Павлов",  "Козлова",
        "Степанов", "Николаева", "Орлов",     "Андреева",    "Макаров",     "Никитина",  "Захаров", "Зайцева",
        "Исаков",   "Бекова",    "Турдубаев", "Асанова"};
    static const char *const names[] = {"Мария",  "Айгуль", "Алексей", "Нурлан",   "Елена",    "Бакыт",   "Ольга",
                                        "Данияр", "Анна",   "Эрлан",   "Светлана", "Азамат",   "Наталья", "Тимур",
                                        "Жанна",  "Руслан", "Айпери",  "Игорь",    "Гульнара", "Артём"};
    static const char *const patronymics[] = {"Сергеевна", "Маратовна",      "Игоревич",   "Бакытович", "Петровна",
                                              "Асанович",  "Алексеевна",     "Нурланович", "Ивановна",  "Олегович",
                                              "Юрьевна",   "Кубанычбекович", "Андреевна",  "Эрланович", "Фёдоровна"};
    f->connection.execute("BEGIN");
    for (int i = 0; i < 32767; ++i)
        f->connection.execute(
            "INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kol_bal) VALUES (1, 11, ?, ?, ?, ?)",
            {families[i % 36], names[(i / 36) % 20], patronymics[(i / 720) % 15], 100 + i % 150});
    f->connection.execute("COMMIT");
    return *f;
}

void BM_SamePersonRealisticRegister(benchmark::State &s)
{
    Fixture &f = realisticFixture();
    const Register::FullName name{"иванова", "мария", "сергеевна"};
    std::size_t found = 0;
    for (auto _ : s)
        found = Register::findSamePerson(f.connection, name).size();
    s.counters["namesakes"] = static_cast<double>(found);
}

void BM_StoredChange(benchmark::State &s)
{
    Fixture &f = fixtureOf(static_cast<int>(s.range(0)));
    Store::Recordset rs;
    rs.open("select * from abitur where kod_id=1;", f.connection, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    int score = 0;
    for (auto _ : s) {
        rs.setField("kol_bal", Store::Value(100 + (++score % 100)));
        rs.update();
    }
}

BENCHMARK(BM_SamePersonNewName)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamePersonCrowdedLengths)->Arg(32767)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamePersonRealisticRegister)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoredChange)->Arg(25)->Arg(32767)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
