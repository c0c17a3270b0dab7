#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace Store {
class Recordset;
}

namespace Reference {

// The district grid's model: the rows of the record set assigned to the district data control,
// read in place (nothing copied), under the given captions, one model column per named record-set
// column. The record set has no change notifications: whoever assigns, reopens or changes it
// calls setRecordset() again.
class DistrictGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    DistrictGrid(std::vector<std::string> columns, QObject *parent = nullptr);

    void setRecordset(std::shared_ptr<Store::Recordset> recordset);
    // The captions of the header row; they stay until set again.
    void setCaptions(const QStringList &captions);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<std::string> m_columns;
    QStringList m_captions;
    std::shared_ptr<Store::Recordset> m_recordset;
    std::vector<int> m_fieldIndex; // record-set column of each model column, -1 when it lacks one
    int m_rowCount = 0;
};

} // namespace Reference
