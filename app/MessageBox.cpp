/*
 * Shows a modal Qt message box and translates the program's icon, button and answer values to Qt's
 * and back. The call blocks in exec until the user answers. Retry boxes take an early path with
 * their own captions, questions get a default and an Escape button, and the rest are OK boxes.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    // YesNoCancel also counts as a question, so it gets Yes and No first and Cancel is added to
    // them below.
    const bool cancel = buttons == MsgButtons::YesNoCancel;
    const bool question = cancel || buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoDefaultNo;
    const bool retry = buttons == MsgButtons::RetryCancel;
    QMessageBox::StandardButtons qtButtons =
        question ? (QMessageBox::Yes | QMessageBox::No)
                 : (retry ? (QMessageBox::Retry | QMessageBox::Cancel) : QMessageBox::StandardButtons(QMessageBox::Ok));
    if (cancel)
        qtButtons |= QMessageBox::Cancel;
    QMessageBox box(qtIcon, title, text, qtButtons, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("KerlanMessageBox"));
    if (retry) {
        box.button(QMessageBox::Retry)->setText(QStringLiteral("&Повторить"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Отмена"));
        box.setEscapeButton(QMessageBox::Cancel);
        // Anything but Retry counts as Cancel, so closing the box does not repeat the work.
        return box.exec() == QMessageBox::Retry ? MsgAnswer::Retry : MsgAnswer::Cancel;
    }
    if (question) {
        box.setDefaultButton(buttons == MsgButtons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::Yes);
        // Escape has to map to a button the box really has, and among questions only YesNoCancel
        // has Cancel.
        box.setEscapeButton(cancel ? QMessageBox::Cancel : QMessageBox::No);
    }
    const int answer = box.exec();
    // Tested before the mapping below, which would turn Cancel into No.
    if (cancel && answer == QMessageBox::Cancel)
        return MsgAnswer::Cancel;
    if (question)
        return answer == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    return MsgAnswer::Ok;
}

} // namespace App
