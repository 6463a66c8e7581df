#pragma once
// What every keyword view shares, so that a verdict, a rank or a score has one colour on
// every screen, and the lowest line of a page clears a floating footer bar.
#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QColor>

#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

QColor verdictColour(const QWidget *widget, EStance verdict);
// Muted without a rank, the high-score colour in the top ten, the text colour below.
QColor rankColour(const QWidget *widget, std::optional<int> rank);
// Of the rounded score (taken from 100 with `invert`, for a difficulty, where low is
// good): 55 and up high, below 25 low, between the middle colour; muted without a score.
// A score outside 0 to 100 still falls into a band.
QColor scoreColour(const QWidget *widget, std::optional<double> score, bool invert = false);
// The colour of a phrase's place in the listing: the target colour in the name, violet in
// the subtitle, the secondary text colour in the third field; none where only an outline
// or nothing is drawn.
std::optional<QColor> spotColour(const QWidget *widget, std::optional<EListingSpot> spot);
// 64 when a floating footer bar covers the bottom of the page the widget is on, else 0.
double footerBarInset(const QWidget *widget);
// The rows whose keyword is in the market, in table order.
std::vector<KeywordRow> keywordRowsOfMarket(const std::vector<KeywordRow> &rows, const QString &marketCode);

} // namespace quorvel
