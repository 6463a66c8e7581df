#pragma once
// What a phrase group's line shows for its market rows: ranges of their values, the
// verdict most of them come near and how many hold it, and the per-market lines of the
// tooltips.
#include "app/keywords/numbers/keyword_row.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

// The lowest and highest of the values given; none when no row gives one.
std::optional<std::pair<qint64, qint64>>
valueRangeOf(const std::vector<KeywordRow> &rows,
             const std::function<std::optional<qint64>(const KeywordRow &)> &valueOf);
// One value when both ends are equal, else "low–high", each end written by `write`.
QString rangeText(const std::pair<qint64, qint64> &range, const std::function<QString(qint64)> &write);

// The group's verdict: the first of the verdict order any row holds (unchecked when none),
// and how many rows hold it.
struct GroupVerdict
{
    EStance verdict = EStance::unchecked;
    int holding = 0;
    int rows = 0;
    // "2/3" when fewer rows hold it than the group has, else empty.
    QString countText() const;
};
GroupVerdict groupVerdictOf(const std::vector<KeywordRow> &rows);

// The group's move: the best place now against the best before, over the rows searched
// before; none when no row was.
std::optional<int> groupMoveOf(const std::vector<KeywordRow> &rows);

// One line per row, in order, joined by line breaks: the market's flag (nothing for an
// unknown market), a blank, its country code in upper case, three blanks, the row's text.
QString perMarketLines(const std::vector<KeywordRow> &rows, const std::function<QString(const KeywordRow &)> &textOf);

} // namespace quorvel
