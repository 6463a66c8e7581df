// The board's rows in a themed window over the real container: each app's icon in its
// box, ringed and tinted in the open app's or a competitor's colour (pixel probes), its
// card menu opened by a real click on the row, and names no row can hold (very long,
// right-to-left, emoji, no card, no icon) drawn inside the row with the whole name in
// its hint.
#include "tests/app/ui/charts/charts_window.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/charts/charts_page.h"
#include "app/ui/charts/charts_tab_rows.h"
#include "app/ui/core/theme_scope.h"
#include "tests/app/ui/controls/menu_probes.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/qstring_printer.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const ChartRef usFree{QStringLiteral("us"), QStringLiteral("6000"), EChartKind::free};

struct BoardRows : ChartsTabWindow
{
    ChartBoardList *open(const std::vector<QStringList> &readings, const std::vector<AppCard> &cards,
                         const QStringList &followed, bool dark = false)
    {
        app = {};
        return ChartsTabWindow::open(usFree, readings, cards, followed, dark);
    }

    // The row's point in the window's picture.
    QRgb pixel(const QWidget *row, QPoint at) { return window->pixelOf(row, at); }
};

} // namespace

TEST_F(BoardRows, EachAppsIconIsRingedAndTintedInItsStandingsColour)
{
    for (const bool dark : {false, true}) {
        ChartBoardList *list =
            open({{"x1", "own", "r1"}},
                 {namedCard("x1", "Plain app"), namedCard("own", "Own app"), namedCard("r1", "Followed app")},
                 {QStringLiteral("r1")}, dark);
        ASSERT_NE(list, nullptr);
        ChartBoardRow *plain = list->row(0);
        ChartBoardRow *own = list->row(1);
        ChartBoardRow *rival = list->row(2);
        ASSERT_TRUE(spinUntil([&] { return list->row(2) && list->row(2)->isVisible(); }));
        const auto ringAt = [](const ChartBoardRow *row) {
            return QPoint(row->iconRect().center().x(), row->iconRect().top() + 1);
        };
        // Beside the icon box, inside the row's rounded box: the tint (or nothing).
        const auto tintAt = [](const ChartBoardRow *row) {
            return QPoint(row->iconRect().left() - 4, row->height() / 2);
        };
        const QRgb ground = pixel(plain, tintAt(plain));
        EXPECT_TRUE(nearColour(pixel(own, ringAt(own)), paletteScoreHigh(own).rgb(), 6))
            << colourText(pixel(own, ringAt(own))).toStdString();
        EXPECT_TRUE(nearColour(pixel(rival, ringAt(rival)), paletteScoreMid(rival).rgb(), 6))
            << colourText(pixel(rival, ringAt(rival))).toStdString();
        EXPECT_TRUE(nearColour(pixel(plain, ringAt(plain)), ground, 2)) << "another app's box has no ring";
        QColor high = paletteScoreHigh(own);
        high.setAlphaF(0.14);
        EXPECT_TRUE(nearColour(pixel(own, tintAt(own)), over(high.rgba(), ground), 4))
            << colourText(pixel(own, tintAt(own))).toStdString();
        QColor mid = paletteScoreMid(rival);
        mid.setAlphaF(0.14);
        EXPECT_TRUE(nearColour(pixel(rival, tintAt(rival)), over(mid.rgba(), ground), 4));
        // The generic icon stands in the box of an app without an icon address.
        const QImage shot = window->grab();
        int inked = 0;
        const QRect box(plain->mapTo(window->widget(), plain->iconRect().topLeft()), plain->iconRect().size());
        for (int y = box.top() + 6; y < box.bottom() - 6; ++y)
            for (int x = box.left() + 6; x < box.right() - 6; ++x)
                inked += shot.pixel(x, y) != ground;
        EXPECT_GT(inked, 20) << "no icon drawn in the box";
        saveShot(shot, dark ? QStringLiteral("board_rows_dark") : QStringLiteral("board_rows_light"));
        window.reset();
    }
}

