#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace App {

// A text in the two languages the command line speaks: Russian for a Russian-speaking user (the
// committee's language), English otherwise.
struct Words {
    QString ru, en;
    QString text() const;
};

// Whether the user's locale (LC_ALL, LC_MESSAGES, LANG; the system language on Windows) is Russian.
bool userSpeaksRussian();

// The command line of one of the programs: --help and --version, its own options and arguments.
// It is read before any window exists, so that --help, --version and a wrong option work without a
// display and never open one.
class CommandLine {
public:
    CommandLine(QString program, Words summary, Words arguments);

    void addOption(const QStringList &names, Words description, Words valueName = {});
    // The arguments that follow the options, in the usage line ("FOLDER").
    void setPositional(int minimum, int maximum);

    // Reads argv. Returns the exit code when the program is to stop at once: 0 after printing the
    // help or the version on standard output, 2 after naming a wrong option or argument on
    // standard error.
    std::optional<int> parse(const QStringList &arguments);

    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList positional() const { return m_parser.positionalArguments(); }

    QString helpText() const;
    // Prints "<program>: <why>" and a pointer to --help on standard error; returns 2.
    int fail(const Words &why) const;

private:
    struct Described {
        QStringList names;
        Words description, valueName;
    };
    QString m_program;
    Words m_summary, m_arguments;
    std::vector<Described> m_options;
    int m_minPositional = 0, m_maxPositional = 0;
    QCommandLineParser m_parser;
};

} // namespace App
