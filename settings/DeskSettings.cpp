/*
 * Turns a desk's stored settings into a DeskSettings value and back, and checks such a value for
 * mistakes. The server is stored as one text of keyword=value pairs: readDeskSettings splits it
 * into server, database and other options, and writeDeskSettings joins them again. Writing does
 * not validate, so a caller has to run deskSettingsProblems first and save only when its list is
 * empty. The number of safety copies and the highest score belong to the whole installation and
 * are looked up in its own file, then in the system-wide settings.
 */
#include "settings/DeskSettings.h"

#include "settings/InstallationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace Settings {

namespace {

// An empty text removes the key instead of storing an empty value, so a cleared field leaves no
// entry behind.
void store(InstallationSettings &settings, const QString &key, const QString &text)
{
    if (text.isEmpty())
        settings.remove(key);
    else
        settings.setValue(key, text);
}

// Returns an empty text when the folder can be used, like the other checks here. No folder at all
// is valid, since documentsFolder then gives the program folder.
QString folderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    if (QDir::isRelativePath(folder))
        return QStringLiteral("Папка для документов «%1»: укажите полный путь к папке.").arg(folder);
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Папка для документов «%1» не найдена.").arg(folder);
    if (!info.isDir())
        return QStringLiteral("«%1» — это файл, а не папка для документов.").arg(folder);
    // Creates a real file, which tests writing itself rather than what the permissions seem to
    // allow. The X's become a unique name, so no existing file is touched, and the probe is
    // deleted when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kerlan-XXXXXX.tmp")));
    if (!probe.open())
        return QStringLiteral("В папку для документов «%1» нельзя записать файл: %2. Выберите другую папку или "
                              "попросите права на запись в эту.")
            .arg(folder, probe.errorString());
    return {};
}

