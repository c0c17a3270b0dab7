#pragma once

#include "word/DocumentViewer.h"

#include <functional>

namespace App {
class MessageBoxInterface;
} // namespace App

namespace Options {

// Shows saved documents through another viewer, first asking "Открыть документ …?" when the
// installation wants the question (read at each document, so a changed setting counts at once).
// "Нет" leaves the document saved and unopened.
class AskingViewer : public Word::DocumentViewer {
public:
    AskingViewer(Word::DocumentViewer &inner, App::MessageBoxInterface &box, std::function<bool()> ask)
        : m_inner(inner), m_box(box), m_ask(std::move(ask))
    {
    }
    void open(const QString &path) override;

private:
    Word::DocumentViewer &m_inner;
    App::MessageBoxInterface &m_box;
    std::function<bool()> m_ask;
};

} // namespace Options
