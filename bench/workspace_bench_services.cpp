/*
 * Builds the container from one seed list in a fixed order, and supplies the shifted clock and row
 * test the benches use.
 */
#include "bench/workspace_bench_services.h"

#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "tests/support/await_task.h"

#include <QDateTime>
#include <QTime>

namespace quorvel::bench {

std::shared_ptr<ServiceContainer> makeWorkspaceContainer(const std::function<void(ServiceSeeds &)> &addRows)
{
    ServiceSeeds seeds;
    addSourceSeeds(seeds);
    addKeywordNumberRows(seeds);
    addKeywordTableRows(seeds);
    addKeywordHistoryRows(seeds);
    addKeywordServiceRows(seeds);
    addScanRows(seeds);
    addWorkspaceRows(seeds);
    // An empty function would throw if called, hence the test.
    if (addRows)
        addRows(seeds);
    addScreenContextRow(seeds);
    return test::awaitTask(registerServices(seeds));
}

// Opened at 15:00 nine days after `day`, the offset is -788400 s, landing on noon.
SeededDayClock::SeededDayClock(const QDate &day)
    : m_offset(QDateTime::currentDateTime().secsTo(QDateTime(day, QTime(12, 0))))
{}

QDateTime SeededDayClock::now() const
{
    // Time still advances from that noon, leaving about twelve hours before the date changes.
    return QDateTime::currentDateTime().addSecs(m_offset);
}

bool isKeywordRowLine(QWidget *widget)
{
    auto *line = qobject_cast<KeywordTableLine *>(widget);
    // Null or another widget type fails the cast and gives false.
    return line && (line->entry().row || line->entry().group);
}

} // namespace quorvel::bench