QString serverProblem(const QString &server)
{
    if (server.isEmpty())
        return {};
    static const QRegularExpression form(
        QStringLiteral("^(?<host>[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])"
                       "(?::(?<port>[0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(server);
    if (!m.hasMatch())
        return QStringLiteral("Сервер «%1»: укажите имя или адрес сервера, при необходимости с портом через "
                              "двоеточие (например, db.priem.local или 10.0.0.5:5432), без пробелов и других знаков.")
            .arg(server);
    const QString port = m.captured(QStringLiteral("port"));
    // The pattern limits only the number of digits, so 0 and 70000 get this far and are refused
    // here.
    if (!port.isEmpty() && (port.toInt() < 1 || port.toInt() > 65535))
        return QStringLiteral("Сервер «%1»: порт должен быть числом от 1 до 65535.").arg(server);
    return {};
}

// Server and database go together: both empty is valid, one without the other is a problem.
QString databaseProblem(const QString &server, const QString &database)
{
    if (server.isEmpty())
        return database.isEmpty() ? QString()
                                  : QStringLiteral("База данных «%1» указана без сервера: укажите сервер или "
                                                   "очистите поле базы данных.")
                                        .arg(database);
    if (database.isEmpty())
        return QStringLiteral("Укажите базу данных на сервере %1.").arg(server);
    // One leading character plus up to 62 more makes 63, the usual length limit of a PostgreSQL
    // name.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$-]{0,62}$"));
    if (!form.match(database).hasMatch())
        return QStringLiteral("База данных «%1»: имя из латинских букв, цифр, «_», «-» и «$», не длиннее 63 "
                              "знаков, начинается с буквы или «_».")
            .arg(database);
    return {};
}

QString quoted(const QString &value)
{
    // An empty value needs quotes as well: in host= port=5432 the parser skips the blank after the
    // equals sign and would take port=5432 as the host.
    const bool plain = !value.isEmpty() && !value.contains(QLatin1Char(' ')) && !value.contains(QLatin1Char('\t')) &&
                       !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('\\')) &&
                       !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
    if (plain)
        return value;
    QString escaped = value;
    // Backslashes are doubled first. In the other order, the backslash put before a quote would
    // itself be doubled and the quote would end the value early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

// Splits a text such as host=db port=5432 into pairs, in order and with repeated keywords kept. A
// blank text gives an empty list, while a malformed one gives nullopt, so callers can tell the two
// apart.
std::optional<QList<QPair<QString, QString>>> parseConnectionText(const QString &text)
{
    QList<QPair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    for (;;) {
        skipBlanks();
        if (i >= n)
            return pairs;
        const qsizetype start = i;
        while (i < n && !text[i].isSpace() && text[i] != QLatin1Char('='))
            ++i;
        const QString keyword = text.mid(start, i - start);
        skipBlanks();
        // Refuses a text with no keyword before the equals sign, such as =db, and a keyword with
        // no equals sign after it, such as host alone. Blanks around the sign are allowed.
        if (keyword.isEmpty() || i >= n || text[i] != QLatin1Char('='))
            return std::nullopt;
        ++i;
        skipBlanks();
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                // A backslash makes the next character literal, so \' does not close the value.
                // This undoes what quoted() adds.
                if (text[i] == QLatin1Char('\\') && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            // The text ran out before the closing quote, so where the value was meant to end is
            // unknown.
            if (!closed)
                return std::nullopt;
        } else {
            while (i < n && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += text[i++];
            }
        }
        pairs.append({keyword, value});
    }
}

QString composeConnectionText(const QList<QPair<QString, QString>> &pairs)
{
    QStringList parts;
    for (const auto &[keyword, value] : pairs)
        parts << keyword + QLatin1Char('=') + quoted(value);
    return parts.join(QLatin1Char(' '));
}

DeskSettings readDeskSettings(const InstallationSettings &settings)
{
    DeskSettings d;
    d.documentsFolder = settings.value(kDocumentsFolderKey).toString();
    d.askBeforeOpening = settings.value(kAskBeforeOpeningKey, false).toBool();
    d.numberedNames = settings.value(kNumberedNamesKey, false).toBool();
    // Whoever starts first on a day prunes the copies, so the number is the installation's, never
    // one user's own.
    const QSettings installation(installationSettingsFile(settings.programFolder()), QSettings::IniFormat);
    const QSettings systemWide(QSettings::SystemScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
    // The installation's file wins over the system-wide settings. A missing, non-numeric or
    // out-of-range number is passed over, and if neither place has a usable one, safetyCopies
    // keeps its initial value.
    for (const QSettings *from : {&installation, &systemWide}) {
        bool ok = false;
        const int copies = from->value(kSafetyCopiesKey).toInt(&ok);
        if (ok && copies >= kMinSafetyCopies && copies <= kMaxSafetyCopies) {
            d.safetyCopies = copies;
            break;
        }
    }
    const QString text = settings.value(kServerKey).toString().trimmed();
    if (text.isEmpty())
        return d;
    const auto pairs = parseConnectionText(text);
    if (!pairs) {
        // Kept as it was, so that writeDeskSettings can tell an unreadable server text from no
        // server and leave it in place.
        d.unreadableServerText = text;
        return d;
    }
    QString host, port;
    // When a keyword is repeated, the last host, port or dbname counts. Of a password only the
    // fact that there is one is recorded; its value is not carried along.
    for (const auto &[keyword, value] : *pairs) {
        if (keyword == QLatin1String("host"))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            d.serverDatabase = value;
        else if (keyword == QLatin1String("password"))
            d.storedPassword = true;
        else
            d.otherServerOptions.append({keyword, value});
    }
    // An IPv6 host is stored without brackets and gets them here, so that ::1 with port 5432
    // becomes [::1]:5432 and not ::1:5432.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    d.server = port.isEmpty() ? host : host + QLatin1Char(':') + port;
    return d;
}

QString installationSettingsFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("data/installation.conf"));
}

// The result speaks only of the safety copies: false means that their number could not be saved in
// the installation's file. The other settings are written in either case.
bool writeDeskSettings(InstallationSettings &settings, const DeskSettings &values)
{
    bool shared = true;
    // The shared file is touched only when the number changes, so a user who may not write there
    // can still save the rest without a failure.
    if (values.safetyCopies != readDeskSettings(settings).safetyCopies) {
        QSettings installation(installationSettingsFile(settings.programFolder()), QSettings::IniFormat);
        installation.setValue(kSafetyCopiesKey, values.safetyCopies);
        // Forces the write now, since status() could not otherwise show whether the file took it.
        installation.sync();
        shared = installation.status() == QSettings::NoError;
    }
    store(settings, kDocumentsFolderKey,
          QDir::cleanPath(values.documentsFolder) == QStringLiteral(".") ? QString() : values.documentsFolder);
    settings.setValue(kAskBeforeOpeningKey, values.askBeforeOpening);
    settings.setValue(kNumberedNamesKey, values.numberedNames);
    if (values.server.isEmpty()) {
        // A text this window cannot read stays as it is; otherwise no server means the file.
        if (values.unreadableServerText.isEmpty())
            settings.remove(kServerKey);
        return shared;
    }
    QString host = values.server, port;
    // Splits off the port. For [::1]:5432 it gives [::1] and 5432. For a bare ::1 the pattern
    // would take 1 as the port, but the part before it ends in a colon, so the address is left
    // whole.
    static const QRegularExpression withPort(QStringLiteral("^(.*):([0-9]{1,5})$"));
    if (const auto m = withPort.match(host); m.hasMatch() && !m.captured(1).endsWith(QLatin1Char(':'))) {
        host = m.captured(1);
        port = m.captured(2);
    }
    // The brackets belong to the displayed form only; readDeskSettings puts them back.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    QList<QPair<QString, QString>> pairs{{QStringLiteral("host"), host}};
    if (!port.isEmpty())
        pairs.append({QStringLiteral("port"), port});
    pairs.append({QStringLiteral("dbname"), values.serverDatabase});
    // A password is dropped even if it is among the other options, so saving a server leaves none
    // in the connection text.
    for (const auto &pair : values.otherServerOptions)
        if (pair.first != QLatin1String("password"))
            pairs.append(pair);
    settings.setValue(kServerKey, composeConnectionText(pairs));
    return shared;
}

// Collects the problems of all fields at once, so that the user can correct them together. An
// empty list means that the values can be saved.
QStringList deskSettingsProblems(const DeskSettings &values)
{
    QStringList problems;
    for (const QString &p : {folderProblem(values.documentsFolder), serverProblem(values.server),
                             databaseProblem(values.server, values.serverDatabase)})
        if (!p.isEmpty())
            problems << p;
    // readDeskSettings passes over a number outside this range, so one saved that way would have
    // no effect.
    if (values.safetyCopies < kMinSafetyCopies || values.safetyCopies > kMaxSafetyCopies)
        problems << QStringLiteral("Число резервных копий должно быть от %1 до %2.")
                        .arg(kMinSafetyCopies)
                        .arg(kMaxSafetyCopies);
    return problems;
}

QString documentsFolder(const QString &programFolder)
{
    const QString folder = InstallationSettings(programFolder).value(kDocumentsFolderKey).toString();
    return folder.isEmpty() ? programFolder : folder;
}

QString registerPlace(const QString &programFolder)
{
    const DeskSettings d = readDeskSettings(InstallationSettings(programFolder));
    if (!d.server.isEmpty())
        return QStringLiteral("сервер %1, база %2").arg(d.server, d.serverDatabase);
    return QDir::toNativeSeparators(programFolder);
}

bool numberedDocumentNames(const QString &programFolder)
{
    return InstallationSettings(programFolder).value(kNumberedNamesKey, false).toBool();
}

bool askBeforeOpening(const QString &programFolder)
{
    return InstallationSettings(programFolder).value(kAskBeforeOpeningKey, false).toBool();
}

// Looks in the installation's file, then in the system-wide settings, and takes the first number
// from 1 to 32767. A 0 or 40000 in the first is passed over like a missing one.
int highestScore(const QString &programFolder)
{
    // With an empty folder the path below would be relative to the working directory and could
    // pick up an unrelated file.
    if (programFolder.isEmpty())
        return kDefaultHighestScore;
    const QSettings installation(installationSettingsFile(programFolder), QSettings::IniFormat);
    const QSettings systemWide(QSettings::SystemScope, QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
    for (const QSettings *from : {&installation, &systemWide}) {
        bool ok = false;
        const int score = from->value(kHighestScoreKey).toInt(&ok);
        if (ok && score >= 1 && score <= 32767)
            return score;
    }
    return kDefaultHighestScore;
}

} // namespace Settings
