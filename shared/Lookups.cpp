/*
 * Reads code-and-name tables into App::LookupList and answers questions about the lists. Their
 * positions run from 1 to count while a choice list's entries run from 0, so the code that links
 * the two shifts by one. The plain tables share the record set state.rsSpr; specialties are read
 * per faculty through a record set of their own and can be kept in the session state. Kept lists
 * count only while the write counter of `spec` equals the one noted with them.
 */
#include "shared/Lookups.h"

#include "app/ProgramState.h"
#include "app/Texts.h"
#include "shared/ChoiceList.h"
#include "store/Error.h"
#include "store/Recordset.h"

namespace Shared {

namespace {

// The previous loader leaves rsSpr open, so it is closed here before it is opened on the next
// source.
void openSpr(App::ProgramState &state, const std::string &source, int cursorType, int options)
{
    if (state.rsSpr.state() == Store::Option::StateOpen)
        state.rsSpr.close();
    state.rsSpr.open(source, state.cnBase, cursorType, Store::Option::LockOptimistic, options);
}

// Reads a lookup table's rows into a fresh list; the caller's list is replaced only when every row
// was read.
App::LookupList readSpr(Store::Recordset &rs, const char *kodColumn, const char *naimColumn, const char *shifrColumn,
                        const std::string &what)
{
    const int n = rs.recordCount();
    if (n == 0)
        throw Store::Error(Store::ErrorNumber::OutOfRange, "Справочник «" + what + "» не содержит ни одной записи.",
                           "Kerlan.Register");
    App::LookupList list;
    list.resize(n);
    while (!rs.eof()) {
        const int p = rs.absolutePosition();
        // The row's position is its index in the list: the first row goes to 1, matching the
        // 1..count that FindKodPos and entryTexts walk.
        list.kod[static_cast<std::size_t>(p)] = rs.field(kodColumn).toInt16();
        list.naim[p] = App::fromStored(rs.field(naimColumn).toText());
        if (shifrColumn)
            list.shifr[p] = App::fromStored(rs.field(shifrColumn).toText());
        rs.moveNext();
    }
    return list;
}

void loadTable(App::ProgramState &state, App::LookupList &target, const char *table, const char *kodColumn,
               const char *naimColumn)
{
    openSpr(state, table, Store::Option::OpenKeyset, Store::Option::CmdTable);
    target = readSpr(state.rsSpr, kodColumn, naimColumn, nullptr, table);
}

} // namespace

void SprFacultet(App::ProgramState &state)
{
    loadTable(state, state.lookups.lstFacultet, "facultet", "kod_fac", "facultet");
}

void SprOtdel(App::ProgramState &state)
{
    loadTable(state, state.lookups.lstOtdel, "otdel", "kod_otdel", "otdel_kr");
}

void SprFormObuch(App::ProgramState &state)
{
    loadTable(state, state.lookups.lstForm, "formobuch", "kod_form", "form_obuch");
}

void SprOplata(App::ProgramState &state)
{
    loadTable(state, state.lookups.lstOplata, "oplata", "kod_oplat", "form_oplat");
}

void SprPrikaz(App::ProgramState &state)
{
    loadTable(state, state.lookups.lstPrikaz, "tb_prikaz", "kod_idp", "prikaz_n");
}

bool loadSpecialties(const Store::Connection &connection, std::int16_t kodFac, App::LookupList &specialties)
{
    // The list is emptied first: whatever happens, it never offers another faculty's specialties.
    specialties = App::LookupList();
    // A record set of its own, so reading specialties does not close or move rsSpr under whoever
    // uses it.
    Store::Recordset rs;
    rs.open(specQuery(kodFac).toStdString(), connection, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    // Has to come before readSpr, which raises an error on a table without rows; here no rows is
    // an ordinary answer.
    if (rs.recordCount() == 0)
        return false;
    specialties = readSpr(rs, "kod_spec", "name_spec", "shifr_spec", "spec");
    return true;
}

bool keptSpecialties(App::ProgramState &state, std::int16_t kodFac, App::LookupList &specialties, bool &read)
{
    read = false;
    App::KeptSpecialties &kept = state.lookups.keptSpecialties;
    // One write to `spec` may touch any faculty, so a changed counter drops every kept list, not
    // just the one asked for.
    if (const std::uint64_t writes = state.cnBase.writesTo("spec"); writes != kept.specWrites) {
        kept.byFaculty.clear();
        kept.specWrites = writes;
    }
    if (const auto it = kept.byFaculty.find(kodFac); it != kept.byFaculty.end()) {
        specialties = it->second;
        // A kept empty list means a faculty without specialties, so count 0 gives the same false
        // that loadSpecialties gave when it was read.
        return specialties.count > 0;
    }
    const bool found = loadSpecialties(state.cnBase, kodFac, specialties);
    read = true;
    kept.byFaculty.emplace(kodFac, specialties);
    return found;
}

void forgetKeptSpecialties(App::ProgramState &state)
{
    state.lookups.keptSpecialties.byFaculty.clear();
}

bool keptSpecialtiesHold(const App::ProgramState &state, std::int16_t kodFac, std::int16_t kodSpec)
{
    const App::KeptSpecialties &kept = state.lookups.keptSpecialties;
    // The state is const here, so outdated lists are not cleared but only disregarded;
    // keptSpecialties clears them at its next call.
    if (kept.specWrites != state.cnBase.writesTo("spec"))
        return false;
    const auto it = kept.byFaculty.find(kodFac);
    return it != kept.byFaculty.end() && FindKodPos(it->second.count, kodSpec, it->second) > 0;
}

QString specQuery(std::int16_t kodFac)
{
    // The code enters the text as a number, so faculty 7 gives "... where kod_fac=7 order by
    // spec.kod_spec;".
    return QStringLiteral("select kod_spec, name_spec, shifr_spec from spec where kod_fac=") + QString::number(kodFac) +
           QStringLiteral(" order by spec.kod_spec;");
}

std::int16_t FindKodPos(int n, std::int16_t code, const App::LookupList &list)
{
    // With n = 10 and count = 3 only positions 1 to 3 are compared; n = 0 compares nothing and
    // gives 0.
    const int last = std::min<int>(n, list.count);
    for (int i = 1; i <= last; ++i)
        if (list.kod[static_cast<std::size_t>(i)] == code)
            return static_cast<std::int16_t>(i);
    return 0;
}

QStringList entryTexts(const App::LookupList &lookup, Shown shown)
{
    QStringList entries;
    for (int i = 1; i <= lookup.count; ++i)
        entries << (shown == Shown::CipherAndName ? lookup.shifr[i] + QStringLiteral("-") + lookup.naim[i]
                                                  : lookup.naim[i]);
    return entries;
}

void fillChoiceList(ChoiceList &list, const App::LookupList &lookup, Shown shown)
{
    // The entries are all in place before the selection, because selecting runs the choice
    // handler, which may look at the list.
    list.clear();
    list.addItems(entryTexts(lookup, shown));
    list.setListIndex(0);
}

bool codeAt(const App::LookupList &lookup, int p, std::int16_t &code)
{
    // Entry p is list position p + 1: with count 3, p = 2 reads kod[3], while p = 3 returns false
    // and leaves code unchanged.
    if (p < 0 || p + 1 > lookup.count)
        return false;
    code = lookup.kod[static_cast<std::size_t>(p + 1)];
    return true;
}

} // namespace Shared
