#pragma once

#include <QString>

namespace Platform {

// Whether users other than the file's owner may read or write it. On Windows, where per-user
// settings live in the user's own part of the registry or profile, the answer is no.
bool othersCanAccess(const QString &path);

// Leaves a file readable and writable by its owner only.
void restrictToOwner(const QString &path);

} // namespace Platform
