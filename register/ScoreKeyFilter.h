#pragma once

#include <QObject>

namespace App {
class MessageBoxInterface;
}

namespace Register {

// The score field's key filter: typed digits and Backspace pass; any other typed character is
// discarded with a message. Keys that type nothing (arrows, Enter for the default button) pass,
// and text put in by other means (pasting from the menu, code) is not filtered.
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
