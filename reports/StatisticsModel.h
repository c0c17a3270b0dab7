#pragma once

#include "store/Value.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace Store {
class Connection;
} // namespace Store

namespace Reports {

// The applicants counted by faculty, then specialty, then department: a column for each form of
// study and each form of payment met, the total, and the average, lowest and highest score of
// every group. Faculty rows carry their specialties' sums, specialties their departments', and a
// last row "Итого" the whole count. The table and the bar chart both read this one model, filled
// by one grouped query per refresh; the model only adds up the query's groups.
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Level { Facultet, Spec, Otdel, Total };
    // A form of study or of payment that has a column; kod is empty for applicants without one.
    struct Form {
        std::optional<std::int64_t> kod;
        QString name;
    };
    struct Row {
        Level level = Level::Total;
        QString label;
        std::optional<std::int64_t> kodFac, kodSpec, kodOtdel; // the group's codes where it has them
        std::vector<int> byForm, byOplat;
        int total = 0;
        std::int64_t scoreSum = 0;
        int minScore = 0, maxScore = 0;
    };
    struct Bar {
        QString label;
        int count = 0;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Runs the statistics query over `source` (see scopeSource) and rebuilds the table. A failing
    // query passes its error on and leaves the table as it was.
    void refresh(const Store::Connection &connection, const QString &source);

    const std::vector<Row> &rows() const { return m_rows; }
    const std::vector<Form> &forms() const { return m_forms; }
    const std::vector<Form> &payments() const { return m_oplats; }
    // The overall count (the "Итого" row).
    int applicantCount() const;
    // One bar per row of the level (Spec or Facultet) with the row's total, in table order.
    std::vector<Bar> bars(Level level) const;
    // The header and every row as shown, without the indentation: what the saved files hold.
    QList<QStringList> textRows() const;

    // Column layout: the label, the forms of study, the forms of payment, the total, then the
    // average, lowest and highest score.
    int totalColumn() const { return 1 + static_cast<int>(m_forms.size() + m_oplats.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(const Row &row, int column) const;

    std::vector<Form> m_forms, m_oplats;
    std::vector<Row> m_rows;
};

// An average score as the committee writes it: one decimal, decimal comma.
QString averageText(std::int64_t sum, int count);

// The chart's category labels for the bars' labels, in their order: a label longer than `length`
// characters is cut to that many, its last one "…" (the bar's tool tip holds it whole), and one
// cut like another earlier one gets " (2)", " (3)", ..., since a chart's categories must differ.
QStringList chartLabels(const QStringList &labels, int length);
inline constexpr int kChartLabelLength = 20;

// The tick step of the chart's count axis for a largest count `most`: 1, 2 or 5 times a power of
// ten, the smallest that marks the axis with at most five steps.
int countStep(int most);

} // namespace Reports
