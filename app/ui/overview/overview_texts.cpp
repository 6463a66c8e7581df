/*
 * Turns the overview's figures into short display strings and tones; each function depends on its
 * arguments alone and keeps no state, and an optional result with no value means there is nothing
 * to show.
 */
#include "app/ui/overview/overview_texts.h"

#include <cstdlib>

#include "app/texts/translations.h"

namespace quorvel {

QString periodPhrase(int days, const texts::Translations &texts)
{
    if (days <= 0)
        return texts.overview().sinceScan();
    return texts.overview().inDays({.count = days});
}

std::optional<QString> moveTagText(std::optional<EChartMove> move, const texts::Translations &texts)
{
    // No move and a plain move up or down both end without a tag.
    if (!move)
        return std::nullopt;
    const auto &moves = texts.overview().moves();
    switch (*move) {
    case EChartMove::enteredTop:
        return moves.enteredTop();
    case EChartMove::leftTop:
        return moves.leftTop();
    case EChartMove::appeared:
        return moves.appeared();
    case EChartMove::vanished:
        return moves.vanished();
    case EChartMove::up:
    case EChartMove::down:
        break;
    }
    return std::nullopt;
}

QString rankOrDash(std::optional<int> rank)
{
    return rank ? QStringLiteral("#") + QString::number(*rank) : QStringLiteral("\u2013");
}

EChangeTone bandChangeTone(ERankBand band, int change)
{
    if (band == ERankBand::topFifty)
        return EChangeTone::secondary;
    const bool rise = change > 0;
    // In these two bands a lower count is the good direction, so the test below flips: topFifty
    // aside, +2 in beyond is bad and -2 is good.
    const bool fewerIsBetter = band == ERankBand::beyond || band == ERankBand::unranked;
    return rise != fewerIsBetter ? EChangeTone::good : EChangeTone::bad;
}

QString bandChangeText(int change)
{
    if (change == 0)
        return {};
    // The sign is written by hand, so abs keeps a second one out: -3 gives a minus sign and then
    // "3".
    return (change > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + QString::number(std::abs(change));
}

} // namespace quorvel
