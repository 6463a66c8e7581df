// Market flags and labels, the number, verdict and rank move pieces, the history chart of
// one number, and the shared colours of keyword views.
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/plots/line_chart.h"
#include "tests/app/ui/controls/control_probes.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::nearColour;
using quorvel::test::ThemedWindow;

TEST(MarketFlags, FlagsOfMarketCodes)
{
    // A flag is a pair of regional indicator symbols, here U and S. They lie beyond 16 bits, so
    // the text is written as UTF-32 and converted to the surrogate pairs a QString holds.
    const QString us = QString::fromStdU32String(U"\U0001F1FA\U0001F1F8");
    const QString jp = QString::fromStdU32String(U"\U0001F1EF\U0001F1F5");
    struct Case
    {
        std::optional<QString> code;
        QString flag;
    };
    // The code is trimmed, its case ignored and a store prefix such as "gp-" dropped before the
    // lookup. A code that names no country gives an empty text, the same as an empty or missing
    // code.
    const Case cases[] = {
        {"us", us}, {"gp-us", us}, {" US ", us}, {"jp", jp}, {"zz", ""}, {"", ""}, {std::nullopt, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(marketFlag(c.code), c.flag) << c.code.value_or("<none>").toStdString();
    Market market;
    market.country = "de";
    // The market's country field is enough here; its other fields are left at their defaults.
    EXPECT_EQ(countryFlag(market), QString::fromStdU32String(U"\U0001F1E9\U0001F1EA"));
}

TEST(MarketLabel, FlagTwoSpacesShortTextAndCountryNameAsHint)
{
    ThemedWindow window(true, false);
    MarketLabel label("gp-de", window.widget());
    // The prefix is gone from the short text as well: "gp-de" is shown as DE.
    EXPECT_EQ(label.text(), marketFlag("de") + "  DE");
    EXPECT_EQ(label.hintText(), "Germany");
    MarketLabel unknown("zz", window.widget());
    // Without a flag the two spaces stay, so the text keeps its fixed form of flag, gap and code.
    EXPECT_EQ(unknown.text(), "  ZZ");
}

TEST(KeywordColours, VerdictRankAndScore)
{
    ThemedWindow window(false, false);
    const QWidget *w = window.widget();
    // Several verdicts share a colour on purpose of the table: push and hold both take the high
    // one, hard and swap the middle one. Colours are read from the window's palette, so they hold
    // for its theme.
    const std::pair<EStance, QColor> verdicts[] = {
        {EStance::target, paletteTarget(w)},       {EStance::push, paletteScoreHigh(w)},
        {EStance::hold, paletteScoreHigh(w)},      {EStance::keep, paletteTextSecondary(w)},
        {EStance::maybe, paletteTextSecondary(w)}, {EStance::review, paletteTextSecondary(w)},
        {EStance::hard, paletteScoreMid(w)},       {EStance::swap, paletteScoreMid(w)},
        {EStance::dead, paletteScoreLow(w)},       {EStance::unclear, paletteMuted(w)},
        {EStance::noData, paletteMuted(w)},        {EStance::unchecked, paletteMuted(w)},
    };
    // The verdict's number is printed on failure, since the colours alone would not tell which
    // entry broke.
    for (const auto &[verdict, colour] : verdicts)
        EXPECT_EQ(verdictColour(w, verdict), colour) << int(verdict);

    // A missing rank is muted rather than low: not being placed is treated as no data.
    EXPECT_EQ(rankColour(w, std::nullopt), paletteMuted(w));
    EXPECT_EQ(rankColour(w, 1), paletteScoreHigh(w));
    // Place 10 is the last that counts as high; from 11 the plain text colour is used.
    EXPECT_EQ(rankColour(w, 10), paletteScoreHigh(w));
    EXPECT_EQ(rankColour(w, 11), paletteText(w));

    // The score is rounded before it meets the limits 55 and 25: 54.5 becomes 55 and is high, 54.4
    // becomes 54 and is middle, 24.4 becomes 24 and is low. Not-a-number is handled like a missing
    // score.
    const std::pair<std::optional<double>, QColor> scores[] = {
        {std::nullopt, paletteMuted(w)}, {std::nan(""), paletteMuted(w)}, {100, paletteScoreHigh(w)},
        {55, paletteScoreHigh(w)},       {54.5, paletteScoreHigh(w)},     {54.4, paletteScoreMid(w)},
        {25, paletteScoreMid(w)},        {24.5, paletteScoreMid(w)},      {24.4, paletteScoreLow(w)},
        {0, paletteScoreLow(w)},
    };
    // A missing score is printed as -1, which lies outside the scale and cannot be mistaken for a
    // real one.
    for (const auto &[score, colour] : scores)
        EXPECT_EQ(scoreColour(w, score), colour) << score.value_or(-1);
}

TEST(KeywordColours, FooterInsetOnlyUnderAFloatingBar)
{
    ThemedWindow window(true, false);
    auto *plain = new QWidget(window.widget());
    auto *page = new QWidget;
    new FloatingBarMarker(page, window.widget());
    auto *inside = new QWidget(page);
    // The marker is tied to the page, so the inset depends on where a widget sits: a child of the
    // page gets 64, one beside the page gets 0.
    EXPECT_EQ(footerBarInset(plain), 0);
    EXPECT_EQ(footerBarInset(inside), 64);
}

TEST(KeywordRowsOfMarket, KeepsTableOrder)
{
    std::vector<KeywordRow> rows(4);
    const char *markets[] = {"us", "jp", "us", "gp-us"};
    for (int i = 0; i < 4; ++i) {
        // The uid is the row's index, so the results below show both which rows were kept and in
        // what order.
        rows[i].keyword.uid = QString::number(i);
        rows[i].keyword.marketCode = markets[i];
    }
    // Codes are compared whole here: "gp-us" is not taken for "us", although both have the same
    // flag.
    const auto us = keywordRowsOfMarket(rows, "us");
    ASSERT_EQ(us.size(), 2u);
    EXPECT_EQ(us[0].keyword.uid, "0");
    EXPECT_EQ(us[1].keyword.uid, "2");
    EXPECT_TRUE(keywordRowsOfMarket(rows, "de").empty());
}

TEST(NumberCell, ColouredByTheRoundedMiddleInvertedForDifficulty)
{
    ThemedWindow window(true, false);
    struct Case
    {
        std::optional<int> low;
        std::optional<int> high;
        bool difficulty;
        std::optional<int> score;
        QString text;
    };
    // The score is the middle of the range, and difficulty is turned round so that a high score is
    // good in both cases: 80 gives 100 - 80 = 20. Without a low end there is no score, even when a
    // high end of 70 is given.
    const Case cases[] = {
        {40, 61, false, 51, "40–61"}, // 50.5 rounds up
        {40, std::nullopt, false, 40, "40"},
        {80, std::nullopt, true, 20, "80"},
        {std::nullopt, 70, false, std::nullopt, "–"},
        {std::nullopt, std::nullopt, true, std::nullopt, "–"},
    };
    for (const Case &c : cases) {
        NumberCell cell(c.low, c.high, c.difficulty, QString(), window.widget());
        EXPECT_EQ(cell.colourScore(), c.score);
        EXPECT_EQ(cell.gauge()->text(), c.text);
        // The number's colour goes through the common score colours, so the limits 55 and 25 apply
        // to the inverted value too.
        EXPECT_EQ(cell.colour(), scoreColour(window.widget(), c.score));
    }
    // A difficulty of 80 becomes 20, which is under 25, so the hard keyword gets the low colour;
    // uninverted it would have been high.
    NumberCell hard(80, std::nullopt, true, QString(), window.widget());
    EXPECT_EQ(hard.colour(), paletteScoreLow(window.widget()));
    NumberCell none(std::nullopt, 70, false, QString(), window.widget());
    EXPECT_EQ(none.colour(), paletteMuted(window.widget()));
}

TEST(RankChange, ArrowsNumbersAndWords)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(300, 80)));
    const QRgb high = paletteScoreHigh(window.widget()).rgb();
    const QRgb low = paletteScoreLow(window.widget()).rgb();

    auto *fall = new RankChangeBadge(-3, 12, window.widget());
    auto *rise = new RankChangeBadge(12, 12, window.widget());
    // No layout manages these badges, so each is given its own hint as its size before pixels are
    // read from it.
    fall->resize(fall->sizeHint());
    rise->resize(rise->sizeHint());
    rise->move(60, 0);
    fall->show();
    rise->show();
    // The sign is carried by the arrow and its colour; the text is the bare distance.
    EXPECT_EQ(fall->numberText(), "3");
    EXPECT_EQ(rise->numberText(), "12");
    // A fall's triangle is widest at its top, a rise's at its bottom.
    const double arrow = 18;
    const double y = fall->height() / 2.0;
    // The probes sit 5.4 px from the left and 3.6 px above or below the middle. That far from the
    // triangle's axis one level is covered and the other is not, so the pair proves the direction
    // and not just the colour.
    EXPECT_TRUE(nearColour(window.pixelOf(fall, QPointF(arrow * 0.3, y - arrow * 0.2)), low, 40));
    EXPECT_FALSE(nearColour(window.pixelOf(fall, QPointF(arrow * 0.3, y + arrow * 0.2)), low, 40));
    EXPECT_TRUE(nearColour(window.pixelOf(rise, QPointF(arrow * 0.3, y + arrow * 0.2)), high, 40));
    EXPECT_FALSE(nearColour(window.pixelOf(rise, QPointF(arrow * 0.3, y - arrow * 0.2)), high, 40));

    // No change and a change of zero are treated alike: nothing is drawn and no room is asked for.
    for (const std::optional<int> nothing : {std::optional<int>(), std::optional<int>(0)}) {
        RankChangeBadge badge(nothing, 12);
        EXPECT_TRUE(badge.isEmpty());
        EXPECT_EQ(badge.sizeHint(), QSize(0, 0));
        RankChangeCell cell(nothing, 12);
        EXPECT_EQ(cell.badge(), nullptr);
        EXPECT_TRUE(cell.word().isEmpty());
        EXPECT_EQ(cell.sizeHint(), QSize(0, 0));
    }

    // These two constants travel in the same integer as an ordinary change, so the cell has to
    // recognise them before it treats the value as a distance. They become words and have no
    // badge.
    RankChangeCell entered(rankEntered, 12, window.widget());
    RankChangeCell dropped(rankDropped, 12, window.widget());
    RankChangeCell moved(-7, 12.5, window.widget());
    EXPECT_EQ(entered.word(), "new");
    EXPECT_EQ(entered.badge(), nullptr);
    EXPECT_EQ(entered.colour().rgb(), high);
    EXPECT_EQ(dropped.word(), "out");
    EXPECT_EQ(dropped.badge(), nullptr);
    EXPECT_EQ(dropped.colour().rgb(), low);
    ASSERT_NE(moved.badge(), nullptr);
    EXPECT_EQ(moved.badge()->numberText(), "7");
}

