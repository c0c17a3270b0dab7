/*
 * Makes Russian the default locale, then loads Qt's base translation and installs it on the
 * application only if the load succeeds.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace App {

bool installRussianTranslations(QCoreApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleting it here also takes it off the application's list of children.
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

} // namespace App
