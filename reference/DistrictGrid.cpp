/*
 * Shows a record set as a read-only table with one column for each field name given to the
 * constructor. The row count and the field number of each column are worked out once, in
 * setRecordset(), while data() reads cells from the shared record set on demand. A change in the
 * number of rows therefore reaches the view only when setRecordset() is called again.
 */
#include "reference/DistrictGrid.h"

#include "app/Texts.h"

#include "store/Error.h"
#include "store/Recordset.h"

namespace Reference {

DistrictGrid::DistrictGrid(std::vector<std::string> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void DistrictGrid::setRecordset(std::shared_ptr<Store::Recordset> recordset)
{
    beginResetModel();
    m_recordset = std::move(recordset);
    m_rowCount = 0;
    // -1 marks a column whose name the record set does not have; data() leaves such a column
    // empty.
    m_fieldIndex.assign(m_columns.size(), -1);
    // A record set that cannot be read (not open, its query failed) shows no rows.
    try {
        if (m_recordset && m_recordset->state() == Store::Option::StateOpen) {
            m_rowCount = m_recordset->recordCount();
            // Names must match exactly; if the record set has a name twice, the later field wins.
            for (std::size_t c = 0; c < m_columns.size(); ++c)
                for (int i = 0; i < m_recordset->fieldCount(); ++i)
                    if (m_recordset->fieldName(i) == m_columns[c])
                        m_fieldIndex[c] = i;
        }
    } catch (const Store::Error &) {
        // The count may already be set when a later call throws, so it goes back to 0.
        m_rowCount = 0;
    }
    endResetModel();
}

void DistrictGrid::setCaptions(const QStringList &captions)
{
    if (captions == m_captions)
        return;
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_columns.size()) - 1);
}

int DistrictGrid::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rowCount;
}

int DistrictGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DistrictGrid::data(const QModelIndex &index, int role) const
{
    // A record set being present also means that setRecordset() has sized m_fieldIndex, which the
    // at() below relies on.
    if (role != Qt::DisplayRole || !index.isValid() || !m_recordset)
        return {};
    const int field = m_fieldIndex.at(static_cast<std::size_t>(index.column()));
    if (field < 0)
        return {};
    // A row deleted since the last setRecordset() shows empty.
    try {
        const Store::Value v = m_recordset->cell(index.row(), field);
        return v.isNull() ? QVariant() : QVariant(App::fromStored(v.toText()));
    } catch (const Store::Error &) {
        return {};
    }
}

QVariant DistrictGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The header column is the grid's fixed column: it carries nothing.
    if (orientation == Qt::Vertical)
        return QString();
    return section >= 0 && section < m_captions.size() ? QVariant(m_captions.at(section)) : QVariant(QString());
}

Qt::ItemFlags DistrictGrid::flags(const QModelIndex &index) const
{
    // Districts are changed through the fields below the grid.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace Reference
