#pragma once

class QCoreApplication;
class QKeyEvent;

namespace App {

// Whether a key press is an access key: Alt held with a key that has text, Control not held
// (Control with Alt is AltGr on Windows keyboards, which types).
bool isAccessKey(const QKeyEvent &event);

// Makes every window's access keys safe, once for the whole application: an access key that no
// enabled control takes (its button greyed out, or no control marks that letter) does nothing.
// Without it Qt hands the key to the control that has the focus as a plain key press, and a field
// types the letter, a list picks an entry by it, a grid moves to a row starting with it. Menus
// keep their own keys. Installing it again changes nothing.
void installAccessKeyGuard(QCoreApplication &app);

} // namespace App
