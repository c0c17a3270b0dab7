#pragma once

#include <QChar>
#include <QString>

namespace Settings {

// Joins the program's folder and a relative path given with backslashes, with exactly one
// separator between them (none added when the folder already ends with one, as a root does).
// The relative path's backslashes become the platform's separator.
QString joinProgramPath(const QString &folder, const QString &relative, QChar separator);
QString joinProgramPath(const QString &folder, const QString &relative);

// The folder of the program's executable, with the platform's separators.
QString programFolder();

// The connection text the start routine composes.
QString connectionText(const QString &databasePath, const QString &workgroupPath);

} // namespace Settings
