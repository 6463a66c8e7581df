#pragma once

#include "app/core/db/app_cards_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/scans/card_queue.h"
#include "app/keywords/scans/scan_pairs.h"
#include "app/keywords/scans/scan_routing.h"
#include "app/sources/calls/stop_signal.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

// One search of a phrase: the market's ranking, the leaders' cards (from the answer,
// from cards read lately, or from the cards source) and the snapshot built of them.
class PhraseSearch
{
public:
    PhraseSearch(ScanRouting routing, SnapshotsStore &snapshots, AppCardsRepository &cards);

    // The ranking of the phrase; in mode `mixed` the answer's leading cards are written
    // as card rows. Fails with the source's SourceError, or SourceStopped when stopped.
    QCoro::Task<PhraseResult> searchResults(ScanPair pair, StopSignalPtr stop);
    // The ids whose cards the snapshot wants beyond the answer's own.
    QStringList idsNeedingCards(const PhraseResult &result) const;
    // Cards of the market's cards source read within the settings' card days.
    QCoro::Task<QHash<QString, AppCard>> storedCards(PhraseResult result, QStringList ids);
    // Asks the cards source and stores its answer; a refusal, a bad key or an unusable
    // source is raised, other source trouble gives no cards.
    QCoro::Task<QHash<QString, AppCard>> fetchCards(QStringList ids, QString marketCode, StopSignalPtr stop);
    // Fails as `unreadable` when a ranking came without a single leader card.
    SearchSnapshot buildSnapshot(const PhraseResult &result, const QHash<QString, AppCard> &cards) const;

    // Fails with the source's SourceError, or SourceStopped when stopped.
    QCoro::Task<SearchSnapshot> searchPhrase(ScanPair pair, StopSignalPtr stop);
    // Stores the snapshot at once (true) or leaves the answer waiting in `queue` for the
    // cards it still misses (false).
    QCoro::Task<bool> searchPhraseOrQueue(ScanPair pair, CardQueue &queue, StopSignalPtr stop);
    // One cards request for the head market's waiting ids, then every answer it made
    // ready stored. A failure of the cards request itself is raised.
    struct Flush
    {
        int failed = 0;
        std::optional<QString> firstError;
        int saved = 0;
    };
    QCoro::Task<Flush> flushCardQueue(CardQueue &queue, StopSignalPtr stop);
    // How many ids the market's cards source takes in one request.
    int cardsPerRequest(const QString &marketCode) const;
    // Stores the snapshot in one transaction; the store announces it.
    QCoro::Task<void> saveSnapshot(SearchSnapshot snapshot);

    // Source calls under way (a manual clock moves only while there are none).
    int callsInFlight() const { return m_callsInFlight; }
    const ScanRouting &routing() const { return m_routing; }

private:
    QCoro::Task<QHash<QString, AppCard>> storedAndFetchedCards(PhraseResult result, StopSignalPtr stop);

    ScanRouting m_routing;
    SnapshotsStore &m_snapshots;
    AppCardsRepository &m_cards;
    int m_callsInFlight = 0;
};

// The leaders of a ranking from the answer's cards and the cards found for it.
std::vector<AppCard> snapshotLeaders(const QStringList &ranking, int leaderCount, CardsMode mode,
                                     const QHash<QString, AppCard> &answerCards, bool answerSubtitles,
                                     const QHash<QString, AppCard> &foundCards);
// Cards merged with the first preferred, field by field.
AppCard mergeAppCards(const AppCard &first, const std::optional<AppCard> &second);
// An answer's card completed by a stored or fetched one.
AppCard mergeAnswerCard(const AppCard &answer, const std::optional<AppCard> &found, bool answerSubtitles);

} // namespace quorvel
