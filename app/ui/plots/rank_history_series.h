#pragma once

// One line of the rank history: a keyword's or an app's store rank day by day.

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct RankHistorySeries
{
    QString label;
    QColor colour;
    // One entry per day: the rank (1 is best), or nothing when the day had no rank.
    QList<std::optional<int>> ranks;
    // One entry per day: whether the series has a reading that day at all.
    QList<bool> present;

    // Both lists are read only within their length: a day past either has no reading, so
    // a short rank list never turns into readings without a rank.
    bool hasReading(qsizetype day) const
    {
        return day >= 0 && day < present.size() && day < ranks.size() && present[day];
    }
    // The rank of a day with a reading, or nothing for a reading without a rank.
    std::optional<int> rankOn(qsizetype day) const
    {
        return day >= 0 && day < ranks.size() ? ranks[day] : std::nullopt;
    }
};

} // namespace quorvel
