// The painted list of a card's one-line details: each line drawn in its colour where it
// stands, plain text, cut short to the width with the whole text as its tooltip.
#include "app/ui/drafts/card_line_list.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Whether some pixel of the rect is near the colour (text is antialiased).
bool holdsColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                90)
                return true;
        }
    return false;
}

struct Shown
{
    explicit Shown(int width)
    {
        list.setTitle({QStringLiteral("Changes (3)"), QColor(Qt::black)});
        list.setLines(lines);
        list.resize(width, list.sizeHint().height());
        list.show();
    }
    QImage image() { return list.grab().toImage().scaled(list.size()); }
    QString tooltipAt(int index)
    {
        QToolTip::hideText();
        const QPoint at = list.lineRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, list.mapToGlobal(at));
        QApplication::sendEvent(&list, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    const QList<CardLine> lines{{QStringLiteral("meal plan: name → gone"), QColor(220, 30, 30)},
                                {QStringLiteral("<b>recipes</b> & more: new in subtitle"), QColor(30, 170, 30)},
                                {QString(300, QLatin1Char('w')), QColor(30, 30, 220)}};
    CardLineList list;
};

TEST(CardLineList, DrawsEachLineInItsColourWhereItStands)
{
    Shown shown(400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.list));
    EXPECT_EQ(shown.list.height(), shown.list.lineRect(2).bottom() + 1) << "as tall as its lines";
    const QImage image = shown.image();
    for (int i = 0; i < shown.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect rect = shown.list.lineRect(i);
        EXPECT_GT(rect.top(), shown.list.lineRect(i - 1).bottom()) << "below the line before";
        EXPECT_TRUE(holdsColour(image, rect, shown.lines[i].colour));
        for (int other = 0; other < shown.lines.size(); ++other)
            if (other != i)
                EXPECT_FALSE(holdsColour(image, rect, shown.lines[other].colour)) << other;
    }
    EXPECT_TRUE(holdsColour(image, shown.list.lineRect(-1), Qt::black)) << "the title";
}

// A line that fits shows whole (markup and "&" as they are) and has no tooltip; one cut
// short ends in an ellipsis and tells its whole text.
TEST(CardLineList, CutsLongLinesShortWithTheirTextAsTooltip)
{
    Shown shown(400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.list));
    const struct
    {
        int index;
        bool cut;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        const QString text = shown.lines[c.index].text;
        const QString drawn = shown.list.shownText(c.index);
        EXPECT_EQ(drawn != text, c.cut);
        if (c.cut) {
            EXPECT_TRUE(drawn.endsWith(QChar(0x2026)));
            EXPECT_LE(shown.list.fontMetrics().horizontalAdvance(drawn), shown.list.width());
        }
        EXPECT_EQ(shown.tooltipAt(c.index), c.cut ? text : QString());
    }
    EXPECT_EQ(shown.list.accessibleName(), QStringLiteral("Changes (3)"));
    EXPECT_EQ(shown.list.accessibleDescription().split(QLatin1Char('\n')).size(), 3);
    EXPECT_TRUE(shown.list.accessibleDescription().contains(shown.lines[1].text));
}

// New lines repaint in place; another count of lines changes the height asked for.
TEST(CardLineList, AnotherCountOfLinesAsksForAnotherHeight)
{
    Shown shown(400);
    const int three = shown.list.sizeHint().height();
    shown.list.setLines({shown.lines[0]});
    EXPECT_LT(shown.list.sizeHint().height(), three);
    EXPECT_EQ(shown.list.sizeHint().height(), shown.list.lineRect(0).bottom() + 1);
}

} // namespace
} // namespace quorvel
