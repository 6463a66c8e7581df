// Stock widgets under the app's style, rendered offscreen and probed.
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// `style` is declared before `window`, so the window and the children it owns are destroyed while
// the style they point to still exists. Qt does not pass a widget's style on to its children, so
// each test also sets it on the widgets it adds.
struct StyledWindow
{
    AppStyle style;
    QWidget window;
    explicit StyledWindow(bool dark)
    {
        ThemeScope::install(&window, buildAppTheme(dark, false));
        window.setStyle(&style);
    }
    ~StyledWindow() { window.setStyle(nullptr); }
    // Renders the window together with its children. The tests probe the image in window
    // coordinates, which are image pixels only at a device pixel ratio of 1.
    QImage shot() { return window.grab().toImage(); }
};

// Only the corner is mapped: going from a child to its window is a plain shift, so the size stays
// as it is.
QRect rectIn(QWidget *window, QWidget *w, QRect r)
{
    return QRect(w->mapTo(window, r.topLeft()), r.size());
}

} // namespace

TEST(AppStyle, CheckBoxesFilledWhenOnOutlinedWhenOff)
{
    StyledWindow w(false);
    auto *layout = new QVBoxLayout(&w.window);
    auto *on = new QCheckBox(QStringLiteral("on"));
    auto *off = new QCheckBox(QStringLiteral("off"));
    on->setStyle(&w.style);
    off->setStyle(&w.style);
    on->setChecked(true);
    layout->addWidget(on);
    layout->addWidget(off);
    w.window.resize(200, 100);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // The style answers in the coordinates of the option's rectangle, which initFrom takes from
    // `on`, so the layout must be done by now. The same indicator rectangle serves for `off`
    // below, which holds while the layout gives both boxes the same height.
    QStyleOptionButton option;
    option.initFrom(on);
    const QRect indicator = w.style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, on);
    EXPECT_EQ(indicator.size(), QSize(16, 16));
    const QImage shot = w.shot();
    const QRect onBox = rectIn(&w.window, on, indicator);
    const QRect offBox = rectIn(&w.window, off, indicator);
    // On: the inverted fill (#1C1C1C in light plain) near a corner, off the check mark.
    EXPECT_EQ(shot.pixel(onBox.left() + 3, onBox.top() + 3), 0xFF1C1C1Cu);
    // Off: the inside is the page, the edge the muted colour.
    EXPECT_EQ(shot.pixel(offBox.center()), 0xFFFFFFFFu);
    // One pixel in from the left, half-way down, lies on the outline. The page is 255, so a red
    // below 230 means that an outline was drawn.
    const QColor edge(shot.pixel(offBox.left() + 1, offBox.center().y()));
    EXPECT_LT(edge.red(), 230);
    EXPECT_EQ(on->cursor().shape(), Qt::PointingHandCursor);
}

TEST(AppStyle, ScrollBarsAreThinThumbsInTheBorderColour)
{
    StyledWindow w(true);
    auto *bar = new QScrollBar(Qt::Vertical, &w.window);
    bar->setStyle(&w.style);
    bar->setRange(0, 100);
    // The thumb takes page / (range + page) of the bar: 100 / 200 of 200 pixels. With the bar at y
    // 10 it covers 10 to 110, so the probe at y 50 hits the thumb and the one at 170 the bare
    // track.
    bar->setPageStep(100);
    bar->setGeometry(10, 10, bar->sizeHint().width(), 200);
    EXPECT_EQ(bar->sizeHint().width(), 6);
    w.window.resize(100, 240);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QImage shot = w.shot();
    // Half the range is one page: the thumb covers the top half. White at 23/255 over black.
    EXPECT_EQ(shot.pixel(13, 50), qRgb(23, 23, 23));
    EXPECT_EQ(shot.pixel(13, 170), qRgb(0, 0, 0));
}

