/*
 * Counts and deletes the stored phrase numbers by source, each with a single SQL statement handed
 * to the database as a job whose result is awaited.
 */
#include "app/keywords/numbers/number_tallies.h"

#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

// A cell that is not text gives an empty string, such as the NULL that MAX yields when a source
// has no day recorded.
QString textCell(const SqlValue &cell)
{
    if (const auto *text = std::get_if<QString>(&cell))
        return *text;
    return {};
}

} // namespace

QCoro::Task<std::vector<SourceTally>> readNumberTallies(LocalDatabase &database)
{
    auto pending = database.run([](SqliteSession &session) {
        // Grouping by source with a distinct count means a phrase stored for three days adds one
        // to phrases, not three.
        std::vector<SourceTally> tallies;
        const auto result =
            session.query(QStringLiteral("SELECT \"source\", COUNT(DISTINCT \"phrase\"), MAX(\"day\") FROM "
                                         "\"d_b_phrase_number_items\" GROUP BY \"source\" ORDER BY \"source\""));
        for (const auto &cells : result.rows) {
            SourceTally tally;
            tally.source = textCell(cells[0]);
            if (const auto *count = std::get_if<qint64>(&cells[1]))
                tally.phrases = int(*count);
            tally.newestDay = textCell(cells[2]);
            tallies.push_back(tally);
        }
        return tallies;
    });
    co_return co_await pending;
}

QCoro::Task<qint64> forgetSourceNumbers(LocalDatabase &database, QString source)
{
    // The job captures its own copy of source, so it does not depend on the parameter.
    auto pending = database.run([source](SqliteSession &session) {
        return session.execute(QStringLiteral("DELETE FROM \"d_b_phrase_number_items\" WHERE \"source\" = ?"),
                               {source});
    });
    co_return co_await pending;
}

} // namespace quorvel
