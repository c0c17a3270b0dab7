#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace Reports {

// One line of a table as spreadsheets in a Russian locale read it: fields separated by ";"; a field
// holding ";", a double quote or a line break is put in double quotes with its quotes doubled.
// A text that a spreadsheet would take for a formula (beginning with "=", "+", "@", or "-" followed
// by more than a number) gets a leading apostrophe, so opening the file never runs a typed text.
QString csvLine(const QStringList &fields);

// Writes the rows as a CSV file: UTF-8 with a byte order mark, ";" between fields, CR LF after
// each line. The file is written whole or not at all (an earlier file of that name stays as it was
// when writing fails). Returns an empty text, or the cause of the failure in Russian.
QString writeCsvFile(const QString &path, const QList<QStringList> &rows);

// The header texts and the shown texts of every row of a table model, for a CSV file.
QList<QStringList> modelRows(const QAbstractItemModel &model);

} // namespace Reports
