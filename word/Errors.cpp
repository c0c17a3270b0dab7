/*
 * Turns an error kind into the exception that callers catch: the kind picks a message template,
 * raise() fills in the file name and the reason, and the kind's number travels with the text.
 */
#include "word/Errors.h"

#include <QDir>

namespace Word {

QString errorMessage(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::FileOpenElsewhere:
        return QStringLiteral("Невозможно сохранить документ: файл %1 открыт в другой программе.");
    case ErrorKind::ValueOutOfRange:
        return QStringLiteral("Значение вне допустимого диапазона.");
    case ErrorKind::NoDocumentOpen:
        return QStringLiteral("Команда недоступна, так как нет открытых документов.");
    case ErrorKind::UnsupportedFileFormat:
        return QStringLiteral("Формат файла не поддерживается: документ сохраняется только в формате Word 97-2003.");
    case ErrorKind::InvalidFileName:
        return QStringLiteral("Недопустимое имя файла: %1.");
    case ErrorKind::CannotWrite:
        return QStringLiteral("Не удалось записать файл %1.");
    case ErrorKind::CannotReplace:
        return QStringLiteral("Не удалось заменить файл %1.");
    case ErrorKind::DocumentTooLarge:
        return QStringLiteral("Документ слишком велик для формата Word 97-2003.");
    case ErrorKind::CannotShowDocument:
        return QStringLiteral("Не удалось открыть документ %1 в программе просмотра.");
    }
    // Reached only by a value outside the enumeration, as every kind returns above.
    return QStringLiteral("Неизвестная ошибка.");
}

void raise(ErrorKind kind, const QString &fileName, const QString &reason)
{
    QString message = errorMessage(kind);
    if (message.contains(QLatin1String("%1")))
        message = message.arg(QDir::toNativeSeparators(fileName));
    // The closing full stop moves behind the reason: "X." with reason "Y" becomes "X: Y.". This
    // runs after arg(), so a "%1" inside the reason is never taken for a marker.
    if (!reason.isEmpty() && message.endsWith(QLatin1Char('.')))
        message = message.chopped(1) + QStringLiteral(": ") + reason + QLatin1Char('.');
    throw Errors::Error(static_cast<std::int32_t>(kind), message.toStdString(), ErrorSource);
}

} // namespace Word
