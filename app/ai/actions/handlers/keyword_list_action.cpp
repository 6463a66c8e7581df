/*
 * Serves a page of an app's keywords, filtered and sorted as the call asks, and offers the table,
 * label and sort helpers behind it to other actions. Arguments become a RowFilters and an order
 * before any table is read. The rows that pass are held as pointers into the table, sorted, and
 * cut to offset and limit; only that page is copied and exported. For the whole app both the table
 * and the sorted list can be reused between calls, so a following page need not sort again.
 */
#include "app/ai/actions/handlers/keyword_list_action.h"

#include "app/ai/actions/handlers/chart_actions.h"
#include "app/ai/actions/handlers/keyword_page_orders.h"
#include "app/ai/actions/handlers/store_read_actions.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Where rows without a value stand in the orders.
constexpr qint64 noVolume = -1;
// Ranks sort ascending, so these large values put searched rows without a rank after the ranked
// ones and never searched rows last. That holds while real ranks stay below 1048576.
constexpr qint64 unrankedSearched = 1048576;
constexpr qint64 neverSearched = 2097152;
constexpr qint64 noDifficulty = 1048576;

// The position of a name is the sortIndex that chosenComparison switches on, so the two must
// change together; volume, at 0, is served by its default branch.
const QStringList sortNames = {QStringLiteral("volume"),     QStringLiteral("rank"),    QStringLiteral("change"),
                               QStringLiteral("difficulty"), QStringLiteral("keyword"), QStringLiteral("market")};

// Negative, zero or positive, as a before b, equal, after.
using RowComparison = std::function<int(const KeywordRow &, const KeywordRow &)>;

template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

qint64 volumeKey(const KeywordRow &row)
{
    const auto volume = shownVolume(row);
    return volume ? *volume : noVolume;
}

qint64 rankKey(const KeywordRow &row)
{
    if (row.rank())
        return *row.rank();
    return row.day() ? unrankedSearched : neverSearched;
}

// Without an earlier day there is nothing to compare with, which differs from a change of zero;
// the sort puts such rows last.
std::optional<qint64> changeKey(const KeywordRow &row)
{
    if (!row.dayBefore())
        return std::nullopt;
    return rankChangeOfEntry(row.rankBefore(), row.rank());
}

// Volume and change compare with their sides swapped, so larger values come first; the others run
// ascending. A tie returns 0 and leaves the decision to the next comparison in keywordSortOrder.
RowComparison chosenComparison(int sortIndex, const QStringList &appMarkets)
{
    switch (sortIndex) {
    case 1:
        return [](const KeywordRow &a, const KeywordRow &b) { return threeWay(rankKey(a), rankKey(b)); };
    case 2:
        return [](const KeywordRow &a, const KeywordRow &b) {
            const auto x = changeKey(a);
            const auto y = changeKey(b);
            // A row with a change goes before one without, and two without tie: changes of 2, none
            // and 8 come out as 8, 2, none.
            if (!x || !y)
                return x ? -1 : (y ? 1 : 0);
            return threeWay(*y, *x);
        };
    case 3:
        return [](const KeywordRow &a, const KeywordRow &b) {
            const auto x = shownDifficulty(a);
            const auto y = shownDifficulty(b);
            return threeWay(x ? qint64(*x) : noDifficulty, y ? qint64(*y) : noDifficulty);
        };
    case 4:
        return [](const KeywordRow &a, const KeywordRow &b) { return threeWay(a.keyword.phrase, b.keyword.phrase); };
    case 5:
        // The market list is captured by value because the comparison outlives this call. Markets
        // follow their order in the app's list, and one not in it gets -1 from indexOf and so
        // comes first.
        return [appMarkets](const KeywordRow &a, const KeywordRow &b) {
            return threeWay(appMarkets.indexOf(a.keyword.marketCode), appMarkets.indexOf(b.keyword.marketCode));
        };
    default:
        break;
    }
    return [](const KeywordRow &a, const KeywordRow &b) { return threeWay(volumeKey(b), volumeKey(a)); };
}

