#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace App {

// A caption as it is drawn: each "&" that marks an access key is dropped, "&&" shows one "&".
QString visibleCaption(const QString &caption);

// The access key a caption marks ("&Добавить": Д), upper-cased; a null QChar when it marks none.
QChar accessKey(const QString &caption);

// A control whose caption does not say in Russian what it does (an English caption): its
// accessible name is the caption as drawn, so that a voice-control user who says the caption
// finds it, and the Russian explanation is its accessible description.
void nameByCaption(QWidget *control, const QString &caption, const QString &explanation);

} // namespace App
