#pragma once

#include <map>
#include <memory>

namespace TestSupport {

// One fixture per register size for a whole benchmark run: building 32,767 applicants is not what
// a benchmark measures. Fixture is constructed from the number of applicants.
template <class Fixture> Fixture &sharedFixture(int applicants)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[applicants];
    if (!f)
        f = std::make_unique<Fixture>(applicants);
    return *f;
}

} // namespace TestSupport
