// Count chips: the digit runs of the label, the selected fill and the tap.
#include "control_probes.h"

#include "app/ui/controls/count_chip.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {
// The brightest pixel of the area in the dark theme: the text's own colour where a glyph
// covers pixels fully.
QRgb brightestIn(const QImage &image, const QRect &area)
{
    QRgb best = 0;
    // Starting below any real sum lets even a black first pixel win, so 0 (transparent black)
    // comes back unchanged only for an empty area. Of equally bright pixels the first one met is
    // kept.
    int bestSum = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int sum = qRed(pixel) + qGreen(pixel) + qBlue(pixel);
            if (sum > bestSum) {
                bestSum = sum;
                best = pixel;
            }
        }
    }
    return best;
}
} // namespace

TEST(CountChip, DigitRunsAtEitherEndAreBold)
{
    using Runs = QList<CountChipRun>;
    // Digits count only at the very start or end of the label: the 10 in "top10 apps" stands
    // inside it, so the whole label stays one plain run. The space belongs to the word's run and
    // not to the number's, and an empty label has no runs at all.
    const struct
    {
        QString label;
        Runs runs;
    } cases[] = {
        {"12 keywords", {{"12", true}, {" keywords", false}}},
        {"keywords 12", {{"keywords ", false}, {"12", true}}},
        {"keywords", {{"keywords", false}}},
        {"1234", {{"1234", true}}},
        {"3 of 7", {{"3", true}, {" of ", false}, {"7", true}}},
        {"top10 apps", {{"top10 apps", false}}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countChipRuns(c.label), c.runs) << c.label.toStdString();
}

TEST(CountChip, NumberDrawnInTheMainTextAndTheWordInTheSecondary)
{
    for (const bool selected : {false, true}) {
        // Dark, because brightestIn() finds the text only where it is lighter than what lies
        // behind it.
        ThemedWindow window(true, false);
        auto *chip = new CountChip(
            AppIcon::search, QStringLiteral("48 keywords"), QColor(Qt::red), selected, [] {}, {}, window.widget());
        chip->move(10, 10);
        chip->resize(chip->sizeHint());
        ASSERT_TRUE(window.show());
        const QImage image = window.grab();
        saveShot(image, QStringLiteral("chip %1").arg(selected ? "selected" : "plain"));
        const QList<QRectF> runs = chip->runRects();
        ASSERT_EQ(runs.size(), 2);
        // The first run starts 31 from the chip's left edge and the second exactly where the first
        // ends, so the split into two weights adds no gap.
        EXPECT_NEAR(runs[0].left(), 3 + 8 + 14 + 6, 1e-9);
        EXPECT_NEAR(runs[1].left(), runs[0].right(), 1e-9);
        // Run rectangles are in the chip's coordinates and the image shows the whole window, so
        // they are moved by the chip's position, (10, 10). Rounding outwards keeps the pixels that
        // a run covers only in part.
        const auto area = [&](const QRectF &rect) { return rect.translated(chip->pos()).toAlignedRect(); };
        const QRgb number = brightestIn(image, area(runs[0]));
        const QRgb word = brightestIn(image, area(runs[1]));
        EXPECT_TRUE(nearColour(number, paletteText(chip).rgba(), 12)) << colourText(number).toStdString();
        // Only an unselected chip dims its word; on the selected fill both runs use the main text
        // colour.
        const QRgb wordColour = (selected ? paletteText(chip) : paletteTextSecondary(chip)).rgba();
        EXPECT_TRUE(nearColour(word, wordColour, 12)) << colourText(word).toStdString();
        // The icon in its own colour.
        const QRgb icon = brightestIn(image, area(chip->iconRect()));
        EXPECT_GT(qRed(icon), 180);
        EXPECT_LT(qGreen(icon), 90);
        // The fill, at the leading end of the pill.
        const QPointF end(chip->boxRect().left() + 4, chip->boxRect().center().y());
        const QRgb background = paletteBackground(chip).rgba();
        // A plain chip has no fill: alpha 0 makes over() return the page background unchanged.
        const QRgb fill = selected ? paletteSelectedFill(chip).rgba() : QRgb(0);
        EXPECT_TRUE(nearColour(window.pixelOf(chip, end), over(fill, background)));
    }
}

TEST(CountChip, TapBySelectionAndKeys)
{
    ThemedWindow window(false, false);
    int taps = 0;
    auto *chip = new CountChip(
        AppIcon::folder, QStringLiteral("Ideas 3"), paletteText(window.widget()), false, [&] { ++taps; },
        QStringLiteral("Show ideas"), window.widget());
    chip->resize(chip->sizeHint());
    ASSERT_TRUE(window.show());
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(taps, 1);
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_EQ(taps, 2);
    chip->setSelected(true);
    // The fill is read after 200 ms of clock time, by when the change to the selected colour must
    // have ended.
    window.advance(200);
    EXPECT_EQ(chip->currentFill(), paletteSelectedFill(chip).rgba());
    ASSERT_NE(chip->hint(), nullptr);
    EXPECT_EQ(chip->hint()->text(), QStringLiteral("Show ideas"));
}
