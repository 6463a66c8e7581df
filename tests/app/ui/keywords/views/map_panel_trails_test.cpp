// The map's hover trails over a real SQLite file: resting the pointer on a keyword's point
// for the hover wait (on the manual clock) reads its stored history once and draws its
// earlier places; moving off before the wait reads nothing, leaving hides the trail, and
// a second rest draws it again from the cache without a read.
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/history/keyword_row_history.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/keywords/views/map_panel.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::TableHostDouble;
using quorvel::test::ThemedWindow;

namespace {

VerdictRules kitRules()
{
    return verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
}

// One search of the phrase: two leaders named for it with the ratings, the app third.
DBSnapshotItem searchOf(const QString &phrase, const QString &day, qint64 ratings)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = QStringLiteral("us");
    snapshot.day = day;
    snapshot.source = QStringLiteral("apple");
    snapshot.ranking = {QStringLiteral("x1"), QStringLiteral("x2"), QStringLiteral("own")};
    snapshot.leaders = {
        AppCard{.id = QStringLiteral("x1"), .name = phrase + QStringLiteral(" master"), .ratings = ratings},
        AppCard{.id = QStringLiteral("x2"), .name = phrase + QStringLiteral(" pro"), .ratings = ratings / 2}};
    snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
    return snapshotToRow(snapshot);
}

KeywordRow placed(const QString &phrase, int volume, int difficulty, const QString &day)
{
    KeywordRow row = keywordRow(QStringLiteral("a:") + phrase + QStringLiteral(":us"), phrase, QStringLiteral("us"));
    row.keyword.appId = QStringLiteral("a");
    row.keyword.origin = QStringLiteral("typed");
    row.keyword.proof = QStringLiteral("confirmed");
    row.editSearch().day = day;
    row.builtIn.volume = volume;
    row.builtIn.difficulty = difficulty;
    row.verdict = EStance::push;
    return row;
}

double colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

struct TrailFixture
{
    test::ScopedHome home;
    LocalDatabase db{home.filePath("db.sqlite")};
    TrackedApp app;
    RowHistorySources sources;
    const QStringList days{"2026-12-26", "2026-12-27", "2026-12-28", "2026-12-29", "2026-12-30"};
    std::vector<KeywordHistoryDay> stored; // "chess" as read straight from the file
    int reads = 0;
    bool readFails = false;
    NoticeService notices;
    QList<Notice> told;
    ReactiveValue<std::optional<std::vector<KeywordHistoryDay>>> selectedHistory;
    TableHostDouble host;
    KeywordWorkspace workspace;
    ThemedWindow window{false, false};
    KeywordMapPanel *panel = nullptr;

    TrailFixture()
    {
        app.id = QStringLiteral("a");
        app.storeId = QStringLiteral("own");
        app.markets = {QStringLiteral("us")};
        // The leaders grow and shrink: each day sits elsewhere on the map.
        const qint64 ratings[] = {2'000, 400'000, 20'000, 1'500'000, 90'000};
        std::vector<DBSnapshotItem> rows;
        for (int i = 0; i < days.size(); ++i) {
            rows.push_back(searchOf(QStringLiteral("chess"), days[i], ratings[i]));
            rows.push_back(searchOf(QStringLiteral("steep"), days[i], 3'000'000 - ratings[i]));
        }
        SnapshotsStore store{db};
        test::awaitTask(store.storeSnapshotRows(rows));
        sources.database = &db;
        sources.rules = [] { return kitRules(); };
        stored = test::awaitTask(readRowHistory(sources, app, placed("chess", 0, 0, days.last()), 1.0));

        KeywordTable table;
        table.app = app;
        const KeywordHistoryDay &today = stored.back();
        // Two far corners keep the whole plane on the map.
        table.rows = {placed("chess", today.volume.value_or(0), today.difficulty.value_or(0), days.last()),
                      placed("easy", 96, 2, days.last()), placed("steep", 4, 98, days.last())};
        workspace.applyLoadedKeywords(table);
        workspace.setMarket(QStringLiteral("us"));
        workspace.recomputeNow();
        host.allMarkets = false;
        KeywordMapPanelInputs inputs;
        inputs.host = &host;
        inputs.workspace = &workspace;
        inputs.rules = [] { return kitRules(); };
        // The page's reader over the same file, counted.
        inputs.readHistory = [this](KeywordRow row) -> QCoro::Task<std::vector<KeywordHistoryDay>> {
            ++reads;
            if (readFails)
                throw std::runtime_error("disk I/O error");
            auto reading = readRowHistory(sources, app, std::move(row), 1.0);
            co_return co_await reading;
        };
        inputs.selectedHistory = &selectedHistory;
        inputs.notices = &notices;
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { told.append(notice); });
        panel = new KeywordMapPanel(inputs, window.widget());
        panel->setGeometry(0, 0, 900, 600);
    }
    ~TrailFixture() { db.closeDatabase().waitForFinished(); }

    int pointOf(const QString &phrase) const
    {
        for (std::size_t i = 0; i < panel->model().points.size(); ++i)
            if (panel->model().points[i].phrase == phrase)
                return int(i);
        return -1;
    }
    QPointF centreOf(int point) const { return panel->map()->layout().pointCentres.value(point); }
    void pointAt(QPointF inMap)
    {
        QTest::mouseMove(window.widget(), panel->map()->mapTo(window.widget(), inMap.toPoint()));
    }
    QRgb pixelAt(QPointF inMap) { return window.pixelOf(panel->map(), inMap); }
};

} // namespace

