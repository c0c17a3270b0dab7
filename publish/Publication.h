#pragma once

#include "reports/RankedListModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Store {
class Connection;
} // namespace Store

namespace Publish {

// What the published pages show of an applicant. Ranked lists are personal data on a public
// website: by default the surname and initials ("Иванов И. И."); an installation may choose the
// full name or the applicant's register number instead.
enum class NameStyle { Initials, FullName, RegisterNumber };

// The setting "Publication/Names" of an installation: "initials", "full" or "number"; any other
// value (or none) is Initials, the one that shows least.
inline const QString kNamesKey = QStringLiteral("Publication/Names");
NameStyle nameStyleOf(const QString &setting);
QString settingOf(NameStyle style);

// One ranked list: a specialty with one form of study and one form of payment.
struct PublishedList {
    int kodSpec = 0, kodForm = 0, kodOplat = 0;
    QString form, oplat; // the forms' names
    QString facultet, shifrSpec, nameSpec;
    std::vector<Reports::RankedListModel::Entry> entries; // in the ranked-list document's order
    QList<QStringList> csvRows;                           // the ranked-list CSV's header and rows, names as published

    // The name its page and CSV file are saved under, without the extension (ASCII, so that any
    // web server serves it).
    QString fileName() const;
};

// Every ranked list of the register's applicants that have a specialty, a form of study and a
// form of payment, by faculty, specialty, form of study and form of payment; each list ordered
// as the ranked-list document orders it. A failing query passes its error on.
std::vector<PublishedList> readLists(const Store::Connection &connection, NameStyle style);

// An applicant's name as the pages and their CSV files show it.
QString publishedName(const Reports::RankedListModel::Entry &entry, NameStyle style);

// The pages, valid HTML5 that also reads as XML: lang="ru", no script, one small stylesheet, a
// table with header cells and their scope, readable on a phone's width.
QString indexPage(const std::vector<PublishedList> &lists, const QDateTime &made);
QString listPage(const PublishedList &list, NameStyle style, const QDateTime &made);
QString styleSheet();

// The name of a publication's folder: the time its lists were made.
QString folderName(const QDateTime &made);

// Publishes the register's ranked lists into a new folder under `destination` (made when it is
// missing), named by `made` (a suffix "-2", "-3", ... where a folder of that name exists: an
// earlier publication is never replaced): index.html, style.css, and a page and a CSV file per
// list. The folder appears complete or not at all. Returns its path and how many lists it holds;
// a failure raises Errors::Error naming the cause, with nothing left behind.
struct Published {
    QString folder;
    int lists = 0;
};
Published publish(const Store::Connection &connection, const QString &destination, NameStyle style,
                  const QDateTime &made);

} // namespace Publish
