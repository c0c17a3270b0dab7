/*
 * Turns the program's own icon, button and answer values into a modal QMessageBox and its result
 * back again, so callers see no widget types. Both question variants show Yes and No and differ
 * only in the default button.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace App {

MsgAnswer QtMessageBox::show(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    case MsgIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    case MsgIcon::Exclamation:
        qtIcon = QMessageBox::Warning;
        break;
    case MsgIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MsgIcon::None:
        break;
    }
    const bool question = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo;
    const auto qtButtons = question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(qtIcon, title, text, qtButtons, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("KerlanMessageBox"));
    if (question) {
        box.setDefaultButton(buttons == MsgButtons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes);
        // Escape or closing the window therefore counts as No, whichever button is the default.
        box.setEscapeButton(QMessageBox::No);
    }
    const int answer = box.exec();
    // Anything but Yes is reported as No; a plain message answers Ok however it was closed.
    if (question)
        return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    return MsgAnswer::Ok;
}

} // namespace App
