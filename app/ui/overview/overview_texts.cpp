#include "app/ui/overview/overview_texts.h"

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

} // namespace quorvel
