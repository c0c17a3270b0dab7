#include "register/GridModel.h"

#include "store/Connection.h"
#include "store/Error.h"
#include "store/Recordset.h"

namespace Register {

GridModel::GridModel(const Store::Recordset &rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows) {}

void GridModel::rebind()
{
    beginResetModel();
    m_rowCount = 0;
    m_columnCount = 0;
    m_names.clear();
    if (m_rows.state() == Store::Option::StateOpen) {
        m_rowCount = m_rows.recordCount();
        m_columnCount = m_rows.fieldCount();
        for (int i = 0; i < m_columnCount; ++i)
            m_names << QString::fromStdString(m_rows.fieldName(i));
    }
    endResetModel();
}

void GridModel::setCaption(int column, const QString &caption)
{
    if (m_captions.value(column) == caption)
        return;
    m_captions.insert(column, caption);
    if (column < m_columnCount)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so Qt expects 0 under a valid parent.
    return parent.isValid() ? 0 : m_rowCount;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Between a reopen of the record set and the next rebind() the rows may differ from what the
    // view knows; a cell that is gone then shows empty.
    try {
        const Store::Value &v = m_rows.cell(index.row(), index.column());
        return v.isNull() ? QVariant() : QVariant(QString::fromStdString(v.toText()));
    } catch (const Store::Error &) {
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (const auto it = m_captions.constFind(section); it != m_captions.constEnd())
        return *it;
    return section < m_names.size() ? QVariant(m_names.at(section)) : QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    // The grid is for looking and picking: every change goes through the window's fields.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace Register
