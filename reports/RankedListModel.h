#pragma once

#include "reports/ReportQueries.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace Store {
class Connection;
} // namespace Store

namespace Reports {

// The ranked list of one specialty: its applicants by score, highest first, each with its place
// (1, 2, 3, … in list order; equal scores are placed by surname, name and patronymic). Filled by
// one query per refresh.
class RankedListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Entry {
        int place = 0;
        std::int32_t kodId = 0;
        QString family, name, otch;
        int score = 0;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Runs the ranked query over `source`; a failing query passes its error on and changes nothing.
    void refresh(const Store::Connection &connection, const QString &source, const RankedChoice &choice);
    void clear();

    const std::vector<Entry> &entries() const { return m_entries; }
    // The specialty's faculty and its cipher and name, as the document's headings show them.
    const QString &facultet() const { return m_facultet; }
    const QString &shifrSpec() const { return m_shifrSpec; }
    const QString &nameSpec() const { return m_nameSpec; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<Entry> m_entries;
    QString m_facultet, m_shifrSpec, m_nameSpec;
};

} // namespace Reports
