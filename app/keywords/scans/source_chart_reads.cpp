/*
 * Reads an app's charts one after another, each through the source routed for its market. dueKeys
 * lists the category and market pairs not yet read that day; queueChartRead enqueues a task, and
 * readCharts works the list out again when that task runs. A chart that came back with rankings
 * goes into m_read, which is how later dueKeys calls leave it out.
 */
#include "app/keywords/scans/source_chart_reads.h"

#include "app/core/tasks/cancel_token.h"
#include "app/sources/routing/operation_calls.h"

namespace quorvel {

namespace {

// The due part already holds "category|market", so app "a1" with "games|us" gives "a1|games|us|"
// and then the day. A new day makes a new key, and the chart is due again.
QString readKey(const TrackedApp &app, const QString &due, const QString &today)
{
    return app.id + QLatin1Char('|') + due + QLatin1Char('|') + today;
}

} // namespace

SourceChartReads::SourceChartReads(ScanRouting routing, TaskQueue &queue)
    : m_routing(std::move(routing))
    , m_queue(queue)
{}

bool SourceChartReads::servesCharts(const TrackedApp &app) const
{
    for (const QString &market : app.markets)
        if (m_routing.routedSourceId(market, DataKind::chart))
            return true;
    return false;
}

// Markets with no routed chart source yield no key: 2 categories and 3 markets, one of them
// unrouted, give at most 4 keys.
QStringList SourceChartReads::dueKeys(const TrackedApp &app, const QString &today) const
{
    QStringList due;
    for (const QString &category : app.categories)
        for (const QString &market : app.markets) {
            const QString key = category + QLatin1Char('|') + market;
            if (m_routing.routedSourceId(market, DataKind::chart) && !m_read.contains(readKey(app, key, today)))
                due << key;
        }
    return due;
}

QCoro::Task<QStringList> SourceChartReads::chartReadsDue(TrackedApp app, QString today)
{
    co_return dueKeys(app, today);
}

void SourceChartReads::queueChartRead(const TrackedApp &app, const QString &today)
{
    TaskParams params;
    // The task is labelled with the source of the first routed market; readCharts still resolves a
    // source for each chart.
    for (const QString &market : app.markets)
        if (const auto source = m_routing.routedSourceId(market, DataKind::chart)) {
            params.sourceId = source;
            break;
        }
    params.markets = app.markets;
    params.automatic = true;
    m_queue.enqueueTask(
        ETaskKind::charts, app, [this, app, today](TaskHandle handle) { return readCharts(app, today, handle); },
        params);
}

QCoro::Task<TaskOutcome> SourceChartReads::readCharts(TrackedApp app, QString today, TaskHandle handle)
{
    TaskOutcome outcome;
    const QStringList due = dueKeys(app, today);
    TaskChanges total;
    total.done = 0;
    total.total = int(due.size());
    handle.update(total);
    // The daily read takes the free and paid charts of each category.
    const QList<EChartKind> kinds{EChartKind::free, EChartKind::paid};
    auto stop = StopSignal::create();
    const auto removeStop = listenWithRemover(handle.token(), [stop] { stop->fire(); });
    for (const QString &key : due) {
        if (handle.isCancelled())
            break;
        const QString category = key.section(QLatin1Char('|'), 0, 0);
        const QString market = key.section(QLatin1Char('|'), 1);
        TaskChanges step;
        step.step = market;
        handle.update(step);
        try {
            const ResolvedSource source = m_routing.resolve(market, DataKind::chart);
            ++m_callsInFlight;
            ChartAnswer answer;
            try {
                answer = co_await chartFromSource(source, category, market, kinds, stop);
            } catch (...) {
                // The count has to drop on failure too, or callsInFlight would stay above zero.
                --m_callsInFlight;
                throw;
            }
            --m_callsInFlight;
            // An empty answer is not remembered, so the chart stays due.
            if (!answer.rankings.empty()) {
                m_read.insert(readKey(app, key, today));
                ++outcome.count;
            }
        } catch (const SourceError &error) {
            // A source's failure costs only this chart and the loop goes on; the first message is
            // kept, later ones just raise the count.
            ++outcome.issues;
            if (!outcome.issue)
                outcome.issue = error.message();
        }
        TaskChanges progress;
        progress.done = outcome.count + outcome.issues;
        handle.update(progress);
    }
    removeStop();
    co_return outcome;
}

} // namespace quorvel
