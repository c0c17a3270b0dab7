#pragma once

#include <QString>

#include <string>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {
class RegisterHost;
} // namespace Register

namespace Search {

// The rules of the search frame, without its widgets: the two searches behind "Найти" and the
// reset behind "Сброс". Only the exact search remembers its last text and where it went.
class SurnameSearch {
public:
    SurnameSearch(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host);

    // "Найти", the text trimmed: with an empty text only a hint is shown, and a text holding a
    // control character (a pasted NUL, say) is refused with a message naming the field, before
    // any query. The prefix search narrows the register to the surnames that begin with the text
    // and reloads it (when nobody's does, one message says so and the register stays as it was);
    // the exact search keeps the register's set and moves to the first applicant of that set, in
    // its order, whose surname is the text (nobody of that name, or none among those shown: one
    // message says so and nothing changes; an applicant being added: nothing changes). Pressed
    // again with the same text (case and ё/е ignored) while the register still stands on the
    // namesake it found, it moves to the next namesake of the set, wrapping round to the first.
    void find(const QString &typed, bool prefix);

    // "Сброс": the whole register again. The selection label, the search field and the check
    // box stay as they are.
    void reset();

    // The hint shown for an empty field.
    static QString emptyFieldText();
    // The message of a prefix search that finds nobody, and of an exact one.
    static QString nobodyFoundText(const QString &family);
    static QString nobodyOfThatNameText(const QString &family);
    // The search field's name in messages (its accessible name too).
    static QString fieldCaption();

private:
    void findExact(const QString &family);

    // The last exact search and where it moved the register: pressing "Найти" again with the
    // same text, while the register still stands there, goes on to the next namesake.
    std::u32string m_lastFamily;
    int m_lastPosition = 0;

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    Register::RegisterHost &m_host;
};

} // namespace Search
