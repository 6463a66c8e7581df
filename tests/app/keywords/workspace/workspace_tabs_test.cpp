/*
 * Compares the whole list from workspaceTabsFor() with a table of app kinds, with and without
 * charts, so a missing tab and a changed order both fail. A row of the table reaches the test
 * through GetParam().
 */
#include "app/keywords/workspace/workspace_tabs.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Tab = EWorkspaceTab;

namespace {

struct TabsCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char *name;
    EAppKind kind;
    bool charts;
    QList<Tab> tabs;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TabsCase; failures
// then print the name instead of raw bytes.
void PrintTo(const TabsCase &c, std::ostream *os)
{
    *os << c.name;
}

class WorkspaceTabs : public testing::TestWithParam<TabsCase>
{};

TEST_P(WorkspaceTabs, OffersTheTabsOfItsKindInOrder)
{
    TrackedApp app;
    app.kind = GetParam().kind;
    EXPECT_EQ(workspaceTabsFor(app, GetParam().charts), GetParam().tabs);
}

// Charts come after rivals for an idea but before them for an app.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceTabs,
    testing::Values(TabsCase{"ideaWithoutCharts",
                             EAppKind::idea,
                             false,
                             {Tab::keywords, Tab::rivals, Tab::directions, Tab::drafts}},
                    TabsCase{"ideaWithCharts",
                             EAppKind::idea,
                             true,
                             {Tab::keywords, Tab::rivals, Tab::charts, Tab::directions, Tab::drafts}},
                    TabsCase{"appWithCharts",
                             EAppKind::mine,
                             true,
                             {Tab::overview, Tab::keywords, Tab::charts, Tab::rivals, Tab::listing, Tab::drafts}},
                    TabsCase{"competitorWithoutCharts",
                             EAppKind::competitor,
                             false,
                             {Tab::overview, Tab::keywords, Tab::rivals, Tab::listing, Tab::drafts}}),
    [](const testing::TestParamInfo<TabsCase> &info) { return std::string(info.param.name); });

} // namespace
