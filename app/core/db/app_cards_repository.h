#pragma once

#include "app/core/db/local_database.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

namespace quorvel {

// Cards a source gave, by app id, as the cache stores them.
struct FetchedCards
{
    QHash<QString, AppCard> cards;
    bool subtitles = false;
};

// The cache of store cards: per app, market and source, the last card read.
class AppCardsRepository : public QObject
{
    Q_OBJECT
public:
    explicit AppCardsRepository(LocalDatabase &database, QObject *parent = nullptr);

    QCoro::Task<std::vector<DBAppCardItem>> appCardsByIds(QStringList ids, QString marketCode, QString source);
    QCoro::Task<void> writeAppCards(std::vector<DBAppCardItem> rows);
    QCoro::Task<void> deleteAllAppCards();
    // The cards of the markets, of every app and source (their language changed).
    QCoro::Task<void> deleteAppCardsOfMarkets(QStringList marketCodes);
    // Stores the answer's cards; an answer without subtitles keeps stored ones.
    QCoro::Task<QHash<QString, AppCard>> saveCardAnswer(FetchedCards answer, QString marketCode, QString source);

    // Cards that came with a results answer: new rows without a read time (so never
    // taken as fresh), or over a stored row its name, developer, icon and ratings, and
    // its subtitle only when the answer carries subtitles.
    QCoro::Task<void> saveAnswerCards(QHash<QString, AppCard> cards, bool subtitles, QString marketCode,
                                      QString source);

private:
    LocalDatabase &m_database;
};

} // namespace quorvel
