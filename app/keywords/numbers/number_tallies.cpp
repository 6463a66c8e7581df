#include "app/keywords/numbers/number_tallies.h"

#include "app/core/db/sqlite_session.h"
#include "app/core/records/field_value.h"

#include <QCoroFuture>

namespace quorvel {

QCoro::Task<std::vector<NumberSourceTally>> numberSourceTallies(LocalDatabase &database)
{
    auto reading = database.run([](SqliteSession &s) {
        std::vector<NumberSourceTally> tallies;
        const auto result =
            s.query(QStringLiteral("SELECT \"source\", COUNT(DISTINCT \"phrase\"), MAX(\"day\") FROM "
                                   "\"d_b_phrase_number_items\" GROUP BY \"source\" ORDER BY \"source\""),
                    {});
        for (const auto &cells : result.rows)
            tallies.push_back({std::get<QString>(fieldFromSql(ValueKind::text, cells[0])),
                               std::get<qint64>(fieldFromSql(ValueKind::integer, cells[1])),
                               std::get<QString>(fieldFromSql(ValueKind::text, cells[2]))});
        return tallies;
    });
    co_return co_await reading;
}

} // namespace quorvel
