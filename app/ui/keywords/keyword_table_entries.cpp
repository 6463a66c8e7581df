/*
 * Flattens rows or groups into the table's lines in one pass and collects the row keys beside
 * them. The two lists need not be equally long: a group line has no key of its own, and a closed
 * group still gives the keys of its rows.
 */
#include "app/ui/keywords/keyword_table_entries.h"

namespace quorvel {

QStringList rowKeysOf(const std::vector<KeywordRow> &rows)
{
    QStringList keys;
    keys.reserve(int(rows.size()));
    for (const KeywordRow &row : rows)
        keys.append(row.keyword.uid);
    return keys;
}

QStringList rowKeysOf(const KeywordRowRefs &rows)
{
    QStringList keys;
    keys.reserve(int(rows.size()));
    for (const KeywordRow &row : rows)
        keys.append(row.keyword.uid);
    return keys;
}

// A closed group of three rows followed by a group of one gives two entries and four keys. With
// the first group open there are five entries and the same four keys.
KeywordTableEntries buildKeywordTableEntries(const std::vector<KeywordRow> &rows,
                                             const std::vector<KeywordTableGroup> *groups,
                                             const QSet<QString> &openGroups)
{
    KeywordTableEntries built;
    if (!groups) {
        built.entries.reserve(rows.size());
        for (const KeywordRow &row : rows) {
            built.entries.push_back({nullptr, false, &row});
            built.shownKeyOrder.append(row.keyword.uid);
        }
        return built;
    }
    for (const KeywordTableGroup &group : *groups) {
        if (group.rows.empty())
            continue;
        if (group.rows.size() == 1) {
            // The group pointer stays null, so the line is drawn without arrow or indent.
            built.entries.push_back({nullptr, false, &group.rows.front()});
            built.shownKeyOrder.append(group.rows.front().keyword.uid);
            continue;
        }
        built.entries.push_back({&group, false, nullptr});
        if (!openGroups.contains(group.key)) {
            // The rows have no lines now, but a range picked across the closed group still has to
            // take them in.
            built.shownKeyOrder.append(rowKeysOf(group.rows));
            continue;
        }
        for (const KeywordRow &row : group.rows) {
            built.entries.push_back({&group, true, &row});
            built.shownKeyOrder.append(row.keyword.uid);
        }
    }
    return built;
}

} // namespace quorvel
