/*
 * Reads and writes the cached store cards, found by app id, market and source, in closures run on
 * the database. There are two ways to save an answer. saveCardAnswer reads stored subtitles in one
 * run and writes whole rows with a read time in a second; saveAnswerCards reads and merges inside
 * a single transaction and leaves the read time of stored rows alone. The closures capture their
 * arguments by value, so they own their data while the coroutine waits.
 */
#include "app/core/db/app_cards_repository.h"

#include "app/core/util/clock.h"

#include <QCoroFuture>

namespace quorvel {

AppCardsRepository::AppCardsRepository(LocalDatabase &database, QObject *parent) : QObject(parent), m_database(database)
{}

QCoro::Task<std::vector<DBAppCardItem>> AppCardsRepository::appCardsByIds(QStringList ids, QString marketCode,
                                                                          QString source)
{
    const auto batches = keyBatches(ids);
    // Without a batch there is nothing to match, so the answer is empty and the database is not
    // asked.
    if (batches.isEmpty())
        co_return {};
    auto pending = m_database.run([batches, marketCode, source](SqliteSession &s) {
        std::vector<DBAppCardItem> rows;
        // Rows are gathered batch by batch, so they need not follow the order of the ids, and an
        // id with no stored row is simply missing: asking for A and B with only B stored gives one
        // row.
        for (const auto &batch : batches) {
            auto part = s.selectRows<DBAppCardItem>(
                allOf({columnEquals(QStringLiteral("market_code"), marketCode),
                       columnEquals(QStringLiteral("source"), source), columnIn(QStringLiteral("app_id"), batch)}));
            rows.insert(rows.end(), part.begin(), part.end());
        }
        return rows;
    });
    co_return co_await pending;
}

QCoro::Task<void> AppCardsRepository::writeAppCards(std::vector<DBAppCardItem> rows)
{
    if (rows.empty())
        co_return;
    auto pending = m_database.run([rows](SqliteSession &s) {
        // One transaction for the whole list: if one row fails, none of them stays written.
        s.transaction([&] {
            for (const auto &row : rows)
                s.upsertRow(row);
        });
    });
    co_await pending;
}

QCoro::Task<void> AppCardsRepository::deleteAllAppCards()
{
    // The empty condition narrows nothing, so the rows of every market and source go.
    auto pending = m_database.run([](SqliteSession &s) { s.deleteRows(appCardsTableSchema(), {}); });
    co_await pending;
}

QCoro::Task<void> AppCardsRepository::deleteAppCardsOfMarkets(QStringList marketCodes)
{
    // An empty list means no markets, not all of them, so nothing is deleted.
    if (marketCodes.isEmpty())
        co_return;
    auto pending = m_database.run([marketCodes](SqliteSession &s) {
        s.transaction(
            [&] { s.deleteRows(appCardsTableSchema(), columnIn(QStringLiteral("market_code"), marketCodes)); });
    });
    co_await pending;
}

QCoro::Task<QHash<QString, AppCard>> AppCardsRepository::saveCardAnswer(FetchedCards answer, QString marketCode,
                                                                        QString source)
{
    if (answer.cards.isEmpty())
        co_return {};
    QHash<QString, AppCard> cards;
    QStringList ids;
    for (auto it = answer.cards.cbegin(); it != answer.cards.cend(); ++it) {
        // Keyed by the card's own id, not by the answer's key, because the stored rows are matched
        // by that id below.
        cards.insert(it->id, *it);
        ids << it->id;
    }
    // The rows written below are built whole from the cards, so a stored subtitle has to be copied
    // into its card first. With "Plan meals" stored and an answer without subtitles, the card is
    // written and returned with "Plan meals". An empty stored subtitle changes nothing.
    if (!answer.subtitles) {
        auto reading = appCardsByIds(ids, marketCode, source);
        const auto stored = co_await reading;
        for (const auto &row : stored)
            if (!row.subtitle.isEmpty() && cards.contains(row.appId))
                cards[row.appId] = cards[row.appId].withSubtitle(row.subtitle);
    }
    // Taken once, so all cards of one answer carry the same read time.
    const QDateTime savedAt = appClock().now();
    std::vector<DBAppCardItem> rows;
    for (const auto &card : std::as_const(cards))
        rows.push_back(DBAppCardItem{card.id, marketCode, source, card.name, card.subtitle, card.developer,
                                     card.iconUrl, card.ratings, card.stars, card.installs, card.installsBelow,
                                     savedAt});
    auto writing = writeAppCards(std::move(rows));
    co_await writing;
    // The merged cards, not the answer's: the caller sees the carried-over subtitles too.
    co_return cards;
}

QCoro::Task<void> AppCardsRepository::saveAnswerCards(QHash<QString, AppCard> cards, bool subtitles, QString marketCode,
                                                      QString source)
{
    if (cards.isEmpty())
        co_return;
    const QStringList ids = cards.keys();
    const auto batches = keyBatches(ids);
    auto pending = m_database.run([cards, subtitles, batches, marketCode, source](SqliteSession &s) {
        // The stored rows are read in the same transaction that writes them back, so the merge and
        // its writes stand or fall together.
        s.transaction([&] {
            QHash<QString, DBAppCardItem> rows;
            for (const auto &batch : batches)
                for (auto &row : s.selectRows<DBAppCardItem>(allOf(
                         {columnEquals(QStringLiteral("market_code"), marketCode),
                          columnEquals(QStringLiteral("source"), source), columnIn(QStringLiteral("app_id"), batch)})))
                    rows.insert(row.appId, row);
            for (const AppCard &card : cards) {
                auto it = rows.find(card.id);
                if (it == rows.end()) {
                    // The subtitles flag matters only over a stored row; a new row takes whatever
                    // subtitle the card has.
                    s.upsertRow(DBAppCardItem{card.id, marketCode, source, card.name, card.subtitle, card.developer,
                                              card.iconUrl, card.ratings, card.stars, card.installs, card.installsBelow,
                                              std::nullopt});
                    continue;
                }
                // Starts from the stored row, so the stars, installs and read time stay as they
                // were: a card read yesterday still counts as read yesterday after this write.
                DBAppCardItem row = *it;
                row.name = card.name;
                row.developer = card.developer;
                row.iconUrl = card.iconUrl;
                row.ratings = card.ratings;
                if (subtitles)
                    row.subtitle = card.subtitle;
                s.upsertRow(row);
            }
        });
    });
    co_await pending;
}

} // namespace quorvel
