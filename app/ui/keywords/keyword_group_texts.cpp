/*
 * Condenses the market rows of one phrase into short texts and values: a range, a shared verdict
 * with its count, a move in rank and a line per market. The functions keep no state and leave the
 * rows unchanged; what to read from a row or how to write a number comes in as a function.
 */
#include "app/ui/keywords/keyword_group_texts.h"

#include "app/keywords/table/keyword_row_order.h"
#include "app/ui/keywords/market_label.h"

#include <algorithm>

namespace quorvel {

std::optional<std::pair<qint64, qint64>>
valueRangeOf(const std::vector<KeywordRow> &rows,
             const std::function<std::optional<qint64>(const KeywordRow &)> &valueOf)
{
    std::optional<std::pair<qint64, qint64>> range;
    for (const KeywordRow &row : rows) {
        const std::optional<qint64> value = valueOf(row);
        if (!value)
            continue;
        // The first value seeds both ends, so the range never starts from 0: 5, none, 3 gives (3,
        // 5).
        if (!range)
            range = std::pair(*value, *value);
        range->first = std::min(range->first, *value);
        range->second = std::max(range->second, *value);
    }
    return range;
}

QString rangeText(const std::pair<qint64, qint64> &range, const std::function<QString(qint64)> &write)
{
    if (range.first == range.second)
        return write(range.first);
    return write(range.first) + QChar(0x2013) + write(range.second);
}

QString GroupVerdict::countText() const
{
    // A group without rows has 0 of 0 and so gives an empty text too.
    if (holding >= rows)
        return {};
    return QString::number(holding) + QLatin1Char('/') + QString::number(rows);
}

GroupVerdict groupVerdictOf(const std::vector<KeywordRow> &rows)
{
    GroupVerdict group;
    group.rows = int(rows.size());
    std::optional<EStance> best;
    // The numeric order of EStance is the ranking, lowest first, so reordering its values changes
    // the group's verdict.
    for (const KeywordRow &row : rows)
        if (!best || int(row.verdict) < int(*best))
            best = row.verdict;
    if (!best)
        return group;
    group.verdict = *best;
    group.holding =
        int(std::count_if(rows.begin(), rows.end(), [&](const KeywordRow &row) { return row.verdict == *best; }));
    return group;
}

std::optional<int> groupMoveOf(const std::vector<KeywordRow> &rows)
{
    bool searchedBefore = false;
    std::optional<int> bestNow;
    std::optional<int> bestBefore;
    const auto better = [](std::optional<int> best, std::optional<int> rank) {
        return rank && (!best || *rank < *best) ? rank : best;
    };
    for (const KeywordRow &row : rows) {
        // A row without a day before is left out of both sides; otherwise a newly searched
        // market's rank would pass for a move. With 12 and 30 before and 15 and 9 now, the move is
        // from 12 to 9.
        if (!row.dayBefore())
            continue;
        // Set even when the row had no rank that day, so two empty bests can still reach
        // rankChangeOfEntry.
        searchedBefore = true;
        bestNow = better(bestNow, row.rank());
        bestBefore = better(bestBefore, row.rankBefore());
    }
    if (!searchedBefore)
        return std::nullopt;
    return int(rankChangeOfEntry(bestBefore, bestNow));
}

QString perMarketLines(const std::vector<KeywordRow> &rows, const std::function<QString(const KeywordRow &)> &textOf)
{
    QStringList lines;
    for (const KeywordRow &row : rows) {
        const QString &code = row.keyword.marketCode;
        lines << marketFlag(code) + QLatin1Char(' ') + marketShortText(code) + QStringLiteral("   ") + textOf(row);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
