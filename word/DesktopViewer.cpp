#include "word/DesktopViewer.h"

#include "word/Errors.h"

#include <QDesktopServices>
#include <QUrl>

namespace Word {

void DesktopViewer::open(const QString &path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        raise(ErrorKind::CannotShowDocument, path);
}

} // namespace Word
