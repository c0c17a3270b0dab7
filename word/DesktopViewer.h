#pragma once

#include "word/DocumentViewer.h"

namespace Word {

// Opens documents with the application the desktop associates with their type.
class DesktopViewer final : public DocumentViewer {
public:
    void open(const QString &path) override;
};

} // namespace Word
