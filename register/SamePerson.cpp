/*
 * Looks for stored applicants with the same full name as a typed one and asks whether to save
 * another. The search narrows twice: SQL compares the trimmed lengths, then the folded names are
 * compared here, and a second query reads the details of the matches alone. An exact comparison of
 * two names uses the same folding, so both ways agree on what one name is. Store errors are not
 * caught here and reach the caller.
 */
#include "register/SamePerson.h"

#include "app/MessageBox.h"
#include "store/Recordset.h"
#include "store/TextFold.h"

#include <QStringList>

namespace Register {

namespace {

// Blanks around a name, as SQL's trim() removes them (the index is built on it): spaces only.
QString trimBlanks(const QString &text)
{
    // The kept text is the half-open range from..to: " Ли " has size 4, gives from 1 and to 3, and
    // two characters are taken. For a text of spaces alone from reaches to, the second loop does
    // not run and the result is empty.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

// Characters, as SQL's length() counts them in a text.
qsizetype characters(const QString &text)
{
    // UTF-16 would count a character outside the basic plane as two, and the length condition in
    // the query would then miss its row.
    return text.toUcs4().size();
}

std::u32string folded(const QString &text)
{
    // Trimmed before folding, so blanks around a name never make two names differ.
    return Store::foldForCompare(trimBlanks(text).toStdString());
}

QString textOf(const Store::Value &v)
{
    // A null reads as empty text, which the question later words as not specified for faculty and
    // speciality.
    return v.isNull() ? QString() : QString::fromStdString(v.toText());
}

} // namespace

bool sameFullName(const FullName &a, const FullName &b)
{
    return folded(a.family) == folded(b.family) && folded(a.name) == folded(b.name) && folded(a.otch) == folded(b.otch);
}

std::vector<StoredNamesake> findSamePerson(const Store::Connection &connection, const FullName &fullName,
                                           std::optional<std::int32_t> except)
{
    const QString family = trimBlanks(fullName.family), name = trimBlanks(fullName.name),
                  otch = trimBlanks(fullName.otch);
    // The candidates of the same lengths, read with their names only; their details are read for
    // the few that really have the name.
    QString sql = QStringLiteral("select a.kod_id, a.family, a.name, a.otch from abitur a"
                                 " where length(trim(a.family)) = %1 and length(trim(a.name)) = %2"
                                 " and length(trim(a.otch)) = %3")
                      .arg(characters(family))
                      .arg(characters(name))
                      .arg(characters(otch));
    // On a change the applicant's own row is left out, else he could be reported as his own
    // namesake.
    if (except)
        sql += QStringLiteral(" and a.kod_id <> %1").arg(*except);
    sql += QStringLiteral(" order by a.kod_id;");

    // In the order of columns 1 to 3 of the query, since the loop below pairs them by index.
    const std::u32string wanted[] = {folded(family), folded(name), folded(otch)};
    QStringList keys;
    {
        Store::Recordset rs;
        rs.open(sql.toStdString(), connection, Store::Option::OpenStatic, Store::Option::LockReadOnly,
                Store::Option::CmdText);
        for (; !rs.eof(); rs.moveNext()) {
            // Equal lengths prove little: "Иванов" and "Петров" both have 6 characters, so each
            // part is compared until one differs.
            bool same = true;
            for (int i = 0; i < 3 && same; ++i)
                same = folded(textOf(rs.field(i + 1))) == wanted[i];
            if (same)
                keys << QString::number(rs.field(0).toInt32());
        }
    }
    std::vector<StoredNamesake> out;
    // Returning here keeps the second query from running with an empty key list.
    if (keys.isEmpty())
        return out;
    Store::Recordset rs;
    rs.open(QStringLiteral("select a.kod_id, a.family, a.name, a.otch, a.kol_bal, f.facultet, s.shifr_spec, s.name_spec"
                           " from abitur a left join facultet f on f.kod_fac = a.kod_fac"
                           " left join spec s on s.kod_spec = a.kod_spec where a.kod_id in (%1) order by a.kod_id;")
                .arg(keys.join(QLatin1Char(',')))
                .toStdString(),
            connection, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    for (; !rs.eof(); rs.moveNext()) {
        StoredNamesake n;
        n.kodId = rs.field(0).toInt32();
        n.fullName = {textOf(rs.field(1)), textOf(rs.field(2)), textOf(rs.field(3))};
        // A missing score is shown as 0.
        n.score = rs.field(4).isNull() ? 0 : rs.field(4).toInt32();
        n.facultet = textOf(rs.field(5));
        // Trimming drops the joining space when the code or the name of the speciality is missing.
        n.spec = (textOf(rs.field(6)) + QLatin1Char(' ') + textOf(rs.field(7))).trimmed();
        out.push_back(std::move(n));
    }
    return out;
}

QString samePersonQuestion(const std::vector<StoredNamesake> &namesakes)
{
    QStringList lines;
    // Expects at least one namesake; an empty list would get the plural heading with no names
    // under it.
    lines << (namesakes.size() == 1
                  ? QStringLiteral("В реестре уже есть абитуриент с такими же фамилией, именем и отчеством:")
                  : QStringLiteral("В реестре уже есть абитуриенты с такими же фамилией, именем и отчеством:"));
    for (const StoredNamesake &n : namesakes) {
        const QString facultet = n.facultet.isEmpty() ? QStringLiteral("факультет не указан") : n.facultet;
        const QString spec = n.spec.isEmpty() ? QStringLiteral("специальность не указана") : n.spec;
        lines << QStringLiteral("%1 %2 %3 — %4, %5, балл %6")
                     .arg(n.fullName.family.trimmed(), n.fullName.name.trimmed(), n.fullName.otch.trimmed(), facultet,
                          spec)
                     .arg(n.score);
    }
    lines << QString() << QStringLiteral("Сохранить ещё одного абитуриента с этими данными?");
    return lines.join(QLatin1Char('\n'));
}

bool confirmSamePerson(App::MessageBoxInterface &box, const Store::Connection &connection, const FullName &fullName,
                       std::optional<std::int32_t> except)
{
    const std::vector<StoredNamesake> namesakes = findSamePerson(connection, fullName, except);
    // Nobody else has the name, so saving goes on without a question.
    if (namesakes.empty())
        return true;
    // Any answer but Yes refuses the save, and No is the default button.
    return box.show(samePersonQuestion(namesakes), App::kTitle, App::MsgIcon::Question,
                    App::MsgButtons::YesNoDefaultNo) == App::MsgAnswer::Yes;
}

} // namespace Register
