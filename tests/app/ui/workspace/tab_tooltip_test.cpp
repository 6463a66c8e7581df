// The workspace header's later tabs offscreen: each is disabled, and the pointer resting on
// it (real QTest moves, Qt's own tooltip timer) shows the tooltip naming what is missing;
// moving off hides it. The program test under Xvfb sees the same tooltips drawn.
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/workspace/workspace_header.h"
#include "tests/app/ui/workspace/page_world.h"

#include <QToolTip>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TEST(WorkspaceTabTooltips, APointerOnADisabledTabShowsWhatIsMissing)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us", "gb"});
    ASSERT_TRUE(p.open(app, QSize(1280, 760)));
    WorkspaceHeader *header = p.page->header();
    const std::map<EWorkspaceTab, QString> missing = {
        {EWorkspaceTab::overview, "The app's overview is not in this version yet"},
    };
    QWidget *keywords = header->tabButton(EWorkspaceTab::keywords);
    ASSERT_NE(keywords, nullptr);
    for (const auto &[tab, text] : missing) {
        SCOPED_TRACE(enumName(tab).toStdString());
        SegmentTab *button = header->tabButton(tab);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseMove(button, button->rect().center());
        QString seen;
        EXPECT_TRUE(spinUntil([&] {
            seen = QToolTip::isVisible() ? QToolTip::text() : seen;
            return QToolTip::isVisible() && QToolTip::text() == text;
        })) << "shown: "
            << seen.toStdString();
        // The enabled tab beside has no tooltip: moving there hides this one.
        QTest::mouseMove(keywords, keywords->rect().center());
        EXPECT_TRUE(spinUntil([] { return !QToolTip::isVisible(); }));
    }
}

// The overview tab follows its offer both ways, on the strip already built.
TEST(WorkspaceTabTooltips, TheOverviewTabFollowsItsOffer)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us", "gb"});
    ASSERT_TRUE(p.open(app, QSize(1280, 760)));
    WorkspaceHeader *header = p.page->header();
    SegmentedChoice *strip = header->tabStrip();
    const std::vector<std::pair<bool, QString>> offers = {
        {true, QString()},
        {false, "The app's overview is not in this version yet"},
        {true, QString()},
    };
    for (const auto &[offered, tooltip] : offers) {
        SCOPED_TRACE(offered ? "offered" : "not offered");
        header->setOverviewOffered(offered);
        EXPECT_EQ(header->tabStrip(), strip);
        SegmentTab *button = header->tabButton(EWorkspaceTab::overview);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), offered);
        EXPECT_EQ(button->toolTip(), tooltip);
    }
}

} // namespace
