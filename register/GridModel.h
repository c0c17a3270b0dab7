#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

#include <cstdint>
#include <vector>

namespace Store {
class Recordset;
}

namespace Register {

// The applicant grid's model: a read-only view over a record set's rows, read in place through
// Recordset::cell() (nothing is copied). The record set has no change notifications, so whoever
// opens or requeries it calls rebind(); moving the record set's position needs nothing here.
//
// The model's columns are the record set's shown columns only (all of them until showColumns()
// picks some): a column the grid does not draw is not in the model at all, so a screen reader,
// which walks the model's cells, reads only what a sighted user sees.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(const Store::Recordset &rows, QObject *parent = nullptr);

    // Takes the record set's rows and columns afresh (after an open or a requery).
    void rebind();
    // The record set's columns to show, by name (letter case ignored), in this order, with their
    // header captions; columns the record set lacks are left out. Showing the same columns again
    // changes nothing.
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
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const Store::Recordset &m_rows;
    void pickShown();
    void pickColumns();

    int m_rowCount = 0;
    QStringList m_names;        // of all the record set's columns
    QStringList m_wanted;       // the names of the columns asked for; empty: all of them
    QStringList m_wantedCaptions;
    QList<int> m_shown;         // model column -> record set column
    QStringList m_shownCaptions;
    CodeNames m_codeNames; // by the column's lower-case name
    std::vector<const QHash<std::int32_t, QString> *> m_shownNames; // per model column, null: as stored
};

} // namespace Register
