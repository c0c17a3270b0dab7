#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace App {
class MessageBoxInterface;
}
namespace Store {
class Connection;
}

namespace Reports {

// The applicants of the register's current query (a search, a selection or everybody) in key
// order, as a header and one row each: every column, and beside each code the name it stands for
// (faculty, specialty with its cipher, department, forms of study and payment, order number).
// A code without a value gives empty cells. One query.
QList<QStringList> registerCsvRows(const Store::Connection &connection, const QString &sqlAbitur);

// Writes those rows as a CSV file (see writeCsvFile). Returns an empty text, or the cause of the
// failure in Russian; a failing query is told as well and writes nothing.
QString saveRegisterCsv(const Store::Connection &connection, const QString &sqlAbitur, const QString &path);

// "Сохранить список в CSV…": asks where (suggesting the documents folder), saves the register's
// current query there and says how many applicants were saved, or why nothing was.
void saveRegisterCsvAsked(const Store::Connection &connection, const QString &sqlAbitur, const QString &folder,
                          App::MessageBoxInterface &box, const std::function<QString(const QString &)> &prompt);

} // namespace Reports