// The move test of one row; an unknown "move" fails when the first row reaches it.
bool passesMove(const QString &move, const KeywordRow &row)
{
    if (move.isEmpty())
        return true;
    const std::optional<ChartMove> moved = keywordRankMove(row);
    const bool gained =
        moved && (*moved == ChartMove::enteredTop || *moved == ChartMove::appeared || *moved == ChartMove::up);
    if (move == QLatin1String("up"))
        return gained;
    // Takes every known move that is not one of the three gains, leftTop included; a row without a
    // move passes neither up nor down.
    if (move == QLatin1String("down"))
        return moved && !gained;
    if (move == QLatin1String("entered_top"))
        return moved == ChartMove::enteredTop;
    if (move == QLatin1String("left_top"))
        return moved == ChartMove::leftTop;
    const QString name = QStringLiteral("move");
    throw OperationError(EActionFailure::invalid, texts::currentTranslations().agent().wrong({.argument = name}),
                         QStringLiteral("One of: up, down, entered_top, left_top."));
}

// The filters of the call, read before any row is.
struct RowFilters
{
    std::optional<EStance> verdict;
    std::optional<qint64> rankFrom;
    std::optional<qint64> rankTo;
    QString move;
    // Three states: unset keeps both, true only favorites, false only the rest.
    std::optional<bool> starred;
    // When true, it lets muted rows in beside the others; it does not select them alone.
    bool hidden = false;
    QString text; // lower case
};

bool keeps(const RowFilters &filters, const KeywordRow &row)
{
    if (!filters.hidden && row.keyword.muted)
        return false;
    if (filters.verdict && row.verdict != *filters.verdict)
        return false;
    // One bound is enough to drop rows without a rank. Both bounds are inclusive: 4 to 10 keeps 4
    // and 10 and drops 3 and 11.
    if (filters.rankFrom || filters.rankTo) {
        if (!row.rank())
            return false;
        if ((filters.rankFrom && *row.rank() < *filters.rankFrom) || (filters.rankTo && *row.rank() > *filters.rankTo))
            return false;
    }
    if (!passesMove(filters.move, row))
        return false;
    if (filters.starred && row.keyword.favorite != *filters.starred)
        return false;
    if (!filters.text.isEmpty() && !row.keyword.phrase.contains(filters.text) &&
        !(row.keyword.meaning && row.keyword.meaning->toLower().contains(filters.text)))
        return false;
    return true;
}

// What tells the kept rows and their order apart in the remembered orders.
QString orderKey(const RowFilters &filters, const QString &sort, const QStringList &appMarkets)
{
    const auto number = [](const std::optional<qint64> &value) { return value ? QString::number(*value) : QString(); };
    // Whatever changes which rows pass or how they are sorted has to be in here, or one list would
    // be served for another; a new field of RowFilters needs its own part. The app's markets
    // belong to it because the market comparison sorts by their order.
    const QStringList parts = {sort,
                               appMarkets.join(QLatin1Char(',')),
                               filters.verdict ? QString::number(int(*filters.verdict)) : QString(),
                               number(filters.rankFrom),
                               number(filters.rankTo),
                               filters.move,
                               filters.starred ? QString::number(int(*filters.starred)) : QString(),
                               QString::number(int(filters.hidden)),
                               filters.text};
    // The separator keeps neighbouring parts apart: bounds 1 and 12 would otherwise read the same
    // as 11 and 2.
    return parts.join(QChar(0));
}

// The result points into table.rows, so it can be used only while that table lives unchanged. Rows
// the order holds equal keep their place from the table.
KeywordPageOrders::Rows keptInOrder(const KeywordTable &table, const RowFilters &filters, const KeywordRowOrder &order)
{
    KeywordPageOrders::Rows kept;
    for (const KeywordRow &row : table.rows)
        if (keeps(filters, row))
            kept.push_back(&row);
    std::stable_sort(kept.begin(), kept.end(),
                     [&order](const KeywordRow *a, const KeywordRow *b) { return order(*a, *b); });
    return kept;
}

// The lists asked for lately: the next page of one is cut from the same sort.
KeywordPageOrders &pageOrders()
{
    // One object for the whole process, made on first use, so that orders outlast the call that
    // built them.
    static KeywordPageOrders orders;
    return orders;
}

} // namespace

