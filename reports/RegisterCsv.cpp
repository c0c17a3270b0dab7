#include "reports/RegisterCsv.h"

#include "app/ErrorReporter.h"
#include "reports/Csv.h"
#include "reports/ReportQueries.h"
#include "store/Recordset.h"

namespace Reports {

QList<QStringList> registerCsvRows(const Store::Connection &connection, const QString &sqlAbitur)
{
    QList<QStringList> rows{{QStringLiteral("Код"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                             QStringLiteral("Отчество"), QStringLiteral("Балл"), QStringLiteral("Код факультета"),
                             QStringLiteral("Факультет"), QStringLiteral("Код специальности"),
                             QStringLiteral("Шифр специальности"), QStringLiteral("Специальность"),
                             QStringLiteral("Код отделения"), QStringLiteral("Отделение"),
                             QStringLiteral("Код формы обучения"), QStringLiteral("Форма обучения"),
                             QStringLiteral("Код формы оплаты"), QStringLiteral("Форма оплаты"),
                             QStringLiteral("Код приказа"), QStringLiteral("Номер приказа")}};
    Store::Recordset rs;
    rs.open(registerCsvQuery(scopeSource(Scope::Selection, sqlAbitur)).toStdString(), connection,
            Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    const int columns = rs.fieldCount();
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const Store::Value v = rs.field(c);
            row << (v.isNull() ? QString() : QString::fromStdString(v.toText()));
        }
        rows << row;
    }
    return rows;
}

QString saveRegisterCsv(const Store::Connection &connection, const QString &sqlAbitur, const QString &path)
{
    QList<QStringList> rows;
    QString failure;
    App::runGuarded([&] { rows = registerCsvRows(connection, sqlAbitur); },
                    [&](const Store::Error &error) {
                        failure = QStringLiteral("Список не сохранён: ") + App::plainErrorText(error);
                    });
    return failure.isEmpty() ? writeCsvFile(path, rows) : failure;
}

} // namespace Reports
