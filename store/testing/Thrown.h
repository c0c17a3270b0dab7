#pragma once

#include "errors/Error.h"

#include <cstdint>
#include <functional>

namespace TestSupport {

// The error `f` raises; number 0 and empty texts when it raises none.
inline Errors::Error thrownError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Errors::Error &e) {
        return e;
    }
    return Errors::Error(0, "", "");
}

// The number of the error `f` raises; 0 when it raises none.
inline std::int32_t errorOf(const std::function<void()> &f)
{
    return thrownError(f).number();
}

} // namespace TestSupport
