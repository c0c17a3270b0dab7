#include "search/SurnameSearch.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "register/RegisterHost.h"
#include "search/Find.h"
#include "search/Queries.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "store/TextFold.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Search {

SurnameSearch::SurnameSearch(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host)
    : m_state(state), m_box(box), m_host(host)
{
}

namespace {

// A surname fits whole; a longer text (pasted by mistake) is quoted by its beginning, so the
// message stays on the screen with its OK button. A surrogate pair is never split.
QString quotedStart(const QString &family)
{
    constexpr int kQuoted = 60;
    QString quoted = family;
    if (quoted.size() > kQuoted) {
        const int cut = quoted.at(kQuoted - 1).isHighSurrogate() ? kQuoted - 1 : kQuoted;
        quoted = quoted.left(cut) + QChar(0x2026);
    }
    return quoted;
}

} // namespace

QString SurnameSearch::nobodyFoundText(const QString &family)
{
    return QStringLiteral("Абитуриенты с фамилией, начинающейся на «%1», не найдены.").arg(quotedStart(family));
}

QString SurnameSearch::fieldCaption()
{
    return QStringLiteral("Фамилия для поиска");
}

QString SurnameSearch::emptyFieldText()
{
    return QStringLiteral(
        "Для того что бы начать поиск нужно ввести в \r\n поле <Фамилия> фамилию кого вы хотите найти.");
}

QString SurnameSearch::nobodyOfThatNameText(const QString &family)
{
    return QStringLiteral("Абитуриенты с фамилией «%1» не найдены.").arg(family);
}

void SurnameSearch::find(const QString &typed, bool prefix)
{
    // Blanks typed or pasted around a surname are no part of it.
    const QString family = typed.trimmed();
    if (family.isEmpty()) {
        m_box.tell(emptyFieldText(), App::MsgIcon::Information);
        return;
    }
    // Refused before any query: no surname holds one, and each NUL would lengthen the query.
    if (const QString refused = App::controlCharacterMessage(fieldCaption(), family); !refused.isEmpty()) {
        m_box.tell(refused, App::MsgIcon::Exclamation);
        return;
    }
    // No stored surname is longer than its column, so a longer text finds nobody; it is not sent
    // to the database, where a server would refuse to compare a name with it at all.
    if (static_cast<std::size_t>(family.toUcs4().size()) > Store::declaredTextLimit("abitur", "family")) {
        m_box.tell(prefix ? nobodyFoundText(family) : nobodyOfThatNameText(quotedStart(family)),
                   App::MsgIcon::Information);
        return;
    }
    if (prefix) {
        // Nobody found is a normal outcome: say so once, and the register keeps its set and its
        // applicant rather than reopening on an empty set.
        // The set counted stays open until the register has opened on the same query, which then
        // takes its rows instead of reading them again.
        bool nobody = false;
        const BoundQuery query = prefixSearchQuery(family);
        Store::Recordset rs;
        const bool counted = App::runGuarded(
            [&] {
                rs.open(query.sql.toStdString(), m_state.cnBase, Store::Option::OpenStatic, Store::Option::LockReadOnly,
                        Store::Option::CmdText, query.values());
                nobody = rs.recordCount() == 0;
            },
            App::reportThroughMyError(m_state, m_box));
        if (!counted)
            return;
        if (nobody) {
            m_box.tell(nobodyFoundText(family), App::MsgIcon::Information);
            return;
        }
        m_state.session.setSqlAbitur(query.sql, query.values());
        m_host.openFormKerlan();
        return;
    }
    // The register's own failures are reported where they happen; what fails here (the set can
    // no longer be read, a position beyond the scroll bar's range) goes to the error reporter.
    App::runGuarded([&] { findExact(family); }, App::reportThroughMyError(m_state, m_box));
}

void SurnameSearch::findExact(const QString &family)
{
    // The register moves only where the user could move it: while an applicant is being added a
    // move would put another applicant into the fields being typed, and "Обновить" would then store
    // that applicant a second time.
    if (!m_host.canMove())
        return;
    // The scroll bar counts the register's own rows as they stand. A record set opened afresh on
    // the applicant query would count differently once an applicant shown was edited out of the
    // query's rows, and the register would land on someone else. The rows are read, never moved.
    const Store::Recordset &rs = m_state.session.rsAbitur;
    const int rows = rs.recordCount();
    const int keyColumn = rs.fieldIndex("kod_id");
    bool failed = false;
    const std::vector<std::int32_t> ids = findNamesakes(m_state, m_box, family, &failed);
    // Nobody of that name is a normal outcome, said once as the prefix search says it; a failure
    // has been told already.
    if (ids.empty()) {
        if (!failed)
            m_box.tell(nobodyOfThatNameText(quotedStart(family)), App::MsgIcon::Information);
        return;
    }
    // The first namesake in the register's own order, not the lowest key of the whole table: that
    // one may lie outside a narrowed set while another namesake is in it. Again with the same
    // text from the namesake found last: the next one after it, round to the first.
    const std::u32string folded = Store::foldForCompare(family.toStdString());
    const bool again = folded == m_lastFamily && m_lastPosition >= 1 && m_lastPosition <= rows &&
                       rs.absolutePosition() == m_lastPosition;
    const int start = again ? m_lastPosition : 0; // 0-based row the walk starts at
    for (int step = 0; step < rows; ++step) {
        const int row = (start + step) % rows;
        if (!std::binary_search(ids.begin(), ids.end(), rs.cell(row, keyColumn).toInt32()))
            continue;
        const int position = row + 1;
        if (position > std::numeric_limits<std::int16_t>::max())
            throw Store::Error(Store::ErrorNumber::Overflow,
                               "Переполнение: позиция записи " + std::to_string(position) +
                                   " вне диапазона полосы прокрутки.",
                               "Kerlan.Search");
        m_host.setScrollValue(position);
        m_lastFamily = folded;
        m_lastPosition = position;
        return;
    }
    m_box.tell(QStringLiteral("Абитуриенты с фамилией «%1» есть в реестре, но не среди показанных; «Сброс» покажет "
                              "весь реестр.")
                   .arg(quotedStart(family)),
               App::MsgIcon::Information);
}

void SurnameSearch::reset()
{
    m_state.session.sqlAbitur = App::kDefaultSqlAbitur;
    m_host.openFormKerlan();
}

} // namespace Search
