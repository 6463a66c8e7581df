// The folding block: closed at first, a tap on the heading opens it on the clock's frames
// and a second closes it; the chevron and the title take the block's colour.
#include "tests/app/ui/controls/control_probes.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/titled_block.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Drives folding blocks with simulated mouse clicks and a clock stepped by hand, then checks both
// their state and their painted pixels. Each case makes a ThemedWindow first, parents the blocks
// to its widget and gives them a geometry before the window is shown, since clicks and grabs need
// placed widgets. One test walks a block from closed through half open to open and back by
// advancing the window's clock; the other grabs the window and counts coloured pixels within each
// heading's row.
void tap(TitledBlock &block)
{
    QTest::mouseClick(block.heading(), Qt::LeftButton, {}, block.heading()->rect().center());
}

// The share of the heading's pixels drawn in the colour: the chevron and the title.
int inkOf(const QImage &image, const QRect &area, const QColor &colour)
{
    // The result is a plain number of pixels. Both ends of each loop are included because QRect's
    // bottom() and right() are the last pixels inside the area; nothing clips the area, so it must
    // lie within the image.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (nearColour(image.pixel(x, y), colour.rgb(), 24))
                ++count;
    return count;
}

} // namespace

TEST(TitledBlock, TapsOpenAndCloseOnTheClock)
{
    const struct
    {
        const char *name;
        bool withContent;
    } cases[] = {{"with content", true}, {"empty content", false}};
    for (const auto &c : cases) {
        ThemedWindow window(true, false);
        QList<QWidget *> content;
        if (c.withContent)
            content = {new QLabel(QStringLiteral("first")), new QLabel(QStringLiteral("second"))};
        // The block lives on the stack with the window's widget as its parent. Declared after the
        // window, it is destroyed first and so is gone before the parent deletes its children.
        TitledBlock block(QStringLiteral("What changes"), content, std::nullopt, window.widget());
        block.setGeometry(0, 0, 300, 200);
        ASSERT_TRUE(window.show(QSize(320, 220)));
        EXPECT_FALSE(block.isOpen()) << c.name;
        EXPECT_FALSE(block.contentArea()->isVisible()) << c.name;
        EXPECT_EQ(block.heading()->turn(), 0) << c.name;

        tap(block);
        // isOpen() turns true with the tap itself, before any frame has run; the heading's turn
        // follows with the clock.
        EXPECT_TRUE(block.isOpen()) << c.name;
        window.advance(TitledBlock::openMilliseconds / 2);
        EXPECT_GT(block.heading()->turn(), 0) << c.name;
        EXPECT_LT(block.heading()->turn(), 1) << c.name;
        // This step overshoots: half a length and then a whole one make one and a half, and the
        // turn must still end at exactly 1.
        window.advance(TitledBlock::openMilliseconds);
        EXPECT_EQ(block.heading()->turn(), 1) << c.name;
        EXPECT_TRUE(block.contentArea()->isVisible()) << c.name;
        EXPECT_EQ(block.content().size(), c.withContent ? 2 : 0) << c.name;
        if (c.withContent) {
            // Indented from the left edge.
            EXPECT_EQ(block.content().first()->mapTo(&block, QPoint()).x(), TitledBlock::contentIndent);
        }

        tap(block);
        window.advance(TitledBlock::openMilliseconds * 2);
        EXPECT_FALSE(block.isOpen()) << c.name;
        EXPECT_EQ(block.heading()->turn(), 0) << c.name;
        EXPECT_FALSE(block.contentArea()->isVisible()) << c.name;
    }
}

TEST(TitledBlock, ChevronAndTitleInTheBlocksColour)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        TitledBlock plain(QStringLiteral("Taken out"), {}, std::nullopt, window.widget());
        TitledBlock red(QStringLiteral("Taken out"), {}, paletteScoreLow(window.widget()), window.widget());
        plain.setGeometry(0, 0, 300, 40);
        red.setGeometry(0, 50, 300, 40);
        ASSERT_TRUE(window.show(QSize(320, 100)));
        EXPECT_EQ(plain.colour(), paletteTextSecondary(&plain));
        EXPECT_EQ(plain.heading()->colour(), paletteTextSecondary(&plain));
        EXPECT_EQ(red.heading()->colour(), paletteScoreLow(&red));

        const QImage image = window.grab();
        // The grab covers the whole window, so each heading's corner is mapped into the window's
        // coordinates before its pixels are read.
        const QRect plainRow(plain.heading()->mapTo(window.widget(), QPoint()), plain.heading()->size());
        const QRect redRow(red.heading()->mapTo(window.widget(), QPoint()), red.heading()->size());
        EXPECT_GT(inkOf(image, plainRow, paletteTextSecondary(&plain)), 20);
        EXPECT_EQ(inkOf(image, plainRow, paletteScoreLow(&plain)), 0);
        EXPECT_GT(inkOf(image, redRow, paletteScoreLow(&red)), 20);
        // The chevron alone, at the start of the row.
        const QRect chevron(redRow.topLeft() + QPoint(4, 4), QSize(TitledBlockHeading::chevronSide, 20));
        EXPECT_GT(inkOf(image, chevron, paletteScoreLow(&red)), 3);
    }
}
