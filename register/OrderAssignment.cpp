/*
 * Gives one order number to the ticked applicants of a list held in memory, after checking that
 * their stored rows are still as the list read them. The load keeps each row's values beside the
 * names of its columns, and ticking touches memory only. The assignment compares those kept values
 * with the database inside a transaction, writes, and then brings the memory up to date. The
 * asking variant wraps this in messages to the user and reads the list again after a refusal. The
 * query, column names and rows in memory belong to one load and must be replaced together.
 */
#include "register/OrderAssignment.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/Texts.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <map>

namespace Register {

namespace {

// A column the query lacks (index -1) and a null cell both read as empty text, so a list query
// without a patronymic still yields names.
QString textAt(const std::vector<Store::Value> &row, int column)
{
    if (column < 0 || row[static_cast<std::size_t>(column)].isNull())
        return {};
    return App::fromStored(row[static_cast<std::size_t>(column)].toText());
}

// Thrown inside the assignment's transaction to end it with nothing written.
struct ChangedElsewhere {};

} // namespace

// Everything is read into locals and moved into the members only at the end. If the query or a
// conversion throws, the previous list, its ticks and its query stand untouched, which reload
// relies on.
void OrderAssignment::load(const Store::Connection &connection, const QString &sqlAbitur)
{
    Store::Recordset rs;
    rs.open(sqlAbitur.toStdString(), connection, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    // The names are kept in the same order as each row's values, so m_columns[c] names row[c]; the
    // check in assign pairs them this way.
    std::vector<std::string> columns;
    for (int c = 0; c < rs.fieldCount(); ++c)
        columns.push_back(rs.fieldName(c));
    const int kodId = rs.fieldIndex("kod_id"), kodIdp = rs.fieldIndex("kod_idp");
    const int family = rs.fieldIndex("family"), name = rs.fieldIndex("name"), otch = rs.fieldIndex("otch");
    std::vector<Applicant> applicants;
    for (; !rs.eof(); rs.moveNext()) {
        Applicant a;
        for (int c = 0; c < rs.fieldCount(); ++c)
            a.row.push_back(rs.field(c));
        a.kodId = rs.field(kodId).toInt32();
        // No order stays nullopt rather than 0, so that it differs from every number in
        // changeCount and assign.
        if (kodIdp >= 0 && !rs.field(kodIdp).isNull())
            a.kodIdp = rs.field(kodIdp).toInt16();
        // An empty part still gets its separator: a missing patronymic leaves a space at the end
        // of the name.
        a.fullName =
            QStringList{textAt(a.row, family), textAt(a.row, name), textAt(a.row, otch)}.join(QLatin1Char(' '));
        applicants.push_back(std::move(a));
    }
    m_applicants = std::move(applicants);
    m_columns = std::move(columns);
    m_query = sqlAbitur;
    m_kodIdColumn = kodId;
    m_kodIdpColumn = kodIdp;
}

void OrderAssignment::reload(const Store::Connection &connection)
{
    // The ticks are saved by key, not by position, because applicants may have come, gone or moved
    // when the query runs again.
    std::map<std::int32_t, bool> ticked;
    for (const Applicant &a : m_applicants)
        ticked[a.kodId] = a.ticked;
    load(connection, m_query);
    // load has just ticked everybody, so each tick is set here, also to false: a key that is not
    // in the map is an applicant new to the list.
    for (Applicant &a : m_applicants) {
        const auto it = ticked.find(a.kodId);
        a.ticked = it != ticked.end() && it->second;
    }
}

void OrderAssignment::setTicked(std::size_t index, bool ticked)
{
    if (index < m_applicants.size())
        m_applicants[index].ticked = ticked;
}

void OrderAssignment::tickAll(bool ticked)
{
    for (Applicant &a : m_applicants)
        a.ticked = ticked;
}

int OrderAssignment::tickedCount() const
{
    int n = 0;
    for (const Applicant &a : m_applicants)
        n += a.ticked ? 1 : 0;
    return n;
}

int OrderAssignment::changeCount(std::int16_t kodIdp) const
{
    int n = 0;
    // An applicant without an order counts too, since an empty optional is unequal to any number.
    // With ticked applicants holding 5, 7 and none, giving 5 counts 2.
    for (const Applicant &a : m_applicants)
        n += a.ticked && a.kodIdp != kodIdp ? 1 : 0;
    return n;
}

OrderAssignment::Result OrderAssignment::assign(Store::Connection &connection, std::int16_t kodIdp)
{
    Result result;
    // Points into m_applicants, so that vector must not grow or be replaced until the loop after
    // the transaction has finished.
    std::map<std::int32_t, Applicant *> changing;
    QStringList keys;
    for (Applicant &a : m_applicants) {
        if (a.ticked && a.kodIdp != kodIdp) {
            changing[a.kodId] = &a;
            keys << QString::number(a.kodId);
        }
    }
    if (changing.empty())
        return result;
    // The keys are integers printed in decimal, as in "12,40,7", so they go into the SQL text
    // without quoting.
    const std::string inKeys = keys.join(QLatin1Char(',')).toStdString();

    try {
        connection.inOneTransaction([&] {
            // A write that changes nothing takes the rows' write locks first (the file's write lock, the
            // server's row locks), so no other desk can change them between the check and the writes.
            connection.execute("update abitur set kod_idp = kod_idp where kod_id in (" + inKeys + ")");
            // The rows as they stand now, inside the transaction: each must still be as it was read.
            Store::Recordset rs;
            rs.open("select * from abitur where kod_id in (" + inKeys + ") order by kod_id;", connection,
                    Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
            // A key whose row does not come back never gets an entry here, and same[key] below
            // then yields false: a deleted applicant is reported just like a changed one.
            std::map<std::int32_t, bool> same;
            for (; !rs.eof(); rs.moveNext()) {
                const auto it = changing.find(rs.field("kod_id").toInt32());
                if (it == changing.end())
                    continue;
                bool unchanged = true;
                // Columns are matched by name because "select *" may order them differently from
                // the list's query. Only columns the list has read are compared, and the first
                // difference ends the loop.
                for (std::size_t c = 0; c < m_columns.size() && unchanged; ++c)
                    unchanged = rs.field(m_columns[c]) == it->second->row[c];
                same[it->first] = unchanged;
            }
            // The names are gathered in full before anything is thrown, so the user learns of all
            // the applicants concerned at once; result lives outside the lambda and keeps them.
            for (const auto &[key, applicant] : changing)
                if (!same[key])
                    result.changedElsewhere << applicant->fullName;
            if (!result.changedElsewhere.isEmpty())
                throw ChangedElsewhere{};
            // Each change goes through the record set, as every change of an applicant does (the store's
            // write rules and its log of who changed what), all inside the one transaction.
            if (rs.recordCount() > 0)
                rs.moveFirst();
            for (; !rs.eof(); rs.moveNext()) {
                rs.setField("kod_idp", Store::Value(static_cast<int>(kodIdp)));
                rs.update();
            }
        });
    } catch (const ChangedElsewhere &) {
        return result; // rolled back: nothing written
    }
    // Memory follows only after the transaction has ended without an exception. The kept row needs
    // the new number as well as kodIdp: otherwise the next assignment would find the stored
    // kod_idp different from the kept one and take this write for another desk's.
    for (auto &[key, applicant] : changing) {
        applicant->kodIdp = kodIdp;
        if (m_kodIdpColumn >= 0)
            applicant->row[static_cast<std::size_t>(m_kodIdpColumn)] = Store::Value(static_cast<int>(kodIdp));
    }
    result.changed = static_cast<int>(changing.size());
    return result;
}

// Each question that can end the matter is settled before the next step: an order chosen, somebody
// to change, the user's consent, then the write. False therefore covers a refusal by the user,
// nothing to do, a failure and a conflict alike.
bool OrderAssignment::assignAsked(Store::Connection &connection, App::MessageBoxInterface &box,
                                  std::optional<std::int16_t> kodIdp, const QString &number,
                                  const std::function<void()> &listChanged)
{
    if (!kodIdp) {
        box.tell(QStringLiteral("Выберите номер приказа."), App::MsgIcon::Information);
        return false;
    }
    const int count = changeCount(*kodIdp);
    if (count == 0) {
        box.tell(QStringLiteral("У отмеченных абитуриентов уже стоит приказ %1 (или никто не отмечен): менять нечего.")
                     .arg(number),
                 App::MsgIcon::Information);
        return false;
    }
    // "No" is the default button, so a stray Enter does not start the write.
    if (box.show(QStringLiteral("Приказ %1 будет назначен абитуриентам: %2. Назначить?").arg(number).arg(count),
                 App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNoDefaultNo) != App::MsgAnswer::Yes)
        return false;
    Result result;
    const bool done =
        App::runGuarded([&] { result = assign(connection, *kodIdp); },
                        [&](const Store::Error &error) {
                            box.tell(QStringLiteral("Приказ не назначен никому: ") + App::plainErrorText(error),
                                     App::MsgIcon::Critical);
                        });
    if (!done)
        return false;
    // A conflict comes back as a normal result, not as an error, so done is true here and the
    // names have to be checked separately.
    if (!result.changedElsewhere.isEmpty()) {
        // The second reading can fail too. It then reports its own error, the old list stays, and
        // the message below advises opening the window again instead of pressing the button again.
        const bool reread = App::runGuarded([&] { reload(connection); }, App::reportPlain(box, App::MsgIcon::Critical));
        if (reread && listChanged)
            listChanged();
        box.tell(QStringLiteral("Приказ не назначен никому: пока окно было открыто, на другом рабочем месте или в "
                                "другом окне изменили или удалили абитуриентов:\n%1\n")
                         .arg(result.changedElsewhere.join(QLatin1Char('\n'))) +
                     (reread ? QStringLiteral("Список прочитан заново и показывает абитуриентов такими, как они "
                                              "сохранены сейчас; ваши отметки остались. Проверьте его и нажмите "
                                              "«Назначить» снова.")
                             : QStringLiteral("Откройте окно снова, чтобы увидеть их такими, как они сохранены, и "
                                              "повторите.")),
                 App::MsgIcon::Exclamation);
        return false;
    }
    if (listChanged)
        listChanged();
    box.tell(QStringLiteral("Приказ %1 назначен абитуриентам: %2.").arg(number).arg(result.changed),
             App::MsgIcon::Information);
    return true;
}

// An order whose code is not in the list shows as "без приказа", the same as having none.
QString OrderAssignment::lineOf(const Applicant &applicant, const App::LookupList &orders)
{
    QString order = QStringLiteral("без приказа");
    // The lookup list counts from 1, so entry 0 is passed over.
    for (int i = 1; i <= orders.count; ++i)
        if (applicant.kodIdp && orders.kod[static_cast<std::size_t>(i)] == *applicant.kodIdp)
            order = QStringLiteral("приказ ") + orders.naim.value(i);
    return applicant.fullName + QStringLiteral(" — ") + order;
}

// With five applicants, four of them ticked and one of those already holding the chosen number,
// the caption gives 4, 5 and 3.
QString OrderAssignment::countCaption(std::optional<std::int16_t> kodIdp) const
{
    return QStringLiteral("Отмечено: %1 из %2; номер изменится у %3.")
        .arg(tickedCount())
        .arg(m_applicants.size())
        .arg(kodIdp ? changeCount(*kodIdp) : 0);
}

} // namespace Register
