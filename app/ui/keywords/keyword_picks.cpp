/*
 * Holds the set of picked row keys and the anchor that range picks start from. The toggle, range,
 * select-all and clear operations build a complete next set and hand it to one shared step, which
 * stores it and signals a difference. Taking over outside picks bypasses that step, and the row
 * lookup filters the caller's rows against the set.
 */
#include "app/ui/keywords/keyword_picks.h"

#include <algorithm>

namespace quorvel {

void KeywordPicks::publish(QSet<QString> picked, std::optional<QString> anchor)
{
    // Stored before the comparison, so a pick that leaves the set unchanged still moves the
    // anchor.
    m_anchor = std::move(anchor);
    if (picked == m_picked)
        return;
    m_picked = std::move(picked);
    emit changed();
}

void KeywordPicks::togglePickedRows(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    const bool allPicked = std::all_of(keys.begin(), keys.end(), [this](const QString &key) { return isPicked(key); });
    QSet<QString> next = m_picked;
    for (const QString &key : keys) {
        if (allPicked)
            next.remove(key);
        else
            next.insert(key);
    }
    publish(std::move(next), keys.back());
}

void KeywordPicks::pickRowRange(const QStringList &shownOrder, const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    QSet<QString> next = m_picked;
    // An anchor that is no longer shown gives -1 and skips the span; an anchor at 5 with the last
    // key at 2 adds positions 2 to 5.
    const int from = m_anchor ? int(shownOrder.indexOf(*m_anchor)) : -1;
    const int to = int(shownOrder.indexOf(keys.back()));
    if (from >= 0 && to >= 0)
        for (int i = std::min(from, to); i <= std::max(from, to); ++i)
            next.insert(shownOrder[i]);
    for (const QString &key : keys)
        next.insert(key);
    publish(std::move(next), keys.back());
}

void KeywordPicks::toggleAllPickedRows(const QStringList &currentKeys)
{
    const bool allPicked = !currentKeys.isEmpty() &&
        std::all_of(currentKeys.begin(), currentKeys.end(), [this](const QString &key) { return isPicked(key); });
    if (currentKeys.isEmpty() || allPicked) {
        clearPickedRows();
        return;
    }
    // Picks on rows outside the current ones are dropped here; the anchor stays.
    publish(QSet<QString>(currentKeys.begin(), currentKeys.end()), m_anchor);
}

void KeywordPicks::reset(QSet<QString> picked, std::optional<QString> anchor)
{
    m_picked = std::move(picked);
    m_anchor = std::move(anchor);
}

void KeywordPicks::clearPickedRows()
{
    publish({}, std::nullopt);
}

std::vector<KeywordRow> KeywordPicks::pickedKeywordRows(const std::vector<KeywordRow> &currentRows) const
{
    std::vector<KeywordRow> rows;
    if (m_picked.isEmpty())
        return rows;
    for (const KeywordRow &row : currentRows)
        if (isPicked(row.keyword.uid))
            rows.push_back(row);
    return rows;
}

} // namespace quorvel
