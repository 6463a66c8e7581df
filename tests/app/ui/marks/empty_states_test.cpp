// Icon tiles and empty states, rendered offscreen under a theme.
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/logo_mark.h"
#include "tests/app/ui/controls/paint_counter.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace quorvel;

// The cached picture draws what the icon draws, in each colour and size asked; a second
// colour is not the first one's picture again.
TEST(AppIcons, CachedPictureMatchesTheDrawnIcon)
{
    for (const QColor colour : {QColor(0x20, 0x40, 0xC0), QColor(0xFF, 0x5F, 0x5F)}) {
        for (const int side : {11, 32}) {
            QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QImage cached = drawn;
            QPainter onDrawn(&drawn);
            onDrawn.setRenderHint(QPainter::Antialiasing);
            ASSERT_TRUE(paintIcon(onDrawn, AppIcon::android, QRectF(0, 0, side, side), colour));
            onDrawn.end();
            QPainter onCached(&cached);
            ASSERT_TRUE(paintIconFromCache(onCached, AppIcon::android, QRectF(0, 0, side, side), colour));
            onCached.end();
            EXPECT_EQ(cached, drawn) << side;
        }
    }
}

// From the cache, a box between pixels is drawn where it lies, not at the whole pixels around
// it: on a clear picture exactly as drawn in place, on a filled one within a step of rounding
// in each channel. A second place within the pixel is not the first one's picture again.
TEST(AppIcons, CachedWhereTheBoxLiesAsDrawnInPlace)
{
    const auto drawnWith = [](auto paint, const QRectF &box, const QColor &colour, const QColor &ground) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        EXPECT_TRUE(paint(painter, AppIcon::chevronRight, box, colour));
        painter.end();
        return image;
    };
    const auto direct = [](QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour) {
        return paintIcon(painter, icon, box, colour);
    };
    const auto whereItLies = [](QPainter &painter, AppIcon icon, const QRectF &box, const QColor &colour) {
        return paintIconFromCacheWhereItLies(painter, icon, box, colour);
    };
    const auto furthestChannel = [](const QImage &one, const QImage &other) {
        int furthest = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x) {
                const QRgb a = one.pixel(x, y);
                const QRgb b = other.pixel(x, y);
                furthest = std::max({furthest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        return furthest;
    };
    const QColor clear(Qt::transparent);
    const QColor ground(0xF4, 0xF1, 0xEA);
    for (const QColor colour : {QColor(0x20, 0x40, 0xC0), QColor(0xFF, 0x5F, 0x5F, 0x80)})
        for (const QRectF box : {QRectF(4, 6, 16, 16), QRectF(4.5, 6.25, 16, 16), QRectF(3, 3, 17.5, 17.5),
                                 QRectF(13, 9.5, 17, 17), QRectF(13, 10.5, 17, 17)}) {
            SCOPED_TRACE(std::to_string(box.x()) + "," + std::to_string(box.y()) + " " + std::to_string(box.width()));
            EXPECT_EQ(drawnWith(whereItLies, box, colour, clear), drawnWith(direct, box, colour, clear));
            EXPECT_LE(
                furthestChannel(drawnWith(whereItLies, box, colour, ground), drawnWith(direct, box, colour, ground)),
                1);
        }
}

// Each colour in turn, the same icon: each is drawn in its own colour, not in one asked
// before it, and a colour's alpha makes each stroke see-through (the middle, where the two
// strokes of the cross lie over each other, at 1 - 0.5² of full).
TEST(AppIcons, EveryRoleHasItsFileAndDrawsInTheColour)
{
    for (int i = 0; i <= int(lastAppIcon); ++i)
        EXPECT_TRUE(QFile::exists(iconResource(AppIcon(i)))) << iconResource(AppIcon(i)).toStdString();
    const struct
    {
        QColor colour;
        int minAlpha, maxAlpha;
    } cases[] = {{QColor(0xFF, 0x5F, 0x5F), 200, 255},
                 {QColor(0x20, 0x40, 0xC0), 200, 255},
                 {QColor(0xFF, 0x5F, 0x5F, 0x80), 175, 205},
                 {QColor(0xFF, 0x5F, 0x5F), 200, 255}};
    for (const auto &[colour, minAlpha, maxAlpha] : cases) {
        SCOPED_TRACE(colour.name(QColor::HexArgb).toStdString());
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ASSERT_TRUE(paintIcon(painter, AppIcon::close, QRectF(0, 0, 48, 48), colour));
        painter.end();
        // The cross runs through the middle, in the asked colour.
        const QRgb middle = qUnpremultiply(image.pixel(24, 24));
        EXPECT_LE(std::abs(qRed(middle) - colour.red()) + std::abs(qGreen(middle) - colour.green()) +
                      std::abs(qBlue(middle) - colour.blue()),
                  3);
        EXPECT_GE(qAlpha(image.pixel(24, 24)), minAlpha);
        EXPECT_LE(qAlpha(image.pixel(24, 24)), maxAlpha);
        EXPECT_EQ(qAlpha(image.pixel(24, 4)), 0);
    }
}

TEST(IconTile, FaintSquareWithTheIconInTheMiddle)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    auto *tile = new IconTile(AppIcon::showChart, 48, std::nullopt, &window);
    EXPECT_EQ(tile->colour().rgba(), 0xFFA1A1A1u);
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The corner lies outside the 0.3a radius; the edge middle is the 14 % fill.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_NEAR(qAlpha(image.pixel(24, 2)), std::lround(255 * 0.14), 1);
    // The chart line's baseline (y = 19 of 24) at half size in the middle: 12 + 19 / 2.
    EXPECT_GT(qAlpha(image.pixel(24, 21)), 150);
}

