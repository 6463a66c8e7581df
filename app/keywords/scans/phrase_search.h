#pragma once

#include "app/core/db/app_cards_repository.h"
#include "app/core/db/keyword_stores.h"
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

    // Fails with the source's SourceError, or SourceStopped when stopped.
    QCoro::Task<SearchSnapshot> searchPhrase(ScanPair pair, StopSignalPtr stop);
    // Stores the snapshot in one transaction; the store announces it.
    QCoro::Task<void> saveSnapshot(SearchSnapshot snapshot);

    // Source calls under way (a manual clock moves only while there are none).
    int callsInFlight() const { return m_callsInFlight; }
    const ScanRouting &routing() const { return m_routing; }

private:
    QCoro::Task<QHash<QString, AppCard>> leaderCards(const QString &marketCode, QStringList ids, StopSignalPtr stop);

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
