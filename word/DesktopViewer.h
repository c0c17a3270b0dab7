#pragma once

#include "word/DocumentViewer.h"

#include <functional>

namespace Word {

// Opens documents with the application the desktop associates with their type.
class DesktopViewer final : public DocumentViewer {
public:
    // `notShown` runs, from the event loop, for a document the desktop took but then reported it
    // could not show (no application for Word documents, or the application failed): by then
    // open() has returned, so the caller has to hear of it this way.
    explicit DesktopViewer(std::function<void(const QString &path)> notShown) : m_notShown(std::move(notShown)) {}
    void open(const QString &path) override;

private:
    std::function<void(const QString &path)> m_notShown;
};

} // namespace Word