TEST(KeywordMapPanel, ARestingPointerReadsTheKeywordsTrailOnceAndLeavingHidesIt)
{
    TrailFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 600)));
    ASSERT_EQ(f.stored.size(), std::size_t(f.days.size()));
    for (const KeywordHistoryDay &day : f.stored)
        ASSERT_TRUE(day.volume && day.difficulty) << day.day.toStdString();
    const int chess = f.pointOf(QStringLiteral("chess"));
    ASSERT_GE(chess, 0);
    const QString uid = QStringLiteral("a:chess:us");
    const QPointF marker = f.centreOf(chess);
    // Where the earlier days lie, and whether each is clear of every marker to be probed.
    const MapGeometry &g = f.panel->map()->layout().geometry;
    QList<QPointF> earlier;
    for (std::size_t d = 0; d + 1 < f.stored.size(); ++d)
        earlier.append({g.xToPixel(*f.stored[d].difficulty), g.yToPixel(*f.stored[d].volume)});
    QList<QPointF> probes;
    for (const QPointF &at : earlier) {
        bool clear = true;
        for (const QPointF &centre : f.panel->map()->layout().pointCentres)
            clear = clear && QLineF(at, centre).length() > 24;
        if (clear)
            probes.append(at);
    }
    ASSERT_GE(probes.size(), 2) << "the fixture's days must lie apart from the markers";
    QList<QRgb> pristine;
    for (const QPointF &at : probes)
        pristine.append(f.pixelAt(at));
    const QPointF empty(g.plotRight() - 3, g.plotTop() + 3); // high and hard: no keyword there

    // Moving off before the wait ends reads nothing.
    f.pointAt(marker);
    EXPECT_TRUE(f.panel->isHoverReadPending());
    f.window.advance(KeywordMapPanel::hoverWait.count() - 100);
    f.pointAt(empty);
    f.window.advance(200);
    EXPECT_FALSE(f.panel->isHoverReadPending());
    EXPECT_EQ(f.reads, 0);

    // Resting for the wait reads the history once; the trail is the stored days before the
    // point's own, oldest first.
    f.pointAt(marker);
    f.window.advance(KeywordMapPanel::hoverWait.count() - 1);
    EXPECT_EQ(f.reads, 0);
    QList<QRgb> hovering;
    for (const QPointF &at : probes)
        hovering.append(f.pixelAt(at));
    f.window.advance(1);
    ASSERT_TRUE(test::spinUntil([&] { return f.panel->hoverHistories().contains(uid); }));
    EXPECT_EQ(f.reads, 1);
    QList<MapReading> wanted;
    for (std::size_t d = 0; d + 1 < f.stored.size(); ++d)
        wanted.append({double(*f.stored[d].difficulty), double(*f.stored[d].volume)});
    const QList<MapReading> trail = f.panel->map()->plot().history.value(chess);
    ASSERT_EQ(trail.size(), wanted.size());
    for (qsizetype k = 0; k < trail.size(); ++k) {
        EXPECT_EQ(trail[k].difficulty, wanted[k].difficulty) << k;
        EXPECT_EQ(trail[k].volume, wanted[k].volume) << k;
    }
    // Drawn: each probed day's dot moves the pixel towards the point's colour.
    const QRgb colour = f.panel->map()->plot().points[chess].colour.rgb();
    for (qsizetype k = 0; k < probes.size(); ++k) {
        const QRgb drawn = f.pixelAt(probes[k]);
        EXPECT_LT(colourDistance(drawn, colour), colourDistance(hovering[k], colour))
            << "day " << k << ": " << test::colourText(drawn).toStdString();
    }
    test::saveShot(f.window.grab(), QStringLiteral("map_trail"));

    // Leaving the point hides it: the plane is as before the hover.
    f.pointAt(empty);
    for (qsizetype k = 0; k < probes.size(); ++k)
        EXPECT_EQ(f.pixelAt(probes[k]), pristine[k]) << "day " << k;

    // A second rest draws it from the cache at once and reads nothing.
    f.pointAt(marker);
    EXPECT_FALSE(f.panel->isHoverReadPending());
    for (qsizetype k = 0; k < probes.size(); ++k)
        EXPECT_NE(f.pixelAt(probes[k]), pristine[k]) << "day " << k;
    f.window.advance(2 * KeywordMapPanel::hoverWait.count());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.reads, 1);
}

