#include "app/ai/actions/handlers/direction_actions.h"

#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/ai/actions/meanings_task.h"
#include "app/ai/clients/ai_error.h"
#include "app/core/db/sql_condition.h"
#include "app/core/util/clock.h"
#include "app/core/util/enum_names.h"
#include "app/keywords/directions/directions_request.h"
#include "app/keywords/directions/top_rivals.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <qcoro/qcorofuture.h>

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

QStringList unmeasuredPhrases(const std::vector<KeywordRow> &rows)
{
    QStringList phrases;
    for (const auto &row : rows)
        if (!row.keyword.muted && !row.day)
            phrases.append(row.keyword.phrase);
    return phrases;
}

// The evidence phrases whose top 10 the card holds.
int keywordsHeldBy(const AppCard &card, const std::vector<KeywordRow> &rows)
{
    int held = 0;
    for (const auto &row : rows) {
        const std::size_t shown = std::min<std::size_t>(row.leaders.size(), 10);
        for (std::size_t i = 0; i < shown; ++i)
            if (row.leaders[i].id == card.id) {
                ++held;
                break;
            }
    }
    return held;
}

QStringList sortedMeasured(const std::vector<KeywordRow> &rows, const QString &marketCode)
{
    const QSet<QString> set = measuredPhraseSet(rows, marketCode);
    QStringList measured(set.cbegin(), set.cend());
    measured.sort();
    return measured;
}

ActionAnswer numberOrNull(const std::optional<int> &value)
{
    return value ? ActionAnswer(*value) : ActionAnswer(nullptr);
}

ActionAnswer keywordJson(const EvidencePhrase &phrase)
{
    ActionAnswer json = ActionAnswer::object();
    json["keyword"] = phrase.phrase.toStdString();
    json["volume"] = numberOrNull(phrase.volume);
    json["difficulty"] = numberOrNull(phrase.difficulty);
    json["inTitles"] = numberOrNull(phrase.inTitles);
    json["entryFloor"] = phrase.entryFloor ? ActionAnswer(*phrase.entryFloor) : ActionAnswer(nullptr);
    if (phrase.entryFloorBelow)
        json["entryFloorBelow"] = *phrase.entryFloorBelow;
    json["proof"] = enumName(phrase.proof).toStdString();
    json["verdict"] = enumName(phrase.verdict).toStdString();
    return json;
}

ActionAnswer directionJson(const IdeaDirection &direction, const DirectionsReport &report)
{
    auto texts = [](const QStringList &list) {
        ActionAnswer array = ActionAnswer::array();
        for (const QString &text : list)
            array.push_back(text.toStdString());
        return array;
    };
    ActionAnswer json = ActionAnswer::object();
    json["title"] = direction.title.toStdString();
    json["audience"] = direction.audience.toStdString();
    json["positioning"] = direction.positioning.toStdString();
    json["keywords"] = ActionAnswer::array();
    for (const QString &id : direction.evidenceIds)
        for (const auto &phrase : report.evidence)
            if (phrase.id == id) {
                json["keywords"].push_back(keywordJson(phrase));
                break;
            }
    json["competitors"] = ActionAnswer::array();
    for (const QString &id : direction.competitorIds)
        for (const auto &competitor : report.competitors)
            if (competitor.id == id) {
                ActionAnswer card = rivalCardJson(competitor.card);
                card["keywordsHeld"] = competitor.keywordsHeld;
                json["competitors"].push_back(card);
                break;
            }
    json["firstBuild"] = texts(direction.firstBuild);
    json["risk"] = direction.risk.toStdString();
    json["checkNext"] = direction.checkNext.toStdString();
    return json;
}

struct IdeaAndMarket
{
    TrackedApp idea;
    QString market;
};

QCoro::Task<IdeaAndMarket> ideaAndMarketArgs(const ActionRegistry &registry, const ToolArgs &args)
{
    const TrackedApp idea = co_await registry.toolAppArg(args, AppArgRules{.ideaOnly = true}, QStringLiteral("idea"));
    const QString market = appMarketArg(idea, toolArgText(args, QStringLiteral("market")));
    co_return IdeaAndMarket{idea, market};
}

} // namespace

DirectionsServices directionsServicesOf(ServiceContainer &services)
{
    return {services.resolve<TaskQueue>(), services.resolve<IdeaReportsStore>(), services.resolve<AiGateway>(),
            services.make<KeywordTableRowsService>(), services.find<ScanEngine>()};
}

