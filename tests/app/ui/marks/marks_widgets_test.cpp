// Metric tiles, task rows, the drag label, dividers and the menu entry clip, drawn
// offscreen over an opaque ground and probed pixel by pixel.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/marks/divider.h"
#include "app/ui/marks/drag_label.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/menu_entry_clip.h"
#include "app/ui/marks/metric_tile.h"
#include "app/ui/marks/task_progress_row.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

// A window filled with one colour, in a theme.
class Ground : public QWidget
{
public:
    Ground(bool dark, QRgb colour) : m_colour(colour)
    {
        ThemeScope::install(this, buildAppTheme(dark, false));
        registerAppFonts();
    }
    // grab() paints the children along with the ground, so one picture holds the widget under test
    // and what lies around it.
    QImage image() { return grab().toImage().convertToFormat(QImage::Format_ARGB32); }

protected:
    // The unnamed painter lives until the end of the statement, so painting has ended before the
    // event returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor::fromRgba(m_colour)); }

private:
    QRgb m_colour;
};

// Source-over blending, channel by channel, with the bottom taken as opaque; its alpha is ignored
// and the result is opaque. Black at alpha 128 over white gives 255 × (1 − 128/255) = 127.
QRgb over(QRgb top, QRgb bottom)
{
    const double a = qAlpha(top) / 255.0;
    auto mix = [a](int t, int b) { return int(std::lround(t * a + b * (1 - a))); };
    return qRgb(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)));
}

// Compares red, green and blue one by one and leaves alpha out. With the default tolerance 100 and
// 102 match, 100 and 103 do not; that room takes up rounding differences between over() and the
// painter.
bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(MetricTile, PartsSitWhereTheInsetsAndGapsPutThem)
{
    Ground ground(true, 0xFF000000);
    auto *tile = new MetricTile(QStringLiteral("Top ten"), QStringLiteral("Keywords ranked 1 to 10"),
                                QStringLiteral("1,284"), 0xFF3DD598, AppIcon::showChart, &ground);
    tile->setGeometry(0, 0, 260, 140);
    ground.resize(260, 140);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));

    const QRectF title = tile->titleRect();
    // The panel's box moved into the tile's coordinates, the ones the tile's part rectangles are
    // compared in. The insets are measured from the panel, not from the tile's edge.
    const QRectF panelBox = QRectF(tile->panel()->rect()).translated(QPointF(tile->panel()->pos()));
    EXPECT_NEAR(title.left() - panelBox.left(), 16, 0.01);
    EXPECT_NEAR(title.top() - panelBox.top(), 14, 0.01);
    // QRectF::right() is left plus width, with no pixel taken off as in QRect, so the inset is a
    // plain 16.
    EXPECT_NEAR(tile->iconRect().right(), panelBox.right() - 16, 0.01);
    EXPECT_EQ(tile->iconRect().size(), QSizeF(16, 16));
    EXPECT_NEAR(tile->subtitleRect().top() - title.bottom(), 4, 0.01);
    // 12 × 1.35 is 16.2, a fractional height, which is why the rectangles are QRectF and compared
    // with a small tolerance.
    EXPECT_NEAR(tile->subtitleRect().height(), 12 * 1.35, 0.01);
    EXPECT_NEAR(tile->valueRect().top() - tile->subtitleRect().bottom(), 14, 0.01);
    EXPECT_NEAR(tile->valueRect().height(), 28, 0.01);

    // The value in its colour, flush with the right inset, and nowhere else.
    const QImage image = ground.image();
    const QRectF value = tile->valueRect();
    // The start values lie beyond the image on either side, so if no pixel matches, rightmost
    // stays −1 and the check on the right edge fails.
    int leftmost = image.width(), rightmost = -1, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The wide tolerance takes in lightly blended pixels of the digits and passes over the
            // fainter ones at their edges.
            if (!near(image.pixel(x, y), 0xFF3DD598, 24))
                continue;
            // The half steps test the pixel's centre, so a pixel partly under a fractional edge is
            // counted on one side.
            if (value.contains(x + 0.5, y + 0.5)) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            } else {
                ++outside;
            }
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GE(rightmost, int(value.right()) - 4);
    // All matching pixels lie in the right half, so the text is aligned to the right and not
    // merely wide enough to reach it.
    EXPECT_GT(leftmost, value.center().x());
    // Without a colour of its own the value is in the text colour.
    tile->setValue(QStringLiteral("12"));
    // Setting a value without a colour drops the colour given at construction; the earlier one is
    // not kept.
    EXPECT_EQ(tile->valueColour(), paletteText(tile));
}

