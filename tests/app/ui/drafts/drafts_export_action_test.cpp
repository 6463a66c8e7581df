// The export button's action over the real draft store: the plan it hands to the dialog,
// and no dialog when the plan cannot be made or the page is gone.

#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/ui/drafts/drafts_export_action.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;

struct ExportAction : ::testing::Test
{
    // Call this first in a test, with at least one market. Only markets[0] gets a stored draft and
    // is selected; the others are tracked without one.
    void open(const QStringList &markets)
    {
        app = w.addApp(QStringLiteral("app"), markets);
        w.save(test::pageDraft(app.id, markets[0]));
        workspace = w.openWorkspace(app);
        workspace->selectMarket(markets[0]);
        page = w.openPage(workspace);
    }
    // The page goes before the workspace it was opened on. The checks cover a test that ends
    // before open() has set them.
    void TearDown() override
    {
        if (page)
            page->dispose();
        if (workspace)
            workspace->dispose();
    }
    // Stands in for the real dialog: it records each plan, so the size of plans tells how often a
    // dialog would have opened. It captures the fixture and must not outlive it.
    ExportDialogOpener opener()
    {
        return [this](QWidget *over, const ChosenExportPlan &plan) {
            EXPECT_EQ(over, &host);
            plans.push_back(plan);
        };
    }

    test::DraftsPageWorld w;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<DraftsPageController> page;
    QWidget host;
    std::vector<ChosenExportPlan> plans;
};

TEST_F(ExportAction, HandsThePlanOfTheChosenVariantsToTheDialog)
{
    const QString other = test::marketOfAnotherLanguage(QStringLiteral("us"));
    open({QStringLiteral("us"), other});
    awaitTask(chooseVariant(w.container->resolve<DraftStore>(), *page->draft.value(), QStringLiteral("v3")));

    awaitTask(openExportDialog(page.get(), &host, opener()));
    ASSERT_EQ(plans.size(), 1u);
    const ChosenExportPlan &plan = plans[0];
    EXPECT_EQ(plan.store, EStore::appStore);
    // The second market never got a draft, so it comes back as unchosen and forms no group.
    EXPECT_EQ(plan.unchosen, QStringList{other});
    ASSERT_EQ(plan.groups.size(), 1u);
    ASSERT_EQ(plan.groups[0].options.size(), 1u);
    EXPECT_EQ(plan.groups[0].options[0].variant.id, QStringLiteral("v3"));
    EXPECT_EQ(plan.groups[0].options[0].markets, QStringList{QStringLiteral("us")});
}

TEST_F(ExportAction, OpensNoDialogWithoutAPlanOrAPage)
{
    open({QStringLiteral("us"), QStringLiteral("de")});
    // A stored draft of another language whose payload does not read.
    DBProposalItem row = draftRowOf(test::pageDraft(app.id, QStringLiteral("de")));
    // An array that is never closed is not valid JSON, so the stored row exists but cannot be
    // read.
    row.payload = QStringLiteral("[not a draft");
    w.container->resolve<LocalDatabase>().run([row](SqliteSession &s) { s.upsertRow(row); }).waitForFinished();
    // Drops earlier notices, so that the single one expected below comes from the export.
    w.notices.clear();
    awaitTask(openExportDialog(page.get(), &host, opener()));
    EXPECT_TRUE(plans.empty());
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].kind, NoticeKind::error);

    w.container->resolve<LocalDatabase>()
        .run([](SqliteSession &s) {
            s.execute(QStringLiteral("DELETE FROM d_b_proposal_items WHERE market_code = 'de'"));
        })
        .waitForFinished();
    // With the bad row deleted a plan can be made, so only the missing host keeps the dialog away
    // here. The same call with a host then yields exactly one plan, which shows that the row was
    // no longer the obstacle.
    awaitTask(openExportDialog(page.get(), nullptr, opener()));
    EXPECT_TRUE(plans.empty());
    awaitTask(openExportDialog(page.get(), &host, opener()));
    EXPECT_EQ(plans.size(), 1u);
}

} // namespace
} // namespace quorvel
