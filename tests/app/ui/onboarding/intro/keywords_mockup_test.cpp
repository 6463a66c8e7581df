// The sample data and the still mock-up pieces: the rows of the sample table, the moves
// labels made from whole messages, the list/map switch and the app icon tile.
#include "app/ui/onboarding/intro/chart_climb_scene.h"
#include "app/ui/onboarding/intro/directions_scene.h"
#include "app/ui/onboarding/intro/keywords_mockup_drawing.h"
#include "app/ui/onboarding/intro/mockup_window.h"
#include "app/ui/onboarding/intro/sample_app_icon.h"
#include "app/ui/onboarding/intro/sample_keywords.h"
#include "app/ui/onboarding/intro/sweet_spot_scene.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;

// The table rows and the map points are separate lists, so this test ties them together: for each
// row, the point that shows it must carry the same phrase, difficulty, volume, rank and verdict.
TEST(SampleKeywords, EachHistoryEndsAtTheRankNowAndTheMapCarriesEveryRow)
{
    const QList<SampleKeyword> rows = sampleKeywords();
    ASSERT_EQ(rows.size(), 7);
    const QList<SampleMapPoint> points = sampleMapPoints();
    ASSERT_EQ(points.size(), 14);
    // The index is a table row and the value is its place among the 14 map points: row 5 is
    // compared with point 7 and row 6 with point 12. Reordering either list means changing this
    // array as well.
    const int mapPointOfRow[] = {0, 1, 2, 3, 4, 7, 12};
    for (int i = 0; i < rows.size(); ++i) {
        const SampleKeyword &row = rows[i];
        if (!row.history.isEmpty()) {
            EXPECT_EQ(row.history.size(), 10) << i;
            // The -1 takes the place of a missing rank, so a row that has a history but no rank
            // now fails here.
            EXPECT_EQ(row.history.last(), row.rankNow.value_or(-1)) << i;
        }
        const SampleMapPoint &point = points[mapPointOfRow[i]];
        EXPECT_EQ(point.phrase, row.phrase) << i;
        EXPECT_EQ(point.difficulty, row.difficulty) << i;
        EXPECT_EQ(point.volume, row.volume) << i;
        // A missing rank is compared too: row 5 has none, so point 7 must have none either.
        EXPECT_EQ(point.rank, row.rankNow) << i;
        EXPECT_EQ(point.verdict, row.verdict) << i;
    }
    // Row 5 is the unranked sample. The loop skips the history checks for an empty history, so its
    // emptiness is pinned here.
    EXPECT_FALSE(rows[5].rankNow.has_value());
    EXPECT_TRUE(rows[5].history.isEmpty());
}

TEST(SampleMapPoints, OnlyTopTenRanksCarryARingAndABadge)
{
    QWidget look;
    const QList<SampleMapPoint> points = sampleMapPoints();
    // The index picks a sample point and the ring is its expected rank weight. Both ringed cases
    // fit (11 - rank) / 10: rank 4 gives 0.7 and rank 3 gives 0.8.
    const struct
    {
        int index;
        double ring;
        const char *badge;
    } cases[] = {{0, 0.7, "#4"}, {3, 0.8, "#3"}, {1, 0, ""}, {2, 0, ""}, {4, 0, ""}, {12, 0, ""}, {5, 0, ""}};
    for (const auto &c : cases) {
        const MapPoint point = mapPointOfSample(points[c.index], &look);
        EXPECT_NEAR(point.rankWeight, c.ring, 1e-12) << c.index;
        EXPECT_EQ(point.shortLabel.toStdString(), c.badge) << c.index;
        EXPECT_EQ(point.weight, points[c.index].countries) << c.index;
        // A fatal check, because one of these rows is read by index after the loop.
        ASSERT_EQ(point.tooltipRows.size(), 4) << c.index;
    }
    EXPECT_EQ(mapPointOfSample(points[5], &look).tooltipRows[1].value, QStringLiteral("not ranked"));
    EXPECT_FALSE(sweetSpotMapData(false, &look).emphasisedPoint.has_value());
    // Here 0 is the index of the first point, which differs from the empty optional expected above
    // when the flag is false.
    EXPECT_EQ(sweetSpotMapData(true, &look).emphasisedPoint, 0);
}

TEST(MockMovesSummary, LabelsAreTheMessagesWithTheirCountTakenOut)
{
    const struct
    {
        const char *message;
        int count;
        // Decides which run holds the number. For "4 up" with false, taking out the 4 leaves "up",
        // and the runs are "up " and "4". For "2 targets" with true they are "2" and " targets",
        // so the space always sits with the words.
        bool numberFirst;
        const char *first;
        const char *second;
    } cases[] = {
        {"1 down", 1, false, "down ", "1"},
        {"4 up", 4, false, "up ", "4"},
        {"2 targets", 2, true, "2", " targets"},
        {"1 to hold", 1, false, "to hold ", "1"},
        {"Упали: 1", 1, false, "Упали: ", "1"},
        {"2 цели", 2, true, "2", " цели"},
        // A message without the count keeps its whole wording; the number is still drawn.
        {"none moved", 3, false, "none moved ", "3"},
        // Only the first occurrence goes.
        {"1 of 1", 1, false, "of 1 ", "1"},
    };
    for (const auto &c : cases) {
        const MockMoveRuns runs = mockMoveRuns(QString::fromUtf8(c.message), c.count, c.numberFirst);
        EXPECT_EQ(runs.first.toStdString(), c.first) << c.message;
        EXPECT_EQ(runs.second.toStdString(), c.second) << c.message;
    }
    const QList<MockMoveRuns> english = mockMovesOfSample();
    ASSERT_EQ(english.size(), 4);
    // The runs are joined as they are read, which also shows that no space is lost or doubled
    // between them.
    EXPECT_EQ(english[0].first + english[0].second, QStringLiteral("down 1"));
    EXPECT_EQ(english[1].first + english[1].second, QStringLiteral("up 4"));
    EXPECT_EQ(english[2].first + english[2].second, QStringLiteral("2 targets"));
    EXPECT_EQ(english[3].first + english[3].second, QStringLiteral("to hold 1"));
}

