#include "store/Recordset.h"

#include "store/ConnectionImpl.h"
#include "store/Error.h"
#include "store/TextFold.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

[[noreturn]] void raise(std::int32_t number, const std::string &description)
{
    throw Error(number, description, kSource);
}

std::string quoteIdentifier(const std::string &name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::size_t utf8Length(const std::string &s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

enum class Kind { Any, Int16, Int32, Int64, Real, Text };
} // namespace

struct ColumnInfo {
    std::string name;
    std::string table;  // base table, empty for a computed column
    std::string origin; // column name in the base table
    Kind kind = Kind::Any;
    std::size_t maxLength = 0;
};

struct RecordsetData {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Value>> rows;
};

namespace {

void describeType(const char *decl, ColumnInfo &info)
{
    if (!decl)
        return;
    const std::string t = upperAscii(decl);
    if (t.find("INT") != std::string::npos) {
        if (t.find("SMALLINT") != std::string::npos || t.find("TINYINT") != std::string::npos)
            info.kind = Kind::Int16;
        else if (t.find("BIGINT") != std::string::npos)
            info.kind = Kind::Int64;
        else
            info.kind = Kind::Int32;
    } else if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos ||
               t.find("CLOB") != std::string::npos) {
        info.kind = Kind::Text;
        const auto open = t.find('(');
        if (open != std::string::npos)
            info.maxLength = static_cast<std::size_t>(std::strtoul(t.c_str() + open + 1, nullptr, 10));
    } else if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
               t.find("DOUB") != std::string::npos) {
        info.kind = Kind::Real;
    }
}

// The store's conversion of a written value to the column's type.
Value convertForColumn(const ColumnInfo &column, const Value &value)
{
    if (value.isNull())
        return value;
    switch (column.kind) {
    case Kind::Int16:
        return Value(static_cast<std::int64_t>(value.toInt16()));
    case Kind::Int32:
        return Value(static_cast<std::int64_t>(value.toInt32()));
    case Kind::Int64:
        return Value(value.toInt64());
    case Kind::Real:
        return Value(value.toDouble());
    case Kind::Text: {
        std::string text = value.toText();
        if (column.maxLength > 0 && utf8Length(text) > column.maxLength)
            raise(ErrorNumber::ValueTooLong, "Текст длиннее, чем допускает поле " + column.name + " (" +
                                                 std::to_string(column.maxLength) + " знаков).");
        return Value(std::move(text));
    }
    case Kind::Any:
        break;
    }
    return value;
}

