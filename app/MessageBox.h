#pragma once

#include <QString>

namespace App {

// The product name every message box carries as its title.
inline const QString kTitle = QStringLiteral("Kerlan");

// The icon, button and answer numbers are the ones the error reporter classifies errors by and the
// tests script answers with; keep them as they are.
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
// YesNoDefaultNo makes "Нет" the default, for questions whose safe answer is not to go on.
// YesNoCancel: Да, Нет and Отмена, for "Сохранить изменения?" (Escape answers Отмена).
// RetryCancel offers «Повторить» and «Отмена» (the default and Escape).
enum class MsgButtons { Ok = 0, YesNoCancel = 3, RetryCancel = 5, YesNo = 4, YesNoDefaultNo = 4 + 256 };
enum class MsgAnswer { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };

// Every message the program shows goes through this one seam. It carries no widget types, so a
// test can play back scripted answers and record each text.
class MessageBoxInterface {
public:
    virtual ~MessageBoxInterface() = default;
    virtual MsgAnswer show(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons) = 0;

    // An OK box with the product title.
    void tell(const QString &text, MsgIcon icon = MsgIcon::None) { show(text, kTitle, icon, MsgButtons::Ok); }
};

// The program's implementation: a modal Qt message box over the active window.
class QtMessageBox : public MessageBoxInterface {
public:
    MsgAnswer show(const QString &text, const QString &title, MsgIcon icon, MsgButtons buttons) override;
};

} // namespace App
