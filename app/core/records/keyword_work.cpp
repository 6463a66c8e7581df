/*
 * Cleans keyword fields, plans the requests that fetch phrase numbers, ranks model suggestions and
 * sets the waits after rate limits. For numbers, pickPhrasesForNumbers filters keywords down to
 * phrases with their markets, groupPhraseNumberBatches cuts these into requests within a module's
 * limits, and countBatchPairs sums the phrase and market pairs of the plan. Nothing but constant
 * patterns and the wait table outlives a call, so callers carry tallies and wait counts
 * themselves.
 */
#include "app/core/records/keyword_work.h"

#include "app/core/util/text_utils.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvel {

QStringList splitKeywordField(const QString &field)
{
    static const QRegularExpression separators(QStringLiteral("[,\uFF0C\u3001\u060C]"));
    QStringList phrases;
    for (const auto &piece : field.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            phrases << trimmed;
    }
    return phrases;
}

QString normalisedPhrase(const QString &text)
{
    return collapseSpaces(text).toLower();
}

QString cleanKeywordField(const QString &field)
{
    // With Unicode properties on, \s also matches white space beyond ASCII, such as the no-break
    // space.
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList kept;
    QSet<QString> seen;
    for (const auto &phrase : splitKeywordField(field)) {
        const QString collapsed = QString(phrase).replace(spaces, QStringLiteral(" "));
        // The lower-case form serves only to spot repeats; the first spelling is what is kept.
        // "Run  Tracker, run tracker, Gym" gives "Run Tracker,Gym".
        const QString lower = collapsed.toLower();
        if (seen.contains(lower))
            continue;
        seen.insert(lower);
        kept << collapsed;
    }
    return kept.join(QLatin1Char(','));
}

SourceCallTally addSourceCall(const SourceCallTally &tally, std::chrono::milliseconds answerTime, bool refused,
                              std::chrono::milliseconds pause)
{
    // Works on a copy, so the tally passed in stays as it was. A refused call counts in calls too,
    // which keeps refused no greater than calls.
    SourceCallTally next = tally;
    ++next.calls;
    if (refused)
        ++next.refused;
    next.pauseTotal += pause;
    next.answerTotal += answerTime;
    return next;
}

PhraseMarkets pickPhrasesForNumbers(const std::vector<TrackedKeyword> &keywords, bool redo,
                                    const QStringList &appMarkets,
                                    const std::function<bool(const QString &)> &servesMarket,
                                    const QSet<QString> &chosenKeywordIds, const QSet<QString> &chosenMarkets,
                                    const QSet<QString> &keysWithNumbers)
{
    PhraseMarkets picked;
    QHash<QString, size_t> slotOfPhrase;
    for (const auto &keyword : keywords) {
        // An explicit choice of keywords overrides muting: a chosen muted keyword is taken. With
        // nothing chosen, every keyword that is not muted goes on.
        if (!chosenKeywordIds.isEmpty() ? !chosenKeywordIds.contains(keyword.uid) : keyword.muted)
            continue;
        if (!appMarkets.contains(keyword.marketCode) || !servesMarket(keyword.marketCode))
            continue;
        if (!chosenMarkets.isEmpty() && !chosenMarkets.contains(keyword.marketCode))
            continue;
        // The key must match phraseMarketKey, "run tracker|us", and uses the phrase exactly as the
        // keyword spells it.
        if (!redo && keysWithNumbers.contains(keyword.phrase + QLatin1Char('|') + keyword.marketCode))
            continue;
        auto it = slotOfPhrase.constFind(keyword.phrase);
        if (it == slotOfPhrase.constEnd()) {
            // The size before emplace_back is the index of the new entry, so the insert has to
            // come first. An index stays valid when the vector grows, where a pointer would not.
            it = slotOfPhrase.insert(keyword.phrase, picked.size());
            picked.emplace_back(keyword.phrase, QStringList{});
        }
        auto &markets = picked[*it].second;
        // Two keywords with the same phrase and market ask for one number only.
        if (!markets.contains(keyword.marketCode))
            markets << keyword.marketCode;
    }
    return picked;
}

namespace {

// Sorts markets by their place in a given list. It holds that list by reference, so the list must
// outlive it.
struct MarketOrder
{
    const QStringList &order;
    qsizetype place(const QString &market) const
    {
        const auto index = order.indexOf(market);
        // Unlisted markets share the place after the last listed one; less then orders them by
        // code, which keeps the sort the same on each run.
        return index < 0 ? order.size() : index;
    }
    bool less(const QString &a, const QString &b) const
    {
        const auto pa = place(a), pb = place(b);
        return pa != pb ? pa < pb : a < b;
    }
};

QList<QStringList> runs(const QStringList &items, int size)
{
    QList<QStringList> result;
    // A size of 0 or less would never advance the loop, so it counts as 1. With size 100, 250
    // items give runs of 100, 100 and 50; no items give no runs.
    const int step = std::max(1, size);
    for (qsizetype start = 0; start < items.size(); start += step)
        result << items.mid(start, step);
    return result;
}

} // namespace

