#pragma once

#include <QString>

#include <functional>

namespace Platform {

// Hands a file to the application the desktop associates with its type, without waiting for it.
// Returns false when the file cannot be handed over at all. Where the desktop's opener runs as a
// process of its own (xdg-open on freedesktop systems), that process decides later whether anything
// showed the file: `refused` then runs from the event loop when it ends unsuccessfully (no
// application for the type, or the application failed), so that the user still learns where the
// file is.
bool openWithDesktop(const QString &path, std::function<void()> refused);

// The same through the given opener program, which takes the file as its one argument and ends
// with status 0 when the file was shown; `ended` hears, from the event loop, whether it was.
bool openThrough(const QString &opener, const QString &path, std::function<void(bool shown)> ended);

} // namespace Platform
