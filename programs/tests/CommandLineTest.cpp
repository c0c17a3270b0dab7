// The three programs run as a user runs them from a shell: --help, --version and a wrong option
// answer on the terminal and never open a window.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out, err;
    bool finished = false;
};

// No display at all: a program that tried to open a window here would abort instead of exiting.
Outcome run(const QString &program, const QStringList &args, const QString &lang, const QByteArray &input = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    Outcome r;
    r.finished = p.waitForFinished(30000);
    if (!r.finished)
        p.kill();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(CommandLineTest, helpVersionAndAWrongOptionOfEachProgram)
{
    struct Program {
        const char *path;
        const char *name;
        const char *ownOption;
    } programs[] = {
        {KERLAN_MAIN, "kerlan", "--folder"},
        {KERLAN_REGIONS, "kerlan-regions", "--folder"},
        {KERLAN_INITDB, "kerlan-initdb", "--save-settings"},
    };
    for (const auto &p : programs) {
        const QString path = QString::fromUtf8(p.path), name = QString::fromUtf8(p.name);
        const Outcome ru = run(path, {"--help"}, "ru_RU.UTF-8");
        EXPECT_EQ(ru.exitCode, 0) << p.name << ru.err.toStdString();
        EXPECT_TRUE(ru.out.startsWith("Использование: " + name)) << ru.out.toStdString();
        EXPECT_TRUE(ru.out.contains(QString::fromUtf8(p.ownOption))) << ru.out.toStdString();
        const Outcome en = run(path, {"-h"}, "C.UTF-8");
        EXPECT_EQ(en.exitCode, 0) << p.name;
        EXPECT_TRUE(en.out.startsWith("Usage: " + name)) << en.out.toStdString();

        const Outcome version = run(path, {"--version"}, "ru_RU.UTF-8");
        EXPECT_EQ(version.exitCode, 0) << p.name;
        EXPECT_EQ(version.out, name + " " KERLAN_VERSION_TEXT "\n");

        const Outcome wrong = run(path, {"--frobnicate"}, "ru_RU.UTF-8");
        EXPECT_EQ(wrong.exitCode, 2) << p.name << wrong.err.toStdString();
        EXPECT_TRUE(wrong.err.contains("неизвестный параметр --frobnicate")) << wrong.err.toStdString();
        EXPECT_TRUE(wrong.out.isEmpty());
    }
    // A missing value and a stray argument are wrong too.
    EXPECT_EQ(run(KERLAN_MAIN, {"--folder"}, "C.UTF-8").exitCode, 2);
    EXPECT_EQ(run(KERLAN_MAIN, {"stray"}, "C.UTF-8").exitCode, 2);
    EXPECT_EQ(run(KERLAN_INITDB, {}, "C.UTF-8", "x\n").exitCode, 2);
}

} // namespace