std::vector<PhraseNumberBatch> groupPhraseNumberBatches(const PhraseMarkets &picked, const QStringList &marketOrder,
                                                        const ModuleNumbersRule &rule)
{
    const MarketOrder order{marketOrder};
    auto byOrder = [&](const QString &a, const QString &b) { return order.less(a, b); };
    std::vector<PhraseNumberBatch> plan;
    // With one market per request, phrases are gathered by market, so phrases with different
    // market lists can still share a request.
    if (rule.marketsPerRequest <= 1) {
        QStringList markets;
        QHash<QString, QStringList> phrasesOfMarket;
        for (const auto &[phrase, phraseMarkets] : picked)
            for (const auto &market : phraseMarkets) {
                // The test has to precede the append below, because operator[] creates the entry.
                if (!phrasesOfMarket.contains(market))
                    markets << market;
                phrasesOfMarket[market] << phrase;
            }
        std::stable_sort(markets.begin(), markets.end(), byOrder);
        for (const auto &market : markets) {
            QStringList phrases = phrasesOfMarket.value(market);
            std::sort(phrases.begin(), phrases.end());
            for (const auto &run : runs(phrases, rule.perRequest))
                plan.push_back({{market}, run});
        }
        return plan;
    }
    // A request asks for each of its phrases in each of its markets, so only phrases with the same
    // set of markets may share one. Otherwise pairs nobody picked would be fetched.
    std::vector<std::pair<QStringList, QStringList>> groups; // markets, phrases
    QHash<QString, size_t> slotOfGroup;
    for (const auto &[phrase, phraseMarkets] : picked) {
        QStringList markets = phraseMarkets;
        // Sorting before the key is built puts "us, gb" and "gb, us" into the same group.
        std::stable_sort(markets.begin(), markets.end(), byOrder);
        const QString key = markets.join(QLatin1Char(' '));
        auto it = slotOfGroup.constFind(key);
        if (it == slotOfGroup.constEnd()) {
            it = slotOfGroup.insert(key, groups.size());
            groups.emplace_back(markets, QStringList{});
        }
        groups[*it].second << phrase;
    }
    // Groups compare market by market; when one list is the start of the other, the shorter goes
    // first.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) {
        const auto &ma = a.first;
        const auto &mb = b.first;
        for (qsizetype i = 0; i < std::min(ma.size(), mb.size()); ++i) {
            if (ma[i] == mb[i])
                continue;
            return order.less(ma[i], mb[i]);
        }
        return ma.size() < mb.size();
    });
    for (auto &[markets, phrases] : groups) {
        std::sort(phrases.begin(), phrases.end());
        // 150 phrases in 3 markets, with limits of 100 phrases and 2 markets, make 2 x 2 = 4
        // requests, and each pair falls into exactly one.
        for (const auto &phraseRun : runs(phrases, rule.perRequest))
            for (const auto &marketRun : runs(markets, rule.marketsPerRequest))
                plan.push_back({marketRun, phraseRun});
    }
    return plan;
}

qint64 countBatchPairs(const std::vector<PhraseNumberBatch> &plan)
{
    qint64 pairs = 0;
    for (const auto &batch : plan)
        pairs += qint64(batch.phrases.size()) * batch.markets.size();
    return pairs;
}

std::vector<ModelEntry> modelSuggestions(const std::vector<ModelEntry> &models, const QString &openedWith,
                                         const QString &text)
{
    const QString chosen = openedWith.trimmed();
    const QString trimmed = text.trimmed();
    std::vector<ModelEntry> first, second, third;
    // Text unchanged since the field was opened is not treated as a search: the whole list is
    // offered, with the current model in front.
    if (trimmed == chosen) {
        for (const auto &model : models)
            (model.id == trimmed ? first : second).push_back(model);
    } else {
        // Matching ignores case and ranks exact ids, then ids starting with the text, then ids or
        // display names containing it. Within a rank the order of models is kept.
        const QString q = trimmed.toLower();
        for (const auto &model : models) {
            const QString id = model.id.toLower();
            if (id == q)
                first.push_back(model);
            else if (id.startsWith(q))
                second.push_back(model);
            else if (id.contains(q) || model.displayName.toLower().contains(q))
                third.push_back(model);
        }
    }
    first.insert(first.end(), second.begin(), second.end());
    first.insert(first.end(), third.begin(), third.end());
    return first;
}

const std::vector<int> &rateLimitBackoffSeconds()
{
    static const std::vector<int> seconds = {60, 180, 360, 600, 900, 1200, 1500, 1800, 2100, 2400, 2400};
    return seconds;
}

std::optional<std::chrono::seconds> rateLimitWait(int waitsSoFar, std::optional<std::chrono::seconds> retryAfter)
{
    // Counts 0 to 10 get a wait and 11 gives up, even when the source names a wait. This bound
    // matches the eleven entries of the table.
    if (waitsSoFar > 10)
        return std::nullopt;
    // The source's own wait is used as it is, neither capped nor compared with the table.
    if (retryAfter)
        return retryAfter;
    const auto &list = rateLimitBackoffSeconds();
    return std::chrono::seconds(list[size_t(std::min(waitsSoFar, 10))]);
}

} // namespace quorvel
