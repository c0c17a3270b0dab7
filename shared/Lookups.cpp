#include "shared/Lookups.h"

#include "app/Texts.h"
#include "app/ProgramState.h"
#include "shared/ChoiceList.h"
#include "store/Error.h"

namespace Shared {

namespace {

void openSpr(App::ProgramState &state, const std::string &source, int cursorType, int options)
{
    if (state.rsSpr.state() == Store::Option::StateOpen)
        state.rsSpr.close();
    state.rsSpr.open(source, state.cnBase, cursorType, Store::Option::LockOptimistic, options);
}

// Reads rsSpr into a fresh list; the state's list is replaced only when every row was read.
App::LookupList readSpr(App::ProgramState &state, const char *kodColumn, const char *naimColumn,
                        const char *shifrColumn, const std::string &what)
{
    Store::Recordset &rs = state.rsSpr;
    const int n = rs.recordCount();
    if (n == 0)
        throw Store::Error(9, "Справочник «" + what + "» не содержит ни одной записи.", "Kerlan.Register");
    App::LookupList list;
    list.resize(n);
    while (!rs.eof()) {
        const int p = rs.absolutePosition();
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
    target = readSpr(state, kodColumn, naimColumn, nullptr, table);
}

} // namespace

void SprFacultet(App::ProgramState &state)
{
    loadTable(state, state.lstFacultet, "facultet", "kod_fac", "facultet");
}

void SprOtdel(App::ProgramState &state)
{
    loadTable(state, state.lstOtdel, "otdel", "kod_otdel", "otdel_kr");
}

void SprFormObuch(App::ProgramState &state)
{
    loadTable(state, state.lstForm, "formobuch", "kod_form", "form_obuch");
}

void SprOplata(App::ProgramState &state)
{
    loadTable(state, state.lstOplata, "oplata", "kod_oplat", "form_oplat");
}

void SprPrikaz(App::ProgramState &state)
{
    loadTable(state, state.lstPrikaz, "tb_prikaz", "kod_idp", "prikaz_n");
}

void SprSpec(App::ProgramState &state, const QString &sql)
{
    openSpr(state, sql.toStdString(), Store::Option::OpenDynamic, Store::Option::CmdText);
    state.lstSpec = readSpr(state, "kod_spec", "name_spec", "shifr_spec", "spec");
}

QString specQuery(std::int16_t kodFac)
{
    return QStringLiteral("select kod_spec, name_spec, shifr_spec from spec where kod_fac=") + QString::number(kodFac) +
           QStringLiteral(" order by spec.kod_spec;");
}

std::int16_t FindKodPos(int n, std::int16_t code, const App::LookupList &list)
{
    const int last = std::min<int>(n, list.count);
    for (int i = 1; i <= last; ++i)
        if (list.kod[static_cast<std::size_t>(i)] == code)
            return static_cast<std::int16_t>(i);
    return 0;
}

void fillChoiceList(ChoiceList &list, const App::LookupList &lookup, Shown shown)
{
    list.clear();
    QStringList entries;
    for (int i = 1; i <= lookup.count; ++i)
        entries << (shown == Shown::CipherAndName ? lookup.shifr[i] + QStringLiteral("-") + lookup.naim[i]
                                                  : lookup.naim[i]);
    list.addItems(entries);
    list.setListIndex(0);
}

bool codeAt(const App::LookupList &lookup, int p, std::int16_t &code)
{
    if (p < 0 || p + 1 > lookup.count)
        return false;
    code = lookup.kod[static_cast<std::size_t>(p + 1)];
    return true;
}

} // namespace Shared