std::vector<std::string> primaryKeyColumns(sqlite3 *db, const std::string &table)
{
    std::vector<std::pair<int, std::string>> keys;
    Statement st(db, "SELECT name, pk FROM pragma_table_info(?)");
    st.bind({Value(table)});
    while (st.step()) {
        const auto pk = st.column(1).toInt64();
        if (pk > 0)
            keys.emplace_back(static_cast<int>(pk), st.column(0).toText());
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> out;
    for (auto &k : keys)
        out.push_back(k.second);
    return out;
}

// The condition that finds the row as it was read: its key when the result holds the table's
// whole key, otherwise all of its columns; plus the original values of the changed columns.
struct RowCondition {
    std::string sql;
    std::vector<Value> params;
};

RowCondition rowCondition(sqlite3 *db, const RecordsetData &data, const std::vector<Value> &row,
                          const std::string &table, const std::set<std::size_t> &changed)
{
    const auto keys = primaryKeyColumns(db, table);
    std::set<std::size_t> use;
    bool haveKey = !keys.empty();
    for (const auto &key : keys) {
        bool found = false;
        for (std::size_t i = 0; i < data.columns.size(); ++i) {
            if (data.columns[i].table == table && lowerAscii(data.columns[i].origin) == lowerAscii(key)) {
                use.insert(i);
                found = true;
                break;
            }
        }
        haveKey = haveKey && found;
    }
    if (!haveKey) {
        use.clear();
        for (std::size_t i = 0; i < data.columns.size(); ++i)
            if (data.columns[i].table == table)
                use.insert(i);
    }
    use.insert(changed.begin(), changed.end());
    RowCondition cond;
    std::set<std::string> done;
    for (std::size_t i : use) {
        const std::string origin = lowerAscii(data.columns[i].origin);
        if (!done.insert(origin).second)
            continue;
        if (!cond.sql.empty())
            cond.sql += " AND ";
        cond.sql += quoteIdentifier(data.columns[i].origin) + " IS ? COLLATE BINARY";
        cond.params.push_back(row[i]);
    }
    if (cond.sql.empty())
        raise(ErrorNumber::NotUpdatable, "Строку нельзя изменить: в наборе нет столбцов таблицы.");
    if (!haveKey)
        cond.sql = "rowid = (SELECT rowid FROM " + quoteIdentifier(table) + " WHERE " + cond.sql + " LIMIT 1)";
    return cond;
}

std::string singleTable(const RecordsetData &data)
{
    std::string table;
    for (const auto &c : data.columns) {
        if (c.table.empty())
            continue;
        if (table.empty())
            table = c.table;
        else if (lowerAscii(table) != lowerAscii(c.table))
            raise(ErrorNumber::NotUpdatable, "Набор записей построен по нескольким таблицам; строку нельзя удалить.");
    }
    if (table.empty())
        raise(ErrorNumber::NotUpdatable, "Набор записей не связан с таблицей; строку нельзя изменить.");
    return table;
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::setActiveConnection(const Connection &connection)
{
    m_connection = connection.impl();
}

void Recordset::setCursorLocation(int location)
{
    m_cursorLocation = location;
}

void Recordset::setCursorType(int type)
{
    m_cursorType = type;
}

void Recordset::setLockType(int type)
{
    m_lockType = type;
}

int Recordset::cursorLocation() const
{
    return m_cursorLocation;
}

int Recordset::cursorType() const
{
    return m_cursorType;
}

int Recordset::lockType() const
{
    return m_lockType;
}

void Recordset::open(const std::string &source, const Connection &connection, int cursorType, int lockType,
                     int options)
{
    if (m_open)
        raise(3705, "Операция недопустима: набор записей уже открыт.");
    m_connection = connection.impl();
    open(source, cursorType, lockType, options);
}

void Recordset::open(const std::string &source, int cursorType, int lockType, int options)
{
    if (m_open)
        raise(3705, "Операция недопустима: набор записей уже открыт.");
    if (!m_connection)
        raise(ErrorNumber::ConnectionClosed, "Набор записей не связан с подключением к базе данных.");
    if (options != Option::CmdText && options != Option::CmdTable && options != Option::Unspecified)
        raise(ErrorNumber::InvalidArgument, "Недопустимый тип команды.");
    if (cursorType != Option::Unspecified)
        m_cursorType = cursorType;
    if (lockType != Option::Unspecified)
        m_lockType = lockType;
    m_source = source;
    m_options = options;
    load();
    m_open = true;
}

void Recordset::load()
{
    sqlite3 *db = m_connection->db();
    const std::string sql = m_options == Option::CmdTable ? "SELECT * FROM " + quoteIdentifier(m_source) : m_source;
    Statement st(db, sql);
    auto data = std::make_shared<RecordsetData>();
    const int n = st.columnCount();
    data->columns.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ColumnInfo &c = data->columns[static_cast<std::size_t>(i)];
        const char *name = sqlite3_column_name(st.handle(), i);
        const char *table = sqlite3_column_table_name(st.handle(), i);
        const char *origin = sqlite3_column_origin_name(st.handle(), i);
        c.name = name ? name : "";
        c.table = table ? table : "";
        c.origin = origin ? origin : "";
        describeType(sqlite3_column_decltype(st.handle(), i), c);
    }
    while (st.step()) {
        std::vector<Value> row;
        row.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            row.push_back(st.column(i));
        data->rows.push_back(std::move(row));
    }
    m_data = std::move(data);
    m_pos = 0;
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

int Recordset::state() const
{
    return m_open ? Option::StateOpen : Option::StateClosed;
}

void Recordset::close()
{
    requireOpen();
    m_open = false;
    m_data.reset();
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::requireOpen() const
{
    if (!m_open)
        raise(ErrorNumber::ObjectClosed, "Операция недопустима: набор записей закрыт.");
}

int Recordset::rowCountRaw() const
{
    return static_cast<int>(m_data->rows.size());
}

void Recordset::requireCurrent() const
{
    requireOpen();
    if (m_edit == Edit::Adding)
        return;
    if (m_pos < 0 || m_pos >= rowCountRaw())
        raise(ErrorNumber::NoCurrentRow,
              "Текущая запись отсутствует: достигнуто начало или конец набора записей, или запись удалена.");
}

bool Recordset::eof() const
{
    requireOpen();
    return rowCountRaw() == 0 || m_pos >= rowCountRaw();
}

bool Recordset::bof() const
{
    requireOpen();
    return rowCountRaw() == 0 || m_pos < 0;
}

void Recordset::storePending()
{
    if (m_edit != Edit::None)
        update();
}

void Recordset::moveFirst()
{
    requireOpen();
    storePending();
    if (rowCountRaw() == 0)
        raise(ErrorNumber::NoCurrentRow, "Текущая запись отсутствует: набор записей пуст.");
    m_pos = 0;
}

void Recordset::moveLast()
{
    requireOpen();
    storePending();
    if (rowCountRaw() == 0)
        raise(ErrorNumber::NoCurrentRow, "Текущая запись отсутствует: набор записей пуст.");
    m_pos = rowCountRaw() - 1;
}

void Recordset::moveNext()
{
    requireOpen();
    storePending();
    if (eof())
        raise(ErrorNumber::NoCurrentRow, "Текущая запись отсутствует: достигнут конец набора записей.");
    ++m_pos;
}

void Recordset::movePrevious()
{
    requireOpen();
    storePending();
    if (bof())
        raise(ErrorNumber::NoCurrentRow, "Текущая запись отсутствует: достигнуто начало набора записей.");
    --m_pos;
}

int Recordset::recordCount() const
{
    requireOpen();
    return rowCountRaw();
}

int Recordset::absolutePosition() const
{
    requireOpen();
    if (rowCountRaw() == 0 || m_edit == Edit::Adding)
        return -1;
    if (m_pos < 0)
        return -2;
    if (m_pos >= rowCountRaw())
        return -3;
    return m_pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    requireOpen();
    if (rowCountRaw() == 0)
        raise(ErrorNumber::NoCurrentRow, "Текущая запись отсутствует: набор записей пуст.");
    if (position < 1 || position > rowCountRaw())
        raise(ErrorNumber::InvalidArgument, "Номер записи вне допустимого диапазона: " + std::to_string(position) + ".");
    storePending();
    m_pos = position - 1;
}

int Recordset::fieldCount() const
{
    requireOpen();
    return static_cast<int>(m_data->columns.size());
}

std::string Recordset::fieldName(int index) const
{
    requireOpen();
    if (index < 0 || index >= fieldCount())
        raise(ErrorNumber::FieldNotFound, "Поле с номером " + std::to_string(index) + " не найдено в наборе записей.");
    return m_data->columns[static_cast<std::size_t>(index)].name;
}

int Recordset::fieldIndex(const std::string &name) const
{
    requireOpen();
    const std::string wanted = lowerAscii(name);
    for (std::size_t i = 0; i < m_data->columns.size(); ++i)
        if (lowerAscii(m_data->columns[i].name) == wanted)
            return static_cast<int>(i);
    return -1;
}

Value Recordset::field(const std::string &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        raise(ErrorNumber::FieldNotFound, "Поле " + name + " не найдено в наборе записей.");
    return field(i);
}

Value Recordset::field(int index) const
{
    requireOpen();
    if (index < 0 || index >= fieldCount())
        raise(ErrorNumber::FieldNotFound, "Поле с номером " + std::to_string(index) + " не найдено в наборе записей.");
    requireCurrent();
    const auto i = static_cast<std::size_t>(index);
    if (m_edit != Edit::None && m_pendingSet[i])
        return m_pending[i];
    if (m_edit == Edit::Adding)
        return Value();
    return m_data->rows[static_cast<std::size_t>(m_pos)][i];
}

const Value &Recordset::cell(int row, int column) const
{
    requireOpen();
    if (row < 0 || row >= rowCountRaw() || column < 0 || column >= fieldCount())
        raise(ErrorNumber::InvalidArgument, "Ячейка вне набора записей.");
    return m_data->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void Recordset::setField(const std::string &name, const Value &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        raise(ErrorNumber::FieldNotFound, "Поле " + name + " не найдено в наборе записей.");
    requireCurrent();
    if (m_lockType == Option::LockReadOnly)
        raise(ErrorNumber::NotUpdatable, "Набор записей открыт только для чтения.");
    const ColumnInfo &column = m_data->columns[static_cast<std::size_t>(index)];
    if (column.table.empty())
        raise(ErrorNumber::NotUpdatable, "Поле " + name + " вычисляется запросом и не может быть изменено.");
    Value converted = convertForColumn(column, value);
    if (m_edit == Edit::None) {
        m_edit = Edit::Changing;
        m_pending.assign(m_data->columns.size(), Value());
        m_pendingSet.assign(m_data->columns.size(), false);
    }
    m_pending[static_cast<std::size_t>(index)] = std::move(converted);
    m_pendingSet[static_cast<std::size_t>(index)] = true;
}

bool Recordset::editing() const
{
    return m_open && m_edit != Edit::None;
}

void Recordset::addNew()
{
    requireOpen();
    if (m_lockType == Option::LockReadOnly)
        raise(ErrorNumber::NotUpdatable, "Набор записей открыт только для чтения.");
    storePending();
    singleTable(*m_data);
    m_edit = Edit::Adding;
    m_pending.assign(m_data->columns.size(), Value());
    m_pendingSet.assign(m_data->columns.size(), false);
}

void Recordset::cancelUpdate()
{
    requireOpen();
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::update()
{
    requireCurrent();
    if (m_edit == Edit::None)
        return;
    sqlite3 *db = m_connection->db();
    RecordsetData &data = *m_data;

    std::string table;
    std::set<std::size_t> changed;
    for (std::size_t i = 0; i < data.columns.size(); ++i) {
        if (!m_pendingSet[i])
            continue;
        changed.insert(i);
        if (table.empty())
            table = data.columns[i].table;
        else if (lowerAscii(table) != lowerAscii(data.columns[i].table))
            raise(ErrorNumber::NotUpdatable, "Изменены поля разных таблиц; такую запись сохранить нельзя.");
    }

    if (m_edit == Edit::Adding) {
        if (table.empty())
            table = singleTable(data);
        std::string cols, marks;
        std::vector<Value> params;
        for (std::size_t i : changed) {
            cols += (cols.empty() ? "" : ", ") + quoteIdentifier(data.columns[i].origin);
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(m_pending[i]);
        }
        const std::string sql = "INSERT INTO " + quoteIdentifier(table) +
                                (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + marks + ")");
        Transaction tx(db);
        {
            Statement ins(db, sql);
            ins.bind(params);
            ins.step();
        }
        const auto rowid = static_cast<std::int64_t>(sqlite3_last_insert_rowid(db));
        // Read the stored row back, so that values the store assigned (the key) are seen.
        std::vector<Value> row(data.columns.size());
        std::string select;
        std::vector<std::size_t> mapped;
        for (std::size_t i = 0; i < data.columns.size(); ++i) {
            if (lowerAscii(data.columns[i].table) != lowerAscii(table))
                continue;
            select += (select.empty() ? "" : ", ") + quoteIdentifier(data.columns[i].origin);
            mapped.push_back(i);
        }
        if (!select.empty()) {
            Statement back(db, "SELECT " + select + " FROM " + quoteIdentifier(table) + " WHERE rowid = ?");
            back.bind({Value(rowid)});
            if (back.step())
                for (std::size_t k = 0; k < mapped.size(); ++k)
                    row[mapped[k]] = back.column(static_cast<int>(k));
        }
        tx.commit();
        data.rows.push_back(std::move(row));
        m_pos = rowCountRaw() - 1;
    } else {
        std::vector<Value> &row = data.rows[static_cast<std::size_t>(m_pos)];
        const RowCondition cond = rowCondition(db, data, row, table, changed);
        std::string sets;
        std::vector<Value> params;
        for (std::size_t i : changed) {
            sets += (sets.empty() ? "" : ", ") + quoteIdentifier(data.columns[i].origin) + " = ?";
            params.push_back(m_pending[i]);
        }
        params.insert(params.end(), cond.params.begin(), cond.params.end());
        Transaction tx(db);
        {
            Statement upd(db, "UPDATE " + quoteIdentifier(table) + " SET " + sets + " WHERE " + cond.sql);
            upd.bind(params);
            upd.step();
        }
        if (sqlite3_changes(db) != 1)
            raise(ErrorNumber::RowChanged,
                  "Запись не сохранена: её изменили или удалили после того, как она была прочитана.");
        tx.commit();
        for (std::size_t i : changed)
            row[i] = m_pending[i];
    }
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::deleteCurrent(int affect)
{
    requireOpen();
    if (affect != Option::AffectCurrent)
        raise(ErrorNumber::InvalidArgument, "Удалять можно только текущую запись.");
    if (m_edit == Edit::Adding) {
        cancelUpdate();
        return;
    }
    requireCurrent();
    if (m_lockType == Option::LockReadOnly)
        raise(ErrorNumber::NotUpdatable, "Набор записей открыт только для чтения.");
    sqlite3 *db = m_connection->db();
    RecordsetData &data = *m_data;
    const std::string table = singleTable(data);
    const auto &row = data.rows[static_cast<std::size_t>(m_pos)];
    const RowCondition cond = rowCondition(db, data, row, table, {});
    Transaction tx(db);
    {
        Statement del(db, "DELETE FROM " + quoteIdentifier(table) + " WHERE " + cond.sql);
        del.bind(cond.params);
        del.step();
    }
    if (sqlite3_changes(db) != 1)
        raise(ErrorNumber::RowChanged, "Запись не удалена: её изменили или удалили после того, как она была прочитана.");
    tx.commit();
    data.rows.erase(data.rows.begin() + m_pos);
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::requery(int options)
{
    (void)options;
    requireOpen();
    // Reading the rows again would silently drop the row being added or changed.
    if (m_edit != Edit::None)
        raise(ErrorNumber::NotInThisState,
              "Операция недопустима во время добавления или изменения записи: сохраните или отмените её.");
    load();
}

void Recordset::cancel()
{
    requireOpen(); // nothing ever runs asynchronously, so there is nothing to cancel
}

std::unique_ptr<Recordset> Recordset::clone(int lockType) const
{
    requireOpen();
    auto copy = std::make_unique<Recordset>();
    copy->m_connection = m_connection;
    copy->m_data = m_data;
    copy->m_source = m_source;
    copy->m_options = m_options;
    copy->m_cursorLocation = m_cursorLocation;
    copy->m_cursorType = m_cursorType;
    copy->m_lockType = lockType == Option::Unspecified ? m_lockType : lockType;
    copy->m_open = true;
    copy->m_pos = 0;
    return copy;
}

} // namespace Store
