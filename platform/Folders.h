#pragma once

#include <QString>

namespace Platform {

// One spelling for each folder, so that a folder reached by different paths (a relative path, a
// symbolic link, "..", on Windows another letter case) names one installation: the canonical path
// when the folder exists, else the cleaned absolute path; letter case folded where the file system
// ignores it.
QString canonicalFolder(const QString &folder);

} // namespace Platform
