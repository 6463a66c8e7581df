#pragma once
// Short texts of the overview: the period in words and the tag of a keyword's move.
#include "app/keywords/overview/keyword_moves.h"

#include <QString>

#include <optional>

namespace quorvel::texts {
class Translations;
}

namespace quorvel {

// "since the scan before" for 0, else "in 7 days".
QString periodPhrase(int days, const texts::Translations &texts);
// The tag of a move into or out of the top ten or of search; none for a plain move.
std::optional<QString> moveTagText(std::optional<EChartMove> move, const texts::Translations &texts);
// "#12", or an en dash for no place.
QString rankOrDash(std::optional<int> rank);

} // namespace quorvel