QCoro::Task<std::optional<DirectionsReport>> loadDirectionsReport(IdeaReportsStore &reports, QString appId,
                                                                  QString marketCode)
{
    auto reading = reports.reportOf(std::move(appId), std::move(marketCode));
    const std::optional<DBIdeaReportItem> row = co_await reading;
    if (!row)
        co_return std::nullopt;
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

    const QStringList unmeasured = unmeasuredPhrases(rows);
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
        if (handle.isCancelled())
            co_return TaskOutcome();
        auto readingAgain = table->rowsOfMarket(idea.id, marketCode);
        rows = co_await readingAgain;
    }

    const std::vector<KeywordRow> evidenceRows = directionsEvidenceRows(rows, marketCode);
    if (evidenceRows.empty())
        throw AiError(AiErrorKind::failed,
                      agentTexts().noMeasuredPhrases({.name = idea.name, .country = countryOf(marketCode)}));
    std::vector<EvidencePhrase> evidence;
    for (std::size_t i = 0; i < evidenceRows.size(); ++i)
        evidence.push_back(evidenceOfRow(evidenceRows[i], QStringLiteral("e%1").arg(i + 1)));
    std::vector<DirectionCompetitor> competitors;
    for (const TopRival &rival : topRivalsFromResults(mostCompetitors, evidenceRows))
        competitors.push_back(
            {QStringLiteral("c%1").arg(competitors.size() + 1), rival.card, keywordsHeldBy(rival.card, evidenceRows)});

    const QString language =
        languageName(texts::languageCode(texts::TranslationSettings::instance().currentLanguage()));
    AiJsonRequest request =
        directionsRequest(idea, competitors, evidence, marketOrFail(marketCode), language, unmeasuredPhrases(rows));
    auto asking = askAiJson(services.gateway, std::move(request), handle.token());
    const AiJson answer = co_await asking;
    if (handle.isCancelled())
        co_return TaskOutcome();

    const DirectionsReport report = directionsReportFromAnswer(answer, idea.id, competitors, appClock().now(), evidence,
                                                               marketCode, sortedMeasured(rows, marketCode));
    if (isEmptyDirectionsReport(report))
        throw AiError(AiErrorKind::failed, agentTexts().noDirections({.name = idea.name}));
    auto saving = saveDirectionsReport(services.reports, report);
    co_await saving;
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
    TaskWork work = [services, idea, marketCode](TaskHandle handle) {
        return runDirectionsTask(services, idea, marketCode, std::move(handle));
    };
    return services.queue.enqueueTask(ETaskKind::directions, idea, std::move(work), std::move(params));
}

QCoro::Task<ActionAnswer> directionsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const IdeaAndMarket named = co_await ideaAndMarketArgs(registry, args);
    if (!aiConnectionFor(registry.currentSettings(), AiPurpose::smart))
        throw aiOffError();
    const auto services = registry.servicesHandle();
    const TaskRecord task =
        startDirectionsTask(directionsServicesOf(*services), named.idea, named.market, context.origin);
    QList<TaskRecord> tasks{task};
    auto answering = answerWithTasks(registry, std::move(tasks), std::move(context));
    co_return co_await answering;
}

QCoro::Task<ActionAnswer> directionsReadAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const IdeaAndMarket named = co_await ideaAndMarketArgs(registry, args);
    const auto services = registry.servicesHandle();
    auto loading = loadDirectionsReport(services->resolve<IdeaReportsStore>(), named.idea.id, named.market);
    const std::optional<DirectionsReport> report = co_await loading;
    if (!report)
        throw OperationError(EActionFailure::notFound,
                             agentTexts().noReport({.name = named.idea.name, .country = countryOf(named.market)}),
                             QStringLiteral("directions_run writes it."));
    const std::shared_ptr<KeywordTableRowsService> table = services->make<KeywordTableRowsService>();
    auto reading = table->rowsOfMarket(named.idea.id, named.market);
    const std::vector<KeywordRow> rows = co_await reading;

    ActionAnswer answer = ActionAnswer::object();
    answer["idea"] = appSummaryJson(named.idea);
    answer["market"] = named.market.toStdString();
    answer["written"] = report->writtenAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
    answer["outdated"] = directionsReportOutdated(*report, rows);
    answer["summary"] = report->summary.toStdString();
    answer["nextStep"] = report->nextStep.toStdString();
    if (report->recommended)
        answer["recommended"] = *report->recommended;
    if (!report->missing.isEmpty()) {
        answer["missing"] = ActionAnswer::array();
        for (const QString &text : report->missing)
            answer["missing"].push_back(text.toStdString());
    }
    answer["directions"] = ActionAnswer::array();
    for (const auto &direction : report->directions)
        answer["directions"].push_back(directionJson(direction, *report));
    co_return answer;
}

} // namespace quorvel