TEST(VerdictChip, LabelHintAndColourOfTheVerdict)
{
    ThemedWindow window(true, false);
    VerdictChip chip(EStance::target, false, window.widget());
    VerdictChip ideaChip(EStance::target, true, window.widget());
    EXPECT_FALSE(chip.label().isEmpty());
    EXPECT_EQ(chip.label(), ideaChip.label());
    // The second argument, set for an idea, changes the explanation in the hint but not the label.
    EXPECT_NE(chip.hintText(), ideaChip.hintText());
    EXPECT_EQ(chip.colour(), paletteTarget(window.widget()));
}

TEST(HistorySparkline, MessagesGapsLabelsAndCaptions)
{
    ThemedWindow window(true, false);
    // Three scanned days with no rank at all and a volume on the middle day, so one set of points
    // serves the empty rank chart and the chart with gaps.
    const std::vector<HistoryPoint> three = {
        {"2026-03-05", std::nullopt, std::nullopt, 30},
        {"2026-03-06", std::nullopt, 41.6, 31},
        {"2026-03-07", std::nullopt, std::nullopt, 33},
    };

    HistorySparkline noScans({}, HistoryMetric::volume, false, window.widget());
    EXPECT_EQ(noScans.chart(), nullptr);
    EXPECT_EQ(noScans.message(), "No scans yet.");

    // Points exist but none has a rank, which calls for a different message from having no scans.
    HistorySparkline neverPlaced(three, HistoryMetric::rank, false, window.widget());
    EXPECT_EQ(neverPlaced.chart(), nullptr);
    EXPECT_EQ(neverPlaced.message(), "The app was not in the answer on the scanned days: there is no place to draw.");

    // A single value is enough for a chart.
    HistorySparkline volume(three, HistoryMetric::volume, false, window.widget());
    ASSERT_NE(volume.chart(), nullptr);
    const LineChartInputs &inputs = volume.chart()->inputs();
    // Days without a value stay in the series as gaps, so values and day titles keep matching by
    // index.
    EXPECT_EQ(inputs.values, SeriesValues({std::nullopt, 41.6, std::nullopt}));
    // The value is drawn as it is and rounded for the label alone: 41.6 reads as 42.
    EXPECT_EQ(inputs.formatValue(41.6), "42");
    EXPECT_EQ(inputs.height, 120);
    EXPECT_EQ(inputs.colour, verdictColour(window.widget(), EStance::target));
    EXPECT_EQ(inputs.dayTitles, QStringList({"5 Mar", "6 Mar", "7 Mar"}));
    EXPECT_EQ(inputs.missingText, "–");
    EXPECT_FALSE(inputs.pointLabels.has_value());
    EXPECT_EQ(volume.caption(), "2026-03-05 — 2026-03-07");

    HistorySparkline rank({{"2026-03-05", 3.4, std::nullopt, std::nullopt}}, HistoryMetric::rank, true,
                          window.widget());
    ASSERT_NE(rank.chart(), nullptr);
    // A smaller place is better, so the axis is turned over and place 1 lies above place 10.
    EXPECT_TRUE(rank.chart()->inputs().inverted);
    EXPECT_EQ(rank.chart()->inputs().formatValue(3.4), "#3");
    EXPECT_EQ(rank.chart()->inputs().missingText, "out");
    // The label is the day of the month, taken from 2026-03-05.
    EXPECT_EQ(rank.chart()->inputs().pointLabels, QStringList({"5"}));
    EXPECT_EQ(rank.chart()->inputs().colour, paletteScoreHigh(window.widget()));
    // With one day there is no range to name, so the caption gives that day once and explains the
    // lone point.
    EXPECT_EQ(rank.caption(), "2026-03-05 · One day so far. Every day with a scan adds a point.");

    // The day cannot be read as a date, yet that does no harm: the missing difficulty decides the
    // message first.
    HistorySparkline difficulty({{"bad", std::nullopt, std::nullopt, std::nullopt}}, HistoryMetric::difficulty, false,
                                window.widget());
    EXPECT_EQ(difficulty.message(), "This search gave nothing to judge by.");
    // Text that is not a date is returned unchanged, so a bad day still shows something.
    EXPECT_EQ(dayAndMonthText("bad"), "bad");
    EXPECT_EQ(dayAndMonthText("2026-12-31"), "31 Dec");
}
