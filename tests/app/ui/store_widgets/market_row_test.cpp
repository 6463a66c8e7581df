// The market row shared by the market lists: its texts, and what a tap flips where.
#include "app/ui/store_widgets/market_row.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

// Each case taps a fresh row once, on the box or on the language line, and counts the
// announcements. A tap on the line must act as one on the box, and do nothing while the box is
// disabled.
TEST(MarketRow, TapsFlipTheBoxOnceUnlessTheMarketCannotBeChosen)
{
    struct Case
    {
        const char *name;
        bool enabled;
        bool onBox; // else on the language line
        bool flips;
    };
    const std::vector<Case> cases = {
        {"on the box", true, true, true},
        {"on the language", true, false, true},
        {"a disabled box", false, true, false},
        {"beside a disabled box", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedWindow window(false, false);
        auto *layout = new QVBoxLayout(window.widget());
        auto *row = new MarketRow("de", "Another language needs an AI");
        layout->addWidget(row);
        ASSERT_TRUE(window.show(QSize(420, 120)));
        EXPECT_EQ(row->box()->text(), QString::fromUtf8("\U0001F1E9\U0001F1EA") + "  Germany");
        EXPECT_EQ(row->subtitle()->text(), "German · Another language needs an AI");
        row->box()->setEnabled(c.enabled);
        // Attached after the row is set up, so only what the tap causes is counted.
        QSignalSpy flips(row, &MarketRow::flipped);
        // Near the left edge at mid-height, where the check mark's square is drawn.
        if (c.onBox)
            QTest::mouseClick(row->box(), Qt::LeftButton, {}, QPoint(8, row->box()->height() / 2));
        else
            QTest::mouseClick(row->subtitle(), Qt::LeftButton, {}, row->subtitle()->rect().center());
        // Exactly one: a tap handled by both the box and the row would flip twice and end up
        // unticked.
        EXPECT_EQ(flips.size(), c.flips ? 1 : 0);
        EXPECT_EQ(row->isTicked(), c.flips);
        if (c.flips) {
            EXPECT_EQ(flips.front().front().toBool(), true);
        }
        // Set by the list, not by the user: no announcement.
        row->setTicked(false);
        // After a flip, setTicked(false) really changes the state from ticked to unticked, and the
        // number of signals must still not grow.
        EXPECT_EQ(flips.size(), c.flips ? 1 : 0);
    }
}
