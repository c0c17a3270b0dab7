#include "register/ScoreKeyFilter.h"

#include "app/MessageBox.h"

#include <QKeyEvent>

namespace Register {

ScoreKeyFilter::ScoreKeyFilter(App::MessageBoxInterface &box, QObject *parent) : QObject(parent), m_box(box) {}

bool ScoreKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: // some platforms give it a character; it types nothing
        return false;
    default:
        break;
    }
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c == QChar(8) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return false;
    m_box.tell(QStringLiteral("Нужно вводить только цифры: 1, 2, ... и т.д."), App::MsgIcon::Information);
    return true;
}

} // namespace Register
