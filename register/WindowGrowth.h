#pragma once

#include <QRect>
#include <QSize>

namespace Register {

// How a control of the register window takes the room a window larger than its layout's size
// gains. At the layout's size (and the window is never smaller) every control stands where the
// layout places it.
enum class Growth {
    Fixed,   // stays as placed
    Stretch, // its left and right edges move by the stretch of its row (a list widens, and those
             // beside it move along)
    Shift,   // moves right by the width gained (a frame at the window's right edge)
    Widen,   // takes the width gained
    Grow,    // takes the width and the height gained (the grid)
};

// Where a control placed at `base` stands when the window has `gained` more room than its
// layout; `stretch` is the factor of its row (the row's width over its width as laid out).
QRect grownRect(const QRect &base, Growth growth, QSize gained, double stretch);

} // namespace Register
