/*
 * Turns an idea's stored keyword rows into a directions report written by the AI. A queued task
 * reads the market's rows, searches the phrases without a day, builds numbered evidence and
 * competitors from the fresh rows, asks, and saves. Saving and loading meet in one stored row per
 * idea and market, with the report as a JSON payload. The task holds references and raw pointers
 * from its services, so what they point to must outlive it.
 */
#include "app/keywords/directions/directions_task.h"

#include "app/core/util/clock.h"
#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/directions/directions_request.h"
#include "app/keywords/directions/idea_report_changes.h"
#include "app/keywords/directions/top_rivals.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr int mostCompetitors = 12;

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

QString countryOf(const QString &marketCode)
{
    return countryDisplayName(countryOfMarketCode(marketCode));
}

// The evidence phrases whose top 10 the card holds.
int keywordsHeldBy(const AppCard &card, const std::vector<KeywordRow> &rows)
{
    // A card counts once per row, however deep it stands within the first ten: at place 3 in one
    // row and place 11 in another it holds 1.
    int held = 0;
    for (const auto &row : rows) {
        const std::size_t shown = std::min<std::size_t>(row.leaders().size(), 10);
        for (std::size_t i = 0; i < shown; ++i)
            if (row.leaders()[i].id == card.id) {
                ++held;
                break;
            }
    }
    return held;
}

QStringList sortedMeasured(const std::vector<KeywordRow> &rows, const QString &marketCode)
{
    // A QSet has no defined iteration order, so the phrases are sorted to give the same report the
    // same list on each run.
    const QSet<QString> set = measuredPhraseSet(rows, marketCode);
    QStringList measured(set.cbegin(), set.cend());
    measured.sort();
    return measured;
}

} // namespace

QStringList neverMeasuredPhrases(const std::vector<KeywordRow> &rows)
{
    // A row without a day counts as never searched; muted rows are passed over, so no searches are
    // spent on them.
    QStringList phrases;
    for (const auto &row : rows)
        if (!row.keyword.muted && !row.day())
            phrases.append(row.keyword.phrase);
    return phrases;
}

QCoro::Task<std::optional<DirectionsReport>> loadDirectionsReport(IdeaReportsStore &reports, QString appId,
                                                                  QString marketCode)
{
    auto reading = reports.reportOf(std::move(appId), std::move(marketCode));
    const std::optional<DBIdeaReportItem> row = co_await reading;
    if (!row)
        co_return std::nullopt;
    // Idea, market and time come from the row's own columns, which saveDirectionsReport fills from
    // the report beside the payload.
    co_return directionsReportFromPayload(row->appId, row->marketCode, row->createdAt, row->payload);
}

QCoro::Task<void> saveDirectionsReport(IdeaReportsStore &reports, DirectionsReport report)
{
    DBIdeaReportItem row;
    row.appId = report.appId;
    row.marketCode = report.marketCode;
    row.payload = QString::fromStdString(directionsReportPayload(report).dump());
    row.createdAt = report.writtenAt;
    auto writing = reports.saveReport(std::move(row));
    co_await writing;
}