TEST(EmptyState, ColumnOfTileTitleMessageAndAction)
{
    registerAppFonts();
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(false, false));
    auto *action = new QPushButton(QStringLiteral("Add an app"));
    auto *empty =
        new EmptyState(AppIcon::search, QStringLiteral("No apps yet"),
                       QStringLiteral("Add an app to see its keywords, ranks and rivals here."), action, &window);
    empty->setGeometry(0, 0, 800, 600);
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_LE(empty->column()->width(), 380);
    EXPECT_EQ(empty->tile()->size(), QSize(48, 48));
    const QRect tile = empty->tile()->geometry();
    const QRect title = empty->titleLabel()->geometry();
    const QRect message = empty->messageLabel()->geometry();
    EXPECT_EQ(title.top() - tile.bottom() - 1, 16);
    EXPECT_EQ(message.top() - title.bottom() - 1, 6);
    EXPECT_EQ(action->mapTo(empty->column(), QPoint(0, 0)).y() - message.bottom() - 1, 18);
    // Centred on the page, colours of the light theme (set once the state is in the window).
    EXPECT_NEAR(empty->column()->geometry().center().x(), 400, 1);
    EXPECT_EQ(empty->titleLabel()->textColour().rgba(), 0xFF1C1C1Cu);
    EXPECT_EQ(empty->messageLabel()->textColour().rgba(), 0xFF6E6E6Eu);
    EXPECT_EQ(QFontInfo(empty->titleLabel()->font()).pixelSize(), 17);
    EXPECT_EQ(empty->titleLabel()->font().weight(), QFont::DemiBold);
}