// The app is taken by value so that the coroutine owns it across suspension, while registry is a
// reference the caller must keep alive until the task ends.
QCoro::Task<std::shared_ptr<const KeywordTable>> currentAppKeywordTable(const ActionRegistry &registry, TrackedApp app)
{
    const auto services = registry.servicesHandle();
    const std::shared_ptr<KeywordTableBuildUseCase> tables = services->make<KeywordTableBuildUseCase>();
    // Held by the coroutine: the use case may go before the table arrives.
    const std::shared_ptr<KeywordTableBuilder> builder = tables->builder;
    co_return co_await builder->currentKeywordTable(app.id);
}

QCoro::Task<KeywordTable> readAppKeywordTable(const ActionRegistry &registry, TrackedApp app,
                                              std::optional<QString> marketCode)
{
    const auto services = registry.servicesHandle();
    const std::shared_ptr<KeywordTableBuildUseCase> tables = services->make<KeywordTableBuildUseCase>();
    // Held by the coroutine: the use case may go before the table arrives.
    const std::shared_ptr<KeywordTableBuilder> builder = tables->builder;
    std::optional<QStringList> markets;
    if (marketCode)
        markets = QStringList{*marketCode};
    co_return co_await builder->buildKeywordTable(app.id, markets);
}

// The extra columns depend on the rows handed in, so callers pass the rows they are going to
// export; the two labels are found without looking at the rows.
NumberLeadsOfRows numberLeadsOf(const ActionRegistry &registry, const TrackedApp &app,
                                const std::vector<KeywordRow> &rows)
{
    const AppSettings settings = registry.currentSettings();
    const std::vector<NumberSourceChoice> choices = (*registry.services().make<NumberSourceChoicesUseCase>())();
    NumberLeadsOfRows leads;
    leads.columns = extraNumberColumns(choices, rows, settings.leads, app.store);
    leads.volumeLabel =
        customNumberSourceLabel(choices, volumeSourceFor(settings.leads, app.store), NumberKind::volume);
    leads.difficultyLabel =
        customNumberSourceLabel(choices, difficultySourceFor(settings.leads, app.store), NumberKind::difficulty);
    return leads;
}

ActionAnswer resultsSourcesJson(const ActionRegistry &registry, const QStringList &marketCodes)
{
    ActionAnswer sources = ActionAnswer::object();
    for (const QString &market : marketCodes)
        sources[market.toStdString()] = sourceJson(registry, market, DataKind::results);
    return sources;
}

KeywordRowOrder keywordSortOrder(const QString &sort, const QStringList &appMarkets)
{
    int index = 0;
    if (!sort.isEmpty()) {
        index = sortNames.indexOf(sort);
        if (index < 0) {
            const QString name = QStringLiteral("sort");
            throw OperationError(EActionFailure::invalid,
                                 texts::currentTranslations().agent().wrong({.argument = name}),
                                 QStringLiteral("One of: volume, rank, change, difficulty, keyword, market."));
        }
    }
    // Ties fall through to volume, market and then phrase: with rank chosen, two rows at rank 3
    // with volumes 200 and 500 come out with 500 first. A chosen comparison that is repeated later
    // in the chain just ties again.
    const std::vector<RowComparison> comparisons = {chosenComparison(index, appMarkets),
                                                    chosenComparison(0, appMarkets), chosenComparison(5, appMarkets),
                                                    chosenComparison(4, appMarkets)};
    return [comparisons](const KeywordRow &a, const KeywordRow &b) {
        for (const RowComparison &compare : comparisons)
            if (const int order = compare(a, b); order != 0)
                return order < 0;
        // Equal rows must give false both ways, as std::stable_sort requires a strict ordering.
        return false;
    };
}

