#pragma once

#include "print/PagedDocument.h"
#include "print/Preview.h"

#include <QStringList>

#include <vector>

namespace PrintTest {

// Records what it is asked to preview instead of showing it: each title, and the lines of every
// page of the last document.
class RecordingPreview : public Print::Preview {
public:
    void show(const Print::PagedDocument &document, const QString &title) override
    {
        titles << title;
        pages.clear();
        for (int page = 0; page < document.pageCount(); ++page)
            pages.push_back(document.pageLines(page));
    }
    QStringList titles;
    std::vector<QStringList> pages;
};

} // namespace PrintTest
