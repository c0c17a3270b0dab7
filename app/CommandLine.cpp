/*
 * Reads a program's arguments through QCommandLineParser and words its help, version and error
 * output in Russian or English. addOption records each option twice, in the parser and in
 * m_options, because the help page and the missing-value message are built from the second list.
 * Options and positional limits have to be set before parse. It returns an exit code once it has
 * printed something, or nullopt to let the program go on, and only then do isSet, value and
 * positional have a result to read.
 */
#include "app/CommandLine.h"

#include "KerlanVersion.h"

#include <QLocale>

#include <cstdio>

namespace App {

namespace {
void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Flushed at once, so that the text is out however the process ends after this.
    std::fflush(stream);
}

// Spells option names as a user types them: one letter gets one dash, a longer name two, so {"h",
// "help"} becomes "-h, --help".
QString optionNames(const QStringList &names)
{
    QStringList spelled;
    for (const QString &n : names)
        spelled << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    return spelled.join(QStringLiteral(", "));
}
} // namespace

QString Words::text() const
{
    // A text without an English version is shown in Russian to everyone. One with both parts empty
    // gives an empty string, which is how an option without a value is recognised.
    return userSpeaksRussian() || en.isEmpty() ? ru : en;
}

bool userSpeaksRussian()
{
    return QLocale::system().language() == QLocale::Russian;
}

CommandLine::CommandLine(QString program, Words summary, Words arguments)
    : m_program(std::move(program)), m_summary(std::move(summary)), m_arguments(std::move(arguments))
{
    // Without this Qt reads "-version" as a cluster of one-letter options, starting with -v; with
    // it the word means the same as "--version".
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOption({QStringLiteral("h"), QStringLiteral("help")},
              {QStringLiteral("показать эту справку и выйти"), QStringLiteral("show this help and exit")});
    addOption(
        {QStringLiteral("v"), QStringLiteral("version")},
        {QStringLiteral("показать версию программы и выйти"), QStringLiteral("show the program's version and exit")});
}

void CommandLine::addOption(const QStringList &names, Words description, Words valueName)
{
    // An empty value name makes the option a plain switch; any other text makes the parser require
    // a value after it.
    QCommandLineOption option(names, description.text(), valueName.text());
    m_parser.addOption(option);
    m_options.push_back({names, std::move(description), std::move(valueName)});
}

// Both limits start at 0, so a program that never calls this refuses its first positional
// argument.
void CommandLine::setPositional(int minimum, int maximum)
{
    m_minPositional = minimum;
    m_maxPositional = maximum;
}

QString CommandLine::helpText() const
{
    const bool ru = userSpeaksRussian();
    QString text = (ru ? QStringLiteral("Использование: ") : QStringLiteral("Usage: ")) + m_program +
                   (ru ? QStringLiteral(" [ПАРАМЕТРЫ]") : QStringLiteral(" [OPTIONS]"));
    if (!m_arguments.text().isEmpty())
        text += QLatin1Char(' ') + m_arguments.text();
    text += QStringLiteral("\n") + m_summary.text() + QStringLiteral("\n\n") +
            (ru ? QStringLiteral("Параметры:\n") : QStringLiteral("Options:\n"));
    QStringList left;
    // The widest left column sets where descriptions start. "  -h, --help" has 12 characters and "
    // -v, --version" 15, so with these two alone both are padded to 17.
    qsizetype width = 0;
    for (const Described &o : m_options) {
        QString l = QStringLiteral("  ") + optionNames(o.names);
        if (!o.valueName.text().isEmpty())
            l += QLatin1Char(' ') + o.valueName.text();
        width = std::max(width, l.size());
        left << l;
    }
    for (std::size_t i = 0; i < m_options.size(); ++i)
        text += left[static_cast<qsizetype>(i)].leftJustified(width + 2) + m_options[i].description.text() +
                QStringLiteral("\n");
    return text;
}

int CommandLine::fail(const Words &why) const
{
    print(stderr, m_program + QStringLiteral(": ") + why.text() + QStringLiteral("\n") +
                      (userSpeaksRussian() ? QStringLiteral("Справка: %1 --help\n") : QStringLiteral("See %1 --help\n"))
                          .arg(m_program));
    return 2;
}

// The first element must be the program's name, which QCommandLineParser skips. A parse error is
// reported before --help is looked at, so a wrong option next to --help still gives 2.
std::optional<int> CommandLine::parse(const QStringList &arguments)
{
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail({QStringLiteral("неизвестный параметр %1").arg(optionNames({unknown.first()})),
                         QStringLiteral("unknown option %1").arg(optionNames({unknown.first()}))});
        // The only other failure is an option given without its value.
        for (const Described &o : m_options)
            if (!o.valueName.ru.isEmpty() &&
                m_parser.errorText().contains(QLatin1Char('\'') + optionNames({o.names.last()})))
                return fail(
                    {QStringLiteral("после %1 нужно указать %2").arg(optionNames({o.names.last()}), o.valueName.ru),
                     QStringLiteral("%1 needs a value (%2)").arg(optionNames({o.names.last()}), o.valueName.en)});
        return fail({QStringLiteral("неверная командная строка"), QStringLiteral("wrong command line")});
    }
    // Checked before the arguments are counted, so that --help and --version work without the
    // required ones.
    if (m_parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        print(stdout, m_program + QStringLiteral(" ") + QStringLiteral(KERLAN_VERSION) + QStringLiteral("\n"));
        return 0;
    }
    const qsizetype count = m_parser.positionalArguments().size();
    // With a maximum of 1 and the arguments "a b", count is 2 and index 1 names "b", the first one
    // too many.
    if (count > m_maxPositional)
        return fail({QStringLiteral("лишний аргумент %1").arg(m_parser.positionalArguments().at(m_maxPositional)),
                     QStringLiteral("unexpected argument %1").arg(m_parser.positionalArguments().at(m_maxPositional))});
    if (count < m_minPositional)
        return fail({QStringLiteral("не указан аргумент %1").arg(m_arguments.ru),
                     QStringLiteral("missing argument %1").arg(m_arguments.en)});
    return std::nullopt;
}

} // namespace App
