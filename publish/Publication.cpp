/*
 * Turns the register's applicants into a folder of static web pages and CSV files. publish drives
 * the work: it reads the lists into memory, renders them as text, writes them to a temporary
 * folder and finally renames that folder. The same name style must be used at both stages, because
 * the CSV rows are cut when the lists are read, but the names on a page only when it is rendered.
 * The pages link to each other and to the CSV files by relative names, which must match the names
 * publish saves. A failed write or rename throws, and unwinding removes the temporary folder.
 */
#include "publish/Publication.h"

#include "errors/Error.h"
#include "errors/Language.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"
#include "reports/Csv.h"
#include "reports/ReportQueries.h"
#include "store/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Publish {

namespace {

constexpr std::int32_t kPublishFailed = 5920;
constexpr const char *kErrorSource = "Kerlan.Publish";

// It never returns, so callers need no branch after it. Throwing is also what makes publish's
// temporary folder remove itself on the way out.
[[noreturn]] void fail(const QString &destination, const QString &why)
{
    // Both values go into one arg call on purpose: a folder name that itself contains "%2" is then
    // left as it is instead of being filled with the reason.
    throw Errors::Error(kPublishFailed,
                        Errors::inRunLanguage(QStringLiteral("Не удалось опубликовать списки в %1: %2"),
                                              QStringLiteral("Cannot publish the lists in %1: %2"))
                            .arg(QDir::toNativeSeparators(destination), why)
                            .toStdString(),
                        kErrorSource);
}

// A database null becomes an empty string. The left joins in readLists give one when a code has no
// row in its reference table.
QString textOf(const Store::Value &v)
{
    return v.isNull() ? QString() : QString::fromStdString(v.toText());
}

// "И." for a name, nothing for none; a double name gives its first letter only.
QString initial(const QString &name)
{
    // Trimmed first, so that a leading space is not taken for the letter: " анна-мария" gives
    // "А.", and a name of spaces alone gives nothing.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QString() : trimmed.left(1).toUpper() + QLatin1Char('.');
}

// Ampersands, angle brackets and double quotes become entities, so that database text is shown as
// written and cannot change the structure of the page.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The head of every page and the opening of its body.
QString pageStart(const QString &title)
{
    // The title is escaped here, so callers must pass it plain; escaped twice, its entities would
    // show as text.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\" />\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
                          "<title>%1</title>\n<link rel=\"stylesheet\" href=\"style.css\" />\n</head>\n<body>\n")
        .arg(escaped(title));
}

// The same time is written twice: in full for programs in the attribute, and to the minute for
// readers. A time of 09:07:05 gives T09:07:05 in the first and 09:07 in the second.
QString madeLine(const QDateTime &made)
{
    return QStringLiteral("<p>Списки составлены <time datetime=\"%1\">%2</time>.</p>\n")
        .arg(made.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")), made.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

// The trim drops the space left over when the code or the name is empty.
QString specialtyText(const PublishedList &list)
{
    return (list.shifrSpec + QLatin1Char(' ') + list.nameSpec).trimmed();
}

// Initials and full names share one heading; only the register number needs another.
QString nameColumn(NameStyle style)
{
    return style == NameStyle::RegisterNumber ? QStringLiteral("Регистрационный номер") : QStringLiteral("Абитуриент");
}

// The ranked-list CSV's header and rows (as the statistics window saves them), the names cut to
// what the pages show.
QList<QStringList> csvRowsOf(const Reports::RankedListModel &model, NameStyle style)
{
    QList<QStringList> rows = Reports::modelRows(model);
    if (style == NameStyle::FullName)
        return rows;
    // Row 0 is the header, so row r describes entries()[r - 1]: row 1 belongs to entry 0. The
    // lookup by register number relies on the model giving its rows in the order of its entries.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList &row = rows[r];
        if (style == NameStyle::RegisterNumber) {
            // Место;Номер;Балл: no part of the name is left.
            row = r == 0 ? QStringList{row.value(0), QStringLiteral("Номер"), row.value(4)}
                         : QStringList{row.value(0),
                                       QString::number(model.entries()[static_cast<std::size_t>(r - 1)].kodId),
                                       row.value(4)};
        } else if (r > 0) {
            // The header is left out of this branch, since its column titles would be cut to a
            // letter too. Indexing with [] needs columns 2 and 3 to exist, while value() gives an
            // empty string for a missing one.
            row[2] = initial(row.value(2));
            row[3] = initial(row.value(3));
        }
    }
    return rows;
}

void writeText(const QString &path, const QString &text, const QString &destination)
{
    // The bytes are UTF-8, which is the charset the head of each page declares. A returned failure
    // means the file was not written, and it ends the whole publication.
    if (const auto failure = Platform::writeWholeFile(path, text.toUtf8()))
        fail(destination, QString::fromStdString(Platform::fileErrorWords(failure->cause)));
}

} // namespace

