#pragma once
// The lines of the overview's "Needs attention" card, worked out from the items: what each
// says and which of the card's actions its button runs.
#include "app/keywords/overview/attention_items.h"

#include <QString>
#include <QStringList>

namespace quorvel::texts {
class Translations;
}

namespace quorvel {

enum class EAttentionAction { openListing, scan, showKeywords };

struct AttentionLineText
{
    QString title;
    QString detail; // empty: no detail line
    QString button;
    EAttentionAction action = EAttentionAction::scan;
};

inline constexpr int attentionMarketsShown = 6;

// The markets of an item as the card lists them: nothing for an app of one market,
// otherwise the first six as flag and name, three spaces apart, and "   +N" for the rest.
QString attentionMarketList(const QStringList &markets, int appMarketCount);

// The line of an item for an app of the store with that many markets.
AttentionLineText attentionLineText(const AttentionItem &item, EStore store, int appMarketCount,
                                    const texts::Translations &texts);

} // namespace quorvel
