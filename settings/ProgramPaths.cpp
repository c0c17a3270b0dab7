/*
 * Composes the program's folder, paths below it and the Jet connection text, without checking that
 * any of these paths exists.
 */
#include "settings/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace Settings {

QString joinProgramPath(const QString &folder, const QString &relative, QChar separator)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), separator);
    // Both slashes count as an ending whatever separator was passed, so "C:/" with '\\' gets no
    // second one.
    if (folder.endsWith(separator) || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + rel;
    return folder + separator + rel;
}

QString joinProgramPath(const QString &folder, const QString &relative)
{
    return joinProgramPath(folder, relative, QDir::separator());
}

QString programFolder()
{
    // applicationDirPath needs the application object, so call this only after QCoreApplication
    // has been constructed.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString connectionText(const QString &databasePath, const QString &workgroupPath)
{
    QString text;
    text += QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
    text += databasePath;
    text += QStringLiteral(";Persist Security Info=False;Jet OLEDB:System database=");
    text += workgroupPath;
    return text;
}

} // namespace Settings
