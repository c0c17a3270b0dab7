/*
 * Looks up applicants by exact surname and hands back their keys. Database errors are caught by
 * runGuarded and sorted into two kinds: an empty result, which is a normal answer, and real
 * failures, which are reported. FindKodId builds on findNamesakes and keeps one key.
 */
#include "search/Find.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "search/Queries.h"
#include "store/Recordset.h"

namespace Search {

std::vector<std::int32_t> findNamesakes(App::ProgramState &state, App::MessageBoxInterface &box, const QString &family,
                                        bool *failed)
{
    std::vector<std::int32_t> ids;
    App::runGuarded(
        [&] {
            const BoundQuery query = exactSurnameQuery(family);
            Store::Recordset rs;
            rs.open(query.sql.toStdString(), state.cnBase, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                    Store::Option::CmdText, query.values());
            // Reading the first key of an empty result is what tells "nobody" (3021) apart.
            do {
                ids.push_back(rs.field("kod_id").toInt32());
                rs.moveNext();
            } while (!rs.eof());
        },
        [&](const Store::Error &e) {
            // Drops the keys read before a failure, so callers never get part of a list.
            ids.clear();
            if (e.number() == Store::ErrorNumber::NoCurrentRow)
                return;
            if (failed)
                *failed = true;
            box.tell(QString::fromStdString(e.description()) + QLatin1Char(' ') + QString::number(e.number()) +
                     QLatin1Char(' ') + QString::fromStdString(e.source()));
        });
    return ids;
}

std::int32_t FindKodId(App::ProgramState &state, App::MessageBoxInterface &box, const QString &family)
{
    const std::vector<std::int32_t> ids = findNamesakes(state, box, family);
    // The query orders by kod_id, so the first key is the lowest.
    return ids.empty() ? 0 : ids.front();
}

} // namespace Search
