/*
 * Each message goes through the same steps: its title is checked, it is recorded, the test's hook
 * runs, and only then is an answer picked, so a hook can still script the answer to the message it
 * sees.
 */
#include "testsupport/ScriptedMessageBox.h"

#include <gtest/gtest.h>

namespace TestSupport {

App::MsgAnswer ScriptedMessageBox::show(const QString &text, const QString &title, App::MsgIcon icon,
                                        App::MsgButtons buttons)
{
    // Every message of the program carries the product name as its title.
    EXPECT_EQ(title, App::kTitle) << "message: " << text.toStdString();
    m_shown.push_back({text, title, icon, buttons});
    if (onShow)
        onShow(m_shown.back());
    // Answers are used up in order by whichever message comes next, an OK box included, so one
    // queued for a later question is lost to it.
    if (!m_answers.empty()) {
        const App::MsgAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    if (buttons == App::MsgButtons::YesNoCancel || buttons == App::MsgButtons::RetryCancel) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return App::MsgAnswer::Cancel;
    }
    if (buttons == App::MsgButtons::YesNo || buttons == App::MsgButtons::YesNoDefaultNo) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return App::MsgAnswer::No;
    }
    return App::MsgAnswer::Ok;
}

QStringList ScriptedMessageBox::texts() const
{
    QStringList out;
    for (const auto &s : m_shown)
        out << s.text;
    return out;
}

} // namespace TestSupport
