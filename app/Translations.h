#pragma once

class QCoreApplication;

namespace App {

// Installs Qt's own Russian translations so its standard buttons read "Да", "Нет", "Отмена".
// Returns whether they were found.
bool installRussianTranslations(QCoreApplication &app);

} // namespace App
