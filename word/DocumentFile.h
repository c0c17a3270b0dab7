#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace Word {

// True when a word processor holds `path` open: Word's owner file ("~$" in place of the name's
// first characters) or LibreOffice's lock file (".~lock.<name>#") lies beside it, or the existing
// file cannot be opened for writing (Windows refuses that while Word has it open).
bool isHeldOpen(const QString &path);

// Writes `bytes` to `path` through a temporary file in the same folder that is renamed into place,
// so the final name only ever holds a complete file. Raises Errors::Error: FileOpenElsewhere (5356,
// nothing written) when the file is held open, CannotWrite or CannotReplace otherwise.
void saveDocumentFile(const QString &path, const std::vector<std::uint8_t> &bytes);

} // namespace Word
