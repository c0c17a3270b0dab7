/*
 * Holds the rows of one query in memory and lets a caller walk, read and edit them, sending edits
 * to the database through RowWriter. Opening and requerying go through load(), which runs the
 * statement and swaps in a new set of rows with the position on the first one. An edit collects in
 * m_pending and m_pendingSet, with m_edit telling a change from an addition, until update() writes
 * it; the moves store it first. Writes reach the database before the rows held here, so a failed
 * write leaves both the rows and the edit as they were.
 */
#include "store/Recordset.h"

#include "store/ColumnInfo.h"
#include "store/ConnectionImpl.h"
#include "store/Error.h"
#include "store/RowWriter.h"
#include "store/TextFold.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace Store {

namespace {
// Being noreturn, it lets callers use it as a guard: the code after a check may rely on the
// condition that was checked.
[[noreturn]] void raise(std::int32_t number, const std::string &description)
{
    throw Error(number, description, "Kerlan.Store");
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

void Recordset::open(const std::string &source, const Connection &connection, int cursorType, int lockType, int options,
                     const std::vector<Value> &params)
{
    // Checked here as well as in the open called below, because the connection and the bound
    // values are replaced first, and an open record set still needs its own for the next requery.
    if (m_open)
        raise(3705, inRunLanguage("Операция недопустима: набор записей уже открыт.",
                                  "Not allowed: the record set is already open."));
    m_connection = connection.impl();
    m_params = params;
    open(source, cursorType, lockType, options);
}

void Recordset::open(const std::string &source, int cursorType, int lockType, int options)
{
    if (m_open)
        raise(3705, inRunLanguage("Операция недопустима: набор записей уже открыт.",
                                  "Not allowed: the record set is already open."));
    if (!m_connection)
        raise(ErrorNumber::ConnectionClosed, inRunLanguage("Набор записей не связан с подключением к базе данных.",
                                                           "The record set is not tied to a database connection."));
    if (options != Option::CmdText && options != Option::CmdTable && options != Option::Unspecified)
        raise(ErrorNumber::InvalidArgument,
              inRunLanguage("Недопустимый тип команды.", "The command type is not allowed."));
    // Unspecified keeps what the setters or an earlier open chose.
    if (cursorType != Option::Unspecified)
        m_cursorType = cursorType;
    if (lockType != Option::Unspecified)
        m_lockType = lockType;
    m_source = source;
    m_options = options;
    load();
    // Set only once load() has returned: when the read throws, the record set stays closed.
    m_open = true;
}

// Runs m_source with m_params and puts the result in place of the present rows. Everything is
// built in locals and the members change only at the end, after the last call that reads from the
// database; openAgain and requery rely on this to keep the old rows when a read fails.
void Recordset::load()
{
    Backend &backend = m_connection->backend();
    // Only CmdTable has a query built from the name; CmdText and Unspecified both take the source
    // as SQL text.
    const std::string sql = m_options == Option::CmdTable ? backend.tableQuery(m_source) : m_source;
    auto data = std::make_shared<RecordsetData>();
    ConnectionImpl::LastRead &last = m_connection->lastRead;
    const auto st = backend.prepare(sql);
    if (!m_params.empty())
        st->bind(m_params);
    // Run first and describe after: a server then sends the rows and their description at once.
    bool haveRow = st->step();
    const int n = st->columnCount();
    // Asked on the first row, while the statement keeps the database from changing under it; an
    // empty result is not worth sharing.
    const std::string mark = haveRow ? backend.readMark(*st, sql) : std::string();
    std::shared_ptr<RowStore> shared;
    // The rows of the connection's last read are taken over only when the mark, the SQL and the
    // bound values all agree. The connection does not keep those rows alive itself, so lock()
    // gives nothing once no record set holds them, and they are then read in full.
    if (!mark.empty() && last.mark == mark && last.sql == sql && last.params == m_params)
        shared = last.rows.lock();
    if (shared) {
        data->columns = last.columns;
        data->rows = std::move(shared);
    } else {
        // Columns are described once, before the rows are read, and kept beside them in the same
        // order, so one index serves both the column and its value.
        data->columns.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            data->columns.push_back(ColumnInfo::fromDescription(st->describe(i)));
        data->rows = std::make_shared<RowStore>(static_cast<std::size_t>(n));
        RowStore &rows = *data->rows;
        // The first step was already made above, so the loop begins with the row at hand and steps
        // only after storing it; stepping at the top would lose the first row.
        for (; haveRow; haveRow = st->step()) {
            for (int i = 0; i < n; ++i)
                st->appendColumn(i, rows);
            rows.endRow();
        }
        rows.shrinkToFit();
        // Without a mark this read cannot be recognised later, so the remembered one is cleared
        // too. An empty result takes this way as well.
        if (!mark.empty())
            last = {sql, m_params, mark, data->columns, data->rows};
        else
            last = {};
    }
    // From here on the new rows count: the position returns to the first row and an unsaved edit
    // is dropped, since its values belong to a row of the old set.
    m_data = std::move(data);
    m_pos = 0;
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

// Makes a RecordsetData of its own that points to the same row store, whereas clone shares the
// whole RecordsetData. Given itself, it returns with nothing changed, position and edit included.
void Recordset::openOnRowsOf(const Recordset &other, int lockType)
{
    other.requireOpen();
    if (this == &other)
        return;
    auto data = std::make_shared<RecordsetData>();
    data->columns = other.m_data->columns;
    data->rows = other.m_data->rows;
    m_connection = other.m_connection;
    m_data = std::move(data);
    m_source = other.m_source;
    m_params = other.m_params;
    m_options = other.m_options;
    m_cursorLocation = other.m_cursorLocation;
    m_cursorType = other.m_cursorType;
    // The other's lock type is not taken over: Unspecified leaves this record set's own in force,
    // where clone would copy it.
    if (lockType != Option::Unspecified)
        m_lockType = lockType;
    m_open = true;
    m_pos = 0;
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::openAgain(const std::string &source, const std::vector<Value> &params)
{
    requireOpen();
    // load() reads the source and the values from the members, so they are exchanged before the
    // call and put back if it throws; otherwise the next requery would run a source whose rows
    // were never read.
    std::string previous = std::exchange(m_source, source);
    std::vector<Value> previousParams = std::exchange(m_params, params);
    try {
        load(); // changes nothing until the rows are read
    } catch (...) {
        m_source = std::move(previous);
        m_params = std::move(previousParams);
        throw;
    }
}

// Makes the next load on this connection read in full, as a cleared mark matches no other. Needed
// before rows change here without a database write: the mark could still agree, and a later open
// would be handed the altered rows as if just read.
void Recordset::forgetSharedRead()
{
    m_connection->lastRead = {};
}

int Recordset::state() const
{
    return m_open ? Option::StateOpen : Option::StateClosed;
}

// The connection, the source and the cursor and lock settings stay, so the record set can be
// opened again without naming a connection.
void Recordset::close()
{
    requireOpen();
    m_open = false;
    m_data.reset();
    // The open without a connection does not set the values, so any left here would be bound to
    // the next source.
    m_params.clear();
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::requireOpen() const
{
    if (!m_open)
        raise(ErrorNumber::ObjectClosed,
              inRunLanguage("Операция недопустима: набор записей закрыт.", "Not allowed: the record set is closed."));
}

// Does not check the state: m_data is null on a closed record set, so callers check with
// requireOpen first.
int Recordset::rowCountRaw() const
{
    return static_cast<int>(m_data->rows->rowCount());
}

// A row being added counts as current wherever the position stands, even in an empty record set,
// because its values are in m_pending and not among the rows.
void Recordset::requireCurrent() const
{
    requireOpen();
    if (m_edit == Edit::Adding)
        return;
    if (m_pos < 0 || m_pos >= rowCountRaw())
        raise(ErrorNumber::NoCurrentRow,
              inRunLanguage(
                  "Текущая запись отсутствует: достигнуто начало или конец набора записей, или запись удалена.",
                  "No current record: the start or the end of the record set is reached, or the record was deleted."));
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

// Called by the moves before they change the position. When update() throws, the move does not
// take place and the edit remains to be corrected or cancelled.
void Recordset::storePending()
{
    if (m_edit != Edit::None)
        update();
}

void Recordset::moveFirst()
{
    requireOpen();
    // Stored before the empty check, so a first row just added makes the set non-empty and the
    // move succeeds.
    storePending();
    if (rowCountRaw() == 0)
        raise(ErrorNumber::NoCurrentRow, inRunLanguage("Текущая запись отсутствует: набор записей пуст.",
                                                       "No current record: the record set is empty."));
    m_pos = 0;
}

void Recordset::moveLast()
{
    requireOpen();
    storePending();
    if (rowCountRaw() == 0)
        raise(ErrorNumber::NoCurrentRow, inRunLanguage("Текущая запись отсутствует: набор записей пуст.",
                                                       "No current record: the record set is empty."));
    m_pos = rowCountRaw() - 1;
}

void Recordset::moveNext()
{
    requireOpen();
    storePending();
    // Tested after storing, because saving an added row moves the position to it. With 3 rows
    // held, the new one lands at index 3 of 4, and the step then goes to 4, which is EOF.
    if (eof())
        raise(ErrorNumber::NoCurrentRow, inRunLanguage("Текущая запись отсутствует: достигнут конец набора записей.",
                                                       "No current record: the end of the record set is reached."));
    ++m_pos;
}

void Recordset::movePrevious()
{
    requireOpen();
    storePending();
    // From EOF this steps back onto the last row: with 3 rows, position 3 becomes 2. From the
    // first row it goes to -1, which is BOF.
    if (bof())
        raise(ErrorNumber::NoCurrentRow, inRunLanguage("Текущая запись отсутствует: достигнуто начало набора записей.",
                                                       "No current record: the start of the record set is reached."));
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
        raise(ErrorNumber::NoCurrentRow, inRunLanguage("Текущая запись отсутствует: набор записей пуст.",
                                                       "No current record: the record set is empty."));
    // The range is checked before the edit is stored, so a refused number saves nothing, and a row
    // still being added is not yet counted.
    if (position < 1 || position > rowCountRaw())
        raise(ErrorNumber::InvalidArgument,
              inRunLanguage("Номер записи вне допустимого диапазона: " + std::to_string(position) + ".",
                            "The record number is out of range: " + std::to_string(position) + "."));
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
        raise(ErrorNumber::FieldNotFound,
              inRunLanguage("Поле с номером " + std::to_string(index) + " не найдено в наборе записей.",
                            "No field number " + std::to_string(index) + " in the record set."));
    return m_data->columns[static_cast<std::size_t>(index)].name;
}

// When the query gives several columns the same name, the first one is found; the later ones can
// be read by index only.
int Recordset::fieldIndex(const std::string &name) const
{
    requireOpen();
    for (std::size_t i = 0; i < m_data->columns.size(); ++i)
        if (equalsIgnoringAsciiCase(m_data->columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

Value Recordset::field(const std::string &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        raise(ErrorNumber::FieldNotFound, inRunLanguage("Поле " + name + " не найдено в наборе записей.",
                                                        "No field " + name + " in the record set."));
    return field(i);
}

Value Recordset::field(int index) const
{
    requireOpen();
    if (index < 0 || index >= fieldCount())
        raise(ErrorNumber::FieldNotFound,
              inRunLanguage("Поле с номером " + std::to_string(index) + " не найдено в наборе записей.",
                            "No field number " + std::to_string(index) + " in the record set."));
    requireCurrent();
    const auto i = static_cast<std::size_t>(index);
    // An edited column shows its unsaved value. m_edit is tested first because both pending
    // vectors are empty outside an edit and must not be indexed then.
    if (m_edit != Edit::None && m_pendingSet[i])
        return m_pending[i];
    // A column not yet set in a new row gives an empty Value; the row at m_pos is another one, the
    // row that was current before addNew.
    if (m_edit == Edit::Adding)
        return Value();
    return m_data->rows->value(static_cast<std::size_t>(m_pos), i);
}

void Recordset::currentRowViews(std::vector<ValueView> &views) const
{
    requireCurrent();
    const std::size_t n = m_data->columns.size();
    if (m_edit == Edit::Adding)
        views.assign(n, ValueView());
    else
        m_data->rows->readRowViews(static_cast<std::size_t>(m_pos), views);
    // Unsaved values are laid over the stored ones, as in field(). These views look into
    // m_pending, so setting the same field again makes them stale.
    if (m_edit != Edit::None)
        for (std::size_t i = 0; i < n; ++i)
            if (m_pendingSet[i])
                views[i] = m_pending[i].view();
}

// Reads the stored rows only: an unsaved change or a row being added does not show here, unlike in
// field().
Value Recordset::cell(int row, int column) const
{
    requireOpen();
    if (row < 0 || row >= rowCountRaw() || column < 0 || column >= fieldCount())
        raise(ErrorNumber::InvalidArgument,
              inRunLanguage("Ячейка вне набора записей.", "The cell is outside the record set."));
    return m_data->rows->value(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

void Recordset::setField(const std::string &name, const Value &value)
{
    const int index = fieldIndex(name);
    if (index < 0)
        raise(ErrorNumber::FieldNotFound, inRunLanguage("Поле " + name + " не найдено в наборе записей.",
                                                        "No field " + name + " in the record set."));
    requireCurrent();
    if (m_lockType == Option::LockReadOnly)
        raise(ErrorNumber::NotUpdatable,
              inRunLanguage("Набор записей открыт только для чтения.", "The record set is open read-only."));
    const ColumnInfo &column = m_data->columns[static_cast<std::size_t>(index)];
    // A column without a base table has nowhere to be written to, so it is refused now and not at
    // update().
    if (column.table.empty())
        raise(ErrorNumber::NotUpdatable,
              inRunLanguage("Поле " + name + " вычисляется запросом и не может быть изменено.",
                            "The field " + name + " is computed by the query and cannot be changed."));
    // Converted before any edit state changes, so a value the column cannot take leaves no edit
    // begun and an edit under way untouched.
    Value converted = convertForColumn(column, value);
    // The first field set on a stored row starts the edit; later ones add to it, and setting a
    // field twice keeps the last value. During addNew the vectors are already sized.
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
        raise(ErrorNumber::NotUpdatable,
              inRunLanguage("Набор записей открыт только для чтения.", "The record set is open read-only."));
    storePending();
    // The returned name is not needed here. If the call throws, no addition has begun; it comes
    // after storePending, so an earlier edit is already saved by then.
    RowWriter(m_connection->backend(), *m_data).singleTable();
    // m_pos is left alone, so cancelUpdate brings back the row that was current before.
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

// Writes the pending edit to the database, then repeats it in the rows held here and ends the
// edit. With no edit it does nothing, but it still needs a current row. An exception from the
// writer leaves m_edit and the pending values in place, so the caller can try again or cancel.
void Recordset::update()
{
    requireCurrent();
    if (m_edit == Edit::None)
        return;
    RecordsetData &data = *m_data;
    RowWriter writer(m_connection->backend(), data);
    std::set<std::size_t> changed;
    for (std::size_t i = 0; i < data.columns.size(); ++i)
        if (m_pendingSet[i])
            changed.insert(i);
    // The table is found from the columns that were set, so a change to a row of a join can be
    // written when those columns lead to one table.
    const std::string table = writer.tableOf(changed);
    if (m_edit == Edit::Adding) {
        // The row the writer gives back is stored, not m_pending, which is empty for columns the
        // caller left unset.
        const std::vector<Value> row = writer.insert(table, changed, m_pending);
        m_connection->wrote(table);
        data.writableRows().appendRow(row);
        // The new row goes last, whatever order the query asks for, and becomes the current one; a
        // requery puts it where the query does.
        m_pos = rowCountRaw() - 1;
    } else {
        const auto at = static_cast<std::size_t>(m_pos);
        // The row as it was read goes along with the new values, so the writer can tell whether
        // someone else has changed it since.
        writer.update(table, data.rows->row(at), changed, m_pending);
        m_connection->wrote(table);
        RowStore &rows = data.writableRows();
        for (std::size_t i : changed)
            rows.set(at, i, m_pending[i]);
    }
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::deleteCurrent(int affect)
{
    requireOpen();
    if (affect != Option::AffectCurrent)
        raise(ErrorNumber::InvalidArgument,
              inRunLanguage("Удалять можно только текущую запись.", "Only the current record can be deleted."));
    // A row being added is not in the database yet, so deleting it only cancels the addition, and
    // the row that was current before is current again.
    if (m_edit == Edit::Adding) {
        cancelUpdate();
        return;
    }
    requireCurrent();
    if (m_lockType == Option::LockReadOnly)
        raise(ErrorNumber::NotUpdatable,
              inRunLanguage("Набор записей открыт только для чтения.", "The record set is open read-only."));
    RecordsetData &data = *m_data;
    RowWriter writer(m_connection->backend(), data);
    const std::string table = writer.singleTable();
    writer.remove(table, data.rows->row(static_cast<std::size_t>(m_pos)));
    m_connection->wrote(table);
    // The position stays and so falls on the following row: deleting index 1 of 3 leaves the
    // former third row current. Deleting the last, index 4 of 5, leaves position 4 of 4, which is
    // EOF. Unsaved changes to the deleted row are dropped, not written.
    data.writableRows().erase(static_cast<std::size_t>(m_pos));
    m_edit = Edit::None;
    m_pending.clear();
    m_pendingSet.clear();
}

void Recordset::requireNoEdit() const
{
    // Reading rows again would silently drop the row being added or changed.
    if (m_edit != Edit::None)
        raise(ErrorNumber::NotInThisState,
              inRunLanguage("Операция недопустима во время добавления или изменения записи: сохраните или отмените её.",
                            "Not allowed while a record is being added or changed: save it or cancel it."));
}

void Recordset::requery(int options)
{
    (void)options;
    requireOpen();
    requireNoEdit();
    // Goes back to the first row on success; when the read throws, the old rows and position
    // remain.
    load();
}

int Recordset::keyColumn(const std::string &keyColumn) const
{
    const int column = fieldIndex(keyColumn);
    if (column < 0)
        raise(ErrorNumber::FieldNotFound, inRunLanguage("Поле " + keyColumn + " не найдено в наборе записей.",
                                                        "No field " + keyColumn + " in the record set."));
    return column;
}

// Trying the current row first saves a scan in the common case and, should several rows hold the
// key, prefers the current one; otherwise the first match wins. The range test is needed because
// the position may be at BOF or EOF.
int Recordset::rowWithKey(int column, const Value &key) const
{
    const RowStore &rows = *m_data->rows;
    const auto c = static_cast<std::size_t>(column);
    if (m_pos >= 0 && m_pos < rowCountRaw() && rows.value(static_cast<std::size_t>(m_pos), c) == key)
        return m_pos;
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        if (rows.value(row, c) == key)
            return static_cast<int>(row);
    return -1;
}

int Recordset::readRowAgain(const std::string &keyColumn, const Value &key, int place)
{
    requireOpen();
    requireNoEdit();
    const int column = this->keyColumn(keyColumn);
    Backend &backend = m_connection->backend();
    // The source as the rows' own query, narrowed to the one key: the database finds that row by
    // its key rather than reading them all, and a row the source no longer selects is not given.
    std::string sql = m_options == Option::CmdTable ? backend.tableQuery(m_source) : m_source;
    // A closing semicolon or space would otherwise end up inside the parentheses, where a
    // semicolon breaks the statement: "select * from t; " becomes "select * from t". The cast is
    // there because isspace is undefined for negative char values, which bytes of non-ASCII text
    // can be.
    while (!sql.empty() && (sql.back() == ';' || std::isspace(static_cast<unsigned char>(sql.back()))))
        sql.pop_back();
    sql = "SELECT * FROM (" + sql + ") kerlan_rows WHERE kerlan_rows." + quoteIdentifier(fieldName(column)) + " = ?";
    std::vector<Value> params = m_params;
    // The key goes last because its mark stands after all those in the source: with two values
    // bound to the source, it is the third.
    params.push_back(key);
    const std::size_t n = m_data->columns.size();
    const auto st = backend.prepare(sql);
    st->bind(params);
    // Read into a store of its own, so a failure part way leaves the rows held here as they were.
    // Only the first row given is used.
    RowStore fresh(n);
    const bool given = st->step();
    if (given) {
        // The row is stored by column index, so one of another width would not fit the columns
        // described at load.
        if (st->columnCount() != static_cast<int>(n))
            raise(ErrorNumber::ProviderError,
                  inRunLanguage("Запись прочитана заново с другим числом полей.",
                                "The record was read again with another number of fields."));
        for (int i = 0; i < static_cast<int>(n); ++i)
            st->appendColumn(i, fresh);
        fresh.endRow();
    }
    // Read: from here on the rows change.
    const int held = rowWithKey(column, key);
    if (!given) {
        if (held >= 0)
            eraseRow(held);
        return 0;
    }
    const std::vector<Value> values = fresh.row(0);
    if (held >= 0) {
        forgetSharedRead();
        m_data->writableRows().replaceRow(static_cast<std::size_t>(held), values);
        return held + 1;
    }
    if (place < 1)
        return 0;
    // A place past the end means last: with 5 rows, place 9 gives min(9, 6) - 1 = 5, just after
    // index 4, while place 2 gives index 1.
    const int at = std::min(place, rowCountRaw() + 1) - 1;
    forgetSharedRead();
    m_data->writableRows().insertRow(static_cast<std::size_t>(at), values);
    // A row put in at or before the current one pushes it down by one, so the position follows.
    // EOF stays EOF too: position 5 of 5 becomes 6 of 6. BOF, at -1, is not moved.
    if (at <= m_pos && m_pos >= 0)
        ++m_pos;
    return at + 1;
}

bool Recordset::dropRow(const std::string &keyColumn, const Value &key)
{
    requireOpen();
    requireNoEdit();
    const int held = rowWithKey(this->keyColumn(keyColumn), key);
    if (held < 0)
        return false;
    eraseRow(held);
    return true;
}

void Recordset::eraseRow(int row)
{
    forgetSharedRead();
    m_data->writableRows().erase(static_cast<std::size_t>(row));
    // Only a row before the current one shifts it: dropping index 1 with position 3 gives 2. When
    // the current row itself goes, the position stays and the next row becomes current.
    if (row < m_pos)
        --m_pos;
}

// The copy holds the same RecordsetData object, so a row written through either shows in both
// until one of them loads again. It starts on the first row with no edit, and an edit under way
// here is not carried over.
std::unique_ptr<Recordset> Recordset::clone(int lockType) const
{
    requireOpen();
    auto copy = std::make_unique<Recordset>();
    copy->m_connection = m_connection;
    copy->m_data = m_data;
    copy->m_source = m_source;
    copy->m_params = m_params;
    copy->m_options = m_options;
    copy->m_cursorLocation = m_cursorLocation;
    copy->m_cursorType = m_cursorType;
    copy->m_lockType = lockType == Option::Unspecified ? m_lockType : lockType;
    copy->m_open = true;
    copy->m_pos = 0;
    return copy;
}

} // namespace Store
