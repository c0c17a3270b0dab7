/*
 * Works out a control's rectangle from its laid-out one, treating a negative gain or a stretch
 * below one as no growth.
 */
#include "register/WindowGrowth.h"

#include <cmath>

namespace Register {

QRect grownRect(const QRect &base, Growth growth, QSize gained, double stretch)
{
    const int dx = std::max(0, gained.width());
    const int dy = std::max(0, gained.height());
    switch (growth) {
    case Growth::Fixed:
        break;
    case Growth::Stretch: {
        const double factor = std::max(1.0, stretch);
        // Rounding both edges, not the width, keeps touching neighbours touching: x 11, width 11
        // at 1.5 runs from 17 to 33, so 16 wide, not 17.
        const int left = static_cast<int>(std::lround(base.x() * factor));
        const int right = static_cast<int>(std::lround((base.x() + base.width()) * factor));
        return {left, base.y(), right - left, base.height()};
    }
    case Growth::Shift:
        return base.translated(dx, 0);
    case Growth::Widen:
        return base.adjusted(0, 0, dx, 0);
    case Growth::Grow:
        return base.adjusted(0, 0, dx, dy);
    }
    return base;
}

} // namespace Register
