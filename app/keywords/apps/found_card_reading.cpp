/*
 * Completes an app's card from the cards source of a market. enrichFoundCard finds the source's
 * id, looks for a fresh stored card under that id, and asks the source only when there is none,
 * saving the answer before merging it with the card given. The last two functions turn a tracked
 * app into such a card and write the completed card back over an app.
 */
#include "app/keywords/apps/found_card_reading.h"

#include "app/core/util/clock.h"
#include "app/keywords/scans/phrase_search.h"
#include "app/sources/markets/store_links.h"
#include "app/sources/routing/operation_calls.h"

namespace quorvel {

namespace {

// An unusable source still has an id, so a fresh card stored from it earlier can be used without
// asking it. Only a routing with neither kind gives none.
std::optional<QString> sourceIdOf(const ResolvedSource &resolved)
{
    if (const auto *source = std::get_if<std::shared_ptr<ModuleSource>>(&resolved))
        return (*source)->id();
    if (const auto *unusable = std::get_if<UnusableSource>(&resolved))
        return unusable->sourceId;
    return std::nullopt;
}

AppCard cardOfRow(const DBAppCardItem &row)
{
    return AppCard{row.appId, row.name,     row.subtitle,      row.developer, row.iconUrl, row.ratings,
                   row.stars, row.installs, row.installsBelow, std::nullopt,  std::nullopt};
}

// The card stored from the source no longer ago than the card days, if any.
QCoro::Task<std::optional<AppCard>> storedFreshCard(AppCardsRepository &cards, int cardDays, QString storeId,
                                                    QString marketCode, QString sourceId)
{
    // With 7 card days, cards read up to 604800 seconds ago count as fresh. The cast makes the
    // product 64-bit, as an int would overflow beyond 24855 days.
    const QDateTime freshFrom = appClock().now().addSecs(-qint64(cardDays) * 24 * 3600);
    QStringList ids;
    ids.append(storeId);
    auto reading = cards.appCardsByIds(ids, marketCode, sourceId);
    const std::vector<DBAppCardItem> rows = co_await reading;
    for (const DBAppCardItem &row : rows)
        if (row.appId == storeId && row.readAt && *row.readAt >= freshFrom)
            co_return cardOfRow(row);
    co_return std::nullopt;
}

// Reads the card from the source and stores it; none when the source has no card of it.
QCoro::Task<std::optional<AppCard>> readCardFromSource(AppCardsRepository &cards, ResolvedSource resolved,
                                                       QString storeId, QString marketCode, QString sourceId)
{
    QStringList ids;
    ids.append(storeId);
    auto asking = cardsFromSource(std::move(resolved), ids, marketCode);
    const CardsAnswer answer = co_await asking;
    FetchedCards fetched;
    fetched.subtitles = answer.subtitles;
    for (const auto &[id, details] : answer.cards)
        if (id == storeId)
            fetched.cards.insert(id, details.card);
    auto saving = cards.saveCardAnswer(fetched, marketCode, sourceId);
    const QHash<QString, AppCard> saved = co_await saving;
    // The card is taken from what the repository gives back after saving, not straight from the
    // answer.
    if (!saved.contains(storeId))
        co_return std::nullopt;
    co_return saved.value(storeId);
}

} // namespace

QCoro::Task<AppCard> enrichFoundCard(FoundCardSources sources, AppCard card, QString marketCode)
{
    const ResolvedSource resolved = sources.cardsSource(marketCode);
    const std::optional<QString> sourceId = sourceIdOf(resolved);
    if (!sourceId)
        co_return card;
    auto finding = storedFreshCard(sources.cards, sources.settings.current().cardDays, card.id, marketCode, *sourceId);
    std::optional<AppCard> fresh = co_await finding;
    if (!fresh) {
        auto reading = readCardFromSource(sources.cards, resolved, card.id, marketCode, *sourceId);
        fresh = co_await reading;
    }
    if (!fresh)
        co_return card;
    co_return mergeAppCards(*fresh, card);
}

QCoro::Task<EnrichedCard> enrichFoundCardOrNote(FoundCardSources sources, AppCard card, QString marketCode)
{
    try {
        auto enriching = enrichFoundCard(sources, card, marketCode);
        // The card was copied into the call, not moved, so the handler below still has it to
        // return as found.
        AppCard enriched = co_await enriching;
        co_return EnrichedCard{std::move(enriched), std::nullopt};
    } catch (const SourceError &error) {
        co_return EnrichedCard{card, error.message()};
    }
}

AppCard cardOfTrackedApp(const TrackedApp &app)
{
    AppCard card;
    card.id = app.storeId.value_or(QString());
    card.name = app.name;
    card.developer = app.developer;
    card.iconUrl = app.iconUrl;
    card.storeUrl = app.storeUrl;
    card.genre = app.genre;
    return card;
}

// Fields are overwritten, not merged: an empty developer, icon or genre in the card clears the
// app's. The card passed should therefore already be completed over cardOfTrackedApp, as
// refreshAppCard does.
TrackedApp withCardFacts(TrackedApp app, const AppCard &card, const QString &marketCode)
{
    app.name = card.name;
    app.developer = card.developer;
    app.iconUrl = card.iconUrl;
    app.storeUrl = card.storeUrl ? card.storeUrl
                                 : std::optional<QString>(storePageLink(marketCode, app.storeId.value_or(QString())));
    app.genre = card.genre;
    return app;
}

} // namespace quorvel
