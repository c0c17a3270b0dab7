#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <system_error>

namespace Platform {

// Why a whole-file write failed: the step, and the system's cause.
struct WriteFailure {
    enum class Step { Create, Write, Replace };
    Step step;
    std::error_code cause;
};

// Writes bytes as the file at path, whole or not at all: into a temporary file beside it
// (<name>.saving-<six characters>), written to the disk, then renamed over path in one step (an
// existing file's permissions are kept). Temporary files of earlier writes into the folder that a
// killed process left behind are removed first; one that a running write is filling is left alone.
// On failure nothing is left behind and the file at path is as it was.
std::optional<WriteFailure> writeWholeFile(const QString &path, const QByteArray &bytes);

} // namespace Platform
