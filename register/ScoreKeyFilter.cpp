/*
 * Sorts key presses before the watched field sees them: eventFilter passes on whatever typesText
 * says types nothing, lets digits through, and answers other text with a message.
 */
#include "register/ScoreKeyFilter.h"

#include "app/MessageBox.h"

#include <QKeyEvent>

#include <algorithm>

namespace Register {

bool typesText(const QString &text, Qt::KeyboardModifiers modifiers)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    const bool control = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // Ctrl+Alt sets both flags and altGr wins, so a character made with AltGr still counts as
    // typed.
    const bool altGr = (modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier);
    return !control || altGr;
}

ScoreKeyFilter::ScoreKeyFilter(App::MessageBoxInterface &box, QObject *parent) : QObject(parent), m_box(box)
{
}

bool ScoreKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (!typesText(text, key->modifiers()))
        return false;
    // The range is ASCII only; QChar::isDigit would also let through digits of other scripts.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return false;
    m_box.tell(QStringLiteral("Нужно вводить только цифры: 1, 2, ... и т.д."), App::MsgIcon::Information);
    // True stops the event here, so the character never reaches the field.
    return true;
}

} // namespace Register
