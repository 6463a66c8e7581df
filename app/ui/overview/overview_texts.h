#pragma once
// Short texts of the overview: the period in words and the tag of a keyword's move.
#include "app/keywords/history/keyword_history_report.h"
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

// How a band's count change is coloured: #11–50 always in the secondary text colour; a rise
// of the top ten's bands or a fall of #51+ and not ranked as good, the opposite as bad.
enum class EChangeTone { good, bad, secondary };
EChangeTone bandChangeTone(ERankBand band, int change);
// "+2", "−3" (a minus sign), nothing for no change.
QString bandChangeText(int change);

} // namespace quorvel
