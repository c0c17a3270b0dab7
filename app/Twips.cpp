/*
 * Converts twips, 1440 to the inch, to pixels for placing widgets, and fits windows to a screen
 * area. Heights use the primary screen's horizontal density too.
 */
#include "app/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace App {

namespace {
double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchX();
    return 96.0;
}
} // namespace

int twipsToPixels(int twips)
{
    // At 96 dots an inch, 6480 twips give 432 pixels.
    return static_cast<int>(std::lround(twips * logicalDpi() / 1440.0));
}

QRect twipsRect(int x, int y, int width, int height)
{
    return QRect(twipsToPixels(x), twipsToPixels(y), twipsToPixels(width), twipsToPixels(height));
}

void placeTwips(QWidget *widget, int x, int y, int width, int height)
{
    widget->setGeometry(twipsRect(x, y, width, height));
}

QRect fittedToScreen(QSize wanted, const QRect &available, const QMargins &frame)
{
    const QRect inside = available.marginsRemoved(frame);
    // The size is cut to the room inside the frame, but stays at least 1 by 1 when there is none.
    QRect placed(QPoint(), wanted.boundedTo(inside.size()).expandedTo(QSize(1, 1)));
    placed.moveCenter(inside.center());
    return placed;
}

void resizeTwips(QWidget *widget, int width, int height)
{
    widget->resize(twipsToPixels(width), twipsToPixels(height));
}

} // namespace App
