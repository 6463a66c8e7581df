/*
 * Derives facts from one KeywordRow on demand and stores nothing between calls. An empty optional
 * means the fact is unknown, which is not the same as zero. The rank move rests on the ranks of
 * two scans, the leader figures on at most the first ten leaders.
 */
#include "app/keywords/numbers/keyword_row_facts.h"

#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/builtin_numbers.h"

#include <cmath>

namespace quorvel {

namespace {

constexpr size_t leadersCounted = 10;

} // namespace

bool hasEarlierScan(const KeywordRow &row)
{
    return row.dayBefore().has_value();
}

std::optional<qint64> rowVolumeOf(const KeywordRow &row)
{
    // Once numberResults is set, a missing value stays missing; the built-in volume does not step
    // in.
    if (row.numberResults)
        return row.numberResults->volume.value;
    return row.builtIn.volume;
}

std::optional<qint64> rowDifficultyOf(const KeywordRow &row)
{
    if (row.numberResults)
        return row.numberResults->difficulty.value;
    return row.builtIn.difficulty;
}

std::optional<ERankMove> rankMoveOf(const KeywordRow &row)
{
    if (!hasEarlierScan(row))
        return std::nullopt;
    if (!row.rankBefore() && row.rank())
        return ERankMove::entered;
    if (row.rankBefore() && !row.rank())
        return ERankMove::fellOut;
    // A smaller rank is the better one: 3 after 5 is up, 5 after 3 is down.
    if (row.rankBefore() && row.rank() && *row.rank() < *row.rankBefore())
        return ERankMove::up;
    if (row.rankBefore() && row.rank() && *row.rank() > *row.rankBefore())
        return ERankMove::down;
    // Left over are equal ranks and a phrase without a rank in both scans.
    return ERankMove::same;
}

QString rankMoveFileName(ERankMove move)
{
    return move == ERankMove::fellOut ? QStringLiteral("fell_out") : enumName(move);
}

std::optional<qint64> leadersTitledWith(const KeywordRow &row)
{
    if (!row.day())
        return std::nullopt;
    PhraseMatchCache cache;
    qint64 count = 0;
    for (size_t i = 0; i < row.leaders().size() && i < leadersCounted; ++i)
        count += fieldHasPhrase(row.leaders()[i].name, row.keyword.phrase, cache) ? 1 : 0;
    return count;
}

std::optional<qint64> leadersEntryFloor(const KeywordRow &row, EStore store)
{
    std::optional<double> smallest;
    for (size_t i = 0; i < row.leaders().size() && i < leadersCounted; ++i) {
        const std::optional<double> size = appAudienceSize(row.leaders()[i], store);
        // A NaN or infinite size is skipped, since llround has no usable result for it. Sizes of
        // 900, unknown and 250.4 give a floor of 250.
        if (size && std::isfinite(*size) && (!smallest || *size < *smallest))
            smallest = size;
    }
    if (!smallest)
        return std::nullopt;
    return qint64(std::llround(*smallest));
}

} // namespace quorvel
