#pragma once

#include "store/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace App {
class MessageBoxInterface;
} // namespace App
namespace Store {
class Connection;
} // namespace Store

namespace Reports {

// The applicants of the register's current query (a search, a selection or everybody) in key
// order, as a header and one row each: every column, and beside each code the name it stands for
// (faculty, specialty with its cipher, department, forms of study and payment, order number).
// A code without a value gives empty cells. One query.
// values are bound to the query's "?" marks (the register's typed search texts).
QList<QStringList> registerCsvRows(const Store::Connection &connection, const QString &sqlAbitur,
                                   const std::vector<Store::Value> &values = {});

// Writes those rows as a CSV file (see writeCsvFile). Returns an empty text, or the cause of the
// failure in Russian; a failing query is told as well and writes nothing.
QString saveRegisterCsv(const Store::Connection &connection, const QString &sqlAbitur, const QString &path,
                        const std::vector<Store::Value> &values = {});

// "Сохранить список в CSV…": asks where (suggesting the documents folder), saves the register's
// current query there and says how many applicants were saved, or why nothing was.
void saveRegisterCsvAsked(const Store::Connection &connection, const QString &sqlAbitur, const QString &folder,
                          App::MessageBoxInterface &box, const std::function<QString(const QString &)> &prompt,
                          const std::vector<Store::Value> &values = {});

} // namespace Reports