// The selected row's trail comes from its loaded history without a read of its own; a hover
// read of another keyword arriving meanwhile keeps both, and a failing read tells the user
// and leaves the map as it was.
TEST(KeywordMapPanel, TheSelectedRowsTrailAndAHoverReadKeepEachOther)
{
    TrailFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 600)));
    const int chess = f.pointOf(QStringLiteral("chess"));
    const int steep = f.pointOf(QStringLiteral("steep"));
    ASSERT_GE(chess, 0);
    ASSERT_GE(steep, 0);
    f.host.selected = QStringLiteral("a:chess:us");
    f.panel->refresh();
    EXPECT_FALSE(f.panel->map()->plot().history.contains(chess)); // not loaded yet

    // The hover of another keyword starts its read while the selected row's history loads.
    f.pointAt(f.centreOf(steep));
    f.window.advance(KeywordMapPanel::hoverWait.count());
    f.selectedHistory.set(f.stored);
    ASSERT_TRUE(test::spinUntil([&] { return f.panel->hoverHistories().contains(QStringLiteral("a:steep:us")); }));
    EXPECT_EQ(f.reads, 1); // the steep one only
    const KeywordMapPlot &both = f.panel->map()->plot();
    EXPECT_EQ(both.history.value(chess).size(), qsizetype(f.stored.size()) - 1);
    EXPECT_EQ(both.history.value(steep).size(), qsizetype(f.days.size()) - 1);

    // A new selected history replaces the selected trail only.
    std::vector<KeywordHistoryDay> shorter(f.stored.end() - 3, f.stored.end());
    f.selectedHistory.set(shorter);
    EXPECT_EQ(f.panel->map()->plot().history.value(chess).size(), 2);
    EXPECT_EQ(f.panel->map()->plot().history.value(steep).size(), qsizetype(f.days.size()) - 1);

    // With the selection gone the chess trail needs a hover read, and this one fails.
    f.host.selected.reset();
    f.panel->refresh();
    EXPECT_FALSE(f.panel->map()->plot().history.contains(chess));
    const QHash<int, QList<MapReading>> before = f.panel->map()->plot().history;
    f.readFails = true;
    f.pointAt(f.centreOf(chess));
    f.window.advance(KeywordMapPanel::hoverWait.count());
    ASSERT_TRUE(test::spinUntil([&] { return !f.told.isEmpty(); }));
    EXPECT_EQ(f.told.first().kind, NoticeKind::error);
    EXPECT_FALSE(f.panel->isHoverReadPending());
    EXPECT_FALSE(f.panel->hoverHistories().contains(QStringLiteral("a:chess:us")));
    EXPECT_EQ(f.panel->map()->plot().history.keys(), before.keys());
}
