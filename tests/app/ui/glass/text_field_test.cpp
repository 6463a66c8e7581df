// Focus, errors and the halo of text fields, driven with real clicks in a shown window.
#include "app/ui/core/focus_halo_border.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

QImage paintBorder(const FocusHaloBorder &border, QRectF box, std::optional<double> gapStart = std::nullopt,
                   double gapExtent = 0, double gapPercentage = 0)
{
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    border.paint(painter, box, gapStart, gapExtent, gapPercentage);
    return image;
}

} // namespace

TEST(FocusHaloBorder, HaloAlphaIsThirtyPercentOfTheSidesAlpha)
{
    // Dark plain strong border: white at 64/255; the halo is white at 19/255, not 77.
    const FocusHaloBorder border({0x40FFFFFF, 1, true}, 10);
    EXPECT_EQ(border.haloColour(), 0x13FFFFFFu);
    const QImage image = paintBorder(border, QRectF(20, 20, 80, 24));
    // The ring covers the band from the box's edge to 3 pixels outside it.
    EXPECT_EQ(qAlpha(image.pixel(60, 18)), 19);
    EXPECT_EQ(qAlpha(image.pixel(60, 17)), 19);
    EXPECT_EQ(qAlpha(image.pixel(60, 16)), 0);
    // On top, the one-pixel outline just inside the edge.
    EXPECT_EQ(qAlpha(image.pixel(60, 20)), 64);
    EXPECT_EQ(qAlpha(image.pixel(60, 21)), 0);
}

TEST(FocusHaloBorder, GapOpensTheOutlineButNotTheRing)
{
    const FocusHaloBorder border({0xFFFF0000, 1, true}, 10);
    const QImage closed = paintBorder(border, QRectF(20, 20, 80, 24));
    const QImage open = paintBorder(border, QRectF(20, 20, 80, 24), 40, 20, 1);
    EXPECT_EQ(qAlpha(closed.pixel(50, 20)), 255);
    EXPECT_EQ(qAlpha(open.pixel(50, 20)), 0);
    EXPECT_EQ(qAlpha(open.pixel(50, 18)), qAlpha(closed.pixel(50, 18)));
    EXPECT_GT(qAlpha(open.pixel(50, 18)), 0);
    // A transparent side shows nothing at all; a side of style none still gets its ring.
    const QImage clear = paintBorder(FocusHaloBorder({0x00FF0000, 1, true}, 10), QRectF(20, 20, 80, 24));
    EXPECT_EQ(qAlpha(clear.pixel(50, 18)) + qAlpha(clear.pixel(50, 20)), 0);
    const QImage none = paintBorder(FocusHaloBorder({0xFFFF0000, 1, false}, 10), QRectF(20, 20, 80, 24));
    EXPECT_GT(qAlpha(none.pixel(50, 18)), 0);
    EXPECT_EQ(qAlpha(none.pixel(50, 20)), 0);
    // Copies keep the radius and change only the side.
    const FocusHaloBorder copy = FocusHaloBorder({0xFF000000, 1, true}, 999, 7, 5).copyWithSide({0xFF00FF00, 1, true});
    EXPECT_EQ(copy, FocusHaloBorder({0xFF00FF00, 1, true}, 999, 4, 3));
}

TEST(TextField, FocusAndErrorStatesInAShownWindow)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    auto *layout = new QVBoxLayout(&window);
    auto *first = new TextField;
    auto *second = new TextField;
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(300, 140);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Black page; a probe one pixel outside the box sees the halo, one inside its edge the outline.
    const auto probes = [&](TextField *field) {
        const QImage shot = window.grab().toImage();
        const QPoint centre = field->mapTo(&window, field->rect().center());
        const int top = field->mapTo(&window, field->boxRect().topLeft().toPoint()).y();
        return std::pair{QColor(shot.pixel(centre.x(), top - 2)), QColor(shot.pixel(centre.x(), top))};
    };

    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_TRUE(first->hasFocus());
    auto [halo, outline] = probes(first);
    EXPECT_EQ(halo.red(), 19); // white at 19/255 over black
    EXPECT_EQ(halo.green(), 19);
    auto [noHalo, noOutline] = probes(second);
    EXPECT_EQ(noHalo.red(), 0);

    // Unfocused with an error: a plain low-score outline, no halo.
    second->setError(true);
    auto [errorHalo, errorOutline] = probes(second);
    EXPECT_EQ(errorHalo.red(), 0);
    EXPECT_EQ(errorOutline.rgb(), QColor(0xFF5F5F).rgb());

    // Focused with an error: the red halo at 30 % of the outline's alpha.
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    ASSERT_TRUE(second->hasFocus());
    auto [redHalo, redOutline] = probes(second);
    EXPECT_NEAR(redHalo.red(), 77, 1);
    EXPECT_NEAR(redHalo.green(), 28, 1);
    EXPECT_EQ(redOutline.rgb(), QColor(0xFF5F5F).rgb());
    auto [firstHalo, firstOutline] = probes(first);
    EXPECT_EQ(firstHalo.red(), 0);

    // Typing still reaches the field.
    QTest::keyClicks(second, QStringLiteral("12"));
    EXPECT_EQ(second->text(), QStringLiteral("12"));
}
