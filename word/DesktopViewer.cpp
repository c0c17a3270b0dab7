/*
 * Hands a path to the desktop, raising CannotShowDocument on immediate refusal and passing a later
 * failure to m_notShown.
 */
#include "word/DesktopViewer.h"

#include "platform/DesktopOpener.h"
#include "word/Errors.h"

namespace Word {

void DesktopViewer::open(const QString &path)
{
    // Captured by copy, so a late call needs nothing from this viewer.
    if (!Platform::openWithDesktop(path, [notShown = m_notShown, path] {
            if (notShown)
                notShown(path);
        }))
        raise(ErrorKind::CannotShowDocument, path);
}

} // namespace Word
