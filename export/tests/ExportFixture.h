#pragma once

#include "app/ProgramState.h"
#include "export/BrowsWindow.h"
#include "print/tests/RecordingPreview.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"
#include "word/DocumentViewer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace ExportTest {

// Seven stored texts of the documents, in the order storeTexts takes them: one for each text
// field of the export window.
inline const QStringList kStored{"ЗАЧИСЛИТЬ на первый курс",
                                 "Решение приёмной комиссии",
                                 "Ректору КНУ",
                                 "Представляем",
                                 "01.08.2026",
                                 "Иванова А. А.",
                                 "Акт передачи"};

// Records the documents it is asked to show; onOpen lets a test look at the window meanwhile.
class RecordingViewer : public Word::DocumentViewer {
public:
    void open(const QString &path) override
    {
        opened << path;
        if (onOpen)
            onOpen();
    }
    QStringList opened;
    std::function<void()> onOpen;
};

// A program folder with the reference set and no applicants, the lookup lists loaded as the
// register loads them, and the real export window over it, offscreen.
class ExportFixture {
public:
    ExportFixture();
    ~ExportFixture();

    // Opens frmBrows and runs its load; its print preview is `preview`.
    void openWindow();
    template <class T> T *child(const char *name) const { return window->findChild<T *>(QString::fromLatin1(name)); }
    QString fieldText(const char *name) const;
    void typeInto(const char *name, const QString &text);
    void pick(const char *list, int position);
    void click(const char *button);

    void storeTexts(int kodOplat, int kodForm, const QStringList &sevenTexts);
    // One stored column of the pair's row; "<NULL>" for a Null, "<none>" without a row.
    std::string storedText(int kodOplat, int kodForm, const char *column) const;
    int prikazRows() const;
    int scalar(const std::string &sql) const;

    TestSupport::TestDatabase db{0};
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    RecordingViewer viewer;
    PrintTest::RecordingPreview preview;
    std::unique_ptr<Export::BrowsWindow> window;
};

} // namespace ExportTest
