/*
 * Creates an idea app from a draft, together with its keywords and rivals. The app and its rows
 * are first built in memory, then handed to the apps store, with the keyword and rival rows
 * written by a callback passed along with the app. Change signals for keywords and rivals are
 * posted only once that write has finished, so listeners that reload find the new rows.
 */
#include "app/keywords/ideas/idea_making.h"

#include "app/core/db/record_queries.h"
#include "app/core/records/app_tree.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"
#include "app/keywords/ops/keyword_adding.h"
#include "app/sources/markets/market_tables.h"

#include <memory>

namespace quorvel {

namespace {

// Every keyword row of the new idea: its phrases in each market, then each market's
// copied keywords.
std::vector<DBKeywordItem> ideaKeywordRows(const TrackedApp &idea, const IdeaDraft &draft)
{
    std::vector<TrackedKeyword> keywords;
    if (!draft.phrases.isEmpty())
        keywords = phraseKeywordRows(idea.id, draft.phrases, idea.markets);
    // A keyword is copied only into the market it came from: with idea markets us and de, a us
    // keyword gives a us row and a fr keyword is dropped.
    for (const auto &market : idea.markets) {
        std::vector<TrackedKeyword> ofMarket;
        for (const auto &keyword : draft.keywordsToCopy)
            if (keyword.marketCode == market)
                ofMarket.push_back(keyword);
        if (ofMarket.empty())
            continue;
        for (auto &row : copiedKeywordRows(ofMarket, idea.id, {market}))
            keywords.push_back(std::move(row));
    }
    std::vector<DBKeywordItem> rows;
    rows.reserve(keywords.size());
    for (const auto &keyword : keywords)
        rows.push_back(trackedKeywordToRow(keyword));
    return rows;
}

} // namespace

// The card's own id goes into appId, while forAppId names the app that has the rival.
DBRivalItem rivalRowOfCard(const QString &forAppId, const AppCard &card, const QDateTime &since)
{
    DBRivalItem row;
    row.forAppId = forAppId;
    row.appId = card.id;
    row.name = card.name;
    row.subtitle = card.subtitle;
    row.developer = card.developer;
    row.iconUrl = card.iconUrl;
    row.ratings = card.ratings;
    row.installs = card.installs;
    row.installsBelow = card.installsBelow;
    row.since = since;
    return row;
}

QCoro::Task<TrackedApp> createIdea(IdeaStores stores, IdeaDraft draft, QStringList starterMarkets)
{
    auto loading = stores.apps.loadAllApps();
    const auto apps = co_await loading;

    TrackedApp idea;
    idea.id = newUniqueId();
    idea.store = draft.store;
    idea.name = draft.name.trimmed();
    idea.about = draft.about.trimmed();
    const QString category = draft.category.trimmed();
    // A blank category leaves the list empty instead of holding one empty text.
    if (!category.isEmpty())
        idea.categories = {category};
    idea.kind = EAppKind::idea;
    idea.markets = draft.markets.isEmpty() ? marketCodesFor(draft.store, starterMarkets) : draft.markets;
    idea.since = appClock().now();
    idea.order = nextAppOrder(apps, EAppKind::idea);

    // Needs the id and markets set above, since the rows are built from both.
    const auto keywordRows = ideaKeywordRows(idea, draft);
    std::vector<DBRivalItem> rivalRows;
    for (const auto &card : draft.rivalCards)
        rivalRows.push_back(rivalRowOfCard(idea.id, card, idea.since));

    // Filled on the database thread, read after the commit.
    auto keywordsWritten = std::make_shared<int>(0);
    auto writeRest = [keywordRows, rivalRows, keywordsWritten](SqliteSession &s) {
        // Ignored rows are not counted: 10 rows of which 2 already exist give 8.
        for (const auto &row : keywordRows)
            *keywordsWritten += s.insertOrIgnore(row) ? 1 : 0;
        for (const auto &row : rivalRows)
            queries::saveRivalRow(s, row);
    };
    auto adding = stores.apps.addApp(idea, writeRest);
    co_await adding;

    if (*keywordsWritten > 0) {
        KeywordsStore *keywords = &stores.keywords;
        // Queued, so the signal is emitted from the store's own event loop. The lambda holds the
        // store pointer and a copy of the id because this coroutine may have ended by then.
        QMetaObject::invokeMethod(
            keywords, [keywords, id = idea.id]() { emit keywords->keywordsChanged(id, true); }, Qt::QueuedConnection);
    }
    if (!rivalRows.empty()) {
        RivalsStore *rivals = &stores.rivals;
        QMetaObject::invokeMethod(
            rivals, [rivals, id = idea.id]() { emit rivals->rivalsChanged(id); }, Qt::QueuedConnection);
    }
    co_return stores.apps.cached(idea.id).value_or(idea);
}

} // namespace quorvel
