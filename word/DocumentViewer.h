#pragma once

#include <QString>

namespace Word {

// Shows a saved document to the user in the system's document application. Behind an interface
// so that tests open nothing.
class DocumentViewer {
public:
    virtual ~DocumentViewer() = default;
    // Opens the file at `path`; raises Errors::Error (ErrorKind::CannotShowDocument) when it cannot.
    virtual void open(const QString &path) = 0;
};

} // namespace Word
