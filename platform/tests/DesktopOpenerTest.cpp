#include "platform/DesktopOpener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Platform;

// The openers here are shell scripts, and the desktop's opener is xdg-open: freedesktop systems.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
namespace {

// An opener that notes the argument it was given and ends with the given shell command.
class DesktopOpenerTest : public ::testing::Test {
protected:
    QString opener(const QByteArray &ending)
    {
        const QString path = dir.filePath(QStringLiteral("opener.sh"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/argument\"\n" + ending + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Whether the opener reported the file shown, waiting for its end on the event loop.
    std::optional<bool> openAndWait(const QString &program, const QString &file)
    {
        std::optional<bool> shown;
        QEventLoop loop;
        if (!openThrough(program, file, [&](bool s) {
                shown = s;
                loop.quit();
            }))
            return std::nullopt;
        loop.exec();
        return shown;
    }

    QString argument() const
    {
        QFile file(dir.filePath(QStringLiteral("argument")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    int argc = 1;
    char name[16] = "platform_tests";
    char *argv[1] = {name};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
};

} // namespace

TEST_F(DesktopOpenerTest, shouldHearWhetherTheOpenerShowedTheFile)
{
    // The document's path reaches the opener whole, blanks and Cyrillic included.
    const QString document = dir.filePath(QStringLiteral("Документы комиссии/Result0007.doc"));
    const struct {
        const char *name;
        QByteArray ending;
        bool shown;
    } cases[] = {
        {"shown", "exit 0", true},
        {"no application for the type", "exit 3", false},
        {"the application failed", "exit 4", false},
        {"killed", "kill -9 $$", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openAndWait(opener(c.ending), document), std::optional<bool>(c.shown));
        EXPECT_EQ(argument(), document);
    }
}

TEST_F(DesktopOpenerTest, shouldRefuseAtOnceWhenTheOpenerCannotStart)
{
    bool heard = false;
    EXPECT_FALSE(openThrough(dir.filePath(QStringLiteral("no-such-opener")), dir.filePath(QStringLiteral("a.doc")),
                             [&](bool) { heard = true; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
}

TEST_F(DesktopOpenerTest, shouldTellWhenTheDesktopsOpenerFindsNothingToShowTheFile)
{
    // xdg-open ends with status 3 when no application takes the type; it is found on the PATH.
    const QString xdgOpen = opener("exit 3");
    ASSERT_TRUE(QFile::rename(xdgOpen, dir.filePath(QStringLiteral("xdg-open"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()));
    bool refused = false;
    QEventLoop loop;
    const bool handed = openWithDesktop(dir.filePath(QStringLiteral("Result0007.doc")), [&] {
        refused = true;
        loop.quit();
    });
    qputenv("PATH", path);
    ASSERT_TRUE(handed);
    loop.exec();
    EXPECT_TRUE(refused);
}
#endif
