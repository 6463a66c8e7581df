/*
 * Starts the writing of a directions report for an idea in one market, and reads the stored report
 * back as JSON. Both actions settle the idea and its market through ideaAndMarketArgs, so they
 * accept the same arguments. The run action hands a set of services to a task; the read action
 * loads the report from IdeaReportsStore and compares it with the keyword rows of today.
 * Directions name their keywords and competitors by id, and directionJson joins them with the
 * report's own lists.
 */
#include "app/ai/actions/handlers/direction_actions.h"

#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/ai/actions/handlers/task_actions.h"
#include "app/ai/actions/meanings_task.h"
#include "app/ai/clients/ai_error.h"
#include "app/core/db/sql_condition.h"
#include "app/core/util/clock.h"
#include "app/core/util/enum_names.h"
#include "app/keywords/directions/idea_report_changes.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <qcoro/qcorofuture.h>

namespace quorvel {

namespace {

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

QString countryOf(const QString &marketCode)
{
    return countryDisplayName(countryOfMarketCode(marketCode));
}

// Just a missing value becomes null; a measured 0 stays 0, so the two can be told apart in the
// answer.
ActionAnswer numberOrNull(const std::optional<int> &value)
{
    return value ? ActionAnswer(*value) : ActionAnswer(nullptr);
}

// Numbers that are not known stay in the answer as null. entryFloorBelow is the exception: its key
// is there when it has a value.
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

// Replaces ids with the records they stand for, in the order the direction lists them. An id
// without a record is passed over in silence: evidence ids e2, e9, e1 in a report without e9 give
// the keywords of e2 and then e1.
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
                // The first record with the id wins; without the break a repeated id in the
                // evidence would list the keyword twice.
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

// The arguments are taken by reference, so the caller has to keep them alive until this task is
// done; both actions do so by awaiting it at once. The idea comes first because the market is
// checked against it.
QCoro::Task<IdeaAndMarket> ideaAndMarketArgs(const ActionRegistry &registry, const ToolArgs &args)
{
    const AppArgRules ideaOnly{.ideaOnly = true};
    const TrackedApp idea = co_await registry.toolAppArg(args, ideaOnly, QStringLiteral("idea"));
    const QString market = appMarketArg(idea, toolArgText(args, QStringLiteral("market")));
    co_return IdeaAndMarket{idea, market};
}

} // namespace

DirectionsServices directionsServicesOf(ServiceContainer &services)
{
    // The values go in by position and must follow the order DirectionsServices expects. The AI
    // function holds the gateway by reference, not as a copy, so the gateway has to outlive it.
    // The scan engine may be null, and so is the report changes entry when the container knows no
    // such kind.
    return {services.resolve<TaskQueue>(),
            services.resolve<IdeaReportsStore>(),
            std::bind_front(&askAiJson, std::ref(services.resolve<AiGateway>())),
            services.make<KeywordTableRowsService>(),
            services.find<ScanEngine>(),
            services.kindOf<IdeaReportChanges>() ? services.make<IdeaReportChanges>().get() : nullptr};
}

QCoro::Task<ActionAnswer> directionsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const IdeaAndMarket named = co_await ideaAndMarketArgs(registry, args);
    // Tested before the task is started, so a call without a connection for the smart purpose
    // fails at once and leaves no task behind.
    if (!aiConnectionFor(registry.currentSettings(), AiPurpose::smart))
        throw aiOffError();
    const auto services = registry.servicesHandle();
    // Reads context.origin while the context is still whole; it is moved away two statements
    // further down.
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
    // A market without a report is an error, not an empty answer, and its hint names the action
    // that writes one. Everything below reads through the optional and relies on this check.
    if (!report)
        throw OperationError(EActionFailure::notFound,
                             agentTexts().noReport({.name = named.idea.name, .country = countryOf(named.market)}),
                             QStringLiteral("directions_run writes it."));
    const std::shared_ptr<KeywordTableRowsService> table = services->make<KeywordTableRowsService>();
    auto reading = table->rowsOfMarket(named.idea.id, named.market);
    // The current rows serve one purpose, to judge whether the report is outdated. The keyword
    // numbers in the answer come from the evidence stored with the report, so they may differ from
    // the table's.
    const std::vector<KeywordRow> rows = co_await reading;

    ActionAnswer answer = ActionAnswer::object();
    answer["idea"] = appSummaryJson(named.idea);
    answer["market"] = named.market.toStdString();
    // Converted to UTC first, so the text does not depend on the time zone of the machine.
    answer["written"] = report->writtenAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
    answer["outdated"] = directionsReportOutdated(*report, rows);
    answer["summary"] = report->summary.toStdString();
    answer["nextStep"] = report->nextStep.toStdString();
    // recommended and missing are left out when there is nothing to tell, while directions is an
    // array even when empty.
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
