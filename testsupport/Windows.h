#pragma once

#include <QString>

namespace TestSupport {

// Whether a top-level window with this object name is on screen.
bool topLevelVisible(const QString &objectName);

} // namespace TestSupport
