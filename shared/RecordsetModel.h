#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace Store {
class Recordset;
} // namespace Store

namespace Shared {

// A grid's model: a read-only view over a record set's rows, read in place through
// Recordset::cell() (nothing is copied), one model column per record-set column shown, under the
// captions given. The record set has no change notifications, so whoever opens, requeries or
// replaces it calls rebind() or setRecordset(); moving the record set's position needs nothing here.
//
// The model's columns are the shown columns only (all of the record set's until showColumns()
// picks some): a column the grid does not draw is not in the model at all, so a screen reader,
// which walks the model's cells, reads only what a sighted user sees. A record set that cannot be
// read (not open, its query failed) shows no rows; a row gone since the last rebind() shows empty.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Layout {
        // The row header: the row's number from 1, or nothing (a grid whose fixed column is blank).
        bool numberedRows = true;
        // A column asked for that the record set lacks: kept and shown empty, or left out.
        bool keepMissingColumns = false;
    };

    // Over a record set that outlives the model.
    RecordsetModel(const Store::Recordset &rows, Layout layout, QObject *parent = nullptr);
    // Over no record set until setRecordset() gives one.
    explicit RecordsetModel(Layout layout, QObject *parent = nullptr);

    // Shows another record set (kept alive as long as it is shown; null: none) as rebind() does.
    void setRecordset(std::shared_ptr<const Store::Recordset> rows);
    // Takes the record set's rows and columns afresh (after an open or a requery).
    void rebind();
    // The record set's columns to show, by name (letter case ignored), in this order, with their
    // header captions (a column without one has an empty caption). Showing the same columns again
    // changes nothing; new captions for the same columns change only the header.
    void showColumns(const QStringList &columns, const QStringList &captions);
    // The names the grid shows for the codes of columns, by the record set's column name (letter
    // case ignored), replacing those given before: a code without a name shows as its number, an
    // empty value as nothing. The same names again change nothing.
    using CodeNames = QHash<QString, QHash<std::int32_t, QString>>;
    void setCodeNames(const CodeNames &names);
    // The record set's column behind a model column, -1 when there is none.
    int recordsetColumn(int modelColumn) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // For looking and picking: every change goes through the window's fields.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void readRows();
    void pickShown();
    void pickColumns();

    Layout m_layout;
    std::shared_ptr<const Store::Recordset> m_owned;
    const Store::Recordset *m_rows = nullptr;
    int m_rowCount = 0;
    QStringList m_names;  // of all the record set's columns
    QStringList m_wanted; // the names of the columns asked for; empty: all of them
    QStringList m_wantedCaptions;
    QList<int> m_shown; // model column -> record set column (-1: a missing one kept)
    QStringList m_shownCaptions;
    CodeNames m_codeNames;                                          // by the column's lower-case name
    std::vector<const QHash<std::int32_t, QString> *> m_shownNames; // per model column, null: as stored
};

} // namespace Shared
