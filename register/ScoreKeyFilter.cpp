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
    if (text.isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    const QChar c = text.at(0);
    if (c == QChar(8) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return false;
    m_box.tell(QStringLiteral("Нужно вводить только цифры: 1, 2, ... и т.д."), App::MsgIcon::Information);
    return true;
}

} // namespace Register