NameStyle nameStyleOf(const QString &setting)
{
    // Case and outer spaces do not count: " Full " is read as "full".
    const QString value = setting.trimmed().toLower();
    if (value == QLatin1String("full"))
        return NameStyle::FullName;
    if (value == QLatin1String("number"))
        return NameStyle::RegisterNumber;
    return NameStyle::Initials;
}

QString settingOf(NameStyle style)
{
    // The inverse of nameStyleOf: each style's text reads back as that style. With no default
    // branch, a compiler can warn when a new style is left out here.
    switch (style) {
    case NameStyle::FullName:
        return QStringLiteral("full");
    case NameStyle::RegisterNumber:
        return QStringLiteral("number");
    case NameStyle::Initials:
        break;
    }
    return QStringLiteral("initials");
}

QString PublishedList::fileName() const
{
    // Codes 12, 1 and 2 give "spec12-form1-oplat2". readLists groups by these three codes, so no
    // two of its lists share a name and overwrite each other's files.
    return QStringLiteral("spec%1-form%2-oplat%3").arg(kodSpec).arg(kodForm).arg(kodOplat);
}

QString publishedName(const Reports::RankedListModel::Entry &entry, NameStyle style)
{
    switch (style) {
    case NameStyle::FullName:
        // simplified() closes the gap an empty part leaves: without a patronymic the join ends in
        // a space, and without a first name it holds two in a row.
        return QStringList{entry.family.trimmed(), entry.name.trimmed(), entry.otch.trimmed()}
            .join(QLatin1Char(' '))
            .simplified();
    case NameStyle::RegisterNumber:
        return QString::number(entry.kodId);
    case NameStyle::Initials:
        break;
    }
    return QStringList{entry.family.trimmed(), initial(entry.name), initial(entry.otch)}
        .join(QLatin1Char(' '))
        .simplified();
}

