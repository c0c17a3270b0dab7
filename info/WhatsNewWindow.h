#pragma once

#include <QMainWindow>

class QPlainTextEdit;

namespace App {
class MessageBoxInterface;
}

namespace Info {

// frmNew: a window beside the register (it does not block it) with one free text field and the
// menu item "Печать", which prints nothing and only says so.
class WhatsNewWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit WhatsNewWindow(App::MessageBoxInterface &box, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Fits the text field into the window with a margin of 100 twips; a window too small for it
    // leaves the field where it was.
    void placeText();

    App::MessageBoxInterface &m_box;
    QPlainTextEdit *m_text;
};

// Opens frmNew beside its parent without blocking it, or brings forward the one already open; the
// window is discarded when closed.
void showWhatsNew(App::MessageBoxInterface &box, QWidget *parent);

} // namespace Info
