/*
 * Turns an attention item into the words of one card line: a title, an optional detail, a button
 * label and the action that label stands for. The kind picks the texts, and the item's number
 * fills the counts in them. The item's markets are then joined to the kind's own detail, so a line
 * may carry either, both or neither.
 */
#include "app/ui/overview/attention_lines.h"

#include "app/core/tasks/task_lines.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/market_label.h"

namespace quorvel {

QString attentionMarketList(const QStringList &markets, int appMarketCount)
{
    // An app of one market needs no list, since the whole page is about that market; the empty
    // list makes the caller drop this part of the detail.
    if (appMarketCount < 2 || markets.isEmpty())
        return {};
    const texts::Translations &texts = texts::currentTranslations();
    QStringList shown;
    for (const QString &code : markets.mid(0, attentionMarketsShown))
        shown << marketFlag(code) + QLatin1Char(' ') + marketCountryName(texts, code);
    QString list = shown.join(QStringLiteral("   "));
    // With eight markets, six are named and the text ends in "   +2"; with exactly six nothing is
    // added.
    if (markets.size() > attentionMarketsShown)
        list += QStringLiteral("   +") + QString::number(markets.size() - attentionMarketsShown);
    return list;
}

AttentionLineText attentionLineText(const AttentionItem &item, EStore store, int appMarketCount,
                                    const texts::Translations &texts)
{
    const auto &a = texts.overview().attention();
    const QString scan = texts.workspace().scan().now();
    const QString show = texts.common().show();
    // The detail is kept out of the line until the end, because the markets still have to be
    // joined to it. Kinds that set none, such as overLimit and staleScan, show the markets alone.
    AttentionLineText line;
    QString detail;
    switch (item.kind) {
    case EAttentionKind::overLimit:
        line = {a.overLimit(), {}, a.openListing(), EAttentionAction::openListing};
        break;
    case EAttentionKind::staleScan:
        line = {a.staleScan({.count = item.number}), {}, scan, EAttentionAction::scan};
        break;
    case EAttentionKind::neverScanned:
        line = {a.neverScanned({.count = item.number}), {}, scan, EAttentionAction::scan};
        detail = a.neverScannedDetail();
        break;
    case EAttentionKind::noSubtitle:
        line = {a.noSubtitle({.field = subtitleFieldLabel(store)}), {}, a.openListing(), EAttentionAction::openListing};
        detail = a.noSubtitleDetail();
        break;
    case EAttentionKind::fieldRoom:
        line = {a.fieldRoom(), {}, a.openListing(), EAttentionAction::openListing};
        detail = a.fieldRoomDetail({.count = item.number});
        break;
    case EAttentionKind::repeatedWords:
        line = {a.repeatedWords(), {}, a.openListing(), EAttentionAction::openListing};
        detail = a.repeatedWordsDetail();
        break;
    case EAttentionKind::fieldUnknown:
        line = {a.fieldUnknown(), {}, a.openListing(), EAttentionAction::openListing};
        detail = a.fieldUnknownDetail();
        break;
    case EAttentionKind::toSwap:
        line = {a.toSwap({.count = item.number}), {}, show, EAttentionAction::showKeywords};
        detail = a.toSwapDetail();
        break;
    case EAttentionKind::dead:
        line = {a.dead({.count = item.number}), {}, show, EAttentionAction::showKeywords};
        detail = a.deadDetail();
        break;
    }
    const QString markets = attentionMarketList(item.markets, appMarketCount);
    // The separator is written when both parts exist, so a lone detail or a lone list has no stray
    // dot beside it.
    if (detail.isEmpty())
        line.detail = markets;
    else if (markets.isEmpty())
        line.detail = detail;
    else
        line.detail = detail + QStringLiteral(" · ") + markets;
    return line;
}

} // namespace quorvel
