#include "app/ai/actions/handlers/keyword_history_action.h"

#include "app/ai/actions/handlers/chart_actions.h"
#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/ai/actions/handlers/keyword_list_action.h"
#include "app/ai/actions/handlers/store_app_lookup.h"
#include "app/ai/actions/handlers/store_read_actions.h"
#include "app/ai/actions/snapshot_reader.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/keywords/history/keyword_history_report.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/sources/routing/day_key.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype phrasesPerGroup = 40;
constexpr int topPlaces = 10;

// The worker the past points are worked out on, off the event loop.
QThreadPool &pastPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setObjectName(QStringLiteral("past"));
        return made;
    }();
    return *pool;
}

// Runs on "past": everything it reads was copied in.
QHash<QString, std::vector<ChosenNumbers>> pointsByPhrase(const std::vector<DBSnapshotItem> &rows,
                                                          const std::optional<QString> &storeId,
                                                          const VerdictRules &rules, double scale)
{
    QHash<QString, std::vector<SearchSnapshot>> snapshots;
    for (const DBSnapshotItem &row : rows) {
        try {
            snapshots[row.phrase].push_back(snapshotFromRow(row));
        } catch (const std::exception &) {
            // A stored search that does not read leaves its day out.
        }
    }
    QHash<QString, std::vector<ChosenNumbers>> points;
    for (auto it = snapshots.begin(); it != snapshots.end(); ++it)
        points.insert(it.key(), numbersBySnapshot(std::move(it.value()), storeId, rules, scale));
    return points;
}

KeywordRow unsearchedRow(const TrackedKeyword &keyword)
{
    KeywordRow row;
    row.keyword = trackedKeywordToRow(keyword);
    row.verdict = EStance::unchecked;
    row.spot = EListingSpot::none;
    return row;
}

} // namespace

QCoro::Task<QHash<QString, std::vector<ChosenNumbers>>>
pastPointsOf(LocalDatabase &database, std::optional<QString> firstDay, std::vector<TrackedKeyword> keywords,
             std::map<QString, double> scales, std::optional<QString> storeId, VerdictRules rules,
             PastPointsControl control)
{
    // Markets in the order of their first keyword; phrases once each, with their uids.
    QStringList markets;
    QHash<QString, QStringList> phrasesOfMarket;
    QHash<QString, QStringList> uidsOfKey;
    for (const TrackedKeyword &keyword : keywords) {
        if (!markets.contains(keyword.marketCode))
            markets << keyword.marketCode;
        const QString key = keyword.marketCode + QChar(0) + keyword.phrase;
        if (!uidsOfKey.contains(key))
            phrasesOfMarket[keyword.marketCode] << keyword.phrase;
        uidsOfKey[key] << keyword.uid;
    }
    QHash<QString, std::vector<ChosenNumbers>> points;
    int done = 0;
    const int total = int(keywords.size());
    for (const QString &market : markets) {
        const auto found = scales.find(market);
        const double scale = found == scales.end() ? 1.0 : found->second;
        const QStringList &phrases = phrasesOfMarket[market];
        for (qsizetype start = 0; start < phrases.size(); start += phrasesPerGroup) {
            if (control.stopped && control.stopped())
                co_return points;
            const QStringList group = phrases.mid(start, phrasesPerGroup);
            std::vector<DBSnapshotItem> rows = co_await readSnapshotsOfPhrases(database, firstDay, market, group);
            QFuture<QHash<QString, std::vector<ChosenNumbers>>> working =
                QtConcurrent::run(&pastPool(), [rows = std::move(rows), storeId, rules, scale] {
                    return pointsByPhrase(rows, storeId, rules, scale);
                });
            const QHash<QString, std::vector<ChosenNumbers>> byPhrase = co_await working;
            for (const QString &phrase : group) {
                const QStringList &uids = uidsOfKey[market + QChar(0) + phrase];
                for (const QString &uid : uids)
                    points.insert(uid, byPhrase.value(phrase));
                done += int(uids.size());
            }
            if (control.progress)
                control.progress(done, total);
        }
    }
    co_return points;
}

