/*
 * Walks Qt's top-level widgets until one has the name and is visible; hidden namesakes do not
 * count.
 */
#include "testsupport/Windows.h"

#include <QApplication>
#include <QWidget>

namespace TestSupport {

bool topLevelVisible(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return true;
    return false;
}

} // namespace TestSupport
