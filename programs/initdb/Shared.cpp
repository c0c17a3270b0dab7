/*
 * Holds what the commands use in common: wording in the user's language, reading a password,
 * running work with its failures reported, and reading options. Mistakes in the arguments are
 * raised as UsageError, which goes up to main; failures of the work itself are caught by
 * runReporting and become exit status 1.
 */
#include "Shared.h"

#include "platform/Terminal.h"

#include <iostream>

namespace Tools {

std::string say(const QString &ru, const QString &en)
{
    return App::Words{ru, en}.text().toStdString();
}

void complain(const std::string &what)
{
    std::cerr << "kerlan-initdb: " << what << "\n";
}

bool readPassword(const QString &user, const App::Words &unchanged, std::string &password)
{
    const bool gotLine = Platform::readLineWithoutEcho(
        say(QStringLiteral("Пароль для %1: ").arg(user), QStringLiteral("Password for %1: ").arg(user)), password);
    // An empty line counts as no password, so an account without one cannot be given here.
    if (gotLine && !password.empty())
        return true;
    // The two halves make one sentence, which is why the texts passed as unchanged start in lower
    // case and end with a full stop.
    complain(say(QStringLiteral("со стандартного ввода не получен пароль; ") + unchanged.ru,
                 QStringLiteral("no password on standard input; ") + unchanged.en));
    return false;
}

int runReporting(const std::function<void()> &work, const App::Words &unchanged)
{
    // UsageError does not derive from std::exception, so one raised inside work passes through to
    // main and ends as a usage message.
    try {
        work();
    } catch (const std::exception &e) {
        complain(e.what());
        complain(unchanged.text().toStdString());
        return 1;
    }
    return 0;
}

App::Words nothingChanged()
{
    return {QStringLiteral("ничего не изменено."), QStringLiteral("nothing was changed.")};
}

App::Words nothingChangedOnTheServer()
{
    return {QStringLiteral("на сервере ничего не изменено."), QStringLiteral("nothing was changed on the server.")};
}

long long numberOption(const App::CommandLine &line, const QString &name, long long lo, long long hi,
                       long long fallback, const App::Words &why)
{
    if (!line.isSet(name))
        return fallback;
    bool ok = false;
    // toLongLong takes the whole text or fails: 12x leaves ok false, and 40000 for a range of 0 to
    // 32767 converts but is above hi; both raise UsageError.
    const long long n = line.value(name).toLongLong(&ok);
    if (!ok || n < lo || n > hi)
        throw UsageError{why};
    return n;
}

QString textOption(const App::CommandLine &line, const QString &name, const App::Words &why)
{
    const QString value = line.value(name);
    // An option left out gives an empty text without complaint, which serverAccountCommand reads
    // as no server given.
    if (line.isSet(name) && value.isEmpty())
        throw UsageError{why};
    return value;
}

void expectArguments(const App::CommandLine &line, qsizetype count, const App::Words &why)
{
    if (line.positional().size() != count)
        throw UsageError{why};
}

DemoApplicants demoApplicants(const App::CommandLine &line)
{
    DemoApplicants demo;
    demo.count = static_cast<int>(numberOption(line, QStringLiteral("applicants"), 0, 32767, 0,
                                               {QStringLiteral("после --applicants нужно число от 0 до 32767"),
                                                QStringLiteral("--applicants takes a number from 0 to 32767")}));
    // The upper limit is the largest 32-bit unsigned value, so the cast cannot cut the number.
    demo.seed =
        static_cast<std::uint32_t>(numberOption(line, QStringLiteral("seed"), 0, 4294967295LL, 0,
                                                {QStringLiteral("после --seed нужно число от 0 до 4294967295"),
                                                 QStringLiteral("--seed takes a number from 0 to 4294967295")}));
    return demo;
}

std::string serverOption(const App::CommandLine &line)
{
    expectArguments(line, 0,
                    {QStringLiteral("с --server папка программы не указывается"),
                     QStringLiteral("--server takes no program folder")});
    const std::string server = line.value(QStringLiteral("server")).toStdString();
    if (server.empty())
        throw UsageError{{QStringLiteral("после --server нужна строка подключения"),
                          QStringLiteral("--server takes a connection string")}};
    return server;
}

} // namespace Tools
