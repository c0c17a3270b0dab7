/*
 * Creates documents, activates each new one and hands them out by 1-based index, raising an error
 * for a bad index or when none is active.
 */
#include "word/Application.h"

#include "word/Errors.h"

namespace Word {

Document &Documents::add()
{
    m_documents.push_back(std::make_unique<Document>(m_application));
    Document &document = *m_documents.back();
    document.activate();
    return document;
}

Document &Documents::item(int index)
{
    if (index < 1 || index > count())
        raise(ErrorKind::ValueOutOfRange);
    return *m_documents[static_cast<std::size_t>(index - 1)];
}

Document &Application::activeDocument()
{
    if (m_active == nullptr)
        raise(ErrorKind::NoDocumentOpen);
    return *m_active;
}

void Application::setVisible(bool visible)
{
    // Only the change from hidden to visible opens the viewer; repeating it opens nothing more.
    if (visible && !m_visible && !m_lastSaved.isEmpty())
        m_viewer.open(m_lastSaved);
    m_visible = visible;
}

} // namespace Word
