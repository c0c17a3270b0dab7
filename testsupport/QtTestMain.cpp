// Test main for suites that drive real widgets: an offscreen QApplication with Qt's Russian
// translations and the access-key guard, as the program has.
#include "app/AccessKeyGuard.h"
#include "app/Translations.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    App::installRussianTranslations(app);
    App::installAccessKeyGuard(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
