#pragma once

class QCoreApplication;

namespace App {

// Makes every window's access keys safe, once for the whole application: an access key that no
// enabled control takes (its button greyed out, or no control marks that letter) does nothing.
// Without it Qt hands the key to the control that has the focus as a plain key press, and a field
// types the letter, a list picks an entry by it, a grid moves to a row starting with it. Menus
// keep their own keys. Installing it again changes nothing.
void installAccessKeyGuard(QCoreApplication &app);

} // namespace App
