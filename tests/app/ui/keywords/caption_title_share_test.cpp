// The small pieces beside a number or a phrase: the source caption, the phrase's title
// line and the bar of shares.
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/number_caption.h"
#include "app/ui/keywords/phrase_title_row.h"
#include "app/ui/keywords/share_bar.h"
#include "app/ui/marks/placeholders.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QCoreApplication>
#include <QLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

TEST(CaptionTitleShare, ShareBarSegments)
{
    ThemedWindow window(false, false);
    const QColor red(200, 0, 0);
    const QColor green(0, 200, 0);
    const QColor blue(0, 0, 200);
    constexpr double width = 202;
    struct Case
    {
        const char *name;
        QList<double> weights;
        QList<QColor> colours;
        QList<qsizetype> drawn; // the weights drawn, -1 for the empty bar
        QList<double> widths;
    };
    const double gap = ShareBar::segmentGap;
    const Case cases[] = {
        {"one weight above 0 takes the whole width", {0, 0.25, 0}, {red, green, blue}, {1}, {width}},
        {"a tiny share still counts as a thousandth",
         {0.0004, 1},
         {red, green},
         {0, 1},
         {(width - gap) / 1001, (width - gap) * 1000 / 1001}},
        {"weights past the colours are left out",
         {0.5, 0.5, 0.9},
         {red, green},
         {0, 1},
         {(width - gap) / 2, (width - gap) / 2}},
        {"no weight above 0: one piece of the selected fill", {0, -0.2}, {red, green}, {-1}, {width}},
        {"no weights", {}, {}, {-1}, {width}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShareBar bar(c.weights, c.colours, window.widget());
        const QList<ShareBar::Segment> segments = bar.segments(width);
        QList<qsizetype> drawn;
        for (const ShareBar::Segment &segment : segments)
            drawn << segment.index;
        ASSERT_EQ(drawn, c.drawn);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            EXPECT_NEAR(segments[i].rect.width(), c.widths[i], 1e-9);
            const QColor expected = segments[i].index < 0 ? paletteSelectedFill(&bar) : c.colours[segments[i].index];
            EXPECT_EQ(segments[i].colour, expected);
            if (i > 0) {
                EXPECT_NEAR(segments[i].rect.left(), segments[i - 1].rect.right() + gap, 1e-9);
            }
        }
        EXPECT_NEAR(segments.last().rect.right(), width, 1e-9);
    }
}

TEST(CaptionTitleShare, NumberCaptionIsSmallMutedAndAsTyped)
{
    ThemedWindow window(true, false);
    NumberCaption caption(QStringLiteral("<b>As</b> & Co"), window.widget());
    EXPECT_EQ(caption.text(), QStringLiteral("<b>As</b> & Co"));
    EXPECT_EQ(caption.colour(), paletteMuted(&caption));
    EXPECT_LT(caption.logicalFont().pixelSize(), 12);
}

TEST(CaptionTitleShare, PhraseTitleRowPieces)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemedWindow window(dark, false);
        struct Case
        {
            const char *name;
            PhraseTitleRow::Look look;
            bool trailing;
        };
        const Case cases[] = {
            {"dot, title, badge, trailing and subtitle",
             {"chess clock", EListingSpot::name, EStore::appStore, false, true, "chess timer"},
             true},
            {"dimmed, no dot, nothing after it",
             {"<b>chess</b> & go", std::nullopt, EStore::googlePlay, true, false, std::nullopt},
             false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            auto *trailing = c.trailing ? new QWidget : nullptr;
            if (trailing)
                trailing->setFixedSize(20, 12);
            PhraseTitleRow row(c.look, trailing, window.widget());
            row.resize(row.sizeHint());
            row.layout()->activate();
            EXPECT_EQ(row.spotDot() != nullptr, c.look.spot.has_value());
            if (row.spotDot()) {
                EXPECT_EQ(row.spotDot()->spot(), *c.look.spot);
            }
            EXPECT_EQ(row.title()->text(), c.look.title);
            EXPECT_EQ(row.title()->colour(), c.look.dimmed ? paletteTextSecondary(&row) : paletteText(&row));
            EXPECT_EQ(row.badge() != nullptr, c.look.badge);
            EXPECT_EQ(row.subtitle() != nullptr, c.look.subtitle.has_value());
            if (row.subtitle()) {
                EXPECT_EQ(row.subtitle()->text(), *c.look.subtitle);
                EXPECT_GT(row.subtitle()->y(), row.title()->y());
            }
            if (trailing) {
                EXPECT_EQ(trailing->parentWidget(), &row);
                EXPECT_GT(trailing->x(), row.badge()->x());
            }
        }
    }
}

TEST(CaptionTitleShare, ALongPhraseTitleGivesWayToTheTrailingPiece)
{
    ThemedWindow window(false, false);
    auto *trailing = new QWidget;
    trailing->setFixedSize(30, 12);
    PhraseTitleRow row({QString(200, QLatin1Char('w')), EListingSpot::spread, EStore::appStore, false, true, {}},
                       trailing, window.widget());
    row.resize(240, row.sizeHint().height());
    ASSERT_TRUE(window.show(QSize(300, 80)));
    row.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(row.title()->shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(trailing->geometry().right(), row.width() - 1);
    EXPECT_EQ(trailing->width(), 30);
    EXPECT_GE(row.badge()->x(), row.title()->geometry().right());
}

} // namespace
