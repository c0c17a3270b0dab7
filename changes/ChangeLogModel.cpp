/*
 * Shows the form's log entries in Qt views through two table models, one with a row per entry and
 * one with a row per field of a chosen entry. Neither copies the rows: both read them from the
 * form, whose signals are turned into the reset and insert notices that views need. Paging goes
 * the other way, from the view through the first model to the form. The second model holds just a
 * row number, dropped on a reset, so its owner has to set it again afterwards.
 */
#include "changes/ChangeLogModel.h"

#include "changes/ChangeLogForm.h"

namespace Changes {

ChangeLogModel::ChangeLogModel(ChangeLogForm &form, QObject *parent) : QAbstractTableModel(parent), m_form(form)
{
    connect(&m_form, &ChangeLogForm::entriesReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Both bounds are inclusive, as Qt expects: 200 and 399 announce 200 new rows.
    connect(&m_form, &ChangeLogForm::entriesAppended, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        endInsertRows();
    });
    // Three new entries take rows 0 to 2, and Qt moves the view's current row down by three with
    // its entry.
    connect(&m_form, &ChangeLogForm::entriesPrepended, this, [this](int count) {
        beginInsertRows({}, 0, count - 1);
        endInsertRows();
    });
}

int ChangeLogModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent must get 0.
    return parent.isValid() ? 0 : static_cast<int>(m_form.entries().size());
}

int ChangeLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeLogModel::data(const QModelIndex &index, int role) const
{
    // The subscript below is unchecked, so a row past the end has to stop here. An unknown column
    // needs no check, as the switch answers it with an empty value.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const ChangeLogForm::Entry &e = m_form.entries()[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case When:
        return e.time.isValid() ? e.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    case Who:
        return e.login;
    case What:
        return ChangeLogForm::actionText(e.action);
    case Applicant:
        return e.key ? QStringLiteral("%1 (ключ %2)").arg(e.applicant).arg(*e.key) : e.applicant;
    case Fields: {
        // A change names each field with both values; an add or a delete names only the fields.
        QStringList lines;
        // A change reads "Баллы: 120 → 125"; an add or a delete shows whichever side is filled,
        // "Баллы: 120".
        for (const ChangeLogForm::Field &f : e.fields)
            lines << (e.action == ChangeLogForm::Action::Changed
                          ? f.caption + QStringLiteral(": ") + f.before + QStringLiteral(" → ") + f.after
                          : f.caption + QStringLiteral(": ") + (f.before.isEmpty() ? f.after : f.before));
        return lines.join(role == Qt::ToolTipRole ? QStringLiteral("\n") : QStringLiteral("; "));
    }
    default:
        return {};
    }
}

QVariant ChangeLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case When:
        return QStringLiteral("Когда");
    case Who:
        return QStringLiteral("Кто");
    case What:
        return QStringLiteral("Что");
    case Applicant:
        return QStringLiteral("Абитуриент");
    case Fields:
        return QStringLiteral("Поля");
    default:
        return {};
    }
}

bool ChangeLogModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_form.canFetchMore();
}

void ChangeLogModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        m_form.fetchMore();
}

EntryFieldsModel::EntryFieldsModel(ChangeLogForm &form, QObject *parent) : QAbstractTableModel(parent), m_form(form)
{
    // After a reset the old number could point at another entry.
    connect(&m_form, &ChangeLogForm::entriesReset, this, [this] { setRow(-1); });
}

void EntryFieldsModel::setRow(int row)
{
    beginResetModel();
    // A row outside the list becomes -1, which is what lets the other methods subscript with
    // m_row. The same row may be set again to reread its fields.
    m_row = row >= 0 && row < static_cast<int>(m_form.entries().size()) ? row : -1;
    endResetModel();
}

int EntryFieldsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_row < 0
               ? 0
               : static_cast<int>(m_form.entries()[static_cast<std::size_t>(m_row)].fields.size());
}

int EntryFieldsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant EntryFieldsModel::data(const QModelIndex &index, int role) const
{
    // With no entry chosen rowCount() is 0, so this also keeps -1 from being used as a subscript.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount())
        return {};
    const ChangeLogForm::Field &f =
        m_form.entries()[static_cast<std::size_t>(m_row)].fields[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return f.caption;
    case 1:
        return f.before;
    default:
        return f.after;
    }
}

QVariant EntryFieldsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Поле");
    case 1:
        return QStringLiteral("Было");
    default:
        return QStringLiteral("Стало");
    }
}

} // namespace Changes
