#pragma once

#include <QMainWindow>

class QPlainTextEdit;

namespace App {
class MessageBoxInterface;
} // namespace App

namespace Info {

// What is new in this version, as frmNew shows it.
QString whatsNewText();
// What "Печать" says: the window prints nothing itself, and how its text reaches paper.
inline const QString kPrintingText =
    QStringLiteral("Это окно не печатает. Чтобы напечатать текст, выделите его (Ctrl+A), скопируйте (Ctrl+C) и "
                   "вставьте в текстовый редактор.");

// frmNew: a window beside the register (it does not block it) with what is new in this version
// (read only) and the menu item "Печать", which says how to print the text.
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