// A known fraction fills the row from the left and has no leading piece. An unknown one shows the
// icon if there is one, otherwise the spinner, and fills nothing.
TEST(TaskProgressRow, LeadingPieceProgressAndStop)
{
    const struct
    {
        const char *name;
        std::optional<double> fraction;
        std::optional<AppIcon> icon;
        bool spinner;
        // The fraction after it is held to 0 to 1: 1.7 expects the full 300 and −0.3 expects none.
        double filled; // of the width
        // Inset, leading piece and gap: 12 + 14 + 9 = 35 after the spinner and 12 + 16 + 9 = 37
        // after an icon. With no leading piece the label starts at 14.
        int labelStart;
    } cases[] = {
        {"unknown progress", std::nullopt, std::nullopt, true, 0, 12 + 14 + 9},
        {"unknown, with an icon", std::nullopt, AppIcon::search, false, 0, 12 + 16 + 9},
        {"half", 0.5, std::nullopt, false, 0.5, 14},
        {"above 1 fills the row", 1.7, std::nullopt, false, 1, 14},
        {"below 0 fills nothing", -0.3, std::nullopt, false, 0, 14},
        {"not a number is unknown", std::nan(""), std::nullopt, true, 0, 12 + 14 + 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ground ground(false, 0xFFFFFFFF);
        int stops = 0;
        auto *row = new TaskProgressRow(
            QStringLiteral("Scanning"), QString(), c.fraction, c.icon, QStringLiteral("Stop"), [&stops] { ++stops; },
            &ground);
        row->setGeometry(0, 0, 300, 32);
        ground.resize(300, 32);
        ground.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
        EXPECT_EQ(row->showsSpinner(), c.spinner);
        EXPECT_NEAR(row->progressRect().width(), 300 * c.filled, 0.01);
        EXPECT_EQ(row->labelRect().left(), c.labelStart);
        // The row was given an empty hint text, and then it makes no hint at all.
        EXPECT_EQ(row->labelHint(), nullptr);
        // The 24 square sits 4 from the right, top and bottom edges of the 32 high row, so its
        // left is 272.
        EXPECT_EQ(row->stopButton()->geometry(), QRect(300 - 4 - 24, 4, 24, 24));

        // The progress fill behind the row: the selected fill up to the fraction, above the
        // label's line and short of the stop button.
        const QImage image = ground.image();
        // The probes are at x 75 and 185. At one half the fill ends at 150, so the first is in it
        // and the second is on the bare ground.
        const QRgb filledAt = image.pixel(int(300 * 0.25), 2);
        const QRgb emptyAt = image.pixel(int(300 * 0.75) - 40, 2);
        if (c.filled > 0) {
            // A full row covers both probes, which leaves no bare pixel to blend the expected
            // colour from, so that case passes on the second condition.
            EXPECT_TRUE(near(filledAt, over(paletteSelectedFill(row).rgba(), emptyAt)) || c.filled == 1)
                << std::hex << filledAt << " " << emptyAt;
            EXPECT_NE(filledAt, c.filled == 1 ? 0u : emptyAt);
        } else {
            EXPECT_EQ(filledAt, emptyAt);
        }
        QTest::mouseClick(row->stopButton(), Qt::LeftButton);
        EXPECT_EQ(stops, 1);
    }
    Ground ground(true, 0xFF000000);
    // Not shown here: the hint and its text are there as soon as the row is built.
    TaskProgressRow hinted(QStringLiteral("Scanning"), QStringLiteral("Whole-app scan"), 0.2, std::nullopt,
                           QStringLiteral("Stop"), {}, &ground);
    ASSERT_NE(hinted.labelHint(), nullptr);
    EXPECT_EQ(hinted.labelHint()->text(), QStringLiteral("Whole-app scan"));
}

TEST(DragLabel, BesideThePointerAtMostTwoHundredTwentyWideRaisedOnTheSurface)
{
    Ground ground(false, 0xFFFFFFFF);
    ground.resize(400, 160);
    auto *icon = new QWidget;
    icon->setFixedSize(18, 18);
    auto *label = new DragLabel(icon, QStringLiteral("Competitors in the German and Austrian stores"), &ground);
    // The box's corner goes 12 right of the pointer and 14 above it, so (60, 80) puts it at (72,
    // 66).
    label->followPointer(QPoint(60, 80));
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));

    // The box is a part of the label widget, which has room around it for the shadow, so the
    // widget's position is added to reach the ground's coordinates.
    const QRectF box = label->boxRect().translated(QPointF(label->pos()));
    EXPECT_EQ(box.topLeft(), QPointF(60 + 12, 80 - 14));
    EXPECT_LE(box.width(), 220);
    EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("…")));
    EXPECT_EQ(icon->geometry().left(), int(label->boxRect().left()) + 10);

    const QImage image = ground.image();
    // Inside: the faint fill over the surface (a spot clear of the text and the border).
    const QRgb inside = image.pixel(int(box.right()) - 12, int(box.top()) + 3);
    // Two layers are expected: the faint fill is see-through and is blended over the surface
    // colour, not over the white ground.
    EXPECT_TRUE(near(inside, over(paletteFaintFill(label).rgba(), paletteSurface(label).rgba()))) << std::hex << inside;
    // The popover shadow falls below the box, darker than the ground and than above it.
    const int below = qGray(image.pixel(int(box.center().x()), int(box.bottom()) + 6));
    // The white ground has grey 255, so below 250 some shadow must have darkened it.
    EXPECT_LT(below, 250);
    EXPECT_LT(below, qGray(image.pixel(int(box.center().x()), int(box.top()) - 3)));
    // Short texts keep their width.
    DragLabel shortOne(new QWidget, QStringLiteral("Rivals"));
    // Text and box size can be read without a parent and without showing the label.
    EXPECT_EQ(shortOne.shownText(), QStringLiteral("Rivals"));
    EXPECT_LT(shortOne.boxRect().width(), 120);
}

