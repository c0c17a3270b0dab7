#pragma once

#include "app/MessageBox.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace TestSupport {

// Plays back the answers a test chose and records every message. An OK box needs no script;
// a Yes/No (Retry/Cancel) box without a scripted answer fails the test and answers No (Cancel).
class ScriptedMessageBox : public App::MessageBoxInterface {
public:
    struct Shown {
        QString text;
        QString title;
        App::MsgIcon icon;
        App::MsgButtons buttons;
    };

    App::MsgAnswer show(const QString &text, const QString &title, App::MsgIcon icon, App::MsgButtons buttons) override;

    void answer(App::MsgAnswer a) { m_answers.push_back(a); }
    const std::vector<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }
    // Runs whenever a message is shown (a test can look at the windows at that moment).
    std::function<void(const Shown &)> onShow;

private:
    std::deque<App::MsgAnswer> m_answers;
    std::vector<Shown> m_shown;
};

} // namespace TestSupport
