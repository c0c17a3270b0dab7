#pragma once

#include "word/Document.h"
#include "word/DocumentViewer.h"

#include <memory>
#include <vector>

namespace Word {

class Application;

// The documents of an Application (Word's Documents collection).
class Documents {
public:
    explicit Documents(Application &application) : m_application(application) {}
    // Adds a new empty document (one empty paragraph) and makes it the active one.
    Document &add();
    int count() const { return static_cast<int>(m_documents.size()); }
    // 1-based, as Word's collections; out of range raises ValueOutOfRange.
    Document &item(int index);

private:
    Application &m_application;
    std::vector<std::unique_ptr<Document>> m_documents;
};

// A document application in the manner of Word's automation object: documents, the active one
// and its window, and visibility. It starts invisible; becoming visible shows the last saved
// document through the viewer.
class Application {
public:
    explicit Application(DocumentViewer &viewer) : m_viewer(viewer), m_documents(*this) {}
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    Documents &documents() { return m_documents; }
    // The active document, or raises NoDocumentOpen.
    Document &activeDocument();
    Window &activeWindow() { return activeDocument().activeWindow(); }

    bool visible() const { return m_visible; }
    // Turning visible opens the last saved document in the viewer (an unsaved one cannot be
    // shown outside this program, so nothing opens then).
    void setVisible(bool visible);

private:
    friend class Document;

    DocumentViewer &m_viewer;
    Documents m_documents;
    Document *m_active = nullptr;
    QString m_lastSaved;
    bool m_visible = false;
};

} // namespace Word
