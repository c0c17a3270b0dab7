/*
 * Applies a document's commands to its content and to its application, which remembers the active
 * document and the last saved path.
 */
#include "word/Document.h"

#include "word/Application.h"
#include "word/DocumentFile.h"
#include "word/Errors.h"
#include "word/Word97Structures.h"

#include <QFileInfo>

#include <utility>

namespace Word {

void Document::setOrientation(int orientation)
{
    if (orientation != 0 && orientation != 1)
        raise(ErrorKind::ValueOutOfRange);
    if (orientation != this->orientation())
        std::swap(m_content.page.width, m_content.page.height);
}

void Document::activate()
{
    m_application.m_active = this;
}

void Document::saveAs(const QString &path, int fileFormat)
{
    if (fileFormat != 0)
        raise(ErrorKind::UnsupportedFileFormat);
    if (path.isEmpty())
        raise(ErrorKind::InvalidFileName, path);
    const QString fullName = QFileInfo(path).absoluteFilePath();
    // Raises when the save fails, so both names below still hold the previous path after a failed
    // save.
    saveDocumentFile(fullName, Doc97::writeDocument(m_content));
    m_fullName = fullName;
    m_application.m_lastSaved = fullName;
}

} // namespace Word