TEST(MockViewSwitch, TheMarkerMovesWithThePositionAndTheChoiceFlipsAtHalf)
{
    // NaN makes every ordered comparison false, so it shows whether each choice makes a comparison
    // of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double position;
        bool list;
        bool map;
        // The expected numbers fit left = 88 * position and width = 88 - 6 * position: at 0.49
        // that is 43.12 and 85.06, at 1 it is 88 and 82.
        double left;
        double width;
    } cases[] = {{0, true, false, 0, 88},
                 {0.49, true, false, 43.12, 85.06},
                 {0.5, false, true, 44, 85},
                 {1, false, true, 88, 82}};
    for (const auto &c : cases) {
        EXPECT_EQ(mockListChosen(c.position), c.list) << c.position;
        EXPECT_EQ(mockMapChosen(c.position), c.map) << c.position;
        EXPECT_NEAR(mockViewMarkerLeft(c.position), c.left, 1e-9) << c.position;
        EXPECT_NEAR(mockViewMarkerWidth(c.position), c.width, 1e-9) << c.position;
    }
    EXPECT_FALSE(mockListChosen(nan));
    // If the map were chosen as the plain opposite of the list, NaN would choose it and this line
    // would fail.
    EXPECT_FALSE(mockMapChosen(nan));
}

TEST(AppIconTile, TakesExactlyItsSideWithCornersAndGlyphInProportion)
{
    // The proportions are 0.24 of the side for the radius and 0.62 for the glyph: 26 gives 6.24
    // and 16.12.
    EXPECT_DOUBLE_EQ(appIconTileRadius(26), 6.24);
    EXPECT_DOUBLE_EQ(appIconTileGlyphSide(26), 16.12);
    AppIconTile tile(SampleAppIcon::me, 26);
    EXPECT_EQ(tile.sizeHint(), QSize(26, 26));
    tile.resize(80, 40);
    EXPECT_EQ(tile.size(), QSize(26, 26)) << "whatever space it is offered";
    // The sample apps tell apart at a glance: no two share a colour.
    QList<QRgb> fills;
    for (const SampleAppIcon icon :
         {SampleAppIcon::step, SampleAppIcon::walk, SampleAppIcon::fit, SampleAppIcon::pace, SampleAppIcon::me,
          SampleAppIcon::water, SampleAppIcon::hydrate, SampleAppIcon::sip}) {
        // The look-up comes before the append, or each icon would find its own colour. The
        // comparison uses rgb(), so fills that differ in opacity alone count as the same.
        EXPECT_FALSE(fills.contains(sampleIconFill(icon).rgb()));
        fills.append(sampleIconFill(icon).rgb());
    }
}

TEST(MockTabStrip, OnlyTheChosenTabShowsItsLabel)
{
    const QList<MockTab> tabs = sampleAppTabs();
    ASSERT_EQ(tabs.size(), 5);
    EXPECT_EQ(tabs[1].label, QStringLiteral("Keywords"));
    // Index 7 lies past the five tabs, so no tab is chosen and the size is that of the icons
    // alone, 184 wide.
    const QSizeF none = mockTabStripSize(tabs, 7);
    // Five icon-only tabs, four gaps of 2 and the track's inset.
    EXPECT_DOUBLE_EQ(none.width(), 5 * (9 + 16 + 9) + 4 * 2 + 6);
    EXPECT_GT(mockTabStripSize(tabs, 1).width(), none.width() + 6);
    EXPECT_EQ(sampleIdeaTabs().first().label, QStringLiteral("Directions"));
}

TEST(SampleChart, TheOwnAppClimbsFromFifthToSecond)
{
    const QList<SampleChartApp> apps = sampleChartApps();
    ASSERT_EQ(apps.size(), 5);
    EXPECT_EQ(apps.last().name, QStringLiteral("Fitness Pro"));
    QList<int> after;
    for (const SampleChartApp &app : apps)
        after.append(app.placeAfter);
    // The places follow the order of the apps, so the last one, the own app, lands on 2. The
    // values are 1 to 5 with no repeat, so no two apps end on the same place.
    EXPECT_EQ(after, (QList<int>{1, 3, 4, 5, 2}));
    const QList<SampleDirection> directions = sampleDirections();
    ASSERT_EQ(directions.size(), 2);
    EXPECT_EQ(directions[0].apps.first().first, QStringLiteral("WaterDay"));
    EXPECT_EQ(directions[1].apps.last().first, QStringLiteral("WaterDay"));
}