std::vector<PublishedList> readLists(const Store::Connection &connection, NameStyle style)
{
    // The query below puts this text after "from" and reads columns through the alias a, so the
    // source has to define that alias.
    const QString source = Reports::scopeSource(Reports::Scope::Register, QString());
    std::vector<PublishedList> lists;
    {
        // The block destroys the recordset before the models run their own queries on the same
        // connection.
        Store::Recordset rs;
        // The inner query finds each combination of codes that has applicants. The left joins keep
        // a combination even when a reference row is missing. Ordering by faculty first puts the
        // lists of one faculty next to each other, which indexPage needs to group them.
        rs.open(QStringLiteral(
                    "select g.kod_spec, g.kod_form, fo.form_obuch, g.kod_oplat, op.form_oplat"
                    " from (select a.kod_spec, a.kod_form, a.kod_oplat from %1"
                    " where a.kod_spec is not null and a.kod_form is not null and a.kod_oplat is not null"
                    " group by a.kod_spec, a.kod_form, a.kod_oplat) g"
                    " left join spec s on s.kod_spec = g.kod_spec left join formobuch fo on fo.kod_form = g.kod_form"
                    " left join oplata op on op.kod_oplat = g.kod_oplat"
                    " order by s.kod_fac, g.kod_spec, g.kod_form, g.kod_oplat;")
                    .arg(source)
                    .toStdString(),
                connection, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
        for (; !rs.eof(); rs.moveNext()) {
            PublishedList list;
            list.kodSpec = rs.field(0).toInt32();
            list.kodForm = rs.field(1).toInt32();
            list.form = textOf(rs.field(2));
            list.kodOplat = rs.field(3).toInt32();
            list.oplat = textOf(rs.field(4));
            lists.push_back(std::move(list));
        }
    }
    // Each list takes a query pass of its own, over the same source as the grouping. The model
    // lives for one turn only, so the entries and the CSV rows are copied out of it here.
    for (PublishedList &list : lists) {
        Reports::RankedListModel model;
        model.refresh(connection, source, Reports::RankedChoice{list.kodSpec, list.kodForm, list.kodOplat});
        list.facultet = model.facultet();
        list.shifrSpec = model.shifrSpec();
        list.nameSpec = model.nameSpec();
        list.entries = model.entries();
        list.csvRows = csvRowsOf(model, style);
    }
    return lists;
}

QString indexPage(const std::vector<PublishedList> &lists, const QDateTime &made)
{
    QString html = pageStart(QStringLiteral("Рейтинговые списки"));
    html += QStringLiteral("<header>\n<h1>Рейтинговые списки</h1>\n") + madeLine(made) +
            QStringLiteral("</header>\n<main>\n");
    if (lists.empty())
        html +=
            QStringLiteral("<p>Списков нет: в реестре нет абитуриентов с указанными специальностью, формой обучения "
                           "и формой оплаты.</p>\n");
    // There is no step in this loop: the inner one moves i on. It runs at least once, as lists[i]
    // matches its own faculty, so the outer loop cannot stall. Faculties A, A, B give two
    // sections, with two rows and one; A, B, A would give three, hence the order readLists keeps.
    for (std::size_t i = 0; i < lists.size();) {
        const QString facultet = lists[i].facultet;
        html += QStringLiteral("<section>\n<h2>%1</h2>\n<div class=\"wide\">\n<table>\n<thead>\n<tr>"
                               "<th scope=\"col\">Специальность</th><th scope=\"col\">Форма обучения</th>"
                               "<th scope=\"col\">Форма оплаты</th><th scope=\"col\" class=\"num\">Заявлений</th>"
                               "<th scope=\"col\" class=\"file\">Файл</th></tr>\n</thead>\n<tbody>\n")
                    .arg(escaped(facultet.isEmpty() ? QStringLiteral("Факультет не указан") : facultet));
        for (; i < lists.size() && lists[i].facultet == facultet; ++i) {
            const PublishedList &list = lists[i];
            // The specialty's name leads to its list, so that a phone's narrow table needs no column for it.
            html += QStringLiteral("<tr><th scope=\"row\"><a href=\"%1.html\">%2</a></th><td>%3</td><td>%4</td>"
                                   "<td class=\"num\">%5</td><td class=\"file\"><a href=\"%1.csv\">CSV</a></td></tr>\n")
                        .arg(list.fileName(), escaped(specialtyText(list)), escaped(list.form), escaped(list.oplat))
                        .arg(list.entries.size());
        }
        html += QStringLiteral("</tbody>\n</table>\n</div>\n</section>\n");
    }
    html += QStringLiteral("</main>\n</body>\n</html>\n");
    return html;
}

QString listPage(const PublishedList &list, NameStyle style, const QDateTime &made)
{
    QString html = pageStart(QStringLiteral("Рейтинговый список: ") + specialtyText(list));
    html += QStringLiteral("<header>\n<p><a href=\"index.html\">Все списки</a></p>\n<h1>Рейтинговый список</h1>\n"
                           "<p>%1</p>\n<p>Специальность: %2</p>\n<p>Форма обучения: %3, форма оплаты: %4</p>\n")
                .arg(escaped(list.facultet), escaped(specialtyText(list)), escaped(list.form), escaped(list.oplat));
    html += madeLine(made);
    // The link is built from fileName(), as is the file publish saves, so both change together.
    html += QStringLiteral("<p><a href=\"%1.csv\">Список в CSV</a></p>\n</header>\n<main>\n").arg(list.fileName());
    html += QStringLiteral("<table>\n<thead>\n<tr><th scope=\"col\" class=\"num\">Место</th><th scope=\"col\">%1</th>"
                           "<th scope=\"col\" class=\"num\">Балл</th></tr>\n</thead>\n<tbody>\n")
                .arg(nameColumn(style));
    // The place is the entry's own, not a count of rows, and the entries are not sorted again
    // here.
    for (const Reports::RankedListModel::Entry &e : list.entries)
        html += QStringLiteral("<tr><td class=\"num\">%1</td><td>%2</td><td class=\"num\">%3</td></tr>\n")
                    .arg(e.place)
                    .arg(escaped(publishedName(e, style)))
                    .arg(e.score);
    html += QStringLiteral("</tbody>\n</table>\n</main>\n</body>\n</html>\n");
    return html;
}

QString styleSheet()
{
    // Returned without arg, so the percent signs in the widths are plain text.
    return QStringLiteral(
        "body { font-family: \"Liberation Sans\", Arial, Helvetica, sans-serif; color: #111; background: #fff;\n"
        "       max-width: 60em; margin: 0 auto; padding: 1em; line-height: 1.4; }\n"
        "h1 { font-size: 1.6em; margin: 0.3em 0; }\n"
        "h2 { font-size: 1.25em; margin: 1.2em 0 0.4em; }\n"
        "table { border-collapse: collapse; width: 100%; }\n"
        "th, td { border-bottom: 1px solid #ccc; padding: 0.35em 0.5em; text-align: left; vertical-align: top; }\n"
        "thead th { background: #e8eef6; }\n"
        "tbody th { font-weight: normal; }\n"
        ".num { text-align: right; white-space: nowrap; width: 1%; }\n"
        ".wide { overflow-x: auto; }\n"
        "@media (max-width: 40em) {\n"
        "  body { padding: 0.5em; font-size: 0.92em; }\n"
        "  h1 { font-size: 1.3em; }\n"
        "  th, td { padding: 0.3em 0.25em; }\n"
        "  .file { display: none; } /* each list's page links its CSV file */\n"
        "}\n");
}

QString folderName(const QDateTime &made)
{
    // Fields run from year to second with fixed widths, so folder names sort by time. Hyphens
    // stand between the time fields because Windows does not allow colons in file names.
    return made.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

Published publish(const Store::Connection &connection, const QString &destination, NameStyle style,
                  const QDateTime &made)
{
    // The lists are read before the disk is touched, so a failing query creates no folder.
    const std::vector<PublishedList> lists = readLists(connection, style);
    // mkpath makes missing parents as well and succeeds when the folder already exists.
    if (!QDir().mkpath(destination))
        fail(destination, Errors::inRunLanguage(QStringLiteral("папку нельзя создать"),
                                                QStringLiteral("the folder cannot be created")));
    // Written in a hidden folder beside the publication and renamed into place when complete.
    QTemporaryDir work(QDir(destination).filePath(QStringLiteral(".kerlan-publish-XXXXXX")));
    // The constructor has already tried to create the folder; isValid() tells whether it did. It
    // lies inside the destination so that the later rename stays on one file system.
    if (!work.isValid())
        fail(destination, work.errorString());
    writeText(work.filePath(QStringLiteral("style.css")), styleSheet(), destination);
    writeText(work.filePath(QStringLiteral("index.html")), indexPage(lists, made), destination);
    for (const PublishedList &list : lists) {
        writeText(work.filePath(list.fileName() + QStringLiteral(".html")), listPage(list, style, made), destination);
        const QString failure =
            Reports::writeCsvFile(work.filePath(list.fileName() + QStringLiteral(".csv")), list.csvRows);
        if (!failure.isEmpty())
            fail(destination, failure);
    }
    const QString base = QDir(destination).filePath(folderName(made));
    QString target = base;
    // Tries the plain name, then "-2", "-3" and so on until one is free, so two publications
    // within the same second get separate folders.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    if (!QDir().rename(work.path(), target))
        fail(destination, Errors::inRunLanguage(QStringLiteral("папку %1 нельзя создать"),
                                                QStringLiteral("the folder %1 cannot be created"))
                              .arg(QDir::toNativeSeparators(target)));
    // The folder now belongs to the publication under its new name, so the temporary object must
    // no longer try to remove anything.
    work.setAutoRemove(false);
    // A temporary folder is made for its owner alone; the website's copy is read by others.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The count is of lists, not files: each list has a page and a CSV file, and the index and
    // stylesheet come on top.
    return {target, static_cast<int>(lists.size())};
}

} // namespace Publish
