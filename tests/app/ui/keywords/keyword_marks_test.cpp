// The colours and marks that mean the same on every keyword screen: score bands with and
// without inversion, listing places, ranks and range ranks, rank moves.
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "tests/app/ui/controls/control_probes.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

TEST(KeywordMarks, BandsPlacesRanksAndMoves)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemedWindow window(dark, false);
        QWidget *w = window.widget();
        // The colours are read anew for each theme through the widget, so the expectations below
        // hold for dark and light alike.
        const QColor high = paletteScoreHigh(w);
        const QColor mid = paletteScoreMid(w);
        const QColor low = paletteScoreLow(w);
        const QColor muted = paletteMuted(w);

        struct Band
        {
            std::optional<double> score;
            bool invert;
            QColor colour;
        };
        // Scores from 55 are high, 25 to 54 middle, below 25 low. Inverted, a score counts as 100
        // minus itself: 45 becomes 55 and is high, 46 becomes 54 and is middle, 76 becomes 24 and
        // is low. Scores outside 0 to 100 fall into the nearest band, and no score is muted either
        // way.
        const Band bands[] = {
            {54, false, mid},
            {55, false, high},
            {25, false, mid},
            {24, false, low},
            {45, true, high},
            {46, true, mid},
            {76, true, low},
            {75, true, mid},
            {-3, false, low},
            {150, false, high},
            {150, true, low},
            {-3, true, high},
            {std::nullopt, false, muted},
            {std::nullopt, true, muted},
        };
        for (const Band &b : bands)
            EXPECT_EQ(scoreColour(w, b.score, b.invert), b.colour)
                << b.score.value_or(-1000) << (b.invert ? " inverted" : "");
        // A difficulty cell goes through the same inversion: 40–61 is middle both ways.
        NumberCell range(40, 61, true, QString(), w);
        // The middle of 40 and 61 is 50.5 and is rounded up to 51; inverted that is 49, still the
        // middle band.
        EXPECT_EQ(range.middleScore(), 51);
        EXPECT_EQ(range.colour(), mid);
        EXPECT_EQ(NumberCell(150, std::nullopt, true, QString(), w).colour(), low);

        // Spread, none and an unknown place all give no colour at all, not the muted one, so a
        // caller has to handle the empty result.
        const std::pair<std::optional<EListingSpot>, std::optional<QColor>> spots[] = {
            {EListingSpot::name, paletteTarget(w)},
            {EListingSpot::subtitle, paletteViolet(w)},
            {EListingSpot::field, paletteTextSecondary(w)},
            {EListingSpot::spread, std::nullopt},
            {EListingSpot::none, std::nullopt},
            {std::nullopt, std::nullopt},
        };
        for (const auto &[spot, colour] : spots)
            EXPECT_EQ(spotColour(w, spot), colour) << (spot ? int(*spot) : -1);

        struct Rank
        {
            std::optional<int> rank;
            std::optional<int> upper;
            bool searched;
            QList<std::pair<QString, QColor>> runs;
            double size;
        };
        const QColor text = paletteText(w);
        // Equal ends are shown as one rank. A real range is drawn smaller, 11.5 instead of 13, and
        // each end has its own colour: in 7–14 the 7 is high and the 14 plain. A keyword not yet
        // searched shows dots even when ranks are given, while a searched one without a rank shows
        // a dash.
        const Rank ranks[] = {
            {3, 3, true, {{"#3", high}}, 13},
            {3, 7, true, {{"#3", high}, {"–7", high}}, 11.5},
            {7, 14, true, {{"#7", high}, {"–14", text}}, 11.5},
            {12, std::nullopt, true, {{"#12", text}}, 13},
            {std::nullopt, std::nullopt, true, {{"–", muted}}, 13},
            {3, 7, false, {{"···", muted}}, 13},
        };
        for (const Rank &r : ranks) {
            RankBadge badge(r.rank, r.upper, r.searched, 13, w);
            SCOPED_TRACE(badge.text().toStdString());
            QList<std::pair<QString, QColor>> runs;
            for (const RankBadge::Run &run : badge.runs())
                runs.append({run.text, run.colour});
            EXPECT_EQ(runs, r.runs);
            EXPECT_EQ(badge.textSize(), r.size);
        }

        // A negative change is a fall. The badge shows 4 without a sign, so the direction is told
        // by isRise() and the colour.
        RankChangeCell fall(-4, 12, w);
        ASSERT_NE(fall.badge(), nullptr);
        EXPECT_EQ(fall.badge()->numberText(), "4");
        EXPECT_FALSE(fall.badge()->isRise());
        EXPECT_EQ(fall.colour(), low);
        // rankEntered and rankDropped are passed as the change itself but are shown as words, not
        // as numbers.
        RankChangeCell entered(rankEntered, 12, w);
        EXPECT_FALSE(entered.word().isEmpty());
        EXPECT_EQ(entered.colour(), high);
        RankChangeCell left(rankDropped, 12, w);
        EXPECT_FALSE(left.word().isEmpty());
        EXPECT_NE(left.word(), entered.word());
        EXPECT_EQ(left.colour(), low);
        // A rank that did not move leaves the badge empty instead of showing a 0.
        EXPECT_TRUE(RankChangeBadge(0, 12, w).isEmpty());
    }
}

} // namespace
