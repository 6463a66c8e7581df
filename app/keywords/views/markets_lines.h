#pragma once
// The lines of the by-country view: one per phrase, grouped into sections (starred while
// starred phrases come first, then for a store app those in the listing and the rest),
// and the order of its market columns.
#include "app/keywords/table/keyword_groups.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quorvel {

// A phrase of the shown rows with its rows copied, so the view outlives the groups.
struct MarketsPhrase
{
    QString phrase;
    std::vector<KeywordRow> shown; // the active market's row, or every market's
    std::map<QString, KeywordRow> byMarket; // not hidden, every market of the app
    int starred = 0; // among the shown rows
    bool brand = false;
};

enum class MarketsSection { starred, inListing, others };

struct MarketsLine
{
    int phrase = -1; // index into the phrases; -1 for a section line
    MarketsSection section = MarketsSection::others;
    int count = 0; // a section line's phrases
    bool operator==(const MarketsLine &) const = default;
};

std::vector<MarketsPhrase> marketsPhrasesOf(const std::vector<KeywordGroup> &groups);
std::vector<MarketsLine> marketsViewLines(const std::vector<MarketsPhrase> &phrases, bool favoritesFirst, bool idea);
// The active market first when there is one, then the app's other markets in its order.
QStringList marketColumnsOf(const QStringList &appMarkets, const std::optional<QString> &activeMarket);

} // namespace quorvel
