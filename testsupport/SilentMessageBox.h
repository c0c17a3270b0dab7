#pragma once

#include "app/MessageBox.h"

namespace TestSupport {

// Counts messages instead of showing them, and gives one fixed answer: for benchmarks, whose runs
// must show none.
class SilentMessageBox : public App::MessageBoxInterface {
public:
    explicit SilentMessageBox(App::MsgAnswer answer = App::MsgAnswer::Ok) : m_answer(answer) {}
    App::MsgAnswer show(const QString &, const QString &, App::MsgIcon, App::MsgButtons) override
    {
        ++shown;
        return m_answer;
    }
    int shown = 0;

private:
    App::MsgAnswer m_answer;
};

} // namespace TestSupport
