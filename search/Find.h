#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Search {

// The keys of every applicant whose surname equals family (case and е/ё ignored), ascending,
// read through a record set of its own over cnBase. Nobody of that name gives an empty list
// without a message; any other failure shows "description number source" in an OK box without
// an icon, gives an empty list and sets *failed when given.
std::vector<std::int32_t> findNamesakes(App::ProgramState &state, App::MessageBoxInterface &box, const QString &family,
                                        bool *failed = nullptr);

// The lowest key among those namesakes, or 0 when there is none or the lookup failed.
std::int32_t FindKodId(App::ProgramState &state, App::MessageBoxInterface &box, const QString &family);

} // namespace Search
