#pragma once

#include <QAbstractTableModel>

namespace Changes {

class ChangeLogForm;

// The log's entries as the window's grid shows them: when, who, what, whom and the fields changed
// (one line each, "Поле: было → стало"). A view over the form's rows; scrolling to the end reads
// the next page.
class ChangeLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { When, Who, What, Applicant, Fields, ColumnCount };

    explicit ChangeLogModel(ChangeLogForm &form, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    ChangeLogForm &m_form;
};

// The fields of one entry: each as it was and as it became.
class EntryFieldsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EntryFieldsModel(ChangeLogForm &form, QObject *parent = nullptr);
    // The entry shown (-1: none).
    void setRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ChangeLogForm &m_form;
    int m_row = -1;
};

} // namespace Changes
