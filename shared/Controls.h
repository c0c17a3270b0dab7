#pragma once

#include "app/Captions.h"
#include "app/Twips.h"

#include <QBoxLayout>
#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace Shared {

// Names a new control: the object name the window's tests and lookups find it by, and the name a
// screen reader says. An empty accessible name is left unset, so the caption speaks for itself.
template <typename W> W *named(W *widget, const char *objectName, const QString &accessibleName = QString())
{
    widget->setObjectName(QString::fromLatin1(objectName));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// A named control placed on its parent in twips, the unit of every window's layout.
template <typename W>
W *placed(W *widget, const char *objectName, int x, int y, int width, int height,
          const QString &accessibleName = QString())
{
    named(widget, objectName, accessibleName);
    App::placeTwips(widget, x, y, width, height);
    return widget;
}

// A new control without a caption of its own, named and placed on its parent.
template <typename W>
W *control(QWidget *parent, const char *objectName, int x, int y, int width, int height,
           const QString &accessibleName = QString())
{
    return placed(new W(parent), objectName, x, y, width, height, accessibleName);
}

// The windows' push buttons: having the focus does not make one the button Enter presses (a
// window's Enter is its default button's, or nobody's, so that Enter in a field starts nothing).
// A button placed in twips, its caption speaking for it.
inline QPushButton *placedButton(QWidget *parent, const char *objectName, const QString &caption, int x, int y,
                                 int width, int height)
{
    auto *b = placed(new QPushButton(caption, parent), objectName, x, y, width, height);
    b->setAutoDefault(false);
    return b;
}

// A button added to a row of a window laid out by layouts, its caption as drawn (without the
// access key's mark) also its accessible name.
inline QPushButton *rowButton(QBoxLayout *row, QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = named(new QPushButton(caption, parent), objectName, App::visibleCaption(caption));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// Sets the colour of a control's text (the windows' blue and green labels).
template <typename W> W *coloured(W *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    widget->setPalette(p);
    return widget;
}

} // namespace Shared