// A long thumb is drawn in pieces (round ends and a plain middle): it must look as the one
// rounded shape, across and along, in both themes.
TEST(AppStyle, LongThumbsLookAsOneRoundedShape)
{
    for (const bool dark : {false, true})
        for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
            StyledWindow w(dark);
            auto *bar = new QScrollBar(orientation, &w.window);
            bar->setStyle(&w.style);
            bar->setRange(0, 300);
            bar->setPageStep(200);
            bar->setValue(77);
            const QSize size = orientation == Qt::Vertical ? QSize(6, 500) : QSize(500, 6);
            bar->resize(size);
            // The bar is never shown, so the option its own painting would use is filled in by
            // hand. The resize has to come first, as initFrom copies the widget's rectangle.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = orientation;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.pageStep = bar->pageStep();
            option.sliderPosition = bar->value();
            option.sliderValue = bar->value();
            option.subControls = QStyle::SC_All;
            // A page of 200 over a range of 300 gives 200 / 500 of the 500 pixels, a thumb 200
            // long. The assert keeps the case a long thumb if the numbers above change.
            const QRect thumb = w.style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            ASSERT_GE(std::max(thumb.width(), thumb.height()), 200);
            QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
            // An opaque ground that is neither black nor white. The dark theme's thumb is
            // translucent, so pieces that overlapped would blend twice there and differ from the
            // single shape.
            drawn.fill(qRgb(10, 20, 30));
            QImage shape = drawn;
            {
                QPainter painter(&drawn);
                w.style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, bar);
            }
            {
                QPainter painter(&shape);
                painter.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                path.addRoundedRect(QRectF(thumb), 3, 3);
                painter.fillPath(path, paletteBorder(bar));
            }
            EXPECT_EQ(drawn, shape) << (dark ? "dark " : "light ") << (orientation == Qt::Vertical ? "down" : "across");
            // Two blank images would also be equal, so this checks that a thumb was painted at
            // all.
            EXPECT_NE(drawn.pixel(thumb.center()), qRgb(10, 20, 30));
        }
}

TEST(AppStyle, SelectedListRowsTakeTheSelectedFill)
{
    StyledWindow w(true);
    auto *list = new QListWidget(&w.window);
    list->setStyle(&w.style);
    list->setFrameShape(QFrame::NoFrame);
    list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // In the list's default single-selection mode, making a row current also selects it.
    list->setCurrentRow(1);
    list->setGeometry(0, 0, 200, 150);
    w.window.resize(200, 150);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QImage shot = w.shot();
    const QRect selected = list->visualItemRect(list->item(1));
    const QRect plain = list->visualItemRect(list->item(2));
    // Near the right end of the row, away from the text at its left. Item rectangles are in the
    // viewport's coordinates, hence the mapping from the viewport and not from the list.
    const QPoint inSelected = list->viewport()->mapTo(&w.window, QPoint(selected.right() - 12, selected.center().y()));
    const QPoint inPlain = list->viewport()->mapTo(&w.window, QPoint(plain.right() - 12, plain.center().y()));
    // The selected fill, white at 23/255, over the list's surface (#161616).
    const int expected = 0x16 + (255 - 0x16) * 23 / 255;
    // The expected red is 22 + 233 * 23 / 255 = 43 in whole numbers; the tolerance of 1 allows for
    // the blend's own rounding.
    EXPECT_NEAR(qRed(shot.pixel(inSelected)), expected, 1);
    EXPECT_EQ(qRed(shot.pixel(inPlain)), 0x16);
}

TEST(AppStyle, FramelessEditsKeepTheirOwnGround)
{
    StyledWindow w(true);
    auto *framed = new QLineEdit(&w.window);
    auto *frameless = new QLineEdit(&w.window);
    frameless->setFrame(false);
    for (QLineEdit *edit : {framed, frameless}) {
        edit->setStyle(&w.style);
        edit->resize(160, 32);
    }
    // Both edits are 160 by 32, so the probes at (80, 16) and (80, 66) are their centres.
    frameless->move(0, 50);
    w.window.resize(200, 100);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    const QImage shot = w.shot();
    // The framed edit is filled with the plain fill: white at 22/255 over the black page.
    EXPECT_EQ(qRed(shot.pixel(80, 16)), 22);
    EXPECT_EQ(qRed(shot.pixel(80, 66)), 0);
}