TEST_F(BoardRows, AClickOnARowOpensItsAppsCardMenuUnderIt)
{
    ChartBoardList *list =
        open({{"x1", "own", "r1"}},
             {namedCard("x1", "Plain app"), namedCard("own", "Own app"), namedCard("r1", "Followed app")},
             {QStringLiteral("r1")});
    ASSERT_NE(list, nullptr);
    const auto &common = texts::currentTranslations().common();
    struct Case
    {
        int row;
        QString offered;
        QString notOffered;
    };
    for (const Case &c : {Case{0, common.follow(), common.unfollow()}, Case{2, common.unfollow(), common.follow()}}) {
        ASSERT_TRUE(clickInWindowOnceShown(list->rowMenu(c.row)));
        ASSERT_TRUE(spinUntil([&] { return !openMenuLines(window->widget()).isEmpty(); }));
        const QStringList lines = openMenuLines(window->widget());
        EXPECT_TRUE(lines.contains(c.offered)) << lines.join(", ").toStdString();
        EXPECT_FALSE(lines.contains(c.notOffered));
        // The menu opens under the row it belongs to.
        MenuLayer *menu = MenuLayer::openIn(window->widget());
        const QRect row(list->rowMenu(c.row)->mapTo(window->widget(), QPoint(0, 0)), list->rowMenu(c.row)->size());
        const QRect body = menu->menuRect();
        EXPECT_GE(body.top(), row.bottom() - 2) << "menu at " << body.top() << ", row ends at " << row.bottom();
        saveShot(window->grab(), QStringLiteral("board_row_menu_%1").arg(c.row));
        QTest::keyClick(window->widget()->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window->widget()) == nullptr; }));
    }
}

TEST_F(BoardRows, NamesNoRowCanHoldAreDrawnInsideItWithTheWholeNameInTheHint)
{
    const QString huge = QString(QStringLiteral("Verylongname ")).repeated(770).left(10000);
    const QString rightToLeft = QStringLiteral("تطبيق الملاحظات اليومية للمحترفين والطلاب في كل مكان");
    const QString emoji = QStringLiteral(
        "📒🔥✨ Notes 👩‍👩‍👧‍👦 🇺🇸🇩🇪 Pro 🚀🚀🚀🚀🚀🚀🚀🚀");
    // One reading only: the chart read on one day.
    ChartBoardList *list = open({{"huge", "rtl", "emoji", "unread", "own"}},
                                {namedCard("huge", huge), namedCard("rtl", rightToLeft), namedCard("emoji", emoji),
                                 namedCard("own", QStringLiteral("Own app"))},
                                {});
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(spinUntil([&] { return list->row(4) && list->row(4)->isVisible(); }));
    EXPECT_EQ(page->boardPanel()->dayLine()->text(),
              texts::currentTranslations().charts().board().asOf({QStringLiteral("10 Mar")}));
    window->grab(); // every row painted
    struct Case
    {
        int row;
        QString name;
    };
    for (const Case &c : {Case{0, huge}, Case{1, rightToLeft}, Case{2, emoji}, Case{3, QStringLiteral("unread")}}) {
        ChartBoardRow *row = list->row(c.row);
        ASSERT_FALSE(row->drawnLabels().empty()) << c.row;
        const DrawnLabel &name = row->drawnLabels().front();
        EXPECT_EQ(name.text, c.name) << c.row;
        EXPECT_TRUE(row->textRect().contains(name.box)) << c.row;
        EXPECT_TRUE(row->rect().contains(row->textRect())) << c.row;
        for (const DrawnLabel &drawn : row->drawnLabels()) {
            EXPECT_LE(drawn.widest, drawn.box.width()) << c.row;
            // Cut or whole, the hint holds the whole text.
            if (!showsWholeText(drawn.lines, drawn.text))
                EXPECT_TRUE(drawn.tooltip.contains(drawn.text)) << c.row;
        }
        EXPECT_TRUE(list->rowMenu(c.row)->inputs().tooltip.startsWith(c.name)) << c.row;
        // The days in the chart read once.
        EXPECT_TRUE(row->hintText().endsWith(texts::currentTranslations().charts().daysInHint({1, 1}))) << c.row;
    }
    EXPECT_FALSE(showsWholeText(list->row(0)->drawnLabels().front().lines, huge));
    // A card never read shows its store id, with no subtitle.
    EXPECT_TRUE(list->row(3)->subtitle().isEmpty());
    saveShot(window->grab(), QStringLiteral("board_rows_bad_names"));
}