QCoro::Task<TaskOutcome> runDirectionsTask(DirectionsServices services, TrackedApp idea, QString marketCode,
                                           TaskHandle handle)
{
    const std::shared_ptr<KeywordTableRowsService> table = services.table;
    auto reading = table->rowsOfMarket(idea.id, marketCode);
    std::vector<KeywordRow> rows = co_await reading;

    const QStringList unmeasured = neverMeasuredPhrases(rows);
    // Without a scan engine the probing is skipped, and the report rests on whatever was measured
    // before.
    if (!unmeasured.isEmpty() && services.scans) {
        std::vector<ScanPair> pairs;
        for (const QString &phrase : unmeasured)
            pairs.push_back({marketCode, phrase});
        try {
            auto probing =
                services.scans->probePhrases(std::move(pairs), handle.token(), [handle](int done, int total) {
                    TaskChanges changes;
                    changes.done = done;
                    changes.total = total;
                    handle.update(changes);
                });
            co_await probing;
        } catch (const SourceError &) {
            // A rate limit, a bad key or an unusable source ends the probing; what is
            // measured is argued from.
        }
        // Checked after the probing however it ended, so a stop is not taken for a finished search
        // and no AI request follows it.
        if (handle.isCancelled())
            co_return TaskOutcome();
        // The first rows were read before the probing; reading again brings in what it stored,
        // also when a SourceError cut it short.
        auto readingAgain = table->rowsOfMarket(idea.id, marketCode);
        rows = co_await readingAgain;
    }

    const std::vector<KeywordRow> evidenceRows = directionsEvidenceRows(rows, marketCode);
    if (evidenceRows.empty())
        throw OperationError(EActionFailure::failed,
                             agentTexts().noMeasuredPhrases({.name = idea.name, .country = countryOf(marketCode)}));
    // Evidence gets the ids e1, e2 and so on, and competitors c1, c2, in list order. The same two
    // lists go into the request and later into the reading of the answer, so they must not be
    // reordered or changed between the two.
    std::vector<EvidencePhrase> evidence;
    for (std::size_t i = 0; i < evidenceRows.size(); ++i)
        evidence.push_back(evidenceOfRow(evidenceRows[i], QStringLiteral("e%1").arg(i + 1)));
    std::vector<DirectionCompetitor> competitors;
    for (const TopRival &rival : topRivalsFromResults(mostCompetitors, evidenceRows))
        competitors.push_back(
            {QStringLiteral("c%1").arg(competitors.size() + 1), rival.card, keywordsHeldBy(rival.card, evidenceRows)});

    const QString language =
        languageName(texts::languageCode(texts::TranslationSettings::instance().currentLanguage()));
    // The unmeasured phrases are worked out anew from the reread rows: if 5 were missing and 3 now
    // have a day, the request names the 2 left.
    AiJsonRequest request =
        directionsRequest(idea, competitors, evidence, marketOrFail(marketCode), language, neverMeasuredPhrases(rows));
    auto asking = services.askAi(std::move(request), handle.token());
    const nlohmann::ordered_json answer = co_await asking;
    // The last check for a stop: an answer that arrives after one is dropped, while a stop during
    // the saving below no longer holds the report back.
    if (handle.isCancelled())
        co_return TaskOutcome();

    const DirectionsReport report = directionsReportFromAnswer(answer, idea.id, competitors, appClock().now(), evidence,
                                                               marketCode, sortedMeasured(rows, marketCode));
    // Thrown before the saving, so an empty answer leaves an earlier stored report in place.
    if (isEmptyDirectionsReport(report))
        throw OperationError(EActionFailure::failed, agentTexts().noDirections({.name = idea.name}));
    auto saving = saveDirectionsReport(services.reports, report);
    co_await saving;
    // Announced after the write was awaited, so a listener that loads the report at once finds the
    // new one.
    if (services.changes)
        services.changes->announce(idea.id);
    TaskOutcome outcome;
    outcome.count = int(report.directions.size());
    co_return outcome;
}

TaskRecord startDirectionsTask(DirectionsServices services, const TrackedApp &idea, const QString &marketCode,
                               std::optional<EActionOrigin> origin)
{
    TaskParams params;
    params.markets = {marketCode};
    params.origin = origin;
    // The closure keeps its own copies of idea and market, as the task may run after the caller's
    // references are gone. The coroutine takes its arguments by value too, so it does not lean on
    // the closure once suspended.
    TaskWork work = [services, idea, marketCode](TaskHandle handle) {
        return runDirectionsTask(services, idea, marketCode, std::move(handle));
    };
    return services.queue.enqueueTask(ETaskKind::directions, idea, std::move(work), std::move(params));
}

} // namespace quorvel
