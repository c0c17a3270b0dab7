#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace App {

// Window places and sizes are given in twips (1440 per logical inch); this is the one conversion.
int twipsToPixels(int twips);
QRect twipsRect(int x, int y, int width, int height);
// Places a widget relative to its parent (or a window on the screen) in twips.
void placeTwips(QWidget *widget, int x, int y, int width, int height);
void resizeTwips(QWidget *widget, int width, int height);

// Where a window that would like `wanted` (its inside) goes on a screen whose free area is
// `available` (without task bars), its frame taking `frame` around it: the wanted size where it
// fits, else as much as fits, centred in the free area, so the frame and its title stay on the
// screen.
QRect fittedToScreen(QSize wanted, const QRect &available, const QMargins &frame);

} // namespace App
