#pragma once

#include "errors/Error.h"

#include <QString>

#include <cstdint>

namespace Word {

// Every failure the document layer reports. Where Word has a number for the same failure, the
// kind carries Word's number, so callers that tell Word's errors apart keep working.
enum class ErrorKind : std::int32_t {
    FileOpenElsewhere = Errors::ErrorNumber::FileOpenElsewhere, // 5356, as Word
    ValueOutOfRange = 4608,                                     // as Word
    NoDocumentOpen = 4248,                                      // as Word
    UnsupportedFileFormat = 5901,
    InvalidFileName = 5902,
    CannotWrite = 5903,
    CannotReplace = 5904,
    CannotShowDocument = 5905,
    DocumentTooLarge = 5906,
};

inline constexpr const char *ErrorSource = "Kerlan.Word";

// The Russian message of a kind; "%1" stands for the file name where the message has one.
QString errorMessage(ErrorKind kind);

// Raises Errors::Error with the kind's number, its message (the file name filled in) and ErrorSource;
// a `reason`, where given, follows the message after a colon ("Не удалось записать файл X: папки Y нет.").
[[noreturn]] void raise(ErrorKind kind, const QString &fileName = {}, const QString &reason = {});

} // namespace Word
