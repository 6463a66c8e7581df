// Hover hints and legend chips in a shown window, driven by QTest on the manual clock.
#include "app/core/util/clock.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/legend_chip.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct ManualTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualTime() { setAppClock(previous); }
    void advance(qint64 ms)
    {
        clock->advance(ms);
        FrameTicker::instance().tick();
    }
};

struct ChipWindow
{
    QWidget window;
    QWidget *spare = new QWidget;
    QList<bool> hovers;
    int taps = 0;
    SeriesLegendChip *plain;
    SeriesLegendChip *tappable;

    ChipWindow()
    {
        registerAppFonts();
        ThemeScope::install(&window, buildAppTheme(true, false));
        auto *layout = new QHBoxLayout(&window);
        plain = new SeriesLegendChip({QStringLiteral("App Store US"), 0xFF4F9BFF}, false,
                                     QStringLiteral("Click to hide"), {}, [this](bool on) { hovers.append(on); });
        tappable = new SeriesLegendChip({QStringLiteral("Google Play DE"), 0xFF3DD598}, true,
                                        QStringLiteral("Click to hide"), [this] { ++taps; });
        layout->addWidget(plain);
        layout->addWidget(tappable);
        spare->setMinimumSize(80, 40);
        layout->addWidget(spare);
        // Tall enough for a hint to hang below the chips inside the window.
        window.resize(420, 160);
        window.show();
        window.activateWindow();
    }
};

} // namespace

TEST(LegendChip, ReportsEnterAndLeaveAndShowsTheClickCursorOnlyWithATap)
{
    ManualTime time;
    ChipWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTest::mouseMove(&w.window, w.spare->geometry().center());
    QTest::mouseMove(&w.window, w.plain->geometry().center());
    QTest::mouseMove(&w.window, w.spare->geometry().center());
    EXPECT_EQ(w.hovers, (QList<bool>{true, false}));

    EXPECT_EQ(w.plain->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.tappable->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(w.tappable, Qt::LeftButton);
    QTest::mouseClick(w.plain, Qt::LeftButton);
    EXPECT_EQ(w.taps, 1);
    // The detail line belongs to the tap: only the tappable chip's hint carries it.
    EXPECT_EQ(w.plain->hint()->detail(), QString());
    EXPECT_EQ(w.tappable->hint()->detail(), QStringLiteral("Click to hide"));
    EXPECT_EQ(w.tappable->sizeHint().height(), 24);
    // With a tap action the chip is wider by the close mark and its gap (4 + 13 + 7 − 11).
    SeriesLegendChip same({QStringLiteral("Google Play DE"), 0}, false);
    EXPECT_EQ(w.tappable->sizeHint().width() - same.sizeHint().width(), 13);
}

TEST(LegendChip, LongNamesAreCutToOneLine)
{
    SeriesLegendChip chip({QStringLiteral("A very long series name\nthat goes on and on and on"), 0}, false);
    EXPECT_TRUE(chip.shownName().endsWith(QStringLiteral("…")));
    EXPECT_FALSE(chip.shownName().contains(QLatin1Char('\n')));
    EXPECT_LE(chip.sizeHint().width(), 9 + 8 + 7 + 130 + 11 + 1);
}

TEST(HoverHint, ShowsAfterFourHundredFiftyMillisecondsNotBefore)
{
    ManualTime time;
    ChipWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    QTest::mouseMove(&w.window, w.spare->geometry().center());
    QTest::mouseMove(&w.window, w.tappable->geometry().center());
    HoverHint *hint = w.tappable->hint();
    time.advance(449);
    EXPECT_FALSE(hint->isShown());
    time.advance(1);
    ASSERT_TRUE(hint->isShown());
    // It hangs below its chip and goes when the pointer leaves.
    EXPECT_GE(hint->bubble()->mapToGlobal(static_cast<HintBubble *>(hint->bubble())->boxRect().topLeft()).y(),
              w.tappable->mapToGlobal(QPoint(0, w.tappable->height())).y());
    QTest::mouseMove(&w.window, w.spare->geometry().center());
    EXPECT_FALSE(hint->isShown());
    // Leaving before the time is up shows nothing later.
    QTest::mouseMove(&w.window, w.tappable->geometry().center());
    time.advance(200);
    QTest::mouseMove(&w.window, w.spare->geometry().center());
    time.advance(1000);
    EXPECT_FALSE(hint->isShown());
}
