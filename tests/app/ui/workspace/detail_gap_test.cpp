// The keyword detail panel beside the heavy user's list (over it on a narrow page): it keeps
// its margin from the page's edges and its gap from the list's vertical scroll bar, and its own
// scrolled content stands clear of its scroll bar while it has one.
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "tests/app/ui/workspace/heavy_page_world.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QRect inPage(const QWidget *widget, const QWidget *page)
{
    return QRect(widget->mapTo(page, QPoint()), widget->size());
}

} // namespace

TEST(KeywordsPageDetail, ThePanelKeepsItsMarginsAndItsContentClearOfTheScrollBars)
{
    HeavyPageWorld p;
    ASSERT_TRUE(p.open(QSize(1400, 800)));
    HeavyPageWorld::click(p.keywords()->table()->lines().first());
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<KeywordDetailPanel *>(p.keywords()->detailPanel()) != nullptr; }));
    const struct
    {
        QSize size;
        bool floating; // the panel lies over the list
        bool panelScrolls; // the panel's content is taller than the panel
    } cases[] = {{{1400, 800}, false, true},
                 {{1200, 800}, false, true},
                 {{1000, 800}, false, true},
                 {{999, 800}, true, true},
                 {{1400, 2400}, false, false}};
    int listBarsBeside = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 × %2").arg(c.size.width()).arg(c.size.height()).toStdString());
        p.window.widget()->resize(c.size);
        ASSERT_TRUE(spinUntil([&] { return p.keywords()->width() == c.size.width(); }));
        p.settle();
        KeywordsPage *page = p.keywords();
        auto *panel = qobject_cast<KeywordDetailPanel *>(page->detailPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(spinUntil([&] {
            panel = qobject_cast<KeywordDetailPanel *>(page->detailPanel());
            return panel && panel->isFloating() == c.floating;
        }));

        // 16 from the page's top, right and bottom edges.
        const QRect panelBox = inPage(panel, page);
        EXPECT_EQ(panelBox.top(), KeywordsPage::panelMargin);
        EXPECT_EQ(page->width() - 1 - panelBox.right(), KeywordsPage::panelMargin);
        EXPECT_EQ(page->height() - 1 - panelBox.bottom(), KeywordsPage::panelMargin);
        EXPECT_EQ(panelBox.width(), c.floating ? KeywordsPage::floatingWidth : KeywordsPage::besideWidth);

        // The list's scroll bar ends the column's margin before the panel.
        const QScrollBar *listBar = page->table()->body()->verticalScrollBar();
        ASSERT_TRUE(listBar->isVisible());
        const QRect listBarBox = inPage(listBar, page);
        const QRect tableBox = inPage(page->table(), page);
        if (!c.floating && tableBox.contains(listBarBox)) { // a list wider than its view keeps its bar at its own end
            EXPECT_EQ(panelBox.left() - 1 - listBarBox.right(), KeywordsPage::panelMargin);
            ++listBarsBeside;
        }

        // The panel's own content stands clear of its scroll bar while it scrolls, and takes the
        // whole width while it does not.
        auto *scroll = panel->findChild<QScrollArea *>(QStringLiteral("bodyScroll"));
        ASSERT_NE(scroll, nullptr);
        const QScrollBar *bar = scroll->verticalScrollBar();
        ASSERT_EQ(bar->isVisible(), c.panelScrolls);
        const int contentEnd = c.panelScrolls ? inPage(bar, page).left() - 1 : inPage(scroll, page).right();
        for (const char *name : {"difficultyTile", "verdictBox", "historyBlock", "topApp1"}) {
            SCOPED_TRACE(name);
            QWidget *piece = panel->piece(QLatin1String(name));
            ASSERT_NE(piece, nullptr);
            const int gap = contentEnd - inPage(piece, page).right();
            EXPECT_EQ(gap, c.panelScrolls ? KeywordDetailPanel::scrollBarGap : 0);
        }
    }
    EXPECT_GT(listBarsBeside, 0);
}
