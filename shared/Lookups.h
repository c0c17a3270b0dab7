#pragma once

#include "app/LookupList.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace App {
struct ProgramState;
} // namespace App
namespace Store {
class Connection;
} // namespace Store

namespace Shared {

class ChoiceList;

// Loaders of the lookup lists. Each replaces one list whole from the work record set rsSpr (left
// open for its next user, who closes it first). A failure passes to the caller; a table without
// rows is a failure (error 9) and leaves the list as it was.
void SprFacultet(App::ProgramState &state);
void SprOtdel(App::ProgramState &state);
void SprFormObuch(App::ProgramState &state);
void SprOplata(App::ProgramState &state);
void SprPrikaz(App::ProgramState &state);

// The specialty query of one faculty, in ascending code order.
QString specQuery(std::int16_t kodFac);

// The cascade faculty -> specialty of every window that offers both: the specialties of one
// faculty, read afresh into the window's own list. A faculty without specialties leaves the list
// empty and returns false; a failed read leaves it empty too (never another faculty's) and passes
// to the caller, who tells it.
bool loadSpecialties(const Store::Connection &connection, std::int16_t kodFac, App::LookupList &specialties);

// loadSpecialties answered from the specialties kept for the session (App::KeptSpecialties): a
// faculty is read on its first showing after they were forgotten, or after this desk wrote to
// `spec`, and then kept, also when it has none. A failed read keeps nothing, so the next showing
// reads again. read tells whether this call read them (and so reached the register).
bool keptSpecialties(App::ProgramState &state, std::int16_t kodFac, App::LookupList &specialties, bool &read);
// Forgets the kept specialties: the next showing of each faculty reads them again.
void forgetKeptSpecialties(App::ProgramState &state);
// Whether the specialties kept for a faculty, as current as they are kept (this desk wrote nothing
// to `spec` since), hold this specialty; false when none are kept for it.
bool keptSpecialtiesHold(const App::ProgramState &state, std::int16_t kodFac, std::int16_t kodSpec);

// The first position i in 1..n with list.kod[i] == code, 0 when none; never reads beyond count.
std::int16_t FindKodPos(int n, std::int16_t code, const App::LookupList &list);

// Fills a choice list from a lookup list (naim, or shifr-naim for specialties) and selects its
// first entry, which runs the list's choice handler. An empty lookup list fills nothing and the
// selection fails (error 380).
enum class Shown { Name, CipherAndName };
void fillChoiceList(ChoiceList &list, const App::LookupList &lookup, Shown shown = Shown::Name);
// The entries a choice list shows for a lookup list, in its order.
QStringList entryTexts(const App::LookupList &lookup, Shown shown = Shown::Name);

// The code a choice at position p stands for, or false when p is -1 or beyond the list's count.
bool codeAt(const App::LookupList &lookup, int p, std::int16_t &code);

} // namespace Shared
