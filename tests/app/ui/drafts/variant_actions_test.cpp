// The actions of the variant cards over the real draft store: what they store, what they
// leave as it was, and what they say.

#include "app/core/settings/notice_service.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/drafts/variant_actions.h"

#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/support/await_task.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::awaitTask;

// Runs the variant actions on a draft saved in a test world and checks both sides: what the page
// controller holds and what the store returns when read again. SetUp keeps a strict order: the
// app, its saved draft, the workspace on the right market, then the page, which must already find
// the draft. Asynchronous steps are awaited to their end before the next check. Tests that look at
// messages clear the collected notices first, so that the first one belongs to the action under
// test.
struct VariantActions : ::testing::Test
{
    void SetUp() override
    {
        app = w.addApp(QStringLiteral("app"), {market});
        w.save(test::pageDraft(app.id, market));
        workspace = w.openWorkspace(app);
        workspace->selectMarket(market);
        page = w.openPage(workspace);
        ASSERT_TRUE(page->draft.value());
    }
    void TearDown() override
    {
        // The page was opened on the workspace, so it is disposed before it.
        page->dispose();
        workspace->dispose();
    }
    std::optional<ListingDraft> stored()
    {
        // Each call reads the store again, so a check sees what was saved and not the page's copy.
        // It is empty when no draft is found, and the tests dereference it without asking.
        return awaitTask(w.container->resolve<DraftStore>().readSavedDraft(app.id, market));
    }

    // Declared first and therefore destroyed last, after the controllers that were opened in it.
    test::DraftsPageWorld w;
    QString market = QStringLiteral("us");
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::shared_ptr<DraftsPageController> page;
};

TEST_F(VariantActions, ChooseAndClearTheVariantToExport)
{
    // Clearing comes last on purpose: the failing choice below then starts from no stored choice,
    // and nullopt afterwards shows that it wrote nothing.
    const std::vector<std::optional<QString>> steps = {QStringLiteral("v2"), QStringLiteral("v3"), std::nullopt};
    for (const std::optional<QString> &id : steps) {
        SCOPED_TRACE(id.value_or(QStringLiteral("none")).toStdString());
        EXPECT_TRUE(awaitTask(chooseVariantForExport(page.get(), id)));
        EXPECT_EQ(page->draft.value()->chosen, id);
        EXPECT_EQ(stored()->chosen, id);
    }
    // A variant another window removed: the missing-variant notice, the page reloaded.
    w.notices.clear();
    EXPECT_FALSE(awaitTask(chooseVariantForExport(page.get(), QStringLiteral("gone"))));
    EXPECT_EQ(stored()->chosen, std::nullopt);
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].text, texts::currentTranslations().errors().drafts().noVariant());
    EXPECT_EQ(w.notices[0].length, NoticeLength::longTime);
}

TEST_F(VariantActions, AChoiceOnADraftWrittenAnewFails)
{
    // The two drafts share the app and market and differ in creation time, by 600 seconds, and in
    // the critique text, which tells at the end which one the page shows.
    ListingDraft newer = test::pageDraft(app.id, market, QStringLiteral("newer"));
    newer.createdAt = newer.createdAt.addSecs(600);
    w.save(newer);
    // The page still shows the older draft until the store's news is delivered.
    page->draft.set(test::pageDraft(app.id, market));
    w.notices.clear();
    EXPECT_FALSE(awaitTask(chooseVariantForExport(page.get(), QStringLiteral("v1"))));
    EXPECT_EQ(stored()->chosen, std::nullopt);
    // Further notices may follow, so just the first is checked. After the refusal the page has
    // moved on to the newer draft.
    ASSERT_FALSE(w.notices.empty());
    EXPECT_EQ(w.notices[0].text, texts::currentTranslations().errors().drafts().changed());
    EXPECT_EQ(page->draft.value()->critique, QStringLiteral("newer"));
}

TEST_F(VariantActions, EditingWeighsTheTypedTextsAndStoresNothing)
{
    const DraftVariant second = page->draft.value()->variants[1];
    startVariantEdit(*page, second);
    EXPECT_EQ(page->editedVariant.value(), second);

    const QString longName = QStringLiteral("Habit Tracker: Daily Planner Pro"); // 32 code points
    // The texts come in the order name, subtitle, keywords, phrases, description. Name and
    // subtitle are kept as typed, spaces included; the phrases are split at commas, trimmed and
    // rid of empty parts, so " calm ,, focus " gives two; a description of blanks alone becomes
    // none.
    liveEditVariant(*page,
                    {longName, QStringLiteral(" Daily "), QStringLiteral("garden"), QStringLiteral(" calm ,, focus "),
                     QStringLiteral("  ")});
    ASSERT_TRUE(page->editedVariant.value());
    const DraftVariant &typed = *page->editedVariant.value();
    EXPECT_EQ(typed.name, longName);
    EXPECT_EQ(typed.subtitle, QStringLiteral(" Daily "));
    EXPECT_EQ(typed.descriptionPhrases, (QStringList{QStringLiteral("calm"), QStringLiteral("focus")}));
    EXPECT_EQ(typed.description, std::nullopt);
    EXPECT_TRUE(typed.edited);
    // The evaluation weighs the typed name: the App Store's name limit is broken.
    awaitTask(settledDraftEvaluation(page.get()));
    ASSERT_TRUE(page->evaluation.value());
    const VariantAssessment &assessment = page->evaluation.value()->variants.at(second.id);
    EXPECT_TRUE(hasViolation(assessment.findings));
    EXPECT_EQ(stored()->variants[1], second);

    cancelVariantEdit(*page);
    EXPECT_FALSE(page->editedVariant.value());
    awaitTask(settledDraftEvaluation(page.get()));
    EXPECT_FALSE(hasViolation(page->evaluation.value()->variants.at(second.id).findings));
    // Without an edit open, typing changes nothing.
    liveEditVariant(*page, {longName, {}, {}, {}, std::nullopt});
    EXPECT_FALSE(page->editedVariant.value());
}

TEST_F(VariantActions, CopyPutsTheTextOnTheClipboardAndSaysSo)
{
    const QString text = QStringLiteral("Habit Garden 🌱 & <b>\u05E9\u05DC\u05D5\u05DD</b>\nDaily planner");
    w.notices.clear();
    EXPECT_TRUE(copyVariantText(*page, text));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].text, texts::currentTranslations().drafts().copied());
    EXPECT_EQ(w.notices[0].kind, NoticeKind::plain);
}

TEST_F(VariantActions, TryingAVariantShowsItInTheListingTabAndLeavesTheDraft)
{
    workspace->selectTab(EWorkspaceTab::drafts);
    const DraftVariant third = page->draft.value()->variants[2];
    std::optional<ShownListingVariant> shown;
    std::optional<EWorkspaceTab> tabWhenShown;
    // The tab is noted inside the callback, which proves the order: the listing tab is already
    // selected when the variant is handed over.
    tryVariantInListing(*page, third, [&](ShownListingVariant variant) {
        shown = std::move(variant);
        tabWhenShown = workspace->tab.value();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->marketCode, market);
    EXPECT_EQ(shown->variant, third);
    EXPECT_EQ(tabWhenShown, EWorkspaceTab::listing);
    // The whole draft is compared, so a change to any of its compared parts would show, not just
    // one to the third variant.
    EXPECT_EQ(*stored(), test::pageDraft(app.id, market));
}

} // namespace
} // namespace quorvel
