/*
 * Turns table rows into CSV text and puts it on disk. modelRows reads a model into rows of texts,
 * writeCsvFile joins each row through csvLine, and every field passes the formula check and the
 * quoting on the way. All bytes are gathered in memory and handed over in one write.
 */
#include "reports/Csv.h"

#include "errors/Language.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Reports {

namespace {

bool looksLikeFormula(const QString &field)
{
    if (field.isEmpty())
        return false;
    const QChar first = field.front();
    if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('@') ||
        first == QLatin1Char('\t') || first == QLatin1Char('\r'))
        return true;
    // A lone "-" stays as it is. Otherwise "-5,5" matches the number pattern and is kept, while
    // "-5+1" does not and counts as a formula.
    if (first != QLatin1Char('-') || field.size() == 1)
        return false;
    static const QRegularExpression number(QStringLiteral("^-[0-9]+([.,][0-9]+)?$"));
    return !number.match(field).hasMatch();
}

QString csvField(QString field)
{
    // Comes before the quoting, so that the apostrophe lands inside the quotes: =1;2 becomes
    // "'=1;2".
    if (looksLikeFormula(field))
        field.prepend(QLatin1Char('\''));
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n')) ||
        field.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added, or the outer ones would be
        // doubled too.
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

} // namespace

QString csvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out << csvField(field);
    return out.join(QLatin1Char(';'));
}

QString writeCsvFile(const QString &path, const QList<QStringList> &rows)
{
    // The byte order mark lets a spreadsheet recognise UTF-8.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList &row : rows)
        bytes += csvLine(row).toUtf8() + "\r\n";
    const auto failure = Platform::writeWholeFile(path, bytes);
    if (!failure)
        return {};
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const bool creating = failure->step == Platform::WriteFailure::Step::Create;
    // One arg() call with all four texts fills the places in a single pass, so a "%1" inside a
    // path is not replaced.
    return Errors::inRunLanguage(QStringLiteral("Не удалось %1 файл %2: %3 (папка %4)"),
                                 QStringLiteral("Cannot %1 the file %2: %3 (the folder %4)"))
        .arg(creating ? Errors::inRunLanguage(QStringLiteral("создать"), QStringLiteral("create"))
                      : Errors::inRunLanguage(QStringLiteral("записать"), QStringLiteral("write")),
             path, QString::fromStdString(Platform::fileErrorWords(failure->cause)), folder);
}

QList<QStringList> modelRows(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    // The header is the first row, so a model without rows still gives one line.
    rows << header;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

} // namespace Reports