QCoro::Task<ActionAnswer> keywordsListAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::optional<QString> market = optionalAppMarketArg(app, args);
    RowFilters filters;
    filters.verdict = toolArgChoice(enumMembers<EStance>(), QStringLiteral("verdict"), args);
    filters.rankFrom = toolArgInt(args, QStringLiteral("rank_from"), 1);
    filters.rankTo = toolArgInt(args, QStringLiteral("rank_to"), 1);
    filters.move = toolArgOptionalText(args, QStringLiteral("move")).value_or(QString());
    // Read only when given, so that a missing argument stays unset instead of turning into false,
    // which would drop the favorites.
    if (hasToolArg(args, QStringLiteral("starred")))
        filters.starred = toolArgBool(args, QStringLiteral("starred"), false);
    filters.hidden = toolArgBool(args, QStringLiteral("hidden"), false);
    filters.text = toolArgOptionalText(args, QStringLiteral("text")).value_or(QString()).toLower();
    const QString sort = toolArgOptionalText(args, QStringLiteral("sort")).value_or(QString());
    // Built before the table is read, so an unknown sort fails without that work.
    const KeywordRowOrder order = keywordSortOrder(sort, app.markets);
    const bool full = toolArgOptionalText(args, QStringLiteral("fields")) == QStringLiteral("all");
    const qint64 limit = toolArgInt(args, QStringLiteral("limit"), 1, 500).value_or(100);
    const qint64 offset = toolArgInt(args, QStringLiteral("offset"), 0).value_or(0);

    // A table of one market is built for the call; the app's whole table is served from
    // memory while nothing it was built from changed, and so is the order of a list.
    std::shared_ptr<const KeywordTable> table;
    std::shared_ptr<const KeywordPageOrders::Rows> keptRows;
    if (market) {
        auto reading = readAppKeywordTable(registry, app, market);
        table = std::make_shared<const KeywordTable>(co_await reading);
        // These pointers lead into *table, which therefore has to stay in scope until the page is
        // copied.
        keptRows = std::make_shared<const KeywordPageOrders::Rows>(keptInOrder(*table, filters, order));
    } else {
        auto reading = currentAppKeywordTable(registry, app);
        table = co_await reading;
        keptRows = pageOrders().rowsOf(
            table, orderKey(filters, sort, app.markets), [&](const KeywordRow &row) { return keeps(filters, row); },
            order);
    }
    const KeywordPageOrders::Rows &kept = *keptRows;

    std::vector<KeywordRow> page;
    // Copies the rows, as the table may be shared with other calls and the page is moved from
    // later. An offset past the end gives an empty page, not an error.
    for (qint64 i = offset; i < qint64(kept.size()) && qint64(page.size()) < limit; ++i)
        page.push_back(*kept[size_t(i)]);
    const NumberLeadsOfRows leads = numberLeadsOf(registry, app, page);
    KeywordExportData data;
    data.app = app;
    if (full) {
        data.extraColumns = leads.columns;
        // Only the full objects carry the competitors' places.
        data.competitors = co_await followedRivalCards(registry, app);
    }
    data.volumeLabel = leads.volumeLabel;
    data.difficultyLabel = leads.difficultyLabel;
    for (KeywordRow &row : page)
        data.entries.push_back(KeywordWithHistory{std::move(row), {}});

    ActionAnswer answer = ActionAnswer::object();
    answer["app"] = appSummaryJson(app);
    answer["resultsSources"] = resultsSourcesJson(registry, market ? QStringList{*market} : app.markets);
    answer["total"] = kept.size();
    answer["offset"] = offset;
    answer["keywords"] = ActionAnswer::array();
    for (Json &object : exportKeywordsJson(data, false))
        answer["keywords"].push_back(full ? std::move(object) : compactKeywordJson(object));
    if (leads.volumeLabel)
        answer["volumeLead"] = leads.volumeLabel->toStdString();
    if (leads.difficultyLabel)
        answer["difficultyLead"] = leads.difficultyLabel->toStdString();
    const qint64 next = offset + qint64(data.entries.size());
    // Given only when rows remain: of 250 kept rows, offset 100 with 100 on the page gives next
    // 200, while offset 200 ends with 50 and gives none.
    if (next < qint64(kept.size()))
        answer["next"] = next;
    answer["volumeBar"] = registry.currentSettings().verdictBars.solidDemand;
    co_return answer;
}

} // namespace quorvel
