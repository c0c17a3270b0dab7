#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

namespace Store {
class Recordset;
}

namespace Register {

// The applicant grid's model: a read-only view over a record set's rows, read in place through
// Recordset::cell() (nothing is copied). The record set has no change notifications, so whoever
// opens or requeries it calls rebind(); moving the record set's position needs nothing here.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(const Store::Recordset &rows, QObject *parent = nullptr);

    // Takes the record set's rows and columns afresh (after an open or a requery).
    void rebind();
    // A column's caption; without one the header shows the column's name.
    void setCaption(int column, const QString &caption);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const Store::Recordset &m_rows;
    int m_rowCount = 0;
    int m_columnCount = 0;
    QStringList m_names;
    QHash<int, QString> m_captions;
};

} // namespace Register