TEST(EmptyChartNotice, TitleAndOptionalDetail)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    auto *bare = new EmptyChartNotice(QStringLiteral("No ranks yet"), QString(), &window);
    auto *detailed = new EmptyChartNotice(QStringLiteral("No ranks yet"), QStringLiteral("Scan to see them"), &window);
    EXPECT_EQ(bare->detailLabel(), nullptr);
    ASSERT_NE(detailed->detailLabel(), nullptr);
    EXPECT_EQ(detailed->tile()->size(), QSize(36, 36));
    EXPECT_EQ(detailed->titleLabel()->textColour().rgba(), 0xFFF7F7F7u);
    // The detail's lines are 1.4 of the font's; a line break in the text starts a line.
    auto *twoLines = new EmptyChartNotice(QStringLiteral("No ranks yet"), QStringLiteral("Scan\nto see them"), &window);
    WrappedLabel plain(12, 400, PaletteRole::textSecondary, 1.0, &window);
    plain.setPlainText(QStringLiteral("Scan"));
    const int line = plain.heightForWidth(300);
    EXPECT_NEAR(detailed->detailLabel()->heightForWidth(300), 1.4 * line, 1.5);
    EXPECT_NEAR(twoLines->detailLabel()->heightForWidth(300), 2 * 1.4 * line, 2.5);
}

TEST(LogoMark, TheMarkInOneColourOnTheInvertedSquare)
{
    for (const bool dark : {true, false}) {
        QWidget window;
        ThemeScope::install(&window, buildAppTheme(dark, false));
        auto *logo = new LogoMark(56, &window);
        // d = 18 × 56 / 22; the box 2d/3 × d, centred; radius 6 × 56 / 22.
        const double d = 18.0 * 56 / 22;
        EXPECT_NEAR(logo->markBox().height(), d, 1e-9);
        EXPECT_NEAR(logo->markBox().width(), 2 * d / 3, 1e-9);
        EXPECT_NEAR(logo->markBox().center().x(), 28, 1e-9);
        EXPECT_NEAR(logo->cornerRadius(), 6.0 * 56 / 22, 1e-9);
        QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        logo->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb fill = paletteInvertedFill(logo).rgba();
        const QRgb mark = paletteOnInvertedFill(logo).rgba();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(image.pixel(3, 28), fill);
        // Every opaque pixel is the fill, the mark colour, or a blend of the two: one colour on one ground.
        int markPixels = 0;
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 56; ++x) {
                const QRgb p = image.pixel(x, y);
                markPixels += p == mark;
                if (qAlpha(p) == 255) {
                    const double t = double(qRed(p) - qRed(fill)) / (qRed(mark) - qRed(fill));
                    EXPECT_NEAR(qGreen(p), qGreen(fill) + t * (qGreen(mark) - qGreen(fill)), 2) << x << "," << y;
                }
            }
        EXPECT_GT(markPixels, 40) << dark;
        // Nothing of the mark outside its box.
        EXPECT_NE(image.pixel(6, 6), mark);
    }
}

// A layout pass over unchanged widths (a sibling's change, the page's own pass) measures
// the labels again: the pixels stay, so nothing is painted again.
TEST(EmptyState, MeasuringAgainRepaintsNothing)
{
    registerAppFonts();
    QWidget window;
    auto *empty = new EmptyState(AppIcon::search, QStringLiteral("No keywords yet"),
                                 QStringLiteral("Type them into the line above, have them found among what people "
                                                "search there, or bring over the keywords of another country."),
                                 nullptr, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(empty);
    window.resize(800, 600);
    test::PaintCounter title(empty->titleLabel());
    test::PaintCounter message(empty->messageLabel());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return title.paints > 0 && message.paints > 0; }));
    const auto settle = [] {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    settle();
    const QRect messageBox = empty->messageLabel()->geometry();
    const int titlePaints = title.paints;
    const int messagePaints = message.paints;
    for (int pass = 0; pass < 3; ++pass) {
        empty->layout()->invalidate();
        layout->invalidate();
        settle();
    }
    EXPECT_EQ(empty->messageLabel()->geometry(), messageBox);
    EXPECT_EQ(title.paints, titlePaints);
    EXPECT_EQ(message.paints, messagePaints);
    // A new width is measured anew: a narrower column takes more lines.
    window.resize(240, 600);
    settle();
    EXPECT_GT(empty->messageLabel()->height(), messageBox.height());
}
