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

// The charts' state at an opening goes read, then kept or none: the strip stays while the
// tabs it shows stay, and is made anew, with or without the charts tab, when they change.
TEST(WorkspaceTabTooltips, TheStripIsMadeAgainOnlyWhenItsTabsChange)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us", "gb"});
    ASSERT_TRUE(p.open(app, QSize(1280, 760)));
    WorkspaceHeader *header = p.page->header();
    struct Step
    {
        EChartsState state;
        bool sameStrip;
        bool chartsTab;
    };
    const std::vector<Step> steps = {
        {EChartsState::read, true, true},  {EChartsState::kept, true, true},  {EChartsState::none, false, false},
        {EChartsState::none, true, false}, {EChartsState::kept, false, true},
    };
    p.controller->chartsState.set(EChartsState::read);
    for (const Step &step : steps) {
        SCOPED_TRACE(enumName(step.state).toStdString());
        const QPointer<SegmentedChoice> before = header->tabStrip();
        ASSERT_NE(before, nullptr);
        p.controller->chartsState.set(step.state);
        EXPECT_EQ(header->tabStrip() == before.data() && before, step.sameStrip);
        EXPECT_EQ(header->tabButton(EWorkspaceTab::charts) != nullptr, step.chartsTab);
        EXPECT_EQ(header->shownTabs(), p.controller->offeredTabs());
        EXPECT_EQ(header->tabStrip()->tabs().size(), p.controller->offeredTabs().size());
    }
}

} // namespace
