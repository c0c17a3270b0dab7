/*
 * Exports the applicants of the register's current query to CSV, from the SQL text to the closing
 * message. Both save functions go through saveRows, which reads the whole result into memory
 * before writing, so a failed query never reaches the chosen file. Failures travel back as text,
 * an empty text meaning success; the asking variant turns that text into a message.
 */
#include "reports/RegisterCsv.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "reports/Csv.h"
#include "reports/ReportQueries.h"
#include "store/Recordset.h"

#include <QDir>

namespace Reports {

QList<QStringList> registerCsvRows(const Store::Connection &connection, const QString &sqlAbitur,
                                   const std::vector<Store::Value> &values)
{
    // The header must keep the order and number of the columns registerCsvQuery selects, 18 in
    // both: the cells below are placed by position, with no names to match them.
    QList<QStringList> rows{
        {QStringLiteral("Код"), QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
         QStringLiteral("Балл"), QStringLiteral("Код факультета"), QStringLiteral("Факультет"),
         QStringLiteral("Код специальности"), QStringLiteral("Шифр специальности"), QStringLiteral("Специальность"),
         QStringLiteral("Код отделения"), QStringLiteral("Отделение"), QStringLiteral("Код формы обучения"),
         QStringLiteral("Форма обучения"), QStringLiteral("Код формы оплаты"), QStringLiteral("Форма оплаты"),
         QStringLiteral("Код приказа"), QStringLiteral("Номер приказа")}};
    Store::Recordset rs;
    rs.open(registerCsvQuery(scopeSource(Scope::Selection, sqlAbitur)).toStdString(), connection,
            Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText, values);
    const int columns = rs.fieldCount();
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const Store::Value v = rs.field(c);
            // A Null still adds an empty cell; without it the later cells would slide left under
            // the wrong headings.
            row << (v.isNull() ? QString() : QString::fromStdString(v.toText()));
        }
        rows << row;
    }
    return rows;
}

namespace {

QString saveRows(const Store::Connection &connection, const QString &sqlAbitur, const std::vector<Store::Value> &values,
                 const QString &path, int &count)
{
    QList<QStringList> rows;
    QString failure;
    App::runGuarded([&] { rows = registerCsvRows(connection, sqlAbitur, values); },
                    [&](const Store::Error &error) {
                        failure = QStringLiteral("Список не сохранён: ") + App::plainErrorText(error);
                    });
    // The header is no applicant: 6 rows give a count of 5. After a failed query the list is empty
    // and the count -1, which goes unseen because the failure text is looked at first.
    count = static_cast<int>(rows.size()) - 1;
    return failure.isEmpty() ? writeCsvFile(path, rows) : failure;
}

} // namespace

QString saveRegisterCsv(const Store::Connection &connection, const QString &sqlAbitur, const QString &path,
                        const std::vector<Store::Value> &values)
{
    int count = 0;
    return saveRows(connection, sqlAbitur, values, path, count);
}

void saveRegisterCsvAsked(const Store::Connection &connection, const QString &sqlAbitur, const QString &folder,
                          App::MessageBoxInterface &box, const std::function<QString(const QString &)> &prompt,
                          const std::vector<Store::Value> &values)
{
    const QString path = prompt ? prompt(QDir(folder).filePath(QStringLiteral("Абитуриенты.csv"))) : QString();
    if (path.isEmpty())
        return;
    int count = 0;
    const QString failure = saveRows(connection, sqlAbitur, values, path, count);
    if (!failure.isEmpty()) {
        box.tell(failure, App::MsgIcon::Critical);
        return;
    }
    // The path goes in last, so a "%1" in a folder's name is not taken for a place to fill.
    box.tell(QStringLiteral("Список сохранён (абитуриентов: %1):\n%2").arg(count).arg(QDir::toNativeSeparators(path)),
             App::MsgIcon::Information);
}

} // namespace Reports
