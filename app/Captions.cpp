/*
 * Turns captions with "&" marks into the drawn text, the access key and a control's accessible
 * name, reading the marks from left to right.
 */
#include "app/Captions.h"

#include <QWidget>

namespace App {

QString visibleCaption(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // In "A&&B" the second "&" is kept; a single "&" at the very end is kept too.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

QChar accessKey(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
        // Without this skip "A&&B" would give B as its key.
        ++i;
    }
    return {};
}

void nameByCaption(QWidget *control, const QString &caption, const QString &explanation)
{
    control->setAccessibleName(visibleCaption(caption));
    control->setAccessibleDescription(explanation);
}

} // namespace App
