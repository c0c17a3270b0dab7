#pragma once

#include <QObject>
#include <QString>

namespace App {
class MessageBoxInterface;
} // namespace App

namespace Register {

// Whether a key would type its text into a field: a printable text, without Control or Meta held
// (Control with Alt is AltGr on Windows keyboards, which types). Shortcuts (Ctrl+A, Ctrl+V, ...),
// moves (arrows, Home, End), Backspace, Delete, Enter and Tab type nothing.
bool typesText(const QString &text, Qt::KeyboardModifiers modifiers);

// The score field's key filter: only a key that would type something other than digits is
// discarded, with a message; every key that types nothing (shortcuts, moves, deletions, Enter for
// the default button) passes. Text put in by other means (pasting, code) is not filtered here: the
// save refuses a score that is not a number.
class ScoreKeyFilter : public QObject {
    Q_OBJECT
public:
    ScoreKeyFilter(App::MessageBoxInterface &box, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    App::MessageBoxInterface &m_box;
};

} // namespace Register
