/*
 * Turns a phrase in a market into a snapshot: it asks the routed results source for a ranking,
 * gathers cards for the leading apps and joins the two. The direct way does this in one go and
 * hands the snapshot to the caller to save. The queued way parks an answer that lacks cards in the
 * caller's CardQueue; a later flush asks for many cards in one request and saves the answers this
 * makes ready. Card rows in the database link the steps, since the cards a fetch saves are read
 * back from there when a flushed answer is built.
 */
#include "app/keywords/scans/phrase_search.h"

#include "app/core/util/clock.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/routing/operation_calls.h"

namespace quorvel {

namespace {

// Counts a call in flight for as long as it lives (its tally is the call layer's).
class CallTracker
{
public:
    // The counter is held by reference, so its owner must outlive the call. Copying is deleted
    // because a copy would count down at its end without having counted up.
    explicit CallTracker(int &inFlight) : m_inFlight(inFlight) { ++m_inFlight; }
    ~CallTracker() { --m_inFlight; }
    CallTracker(const CallTracker &) = delete;
    CallTracker &operator=(const CallTracker &) = delete;

private:
    int &m_inFlight;
};

// Gives no id when the routing resolved to something other than a module. searchResults then
// leaves the source empty and works in mode all, which asks for no further cards.
std::optional<QString> sourceIdOf(const ResolvedSource &resolved)
{
    if (const auto *source = std::get_if<std::shared_ptr<ModuleSource>>(&resolved))
        return (*source)->id();
    return std::nullopt;
}

// The tracker lives in this coroutine's frame, so the count drops again whether the call returns
// or throws.
template <typename T>
QCoro::Task<T> trackedCall(int &inFlight, QCoro::Task<T> call)
{
    const CallTracker tracker(inFlight);
    co_return co_await std::move(call);
}

template <typename T>
std::optional<T> found(const QHash<QString, T> &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? std::nullopt : std::optional<T>(*it);
}

template <typename T>
T orElse(const T &first, const T &second, bool firstMissing)
{
    return firstMissing ? second : first;
}

} // namespace

// Text counts as missing when it is empty, an optional field when it is unset. Fields not named
// here stay as the first card has them.
AppCard mergeAppCards(const AppCard &first, const std::optional<AppCard> &second)
{
    if (!second)
        return first;
    AppCard card = first;
    card.name = orElse(first.name, second->name, first.name.isEmpty());
    card.subtitle = orElse(first.subtitle, second->subtitle, first.subtitle.isEmpty());
    card.developer = orElse(first.developer, second->developer, first.developer.isEmpty());
    card.iconUrl = first.iconUrl ? first.iconUrl : second->iconUrl;
    card.stars = first.stars ? first.stars : second->stars;
    card.storeUrl = first.storeUrl ? first.storeUrl : second->storeUrl;
    card.genre = first.genre ? first.genre : second->genre;
    // The two install fields describe one figure and move together. If the first card has only
    // installsBelow and the second only installs, the first keeps its own and the second's is not
    // mixed in.
    if (!first.installs && !first.installsBelow) {
        card.installs = second->installs;
        card.installsBelow = second->installsBelow;
    }
    return card;
}

// Neither card wins throughout: icon, store address and genre come from the answer first, stars
// and installs from the found card first, and the name stays the answer's.
AppCard mergeAnswerCard(const AppCard &answer, const std::optional<AppCard> &found, bool answerSubtitles)
{
    if (!found)
        return answer;
    AppCard card = answer;
    // The flag decides, not the text: when the answer carries subtitles, an empty one stands; when
    // it does not, the found card's subtitle is taken even if that is empty.
    card.subtitle = answerSubtitles ? answer.subtitle : found->subtitle;
    card.iconUrl = answer.iconUrl ? answer.iconUrl : found->iconUrl;
    card.stars = found->stars ? found->stars : answer.stars;
    if (found->installs || found->installsBelow) {
        card.installs = found->installs;
        card.installsBelow = found->installsBelow;
    }
    card.storeUrl = answer.storeUrl ? answer.storeUrl : found->storeUrl;
    card.genre = answer.genre ? answer.genre : found->genre;
    return card;
}

// A leader without a card is skipped and nobody moves up for it. With the ranking a, b, c, a
// leaderCount of 2 and a card for b alone, the result is just b, so a position in this list is not
// a rank.
std::vector<AppCard> snapshotLeaders(const QStringList &ranking, int leaderCount, CardsMode mode,
                                     const QHash<QString, AppCard> &answerCards, bool answerSubtitles,
                                     const QHash<QString, AppCard> &foundCards)
{
    std::vector<AppCard> leaders;
    for (qsizetype i = 0; i < ranking.size() && i < leaderCount; ++i) {
        const auto fromAnswer = found(answerCards, ranking[i]);
        const auto fromCards = found(foundCards, ranking[i]);
        std::optional<AppCard> card;
        switch (mode) {
        case CardsMode::all:
            card = fromAnswer;
            break;
        case CardsMode::mixed:
            card = fromAnswer ? mergeAnswerCard(*fromAnswer, fromCards, answerSubtitles) : fromCards;
            break;
        // Here the found card leads and the answer's card only fills its gaps, the reverse of
        // mixed for most text.
        case CardsMode::ids:
            card = fromCards ? mergeAppCards(*fromCards, fromAnswer) : fromAnswer;
            break;
        }
        if (card)
            leaders.push_back(*card);
    }
    return leaders;
}

PhraseSearch::PhraseSearch(ScanRouting routing, SnapshotsStore &snapshots, AppCardsRepository &cards)
    : m_routing(std::move(routing))
    , m_snapshots(snapshots)
    , m_cards(cards)
{}

QCoro::Task<PhraseResult> PhraseSearch::searchResults(ScanPair pair, StopSignalPtr stop)
{
    const ResolvedSource resolved = m_routing.resolve(pair.marketCode, DataKind::results);
    const std::optional<QString> sourceId = sourceIdOf(resolved);
    // The std::get cannot throw here, because sourceId is set only when the variant holds a
    // module.
    const CardsMode mode =
        sourceId ? std::get<std::shared_ptr<ModuleSource>>(resolved)->manifest().resultsCards : CardsMode::all;
    const ResultsAnswer answer =
        co_await trackedCall(m_callsInFlight, resultsFromSource(resolved, pair.phrase, pair.marketCode, stop));
    PhraseResult result;
    // The time is read after the answer came, so a search asked just before the day changes and
    // answered just after it belongs to the new day. The day and takenAt come from the same
    // reading and cannot disagree.
    result.takenAt = appClock().now();
    result.day = dayKey(m_routing.settings(), result.takenAt);
    // From here on the pair is read through result, as the parameter has been moved from.
    result.pair = std::move(pair);
    result.source = sourceId.value_or(QString());
    result.mode = mode;
    result.ranking = answer.ranking;
    result.answerSubtitles = answer.subtitles;
    for (const auto &[id, card] : answer.apps)
        result.answerCards.insert(id, card);
    // Only cards among the leaders are written, under the id of the results source that gave them,
    // not that of the cards source.
    if (mode == CardsMode::mixed && sourceId) {
        QHash<QString, AppCard> leading;
        for (const QString &id : result.ranking.mid(0, m_routing.leaderCount(result.pair.marketCode)))
            if (const auto card = found(result.answerCards, id))
                leading.insert(id, *card);
        co_await m_cards.saveAnswerCards(leading, result.answerSubtitles, result.pair.marketCode, *sourceId);
    }
    co_return result;
}

// In the modes other than all, every leader is listed, even one whose card came with the answer,
// since the merge also wants the stored or fetched card.
QStringList PhraseSearch::idsNeedingCards(const PhraseResult &result) const
{
    if (result.mode == CardsMode::all)
        return {};
    return result.ranking.mid(0, m_routing.leaderCount(result.pair.marketCode));
}

QCoro::Task<QHash<QString, AppCard>> PhraseSearch::storedCards(PhraseResult result, QStringList ids)
{
    QHash<QString, AppCard> cards;
    const QString marketCode = result.pair.marketCode;
    const std::optional<QString> cardsSource = m_routing.routedSourceId(marketCode, DataKind::cards);
    if (!cardsSource || ids.isEmpty())
        co_return cards;
    // The cast makes the product 64-bit before it is multiplied out. With cardDays at 7 the limit
    // lies 604800 seconds back; a row read exactly then still counts as fresh, and one without a
    // read time does not.
    const QDateTime freshFrom = appClock().now().addSecs(-qint64(m_routing.settings().cardDays) * 24 * 3600);
    const auto stored = co_await m_cards.appCardsByIds(ids, marketCode, *cardsSource);
    for (const DBAppCardItem &row : stored) {
        if (!row.readAt || *row.readAt < freshFrom)
            continue;
        // The values are matched to the fields by position, so this list must follow the order in
        // which AppCard declares them.
        cards.insert(row.appId,
                     AppCard{row.appId, row.name, row.subtitle, row.developer, row.iconUrl, row.ratings, row.stars,
                             row.installs, row.installsBelow, std::nullopt, std::nullopt});
    }
    co_return cards;
}

QCoro::Task<QHash<QString, AppCard>> PhraseSearch::fetchCards(QStringList ids, QString marketCode, StopSignalPtr stop)
{
    const std::optional<QString> cardsSource = m_routing.routedSourceId(marketCode, DataKind::cards);
    if (!cardsSource || ids.isEmpty())
        co_return QHash<QString, AppCard>();
    const ResolvedSource resolved = m_routing.resolve(marketCode, DataKind::cards);
    CardsAnswer answer;
    try {
        answer = co_await trackedCall(m_callsInFlight, cardsFromSource(resolved, ids, marketCode, stop));
    } catch (const SourceError &error) {
        // A refusal or a source that cannot work ends the search; other trouble only
        // leaves these leaders without the cards.
        if (error.kind() == StoreFailure::limited || error.kind() == StoreFailure::badKey ||
            error.kind() == StoreFailure::unusable)
            throw;
        // The empty result lets the caller build the snapshot from what it already has, whereas
        // the kinds rethrown above reach the scan loop, which waits or ends the run.
        co_return QHash<QString, AppCard>();
    }
    FetchedCards fetched;
    fetched.subtitles = answer.subtitles;
    for (const auto &[id, details] : answer.cards)
        fetched.cards.insert(id, details.card);
    // The caller gets what the repository hands back after saving, not the raw answer.
    co_return co_await m_cards.saveCardAnswer(fetched, marketCode, *cardsSource);
}

SearchSnapshot PhraseSearch::buildSnapshot(const PhraseResult &result, const QHash<QString, AppCard> &cards) const
{
    SearchSnapshot snapshot;
    snapshot.phrase = result.pair.phrase;
    snapshot.marketCode = result.pair.marketCode;
    snapshot.day = result.day;
    snapshot.source = result.source;
    snapshot.ranking = result.ranking;
    snapshot.leaders = snapshotLeaders(result.ranking, m_routing.leaderCount(result.pair.marketCode), result.mode,
                                       result.answerCards, result.answerSubtitles, cards);
    snapshot.takenAt = result.takenAt;
    // An empty ranking passes and gives a snapshot without leaders; only a ranking with entries
    // but no card at all is refused.
    if (!snapshot.ranking.isEmpty() && snapshot.leaders.empty())
        throw SourceError(StoreFailure::unreadable, moduleText("tasks.scan.noLeaderCards", {}));
    return snapshot;
}

QCoro::Task<QHash<QString, AppCard>> PhraseSearch::storedAndFetchedCards(PhraseResult result, StopSignalPtr stop)
{
    const QStringList ids = idsNeedingCards(result);
    QHash<QString, AppCard> cards = co_await storedCards(result, ids);
    QStringList missing;
    for (const QString &id : ids)
        if (!cards.contains(id))
            missing << id;
    // With ids a, b, c and a fresh row for b, only a and c are asked for; with nothing missing, no
    // request is made.
    if (missing.isEmpty())
        co_return cards;
    const auto fetched = co_await fetchCards(missing, result.pair.marketCode, stop);
    for (auto it = fetched.cbegin(); it != fetched.cend(); ++it)
        cards.insert(it.key(), it.value());
    co_return cards;
}

// The snapshot is only returned. Callers save it themselves, which lets a scan start the next
// search while the row is being written.
QCoro::Task<SearchSnapshot> PhraseSearch::searchPhrase(ScanPair pair, StopSignalPtr stop)
{
    const PhraseResult result = co_await searchResults(std::move(pair), stop);
    const QHash<QString, AppCard> cards = co_await storedAndFetchedCards(result, stop);
    co_return buildSnapshot(result, cards);
}

QCoro::Task<bool> PhraseSearch::searchPhraseOrQueue(ScanPair pair, CardQueue &queue, StopSignalPtr stop)
{
    PhraseResult result = co_await searchResults(std::move(pair), stop);
    const QStringList ids = idsNeedingCards(result);
    const QHash<QString, AppCard> cards = co_await storedCards(result, ids);
    QStringList missing;
    for (const QString &id : ids)
        if (!cards.contains(id))
            missing << id;
    if (!missing.isEmpty()) {
        // Only the answer goes into the queue, not the cards just read; the flush reads them again
        // together with the newly saved ones.
        queue.queueForCards(std::move(result), missing);
        co_return false;
    }
    co_await saveSnapshot(buildSnapshot(result, cards));
    co_return true;
}

QCoro::Task<PhraseSearch::Flush> PhraseSearch::flushCardQueue(CardQueue &queue, StopSignalPtr stop)
{
    Flush flush;
    const PhraseResult *head = queue.headResult();
    if (!head)
        co_return flush;
    // Copied because head points into the queue, which changes further down.
    const QString marketCode = head->pair.marketCode;
    const QStringList ids = queue.idsToAsk(cardsPerRequest(marketCode));
    // Without a stop signal the request runs to its end (answers already received are
    // worth their cards).
    StopSignalPtr callStop = stop ? stop : StopSignal::create();
    // The returned cards are not needed, as they are read back from the rows below. If this
    // throws, takeReady has not run, so the waiting answers are still there for another try.
    co_await fetchCards(ids, marketCode, callStop);
    // An id counts as asked even if no card came for it, so an answer does not wait for it again.
    // Each answer has its own try, so one that cannot be built or saved does not hold back the
    // rest.
    for (const PhraseResult &result : queue.takeReady(ids)) {
        try {
            const auto cards = co_await storedCards(result, idsNeedingCards(result));
            co_await saveSnapshot(buildSnapshot(result, cards));
            ++flush.saved;
        } catch (const SourceError &error) {
            ++flush.failed;
            if (!flush.firstError)
                flush.firstError = error.message();
        } catch (const std::exception &error) {
            ++flush.failed;
            if (!flush.firstError)
                flush.firstError = QString::fromUtf8(error.what());
        }
    }
    co_return flush;
}

// The result is at least 1, even if the manifest says 0, so a flush can always ask for something.
// The scan loop takes a result below 2 as a reason not to queue answers.
int PhraseSearch::cardsPerRequest(const QString &marketCode) const
{
    const ResolvedSource resolved = m_routing.resolve(marketCode, DataKind::cards);
    if (const auto *source = std::get_if<std::shared_ptr<ModuleSource>>(&resolved))
        return std::max(1, (*source)->manifest().cardsPerRequest);
    return 1;
}

QCoro::Task<void> PhraseSearch::saveSnapshot(SearchSnapshot snapshot)
{
    co_await m_snapshots.storeSnapshotRow(snapshotToRow(snapshot));
}

} // namespace quorvel
