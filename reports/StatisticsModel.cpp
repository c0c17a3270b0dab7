/*
 * Turns the rows of one grouped query into a three-level table with totals, and serves it to
 * views, charts and text output. refresh reads the groups, collects the form and payment columns
 * they mention, then walks the groups once, opening a row whenever a code changes and adding each
 * group to its three open rows and the grand total. The column order set there (label, forms,
 * payments, total, three score columns) is shared by cellText, headerData and columnCount, which
 * must change together. The free functions at the end prepare texts and steps for a chart.
 */
#include "reports/StatisticsModel.h"

#include "reports/ReportQueries.h"
#include "store/Recordset.h"

#include <QFont>
#include <QLocale>

#include <algorithm>

namespace Reports {

namespace {

using Code = std::optional<std::int64_t>;

Code codeOf(const Store::Value &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt64();
}

QString textOf(const Store::Value &v)
{
    return v.isNull() ? QString() : QString::fromStdString(v.toText());
}

// The name of a group, or what is known of it when the code is missing or names no reference row.
QString nameOr(const QString &name, const Code &code, const QString &missing, const QString &unknown)
{
    // The code is tested first, so without one any name is ignored. With a code but an empty name
    // the result shows the number, as "Факультет с кодом 7" for code 7.
    if (!code)
        return missing;
    if (name.isEmpty())
        return unknown.arg(*code);
    return name;
}

// One group of the query.
struct Group {
    Code fac, spec, otdel, form, oplat;
    QString facLabel, specLabel, otdelLabel;
    int count = 0;
    std::int64_t sum = 0;
    int min = 0, max = 0;
};

int indexOf(const std::vector<StatisticsModel::Form> &forms, const Code &kod)
{
    // Two empty codes compare equal, so applicants without a form share one column instead of each
    // opening a new one.
    for (std::size_t i = 0; i < forms.size(); ++i)
        if (forms[i].kod == kod)
            return static_cast<int>(i);
    return -1;
}

void addForm(std::vector<StatisticsModel::Form> &forms, const Code &kod, const QString &name)
{
    // A code already listed keeps the name it came with first.
    if (indexOf(forms, kod) < 0)
        forms.push_back({kod, name});
}

void addGroup(StatisticsModel::Row &row, const Group &g, int formIndex, int oplatIndex)
{
    // The row's first group sets both bounds. Starting from the zeros of a new row, std::min would
    // keep 0 even for a group whose lowest score is 180.
    if (row.total == 0) {
        row.minScore = g.min;
        row.maxScore = g.max;
    } else {
        row.minScore = std::min(row.minScore, g.min);
        row.maxScore = std::max(row.maxScore, g.max);
    }
    row.total += g.count;
    row.scoreSum += g.sum;
    // The index must not be negative; refresh ensures this by entering each group's codes in the
    // column lists before it adds any group.
    row.byForm[static_cast<std::size_t>(formIndex)] += g.count;
    row.byOplat[static_cast<std::size_t>(oplatIndex)] += g.count;
}

} // namespace

QString averageText(std::int64_t sum, int count)
{
    if (count == 0)
        return {};
    return QLocale(QLocale::Russian, QLocale::Russia).toString(static_cast<double>(sum) / count, 'f', 1);
}

// Everything is built in local variables and moved into the members at the very end, so an
// exception on the way leaves the old table in place.
void StatisticsModel::refresh(const Store::Connection &connection, const QString &source)
{
    std::vector<Group> groups;
    std::vector<Form> forms, oplats;
    {
        Store::Recordset rs;
        rs.open(statisticsQuery(source).toStdString(), connection, Store::Option::OpenStatic,
                Store::Option::LockReadOnly, Store::Option::CmdText);
        for (; !rs.eof(); rs.moveNext()) {
            Group g;
            // Fields are read by position, so these numbers must follow the order of the columns
            // in statisticsQuery: code and name pairs first, with two text fields for the
            // specialty, then count, sum, minimum and maximum.
            g.fac = codeOf(rs.field(0));
            g.spec = codeOf(rs.field(2));
            g.otdel = codeOf(rs.field(5));
            g.form = codeOf(rs.field(7));
            g.oplat = codeOf(rs.field(9));
            g.facLabel = nameOr(textOf(rs.field(1)), g.fac, QStringLiteral("Факультет не указан"),
                                QStringLiteral("Факультет с кодом %1"));
            const QString shifr = textOf(rs.field(3));
            const QString nameSpec = textOf(rs.field(4));
            // Trimming removes the space left behind when there is a shifr but no name. With both
            // empty the result stays empty, and nameOr falls back on the code.
            g.specLabel =
                nameOr(shifr.isEmpty() ? nameSpec : (shifr + QLatin1Char(' ') + nameSpec).trimmed(), g.spec,
                       QStringLiteral("Специальность не указана"), QStringLiteral("Специальность с кодом %1"));
            const QString otdel = textOf(rs.field(6));
            // The word is added only to a name that exists; otherwise the text would not be empty
            // and nameOr could not put the code in its place.
            g.otdelLabel = nameOr(otdel.isEmpty() ? otdel : otdel + QStringLiteral(" отделение"), g.otdel,
                                  QStringLiteral("Отделение не указано"), QStringLiteral("Отделение с кодом %1"));
            addForm(forms, g.form,
                    nameOr(textOf(rs.field(8)), g.form, QStringLiteral("Форма обучения не указана"),
                           QStringLiteral("Форма обучения с кодом %1")));
            addForm(oplats, g.oplat,
                    nameOr(textOf(rs.field(10)), g.oplat, QStringLiteral("Форма оплаты не указана"),
                           QStringLiteral("Форма оплаты с кодом %1")));
            g.count = rs.field(11).toInt32();
            // A null sum, minimum or maximum is read as 0.
            g.sum = rs.field(12).isNull() ? 0 : rs.field(12).toInt64();
            g.min = rs.field(13).isNull() ? 0 : rs.field(13).toInt32();
            g.max = rs.field(14).isNull() ? 0 : rs.field(14).toInt32();
            groups.push_back(std::move(g));
        }
    }
    // An empty optional sorts before any value, so the column for applicants without a code comes
    // first. Sorting has to precede the indexOf calls below, which turn codes into column
    // positions.
    const auto byCode = [](const Form &a, const Form &b) { return a.kod < b.kod; };
    std::stable_sort(forms.begin(), forms.end(), byCode);
    std::stable_sort(oplats.begin(), oplats.end(), byCode);

    // The counters get their full length here, one per column, because addGroup writes to them by
    // index without growing them.
    const auto blank = [&](Level level, const QString &label) {
        Row row;
        row.level = level;
        row.label = label;
        row.byForm.assign(forms.size(), 0);
        row.byOplat.assign(oplats.size(), 0);
        return row;
    };
    std::vector<Row> rows;
    Row total = blank(Level::Total, QStringLiteral("Итого"));
    // Indexes rather than pointers, since push_back may move the rows while a group is still open.
    std::size_t fac = 0, spec = 0, otdel = 0; // indexes of the open groups' rows
    const Group *previous = nullptr;
    for (const Group &g : groups) {
        const int f = indexOf(forms, g.form);
        const int o = indexOf(oplats, g.oplat);
        // A change at one level opens all levels below it: department 1 of a new specialty is a
        // new row although its code is the same. Only neighbours are compared, so equal codes have
        // to arrive next to each other. The order of the tests also keeps `previous` from being
        // read while it is null.
        const bool newFac = !previous || previous->fac != g.fac;
        const bool newSpec = newFac || previous->spec != g.spec;
        const bool newOtdel = newSpec || previous->otdel != g.otdel;
        if (newFac) {
            fac = rows.size();
            rows.push_back(blank(Level::Facultet, g.facLabel));
            rows.back().kodFac = g.fac;
        }
        if (newSpec) {
            spec = rows.size();
            rows.push_back(blank(Level::Spec, g.specLabel));
            rows.back().kodFac = g.fac;
            rows.back().kodSpec = g.spec;
        }
        if (newOtdel) {
            otdel = rows.size();
            rows.push_back(blank(Level::Otdel, g.otdelLabel));
            rows.back().kodFac = g.fac;
            rows.back().kodSpec = g.spec;
            rows.back().kodOtdel = g.otdel;
        }
        // The same group goes into one row of each level, so each level by itself adds up to the
        // total. Summing over all the rows would count applicants several times.
        for (std::size_t i : {fac, spec, otdel})
            addGroup(rows[i], g, f, o);
        addGroup(total, g, f, o);
        previous = &g;
    }
    // The total goes last, where applicantCount looks for it. A query without groups still yields
    // this one row, full of zeros.
    rows.push_back(std::move(total));

    beginResetModel();
    m_forms = std::move(forms);
    m_oplats = std::move(oplats);
    m_rows = std::move(rows);
    endResetModel();
}

int StatisticsModel::applicantCount() const
{
    // There are no rows at all before the first refresh.
    return m_rows.empty() ? 0 : m_rows.back().total;
}

std::vector<StatisticsModel::Bar> StatisticsModel::bars(Level level) const
{
    std::vector<Bar> out;
    for (const Row &row : m_rows)
        if (row.level == level)
            out.push_back({row.label, row.total});
    // A specialty can stand under two faculties (an applicant whose faculty is not the
    // specialty's own); its bars keep apart by the faculty's place.
    for (std::size_t i = 0; i < out.size(); ++i) {
        int seen = 1;
        for (std::size_t j = i + 1; j < out.size(); ++j)
            if (out[j].label == out[i].label)
                out[j].label += QStringLiteral(" (%1)").arg(++seen);
    }
    return out;
}

QString StatisticsModel::cellText(const Row &row, int column) const
{
    const int forms = static_cast<int>(m_forms.size());
    const int oplats = static_cast<int>(m_oplats.size());
    if (column == 0)
        return row.label;
    if (column <= forms)
        return QString::number(row.byForm[static_cast<std::size_t>(column - 1)]);
    if (column <= forms + oplats)
        return QString::number(row.byOplat[static_cast<std::size_t>(column - 1 - forms)]);
    // With two forms and two payments, columns 1-2 and 3-4 are theirs, 5 is the total, and 6 to 8
    // give a rest of 1 to 3. The score cells stay blank in a row without applicants.
    const int rest = column - totalColumn();
    if (rest == 0)
        return QString::number(row.total);
    if (row.total == 0)
        return {};
    switch (rest) {
    case 1:
        return averageText(row.scoreSum, row.total);
    case 2:
        return QString::number(row.minScore);
    case 3:
        return QString::number(row.maxScore);
    default:
        return {};
    }
}

QList<QStringList> StatisticsModel::textRows() const
{
    QList<QStringList> out;
    QStringList header;
    // The texts come from headerData and cellText, not from data, which would add the indentation.
    for (int c = 0; c < columnCount(); ++c)
        header << headerData(c, Qt::Horizontal).toString();
    out << header;
    for (const Row &row : m_rows) {
        QStringList line;
        for (int c = 0; c < columnCount(); ++c)
            line << cellText(row, c);
        out << line;
    }
    return out;
}

int StatisticsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StatisticsModel::columnCount(const QModelIndex &parent) const
{
    // The total and the three score columns. A valid parent gives 0 because the table has no child
    // items.
    return parent.isValid() ? 0 : totalColumn() + 4;
}

QVariant StatisticsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = cellText(row, index.column());
        if (index.column() != 0)
            return text;
        // Leading spaces show the level on screen, four for a specialty and eight for a
        // department; the number columns need none.
        const int indent = row.level == Level::Spec ? 4 : row.level == Level::Otdel ? 8 : 0;
        return QString(indent, QLatin1Char(' ')) + text;
    }
    case Qt::FontRole:
        if (row.level == Level::Facultet || row.level == Level::Total) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant StatisticsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int forms = static_cast<int>(m_forms.size());
    const int oplats = static_cast<int>(m_oplats.size());
    if (section == 0)
        return QStringLiteral("Факультет, специальность, отделение");
    if (section <= forms)
        return m_forms[static_cast<std::size_t>(section - 1)].name;
    if (section <= forms + oplats)
        return m_oplats[static_cast<std::size_t>(section - 1 - forms)].name;
    // These stand in the order of the cases in cellText.
    static const QStringList tail{QStringLiteral("Всего"), QStringLiteral("Средний балл"),
                                  QStringLiteral("Наименьший балл"), QStringLiteral("Наибольший балл")};
    const int rest = section - totalColumn();
    return rest >= 0 && rest < tail.size() ? QVariant(tail[rest]) : QVariant();
}

QStringList chartLabels(const QStringList &labels, int length)
{
    QStringList out;
    for (const QString &label : labels) {
        QString shown = label;
        if (shown.size() > length) {
            // One place is kept for the "…": with length 20, a label of 30 characters keeps 19. If
            // the last one kept would be the first half of a surrogate pair, it is dropped too, so
            // no character is split. `length` must be at least 2.
            const int cut = shown.at(length - 2).isHighSurrogate() ? length - 2 : length - 1;
            shown = shown.left(cut).trimmed() + QChar(0x2026);
        }
        const QString base = shown;
        // The number is added after the cut, so such a label can be longer than `length`.
        for (int n = 2; out.contains(shown); ++n)
            shown = base + QStringLiteral(" (%1)").arg(n);
        out << shown;
    }
    return out;
}

int countStep(int most)
{
    // The steps tried are 1, 2, 5, 10, 20 and so on. For 38, five steps of 5 reach only 25, while
    // five of 10 reach 50, so the step is 10; for 0 it is 1.
    for (int power = 1;; power *= 10)
        for (int factor : {1, 2, 5})
            if (most <= 5 * factor * power || power > 100'000'000)
                return factor * power;
}

} // namespace Reports
