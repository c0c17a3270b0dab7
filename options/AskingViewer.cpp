/*
 * Puts a yes/no question with the file's name and folder before another viewer's open; with no
 * question function, or one returning false, the document goes straight to that viewer.
 */
#include "options/AskingViewer.h"

#include "app/MessageBox.h"

#include <QDir>
#include <QFileInfo>

namespace Options {

void AskingViewer::open(const QString &path)
{
    if (m_ask && m_ask()) {
        const QFileInfo file(path);
        const QString question = QStringLiteral("Документ сохранён: %1\nПапка: %2\n\nОткрыть его?")
                                     .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
        if (m_box.show(question, App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNo) != App::MsgAnswer::Yes)
            return;
    }
    m_inner.open(path);
}

} // namespace Options
