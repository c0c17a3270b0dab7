#pragma once

#include "store/Connection.h"
#include "store/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Store {

struct RecordsetData;
class ConnectionImpl;

// A client-side static cursor over the rows of one query, read at open, in query order.
// Writes through the current row go to the row's base table, found from the columns' origin, and
// are optimistic: a row changed or deleted by someone else meanwhile is not overwritten
// (error RowChanged) and nothing is written. Each Update or Delete is one transaction.
//
// Positions are 1-based. With no rows, BOF and EOF are both true. Errors: 3704 on a closed record
// set, 3709 when the connection is closed, 3021 when there is no current row.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Options to set before an Open that passes no connection.
    void setActiveConnection(const Connection &connection);
    void setCursorLocation(int location);
    void setCursorType(int type);
    void setLockType(int type);
    int cursorLocation() const;
    int cursorType() const;
    int lockType() const;

    // source is an SQL text (options CmdText or Unspecified) or a table name (CmdTable). An SQL
    // text may mark values with "?": params are bound to them in order (what a user typed goes in
    // as a value, never into the text), and again at each requery.
    void open(const std::string &source, const Connection &connection, int cursorType, int lockType, int options,
              const std::vector<Value> &params = {});
    void open(const std::string &source, int cursorType = Option::Unspecified, int lockType = Option::Unspecified,
              int options = Option::Unspecified);
    // Opens on the rows another open record set read, without reading them again: what opening
    // on its source right after it would give (its connection, source and columns), with a
    // position and a lock type of its own; a write through either is not seen by the other until
    // its requery. Open already, it drops its own rows for those.
    void openOnRowsOf(const Recordset &other, int lockType = Option::Unspecified);
    // Open already: reads the rows of another source in their place, options kept. When the read
    // fails (the server out of reach, say) nothing changes: the rows, the position and any edit
    // stay as they were.
    void openAgain(const std::string &source, const std::vector<Value> &params = {});
    int state() const;
    void close();

    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    int recordCount() const;
    // The current row's place; -1 with no rows or during AddNew, -2 at BOF, -3 at EOF.
    int absolutePosition() const;
    void setAbsolutePosition(int position);

    int fieldCount() const;
    std::string fieldName(int index) const;
    int fieldIndex(const std::string &name) const; // -1 when absent (case-insensitive)
    Value field(const std::string &name) const;
    Value field(int index) const;
    void setField(const std::string &name, const Value &value);
    // Every field of the current row, in column order, as views: what field(i) gives for each i,
    // without copying the texts. Valid until the record set moves, writes a row, requeries or
    // closes (a walk that reads each row once and goes on); a walk that reuses one vector
    // allocates nothing per row.
    void currentRowViews(std::vector<ValueView> &views) const;
    // The value of row (0-based) and column without moving: for views over the record set.
    Value cell(int row, int column) const;

    void addNew();
    void update();
    void cancelUpdate();
    bool editing() const;
    void deleteCurrent(int affect = Option::AffectCurrent);
    // Runs the source again; refused (3219) while a row is being added or changed.
    void requery(int options = Option::Unspecified);
    // One row read again without reading the others: the row whose column keyColumn holds key,
    // as the source with its bound values gives it now (what a requery would hold of it). It
    // replaces the record set's row with that key at its place; a record set that holds no such
    // row takes it in before the row at place (1-based; recordCount() + 1 puts it last; 0 leaves
    // it out). When the source no longer gives the row (deleted, or no longer among what the
    // source selects), the record set's row with that key is dropped. Returns the row's 1-based
    // place afterwards, 0 when the record set holds no such row.
    //
    // For both readRowAgain and dropRow: the current row stays current, and when it is the one
    // dropped, the row after it is (as after deleteCurrent); refused (3219) while a row is being
    // added or changed; a failed read changes nothing. Another record set on the same rows
    // (openOnRowsOf) does not see the change until its own requery.
    int readRowAgain(const std::string &keyColumn, const Value &key, int place = 0);
    // Drops the row whose column keyColumn holds key, reading and writing nothing (a row known to
    // be deleted); returns whether the record set held one.
    bool dropRow(const std::string &keyColumn, const Value &key);
    // A further record set over the same rows with a position of its own.
    std::unique_ptr<Recordset> clone(int lockType = Option::Unspecified) const;

private:
    void requireOpen() const;
    void requireCurrent() const;
    void requireNoEdit() const;
    // The 0-based row whose column holds key (the current row tried first), -1 for none.
    int rowWithKey(int column, const Value &key) const;
    int keyColumn(const std::string &keyColumn) const;
    // Drops a 0-based row, the current row staying current.
    void eraseRow(int row);
    void load();
    void storePending();
    void forgetSharedRead();
    int rowCountRaw() const;

    std::shared_ptr<ConnectionImpl> m_connection;
    std::shared_ptr<RecordsetData> m_data;
    std::string m_source;
    std::vector<Value> m_params;
    int m_options = Option::Unspecified;
    int m_cursorLocation = Option::UseClient;
    int m_cursorType = Option::OpenStatic;
    int m_lockType = Option::LockOptimistic;
    bool m_open = false;
    int m_pos = 0; // 0-based; -1 is BOF, rowCount is EOF

    enum class Edit { None, Changing, Adding };
    Edit m_edit = Edit::None;
    std::vector<Value> m_pending;   // values of the row being changed or added
    std::vector<bool> m_pendingSet; // which columns were written
};

} // namespace Store
