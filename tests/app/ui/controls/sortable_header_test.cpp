// Sortable column headers: colour and arrow by sort state, alignment, the cut label, taps.
#include "control_probes.h"

#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/theme_scope.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// How much dark ink an area of the light page holds.
int inkIn(const QImage &image, const QRect &area)
{
    int ink = 0;
    // The right and bottom of a QRect are its last column and row, not one past them, so both
    // loops run with <=. An empty area adds nothing and gives 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // A white pixel adds 0 and a black one 765, so the sum grows with the size of the area
            // as well as with its darkness. Compare only areas of equal size.
            ink += 255 * 3 - (qRed(pixel) + qGreen(pixel) + qBlue(pixel));
        }
    return ink;
}
} // namespace

TEST(SortableHeader, ColourArrowAndAlignmentBySortState)
{
    // The last row sets ascending on an inactive header: a direction without an active sort must
    // still draw no arrow.
    const struct
    {
        const char *name;
        bool active, ascending, right, tap;
    } cases[] = {
        {"inactive, left", false, false, false, true},
        {"ascending, left", true, true, false, true},
        {"descending, right", true, false, true, true},
        {"inactive, right, no tap", false, true, true, false},
    };
    for (const auto &c : cases) {
        ThemedWindow window(false, false);
        int taps = 0;
        // Left empty, this stands for a header that cannot be tapped, which must keep the plain
        // arrow cursor and use no inset.
        std::function<void()> tap;
        if (c.tap)
            tap = [&] { ++taps; };
        auto *header =
            new SortableHeader(QStringLiteral("Volume"), c.active, c.ascending, tap, c.right, window.widget());
        header->setGeometry(20, 20, 160, header->sizeHint().height());
        ASSERT_TRUE(window.show()) << c.name;
        EXPECT_EQ(header->labelColour(), c.active ? paletteText(header) : paletteTextSecondary(header)) << c.name;
        EXPECT_EQ(header->shownLabel(), QStringLiteral("Volume")) << c.name;
        const double inset = c.tap ? 2 : 0;
        const QRectF box = header->boxRect();
        if (c.right) {
            // On a right-aligned header the arrow comes last, so the arrow meets the edge when
            // there is one and the label does otherwise.
            const double end = c.active ? header->arrowRect().right() : header->labelRect().right();
            EXPECT_NEAR(end, box.right() - inset, 1e-9) << c.name;
        } else {
            EXPECT_NEAR(header->labelRect().left(), box.left() + inset, 1e-9) << c.name;
        }
        EXPECT_EQ(header->arrowRect().isEmpty(), !c.active) << c.name;
        EXPECT_EQ(header->cursor().shape(), c.tap ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.name;

        const QImage image = window.grab();
        saveShot(image, QStringLiteral("header %1").arg(QString::fromUtf8(c.name)));
        if (c.active) {
            // The arrow's head (two strokes and the stem) holds more ink than its tail (the
            // stem alone): at the top when ascending, at the bottom when not.
            const QRect arrow = header->arrowRect().translated(header->pos()).toAlignedRect();
            // Both bands are one third high, so their ink compares fairly. With a height of 10,
            // third is 3: the top band covers rows 0 to 2 and the bottom one rows 7 to 9.
            const int third = arrow.height() / 3;
            const int top = inkIn(image, QRect(arrow.left(), arrow.top(), arrow.width(), third));
            const int bottom = inkIn(image, QRect(arrow.left(), arrow.bottom() - third + 1, arrow.width(), third));
            // Without this check a missing arrow would pass the descending case, since 0 > 0 is
            // false there too.
            EXPECT_GT(top + bottom, 0) << c.name;
            EXPECT_EQ(top > bottom, c.ascending) << c.name << " top " << top << ", bottom " << bottom;
        }
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.name;
        // The point (1, 1) lies outside the header, which starts at (20, 20), so the case ends
        // with the pointer off it.
        QTest::mouseMove(window.widget(), QPoint(1, 1));
    }
}

TEST(SortableHeader, ANarrowHeaderCutsItsLabelAndKeepsTheArrow)
{
    ThemedWindow window(true, false);
    auto *header = new SortableHeader(
        QStringLiteral("Keyword difficulty"), true, true, [] {}, false, window.widget());
    // At 70 wide the label and the arrow do not both fit, and it is the label that has to give
    // way: the text ends in an ellipsis while the arrow stays inside the inset of 2.
    header->setGeometry(10, 10, 70, header->sizeHint().height());
    ASSERT_TRUE(window.show());
    const QString shown = header->shownLabel();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(header->arrowRect().right(), header->boxRect().right() - 2 + 1e-9);
    EXPECT_GE(header->labelRect().left(), header->boxRect().left() + 2 - 1e-9);
    // Only the sort state changes here, not the width. The copy in shown still holds the text as
    // it was cut beside the arrow.
    header->setSort(false, false);
    EXPECT_TRUE(header->arrowRect().isEmpty());
    EXPECT_GT(header->shownLabel().size(), shown.size()); // the arrow's room goes to the label
}
