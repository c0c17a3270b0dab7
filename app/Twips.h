#pragma once

#include <QRect>

class QWidget;

namespace App {

// Window places and sizes are given in twips (1440 per logical inch); this is the one conversion.
int twipsToPixels(int twips);
QRect twipsRect(int x, int y, int width, int height);
// Places a widget relative to its parent (or a window on the screen) in twips.
void placeTwips(QWidget *widget, int x, int y, int width, int height);
void resizeTwips(QWidget *widget, int width, int height);

} // namespace App