std::vector<KeywordHistoryDay> keywordHistoryPoints(const std::vector<ChosenNumbers> &points,
                                                    const NumberLead &volumeSource, const NumberLead &difficultySource,
                                                    const std::vector<PhraseNumber> &numbers, bool withRank)
{
    const bool builtInLeads =
        volumeSource.kind == NumberLead::Kind::ours && difficultySource.kind == NumberLead::Kind::ours;
    DayNumbersContext context;
    context.volumeSource = volumeSource;
    context.difficultySource = difficultySource;
    context.numbers = numbers;
    std::vector<KeywordHistoryDay> history;
    history.reserve(points.size());
    for (const ChosenNumbers &point : points) {
        const ChosenNumbers chosen = builtInLeads || numbers.empty() ? point : chosenNumbersOfDay(point, context);
        history.push_back(
            KeywordHistoryDay{point.day, withRank ? point.rank : std::nullopt, chosen.volume, chosen.difficulty});
    }
    return history;
}

QCoro::Task<ActionAnswer> keywordHistoryAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const TrackedKeyword keyword = co_await singleKeywordArg(registry, app, args);
    const std::optional<qint64> daysGiven = toolArgInt(args, QStringLiteral("days"), 0);
    const std::optional<qint64> days = daysGiven && *daysGiven >= 1 ? daysGiven : std::nullopt;

    const KeywordTable table = co_await readAppKeywordTable(registry, app, keyword.marketCode);
    const auto inTable = std::find_if(table.rows.begin(), table.rows.end(),
                                      [&](const KeywordRow &row) { return row.keyword.uid == keyword.uid; });
    const KeywordRow row = inTable == table.rows.end() ? unsearchedRow(keyword) : *inTable;
    const auto scaleFound = table.marketScales.find(keyword.marketCode);
    const double scale = scaleFound == table.marketScales.end() ? 1.0 : scaleFound->second;

    // Everything the worker needs is read here, on the event loop, before it runs.
    const AppSettings settings = registry.currentSettings();
    const auto services = registry.servicesHandle();
    const VerdictRules rules = (*services->make<CurrentVerdictRules>())();
    std::optional<QString> firstDay;
    if (days)
        firstDay = dayMinusDays(dayKey(settings, appClock().now()), int(*days));
    // Named values, never braced lists, go into the coroutines.
    std::vector<TrackedKeyword> asked{keyword};
    std::map<QString, double> scales{{keyword.marketCode, scale}};
    auto reading = pastPointsOf(services->resolve<LocalDatabase>(), firstDay, std::move(asked), std::move(scales),
                                app.storeId, rules);
    const QHash<QString, std::vector<ChosenNumbers>> points = co_await reading;
    QStringList phrases{keyword.phrase};
    QStringList markets{keyword.marketCode};
    auto numbering =
        services->resolve<NumbersStore>().phraseNumbersByPhraseMarket(std::move(phrases), std::move(markets));
    const QHash<QString, std::vector<PhraseNumber>> numbers = co_await numbering;
    std::vector<PhraseNumber> phraseNumbers;
    for (const auto &list : numbers)
        phraseNumbers.insert(phraseNumbers.end(), list.begin(), list.end());
    const std::vector<KeywordHistoryDay> history =
        keywordHistoryPoints(points.value(keyword.uid), volumeSourceFor(settings.leads, app.store),
                             difficultySourceFor(settings.leads, app.store), phraseNumbers, app.kind != EAppKind::idea);

    const NumberLeadsOfRows leads = numberLeadsOf(registry, app, {row});
    KeywordExportData data;
    data.app = app;
    data.competitors = co_await followedRivalCards(registry, app);
    data.extraColumns = leads.columns;
    data.volumeLabel = leads.volumeLabel;
    data.difficultyLabel = leads.difficultyLabel;
    data.entries.push_back(KeywordWithHistory{row, history});

    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["resultsSource"] = sourceJson(registry, keyword.marketCode, DataKind::results);
    answer["keyword"] = exportKeywordsJson(data, true).front();
    answer["top"] = ActionAnswer::array();
    for (size_t i = 0; i < row.leaders.size() && i < size_t(topPlaces); ++i) {
        const AppCard &card = row.leaders[i];
        const qsizetype inRanking = row.ranking.indexOf(card.id);
        Json place = Json::object();
        place["place"] = inRanking < 0 ? qsizetype(i + 1) : inRanking + 1;
        place.update(rivalCardJson(card));
        answer["top"].push_back(std::move(place));
    }
    co_return answer;
}

} // namespace quorvel
