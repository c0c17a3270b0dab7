/*
 * Holds the ranked applicants of one specialty in memory and serves them to views as a five-column
 * read-only table. A refresh reads the whole query result into local variables and swaps it in
 * between the model reset calls, so views see either the old list or the new one. The heading
 * texts for faculty and specialty travel with the entries and are replaced or cleared together
 * with them.
 */
#include "reports/RankedListModel.h"

#include "store/Recordset.h"

namespace Reports {

namespace {

QString textOf(const Store::Value &v)
{
    return v.isNull() ? QString() : QString::fromStdString(v.toText());
}

} // namespace

void RankedListModel::refresh(const Store::Connection &connection, const QString &source, const RankedChoice &choice)
{
    // Everything is collected in locals first: an exception from the query or from reading a field
    // leaves the members untouched and no reset half done.
    std::vector<Entry> entries;
    QString facultet, shifr, nameSpec;
    Store::Recordset rs;
    rs.open(rankedQuery(source, choice).toStdString(), connection, Store::Option::OpenStatic,
            Store::Option::LockReadOnly, Store::Option::CmdText);
    for (; !rs.eof(); rs.moveNext()) {
        Entry e;
        // The size before the push gives the place, so the first record gets 0 + 1 = 1. This
        // relies on the query's own ordering.
        e.place = static_cast<int>(entries.size()) + 1;
        // Fields are read by position, so the numbers 0 to 7 must follow the column order of the
        // select in rankedQuery.
        e.kodId = rs.field(0).toInt32();
        e.family = textOf(rs.field(1));
        e.name = textOf(rs.field(2));
        e.otch = textOf(rs.field(3));
        e.score = rs.field(4).isNull() ? 0 : rs.field(4).toInt32();
        // The query is limited to one kod_spec, so the first record supplies the headings for the
        // whole list. With no records they stay empty.
        if (entries.empty()) {
            facultet = textOf(rs.field(5));
            shifr = textOf(rs.field(6));
            nameSpec = textOf(rs.field(7));
        }
        entries.push_back(std::move(e));
    }
    beginResetModel();
    m_entries = std::move(entries);
    m_facultet = facultet;
    m_shifrSpec = shifr;
    m_nameSpec = nameSpec;
    endResetModel();
}

void RankedListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_facultet.clear();
    m_shifrSpec.clear();
    m_nameSpec.clear();
    endResetModel();
}

int RankedListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0 here and in columnCount.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int RankedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant RankedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &e = m_entries[static_cast<std::size_t>(index.row())];
    // Place and score are numbers and align right; other columns return an empty value, which
    // leaves the view its default.
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 4 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return e.place;
    case 1:
        return e.family;
    case 2:
        return e.name;
    case 3:
        return e.otch;
    case 4:
        return e.score;
    default:
        return {};
    }
}

QVariant RankedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList captions{QStringLiteral("Место"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                      QStringLiteral("Отчество"), QStringLiteral("Балл")};
    return section >= 0 && section < captions.size() ? QVariant(captions[section]) : QVariant();
}

} // namespace Reports