TEST(Divider, OnePixelBorderLineInsetFourAndFive)
{
    Ground ground(false, 0xFFFFFFFF);
    auto *divider = new Divider(&ground);
    // The divider takes y 10 to 20, 5 + 1 + 5 = 11 high, so its line is at y 15. With 4 left free
    // at each end of the 100 it runs from x 14 to 105.
    divider->setGeometry(10, 10, 100, divider->sizeHint().height());
    ground.resize(120, 40);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    EXPECT_EQ(divider->sizeHint().height(), 11);
    const QImage image = ground.image();
    const QRgb line = over(paletteBorder(divider).rgba(), 0xFFFFFFFF);
    // If the border blended to plain white, the probes could not tell a drawn line from a missing
    // one.
    ASSERT_NE(line, 0xFFFFFFFFu);
    // Each end is probed on its last drawn pixel and on the one beyond it, and the middle just
    // above and below the line, which pins the inset and the thickness.
    for (const auto &[x, y, drawn] :
         {std::tuple{14, 15, true}, std::tuple{105, 15, true}, std::tuple{13, 15, false}, std::tuple{106, 15, false},
          std::tuple{50, 14, false}, std::tuple{50, 16, false}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(image.pixel(x, y), drawn ? line : 0xFFFFFFFFu);
    }
}

TEST(MenuEntryClip, CutsTheEntrysCornersSmoothly)
{
    Ground ground(true, 0xFF000000);
    // An entry paints its own fill, as menu entries do.
    auto *entry = new Ground(true, 0xFFFF0000);
    auto *clip = new MenuEntryClip(entry, &ground);
    clip->setGeometry(0, 0, 120, 32);
    ground.resize(120, 32);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    const QImage image = ground.image();
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(119, 31), 0xFF000000u);
    // The middles of the top and left edges keep the entry's red: the entry fills the clip, and
    // just the corners are cut.
    EXPECT_EQ(image.pixel(60, 0), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(0, 16), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(6, 6), 0xFFFF0000u);
    // Along the corner's arc the edge is blended, not cut to whole pixels.
    int blended = 0;
    // Walks the diagonal in from the top left corner. Red is 0 on the ground and 255 on the entry,
    // so a value between 20 and 235 is a mix of both; a hard-edged mask would give none.
    for (int i = 0; i < 6; ++i) {
        const int red = qRed(image.pixel(i, i));
        blended += red > 20 && red < 235;
    }
    EXPECT_GE(blended, 1);
}
