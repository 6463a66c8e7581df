// The heavy user's page with rows picked by the table's header box: the count the picked bar
// reads, and what the chat's screen context is told (the first 50 picked keywords in the
// order the lines show them, the count, the market), on the keywords tab and on another.
#include "app/core/services/core_holders.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/workspace/workspace_header.h"
#include "tests/app/ui/workspace/heavy_page_world.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The (phrase, market) keys of the rows in the order the table's lines show them.
QStringList displayedKeys(const HeavyPageWorld &p)
{
    QHash<QString, const KeywordRow *> byUid;
    for (const KeywordRow &row : p.controller->keywords().shownRows())
        byUid.insert(row.keyword.uid, &row);
    QStringList keys;
    for (const QString &uid : p.keywords()->table()->entries().shownKeyOrder)
        if (const KeywordRow *row = byUid.value(uid))
            keys << phraseMarketKey(row->keyword.phrase, row->keyword.marketCode);
    return keys;
}

TEST(KeywordsPagePicks, TheHeaderBoxPicksTheShownRowsAndTheChatIsToldTheirFirstFifty)
{
    HeavyPageWorld p;
    ASSERT_TRUE(p.open());
    auto &holder = p.w.container->resolve<ScreenContextHolder>();

    // Every market: the screen context has no market.
    p.settle();
    EXPECT_EQ(holder.context().value().marketCode, std::nullopt);
    EXPECT_EQ(holder.context().value().section, "keywords");

    // A search leaving the 120 shown "recipe" rows of us, and its other order: by keyword.
    p.click(p.page->header()->marketChip("us"));
    QTest::keyClicks(p.keywords()->searchField(), "recipe");
    p.settle();
    ASSERT_EQ(p.controller->keywords().shownRows().size(), 120u);
    EXPECT_EQ(holder.context().value().marketCode, "us");
    EXPECT_EQ(holder.context().value().pickedCount, 0);

    ASSERT_NE(p.keywords()->table()->pickAllBox(), nullptr);
    p.click(p.keywords()->table()->pickAllBox());
    p.settle();
    EXPECT_EQ(p.controller->keywords().pickedRows().size(), 120);
    auto *footer = qobject_cast<KeywordsFooter *>(p.keywords()->footer());
    ASSERT_NE(footer, nullptr);
    ASSERT_NE(footer->pickedBar(), nullptr);
    EXPECT_TRUE(footer->pickedBar()->isVisible());
    EXPECT_EQ(footer->pickedBar()->countText(), "120 keywords picked");
    EXPECT_EQ(p.keywords()->table()->pickAllBox()->value(), std::optional<bool>(true));

    const ScreenContext picked = holder.context().value();
    EXPECT_EQ(picked.pickedCount, 120);
    EXPECT_EQ(picked.pickedKeywords, displayedKeys(p).mid(0, 50));
    EXPECT_EQ(picked.marketCode, "us");
    EXPECT_EQ(picked.section, "keywords");

    // Another tab (its button is off until that page is built): no picks, the selected market.
    p.controller->selectTab(EWorkspaceTab::rivals);
    p.settle();
    const ScreenContext rivals = holder.context().value();
    EXPECT_EQ(rivals.section, "rivals");
    EXPECT_TRUE(rivals.pickedKeywords.isEmpty());
    EXPECT_EQ(rivals.pickedCount, 0);
    EXPECT_EQ(rivals.marketCode, "us");

    // Back on keywords in every market: the picks again, and no market; on rivals the
    // selected one.
    p.controller->selectTab(EWorkspaceTab::keywords);
    p.click(p.page->header()->allMarketsChip());
    p.settle();
    EXPECT_EQ(holder.context().value().marketCode, std::nullopt);
    EXPECT_EQ(holder.context().value().pickedCount, int(p.controller->keywords().pickedRows().size()));
    p.controller->selectTab(EWorkspaceTab::rivals);
    p.settle();
    EXPECT_EQ(holder.context().value().marketCode, "us");
    EXPECT_EQ(holder.context().value().pickedCount, 0);
}

} // namespace
