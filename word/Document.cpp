/*
 * Makes a document active and saves it by serialising its content to bytes, then writing them to
 * disk.
 */
#include "word/Document.h"

#include "word/Application.h"
#include "word/DocumentFile.h"
#include "word/Errors.h"
#include "word/Word97Structures.h"

#include <QFileInfo>

namespace Word {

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
    saveDocumentFile(fullName, Doc97::writeDocument(m_content));
    // Reached only when the write succeeded; a raised error leaves both names at the previous
    // save.
    m_fullName = fullName;
    m_application.m_lastSaved = fullName;
}

} // namespace Word
