/*
 * Keeps the fixed table of grid columns and builds SQL from it, both to read the names of codes
 * and to reorder the register's query. Column names given by callers are only compared with the
 * table; the table's own spelling goes into the SQL. Reordering works on the query's text, so it
 * depends on the exact key-order ending that inKeyOrder looks for.
 */
#include "register/GridColumns.h"

#include "app/Texts.h"
#include "store/Recordset.h"

namespace Register {

const std::vector<GridColumn> &gridColumns()
{
    static const std::vector<GridColumn> columns{
        {"family", QStringLiteral("Фамилия")},
        {"name", QStringLiteral("Имя")},
        {"otch", QStringLiteral("Отчество")},
        {"kol_bal", QStringLiteral("Баллы")},
        {"kod_fac", QStringLiteral("Факультет"), "facultet", "kod_fac", "facultet"},
        {"kod_spec", QStringLiteral("Специальность"), "spec", "kod_spec", "name_spec"},
        {"kod_otdel", QStringLiteral("Отделение"), "otdel", "kod_otdel", "otdel_kr"},
        {"kod_form", QStringLiteral("Форма обучения"), "formobuch", "kod_form", "form_obuch"},
        {"kod_oplat", QStringLiteral("Форма оплаты"), "oplata", "kod_oplat", "form_oplat"},
        {"kod_idp", QStringLiteral("Номер приказа"), "tb_prikaz", "kod_idp", "prikaz_n"},
    };
    return columns;
}

const std::vector<GridColumn> &furtherGridColumns()
{
    // Skips the three names by position, so they must stay the first three entries of the table.
    static const std::vector<GridColumn> further(gridColumns().begin() + 3, gridColumns().end());
    return further;
}

const GridColumn *gridColumn(const QString &column)
{
    // The pointer returned leads into the static table and stays valid while the program runs.
    for (const GridColumn &c : gridColumns())
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList chosenFurtherColumns(const QStringList &columns)
{
    QStringList chosen;
    // The outer loop sets the grid's order and the break drops repeats: "KOD_FORM", "kol_bal",
    // "kod_form" gives kol_bal, kod_form.
    for (const GridColumn &c : furtherGridColumns())
        for (const QString &name : columns)
            if (name.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0) {
                chosen << QString::fromLatin1(c.column);
                break;
            }
    return chosen;
}

QHash<std::int32_t, QString> readCodeNames(const Store::Connection &connection, const GridColumn &column)
{
    QHash<std::int32_t, QString> names;
    if (!column.nameTable)
        return names;
    Store::Recordset rs;
    rs.open(std::string("select ") + column.nameKey + ", " + column.nameColumn + " from " + column.nameTable,
            connection, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    for (int row = 0; row < rs.recordCount(); ++row) {
        // Rows without a code are passed over; should a code occur twice, the later row's name
        // replaces the earlier.
        const Store::Value code = rs.cell(row, 0);
        if (!code.isNull())
            names.insert(code.toInt32(), App::storedAsText(rs.cell(row, 1)));
    }
    return names;
}

namespace {
const QString kKeyOrder = QStringLiteral("order by abitur.kod_id;");
} // namespace

bool inKeyOrder(const QString &sql)
{
    // Space around the query is ignored, but the ending itself must match to the semicolon and
    // inner spaces.
    return sql.trimmed().endsWith(kKeyOrder, Qt::CaseInsensitive);
}

bool ordersByColumn(const QString &sql, const RegisterOrder &order)
{
    return !order.column.isEmpty() && gridColumn(order.column) && inKeyOrder(sql);
}

QString orderedQuery(const QString &sql, const RegisterOrder &order)
{
    if (!ordersByColumn(sql, order))
        return sql;
    const GridColumn *column = gridColumn(order.column);
    // Trimmed just as inKeyOrder does, so cutting kKeyOrder's length off the end removes exactly
    // that clause.
    const QString trimmed = sql.trimmed();
    // A subquery rather than a join leaves the query's rows and columns as they are; a code
    // without a name yields null and sorts last. By kol_bal descending the ending becomes "order
    // by abitur.kol_bal is null, abitur.kol_bal desc, abitur.kod_id;", where "desc" touches the
    // value alone.
    const QString value = column->nameTable
                              ? QStringLiteral("(select %1.%2 from %1 where %1.%3 = abitur.%4)")
                                    .arg(QLatin1String(column->nameTable), QLatin1String(column->nameColumn),
                                         QLatin1String(column->nameKey), QLatin1String(column->column))
                              : QStringLiteral("abitur.") + QLatin1String(column->column);
    // SQLite puts empty values first and PostgreSQL last: "is null" first makes them last on both.
    return trimmed.left(trimmed.size() - kKeyOrder.size()) +
           QStringLiteral("order by %1 is null, %1%2, abitur.kod_id;")
               .arg(value, order.descending ? QStringLiteral(" desc") : QString());
}

} // namespace Register
