/*
 * Presents the rows of a record set to a Qt view, reading each cell from the record set when the
 * view asks for it. What the model stores is the row count, the column names and the choice of
 * shown columns, and these are refreshed only by rebind() or setRecordset(). Each change of rows,
 * columns or code names ends in pickShown(), which rebuilds the per-column tables that data() and
 * headerData() index. Changes to the shape happen between beginResetModel() and endResetModel(),
 * so views drop their old indexes.
 */
#include "shared/RecordsetModel.h"

#include "app/Texts.h"
#include "store/Connection.h"
#include "store/Error.h"
#include "store/Recordset.h"

namespace Shared {

// Nothing is read here: the model has no rows until rebind() is called, even if the record set is
// already open.
RecordsetModel::RecordsetModel(const Store::Recordset &rows, Layout layout, QObject *parent)
    : QAbstractTableModel(parent), m_layout(layout), m_rows(&rows)
{
}

RecordsetModel::RecordsetModel(Layout layout, QObject *parent) : QAbstractTableModel(parent), m_layout(layout)
{
}

void RecordsetModel::setRecordset(std::shared_ptr<const Store::Recordset> rows)
{
    beginResetModel();
    // m_owned only keeps the record set alive; all reading goes through m_rows, which must be set
    // again at once since the old record set may be destroyed here.
    m_owned = std::move(rows);
    m_rows = m_owned.get();
    readRows();
    endResetModel();
}

void RecordsetModel::rebind()
{
    beginResetModel();
    readRows();
    endResetModel();
}

void RecordsetModel::readRows()
{
    m_rowCount = 0;
    m_names.clear();
    try {
        if (m_rows && m_rows->state() == Store::Option::StateOpen) {
            m_rowCount = m_rows->recordCount();
            for (int i = 0; i < m_rows->fieldCount(); ++i)
                m_names << QString::fromStdString(m_rows->fieldName(i));
        }
    } catch (const Store::Error &) {
        // An error can come after the count or some names were taken, so both are reset rather
        // than left half filled.
        m_rowCount = 0;
        m_names.clear();
    }
    pickShown();
}

void RecordsetModel::showColumns(const QStringList &columns, const QStringList &captions)
{
    if (columns == m_wanted && captions == m_wantedCaptions)
        return;
    // The same names pick the same columns, so a header signal is enough and the view keeps its
    // selection and scroll position.
    if (columns == m_wanted && !columns.isEmpty()) {
        m_wantedCaptions = captions;
        pickShown();
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_shown.size()) - 1);
        return;
    }
    beginResetModel();
    m_wanted = columns;
    m_wantedCaptions = captions;
    pickShown();
    endResetModel();
}

void RecordsetModel::setCodeNames(const CodeNames &names)
{
    CodeNames lower;
    for (auto it = names.begin(); it != names.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    if (lower == m_codeNames)
        return;
    beginResetModel();
    // m_shownNames holds pointers into the hash replaced here, so pickShown() must rebuild them
    // before any cell is read.
    m_codeNames = std::move(lower);
    pickShown();
    endResetModel();
}

void RecordsetModel::pickShown()
{
    pickColumns();
    m_shownNames.clear();
    for (const int column : m_shown) {
        // A kept missing column is -1 and has no name to look up, so it goes straight to the "not
        // found" case and gets a null pointer.
        const auto names = column < 0 ? m_codeNames.constEnd() : m_codeNames.constFind(m_names.at(column).toLower());
        m_shownNames.push_back(names == m_codeNames.constEnd() ? nullptr : &names.value());
    }
}

void RecordsetModel::pickColumns()
{
    m_shown.clear();
    m_shownCaptions.clear();
    const int count = static_cast<int>(m_names.size());
    if (m_wanted.isEmpty()) {
        for (int i = 0; i < count; ++i)
            m_shown << i;
        m_shownCaptions = m_names;
        return;
    }
    // Asked for "B" and "X" from a record set with "a" and "b", this gives columns 1 and -1 if
    // missing ones are kept, otherwise just 1. Captions are taken by the position asked for, so
    // leaving a column out does not shift the captions after it.
    for (int i = 0; i < m_wanted.size(); ++i) {
        int column = 0;
        while (column < count && m_names.at(column).compare(m_wanted.at(i), Qt::CaseInsensitive) != 0)
            ++column;
        if (column == count) {
            if (!m_layout.keepMissingColumns)
                continue;
            column = -1;
        }
        m_shown << column;
        m_shownCaptions << (i < m_wantedCaptions.size() ? m_wantedCaptions.at(i) : QString());
    }
}

int RecordsetModel::recordsetColumn(int modelColumn) const
{
    return modelColumn >= 0 && modelColumn < m_shown.size() ? m_shown.at(modelColumn) : -1;
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // In a table model cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rowCount;
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !m_rows)
        return {};
    const int column = recordsetColumn(index.column());
    if (column < 0)
        return {};
    // Between a reopen of the record set and the next rebind() the rows may differ from what the
    // view knows; a cell that is gone then shows empty.
    try {
        const Store::Value &v = m_rows->cell(index.row(), column);
        if (v.isNull())
            return {};
        // The index is in range because recordsetColumn() has already turned away model columns
        // outside m_shown, and m_shownNames has one entry for each of those.
        if (const auto *names = m_shownNames[static_cast<std::size_t>(index.column())]) {
            const std::int32_t code = v.toInt32();
            return names->value(code, QString::number(code));
        }
        return App::fromStored(v.toText());
    } catch (const Store::Error &) {
        return {};
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return m_layout.numberedRows ? QVariant(section + 1) : QVariant(QString());
    return section >= 0 && section < m_shownCaptions.size() ? QVariant(m_shownCaptions.at(section)) : QVariant();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace Shared
