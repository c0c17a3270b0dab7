/*
 * Turns the text stored in a log entry into columns, typed values and readable names. The text is
 * split into lines and each line into a column and its two sides; a side can then become a
 * database value or the words for the window. CodeNames has to be loaded first to show codes by
 * name, as until then it gives them as written. Null is recognised by its marker text, the same
 * one in both conversions.
 */
#include "changes/LoggedChanges.h"

#include "app/Texts.h"
#include "store/Recordset.h"
#include "store/Schema.h"

#include <charconv>

namespace Changes {

namespace {
const std::string kNull = Store::kLogNull;
const std::string kArrow = Store::kLogArrow;

// Looks the column up in the schema of abitur; an unknown one counts as text.
bool isNumberColumn(const std::string &column)
{
    for (const Store::SchemaTable &table : Store::schemaTables())
        if (table.name == "abitur")
            for (const Store::SchemaColumn &c : table.columns)
                if (c.name == column)
                    return c.type == "INTEGER" || c.type == "SMALLINT";
    return false;
}
} // namespace

std::vector<LoggedColumn> parseChanges(const std::string &changes, const std::string &action)
{
    std::vector<LoggedColumn> out;
    std::size_t start = 0;
    while (start < changes.size()) {
        std::size_t end = changes.find('\n', start);
        if (end == std::string::npos)
            end = changes.size();
        const std::string line = changes.substr(start, end - start);
        start = end + 1;
        // The first ": " ends the column's name, so a value may contain the same characters. Lines
        // without it, or without an arrow, are skipped.
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        const std::string rest = line.substr(colon + 2);
        // With the delete line "name: A → B → " the last arrow gives "A → B" and an empty new
        // side; the first would cut the name in two.
        const std::size_t arrow = action == "delete" ? rest.rfind(kArrow) : rest.find(kArrow);
        if (arrow == std::string::npos)
            continue;
        out.push_back({line.substr(0, colon), rest.substr(0, arrow), rest.substr(arrow + kArrow.size())});
    }
    return out;
}

Store::Value loggedValue(const std::string &column, const std::string &side)
{
    if (side == kNull)
        return {};
    if (isNumberColumn(column)) {
        std::int64_t n = 0;
        // The whole text must be a number that fits 64 bits. "12a", an empty side or an overflow
        // stays text.
        const auto [end, ec] = std::from_chars(side.data(), side.data() + side.size(), n);
        if (ec == std::errc() && end == side.data() + side.size())
            return Store::Value(n);
    }
    return Store::Value(side);
}

QString columnCaption(const std::string &column)
{
    static const std::map<std::string, QString> captions{
        {"kod_id", QStringLiteral("Ключ")},
        {"family", QStringLiteral("Фамилия")},
        {"name", QStringLiteral("Имя")},
        {"otch", QStringLiteral("Отчество")},
        {"kod_fac", QStringLiteral("Факультет")},
        {"kod_spec", QStringLiteral("Специальность")},
        {"kod_otdel", QStringLiteral("Отделение")},
        {"kod_form", QStringLiteral("Форма обучения")},
        {"kod_oplat", QStringLiteral("Форма оплаты")},
        {"kod_idp", QStringLiteral("Номер приказа")},
        {"kol_bal", QStringLiteral("Баллы")},
    };
    const auto found = captions.find(column);
    return found != captions.end() ? found->second : App::fromStored(column);
}

void CodeNames::load(const Store::Connection &connection)
{
    // The first field of each query is the code. The second is its name, except for spec, where
    // two fields are joined: "01" and "Физика" give "01-Физика".
    static const struct {
        const char *column;
        const char *sql;
    } lists[] = {
        {"kod_fac", "select kod_fac, facultet from facultet"},
        {"kod_spec", "select kod_spec, shifr_spec, name_spec from spec"},
        {"kod_otdel", "select kod_otdel, otdel_kr from otdel"},
        {"kod_form", "select kod_form, form_obuch from formobuch"},
        {"kod_oplat", "select kod_oplat, form_oplat from oplata"},
        {"kod_idp", "select kod_idp, prikaz_n from tb_prikaz"},
    };
    // Filled aside and moved in at the end, so an exception during a read leaves the earlier names
    // in place.
    std::map<std::string, std::map<std::int64_t, QString>> names;
    for (const auto &list : lists) {
        Store::Recordset rs;
        rs.open(list.sql, connection, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
        // Makes the column's list even when its table is empty, so shown() then reports a code as
        // missing from the list instead of printing the bare number.
        auto &codes = names[list.column];
        for (int r = 0; r < rs.recordCount(); ++r) {
            if (rs.cell(r, 0).isNull())
                continue;
            codes[rs.cell(r, 0).toInt64()] =
                rs.fieldCount() == 3
                    ? App::storedAsText(rs.cell(r, 1)) + QStringLiteral("-") + App::storedAsText(rs.cell(r, 2))
                    : App::storedAsText(rs.cell(r, 1));
        }
    }
    m_names = std::move(names);
}

// Tries the Null marker first, then columns without a list, then sides that are not numbers, such
// as the empty side of an add. What is left is a code to look up.
QString CodeNames::shown(const std::string &column, const std::string &side) const
{
    if (side == kNull)
        return QString::fromStdString(kNull);
    const auto list = m_names.find(column);
    if (list == m_names.end())
        return App::fromStored(side);
    const Store::Value code = loggedValue(column, side);
    if (code.type() != Store::Value::Type::Integer)
        return App::fromStored(side);
    const auto name = list->second.find(code.toInt64());
    return name != list->second.end() ? name->second : QStringLiteral("код %1 (нет в справочнике)").arg(code.toInt64());
}

} // namespace Changes
