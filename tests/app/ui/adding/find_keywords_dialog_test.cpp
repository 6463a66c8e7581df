// The find-keywords dialog over a shown window: what it offers and chooses first, the summary
// line, clicks and typing, and confirming without AI, where the no-AI question's three
// answers go on, stay, or open the settings page above the dialog, which comes back as it
// was once the page is closed.
#include "app/core/controllers/settings_controller.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/translation_settings.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_check_list.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/shell/settings_opener.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

// Without a smart connection these are the plain defaults. With one, three things are set
// together: the AI mode, a connection, and the smart role that points to it.
AppSettings settingsWithSmartAi(bool smart)
{
    AppSettings settings = defaultSettings();
    if (!smart)
        return settings;
    settings.aiMode = EAiMode::ai;
    // The smart role below finds this connection by its id, so "c1" must be the same in both
    // places.
    settings.aiConnections = {AiConnection{.id = "c1",
                                           .service = EAiService::openAi,
                                           .name = "Main",
                                           .address = {},
                                           .context = 0,
                                           .keySavedAt = std::nullopt}};
    settings.aiSmart = AiRoleChoice{.connectionId = "c1", .model = "gpt-test"};
    return settings;
}

// The order matters: the choice and the summary list sources as offered here, whatever order they
// were chosen in.
std::vector<ModuleSourceChoice> threeSources()
{
    return {{"ideas-a", "Ideas A"}, {"ideas-b", "Ideas B"}, {"ideas-c", "Ideas C"}};
}

// Runs the event loop until the condition holds, for up to 600 waits of 5 ms, about 3 seconds. The
// condition is asked again for the return value, so it must bear being called repeatedly.
bool spin(const std::function<bool()> &done)
{
    for (int i = 0; i < 600 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

// The widget must exist and be laid out, since the point comes from its size. A check box 300 wide
// and 24 high is clicked at (8, 12); its centre could lie beyond the text, where a click does
// nothing.
void click(QWidget *widget)
{
    // A check box takes clicks on its box and text only: near its start.
    const bool box = qobject_cast<QCheckBox *>(widget) != nullptr;
    QTest::mouseClick(widget, Qt::LeftButton, {}, box ? QPoint(8, widget->height() / 2) : widget->rect().center());
}

// The tests use this to tell which of several stacked dialogs is on top, comparing it by pointer
// with a layer they already know.
OverlayLayer *topLayer(QWidget *window)
{
    return AppOverlay::of(window)->topModalLayer();
}

// The settings of a real store over a preferences file in a private home, held where a
// root would hold them.
struct SettingsRoot
{
    // Builds from the bottom up: preferences from the file, the store over them, the use cases
    // over both, then the controller in the container. It must exist before showFindKeywordsDialog
    // is called, which gets only the window and its options and no settings.
    explicit SettingsRoot(QWidget *window)
    {
        preferences = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
        store = std::make_unique<SettingsStore>(preferences, &notices);
        useCases = std::make_unique<SettingsAndPreferences>(*store, *preferences);
        container->add<SettingsController>(std::make_shared<SettingsController>(*useCases));
        // Ties the container to the window, so that widgets inside it can look up their services.
        ServiceScope::install(window, container);
    }
    // Returns only after the save has finished and the posted events are delivered, so a test can
    // check the dialog's reaction on the very next line.
    void save(const AppSettings &settings)
    {
        quorvel::test::awaitTask(store->saveSettings(settings));
        QCoreApplication::sendPostedEvents();
    }

    // Declared first and so destroyed last: the directory stays until the members working on its
    // file are gone. The other members follow in the order in which they need each other.
    quorvel::test::ScopedHome home;
    NoticeService notices;
    std::shared_ptr<PreferencesAccess> preferences;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<SettingsAndPreferences> useCases;
    std::shared_ptr<ServiceContainer> container = std::make_shared<ServiceContainer>();
};

// The dialog's outcome, kept once it completes.
struct Outcome
{
    // Kept apart from the choice because a dismissed dialog also gives no choice. Without the
    // flag, "closed with nothing" and "still open" would look the same.
    bool done = false;
    std::optional<FindKeywordsChoice> choice;
};

// Starts at once, so the dialog is already the top layer when this returns, and goes on after the
// caller drops the task. The outcome is shared, so a test that ends early does not leave the
// coroutine writing into a dead object.
QCoro::Task<void> keep(QCoro::Task<std::optional<FindKeywordsChoice>> task, std::shared_ptr<Outcome> outcome)
{
    outcome->choice = co_await std::move(task);
    // Set last, so whoever sees it set finds the choice already stored.
    outcome->done = true;
}

// The translation settings are one instance for the whole process. They are reset on both sides of
// a test because the expected texts are English and other tests must not inherit changes.
class FindKeywordsDialogTest : public testing::Test
{
protected:
    FindKeywordsDialogTest() { texts::TranslationSettings::instance().reset(); }
    ~FindKeywordsDialogTest() override { texts::TranslationSettings::instance().reset(); }
};

} // namespace

// The summary is a plain function of its input, so the wording is checked here without a window;
// the other tests only check that the dialog feeds it properly.
TEST_F(FindKeywordsDialogTest, SummaryLineTable)
{
    struct Case
    {
        const char *name;
        FindKeywordsSummaryInput input;
        QString expected;
    };
    const QStringList five = {"us", "de", "fr", "jp", "gb"};
    // Markets follow the offered order and only three are named: gb, jp, fr, us gives United
    // States, France, Japan and 1 more. A steer may take 60 characters. 58 letters and two emoji
    // make 62 units, and a cut at 59 would split the first emoji's pair, so 58 letters and "…"
    // remain. Without smart AI the hints, steer and brands are left out.
    const std::vector<Case> cases = {
        {"no market", {.offered = five}, "Choose at least one country"},
        {"one market", {.offered = five, .chosenMarkets = {"de"}}, "Country: Germany"},
        {"three in offered order",
         {.offered = five, .chosenMarkets = {"fr", "us", "de"}},
         "Countries (3): United States, Germany, France"},
        {"four: three names and one more",
         {.offered = five, .chosenMarkets = {"gb", "jp", "fr", "us"}},
         "Countries (4): United States, France, Japan and 1 more"},
        {"not offered markets do not count",
         {.offered = {"us"}, .chosenMarkets = {"us", "de"}},
         "Country: United States"},
        {"AI: hints, trimmed steer, brands",
         {.offered = five,
          .chosenMarkets = {"us"},
          .smartAi = true,
          .useHints = true,
          .seedText = "  for students ",
          .brands = {.own = false, .others = true}},
         "Country: United States · AI ideas confirmed by the store · steer: “for students” · without your brand · "
         "with competitor brands"},
        {"AI: without hints, blank steer, own brand kept",
         {.offered = five,
          .chosenMarkets = {"us"},
          .smartAi = true,
          .useHints = false,
          .seedText = "   ",
          .brands = {.own = true, .others = false}},
         "Country: United States · with phrases the store does not suggest"},
        {"AI: an idea never leaves its brand out",
         {.offered = five, .chosenMarkets = {"us"}, .smartAi = true, .isIdea = true, .brands = {false, false}},
         "Country: United States · AI ideas confirmed by the store"},
        {"no AI: only markets and sources",
         {.offered = five,
          .chosenMarkets = {"us"},
          .smartAi = false,
          .useHints = false,
          .seedText = "offline",
          .brands = {false, true},
          .sources = threeSources(),
          .chosenSources = {"ideas-c", "ideas-a"}},
         "Country: United States · with the ideas of Ideas A, Ideas C"},
        {"a steer of 60 characters whole",
         {.offered = five,
          .chosenMarkets = {"us"},
          .smartAi = true,
          .seedText = QString(60, 'a'),
          .brands = {true, false}},
         "Country: United States · AI ideas confirmed by the store · steer: “" + QString(60, 'a') + "”"},
        {"a longer steer cut, never inside a surrogate pair",
         {.offered = five,
          .chosenMarkets = {"us"},
          .smartAi = true,
          .seedText = QString(58, 'a') + QStringLiteral("🧘🧘"),
          .brands = {true, false}},
         "Country: United States · AI ideas confirmed by the store · steer: “" + QString(58, 'a') + "…”"},
        {"no source chosen says nothing of sources",
         {.offered = five, .chosenMarkets = {"us"}, .sources = threeSources()},
         "Country: United States"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findKeywordsSummary(c.input), c.expected) << findKeywordsSummary(c.input).toStdString();
    }
}

// Each row opens the dialog on given options and compares both the controls offered and the choice
// that confirming untouched would give.
TEST_F(FindKeywordsDialogTest, WhatItOffersAndChoosesFirst)
{
    struct Case
    {
        const char *name;
        FindKeywordsDialogOptions options;
        bool smartAi;
        // Expected only where more than one market is offered; with a single one there is nothing
        // to select at once.
        bool allMarketsLink;
        bool sourcesHeading;
        bool confirmEnabled;
        std::optional<bool> confirmedOnlyBox; // none: not offered
        // None for an idea, which has no brand of its own to leave out; its choice then carries
        // own = false.
        std::optional<bool> ownBrandBox;
        bool otherBrandsTicked;
        FindKeywordsChoice choice;
    };
    // In the first row de, jp, us are preselected and us, de, fr offered: jp falls away and the
    // rest comes out in offered order as us, de. If nothing offered is left chosen, confirming is
    // disabled.
    const std::vector<Case> cases = {
        {"an app with hints, sources and a market not offered preselected",
         {.appMarkets = {"us", "de", "fr"},
          .preselected = {"de", "jp", "us"},
          .store = EStore::appStore,
          .sources = threeSources(),
          .hintsAvailable = true,
          .seedText = "  for students "},
         true,
         true,
         true,
         true,
         true,
         true,
         false,
         {.brands = {.own = true, .others = false},
          .useHints = true,
          .seedText = "for students",
          .markets = {"us", "de"},
          .sources = {"ideas-a", "ideas-b", "ideas-c"}}},
        {"an idea of one market, no hints, no sources",
         {.appMarkets = {"gp-de"}, .preselected = {"gp-de"}, .isIdea = true, .store = EStore::googlePlay},
         true,
         false,
         false,
         true,
         std::nullopt,
         std::nullopt,
         false,
         {.brands = {.own = false, .others = false}, .useHints = false, .markets = {"gp-de"}}},
        {"nothing preselected: confirm disabled",
         {.appMarkets = {"us", "de"}, .preselected = {}, .hintsAvailable = true},
         true,
         true,
         false,
         false,
         true,
         true,
         false,
         {.brands = {.own = true, .others = false}, .useHints = true}},
        {"only markets that are not offered preselected",
         {.appMarkets = {"us"}, .preselected = {"de"}, .hintsAvailable = true},
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         {.brands = {.own = true, .others = false}, .useHints = true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(900, 800)));
        // The dialog gets a pointer to this value, so it has to live as long as the dialog does.
        // Each case finishes its layer before the value goes out of scope.
        ReactiveValue<AppSettings> settings(settingsWithSmartAi(c.smartAi));
        DialogLayer *layer = buildFindKeywordsDialog(window.widget(), c.options, &settings);
        layer->show();
        auto *body = layer->findChild<FindKeywordsDialogBody *>();
        ASSERT_NE(body, nullptr);
        auto *confirm = layer->findChild<PillButton *>("confirmButton");
        EXPECT_EQ(confirm->isEnabled(), c.confirmEnabled);
        EXPECT_FALSE(body->details()->isVisible()) << "details start shut";
        // The details have to be open for what follows: a widget inside a hidden parent is never
        // visible, so the check of the AI section would say nothing while they are shut.
        click(body->detailsToggle());
        ASSERT_TRUE(body->details()->isVisible());
        EXPECT_TRUE(body->detailsToggle()->isOpen());
        EXPECT_EQ(body->allMarketsButton() != nullptr, c.allMarketsLink);
        EXPECT_EQ(body->sourcesHeading() != nullptr, c.sourcesHeading);
        for (const ModuleSourceChoice &source : c.options.sources)
            EXPECT_TRUE(body->sourceBox(source.id)->isChecked()) << source.id.toStdString();
        EXPECT_EQ(body->aiSection()->isVisible(), c.smartAi);
        QCheckBox *confirmedOnly = body->findOptions()->confirmedOnlyBox();
        // A box that is not offered is a null pointer. Mapping it to an empty optional keeps "not
        // there" apart from "there but unticked".
        EXPECT_EQ(confirmedOnly ? std::optional<bool>(confirmedOnly->isChecked()) : std::nullopt, c.confirmedOnlyBox);
        QCheckBox *own = body->brandOptions()->ownBrandBox();
        EXPECT_EQ(own ? std::optional<bool>(own->isChecked()) : std::nullopt, c.ownBrandBox);
        EXPECT_EQ(body->brandOptions()->otherBrandsBox()->isChecked(), c.otherBrandsTicked);
        // The field keeps the surrounding spaces of the seed text; they are trimmed only in
        // choice(), as the comparison below shows.
        EXPECT_EQ(body->findOptions()->steerField()->text(), c.options.seedText) << "the seed text as given";
        EXPECT_EQ(body->choice(), c.choice);
        layer->finish(std::nullopt);
    }
}

// One dialog is taken through a chain of edits, each step building on the state left by the one
// before, so the steps cannot be reordered freely.
TEST_F(FindKeywordsDialogTest, ClicksAndTypingChangeTheChoiceAndTheSummary)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(900, 900)));
    ReactiveValue<AppSettings> settings(settingsWithSmartAi(true));
    FindKeywordsDialogOptions options{.appMarkets = {"us", "de", "fr", "jp"},
                                      .preselected = {"us"},
                                      .sources = threeSources(),
                                      .hintsAvailable = true};
    DialogLayer *layer = buildFindKeywordsDialog(window.widget(), options, &settings);
    // Taken while the dialog is open, so that the answer can be read after the layer has closed.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    auto *body = layer->findChild<FindKeywordsDialogBody *>();
    auto *confirm = layer->findChild<PillButton *>("confirmButton");
    // Reads the label anew at each call, because nearly every click below changes its text.
    const auto summary = [body] { return body->summaryLabel()->text(); };
    EXPECT_TRUE(summary().contains("Country: United States · AI ideas confirmed by the store · with the ideas of "
                                   "Ideas A, Ideas B, Ideas C"))
        << summary().toStdString();
    // Measured while the details are still shut, as the base for the comparison after the click.
    const int shutHeight = layer->panelRect().height();
    click(body->detailsToggle());
    EXPECT_GT(layer->panelRect().height(), shutHeight) << "the panel grows with its details";

    TextButton *all = body->allMarketsButton();
    EXPECT_EQ(all->text(), "Select all");
    // The same link works both ways: it first selects all four markets and turns into "Clear", and
    // the next click empties the choice and so disables confirming.
    click(all);
    EXPECT_EQ(body->choice().markets, QStringList({"us", "de", "fr", "jp"}));
    EXPECT_EQ(all->text(), "Clear");
    EXPECT_TRUE(summary().contains("Countries (4): United States, Germany, France and 1 more"))
        << summary().toStdString();
    click(all);
    EXPECT_TRUE(body->choice().markets.isEmpty());
    EXPECT_FALSE(confirm->isEnabled());
    // The label holds rich text. The check asks only that some tag ends right before the message,
    // so how the message is styled stays open.
    EXPECT_TRUE(summary().startsWith("<div") && summary().contains(">Choose at least one country"))
        << summary().toStdString();
    // Clicked as fr, then de, to show that the order of clicking does not reach the choice.
    click(body->marketList()->boxOf("fr"));
    click(body->marketList()->boxOf("de"));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(body->choice().markets, QStringList({"de", "fr"})) << "in the offered order";

    click(body->sourceBox("ideas-b"));
    EXPECT_EQ(body->choice().sources, QStringList({"ideas-a", "ideas-c"}));
    // Unticking this box turns useHints off, which the summary words as "with phrases the store
    // does not suggest".
    click(body->findOptions()->confirmedOnlyBox());
    click(body->brandOptions()->ownBrandBox());
    click(body->brandOptions()->otherBrandsBox());
    TextField *steer = body->findOptions()->steerField();
    steer->setFocus();
    // Typed with outer spaces, tags and an ampersand. The rich-text summary must show them
    // escaped, or the tags would format it, while the choice keeps the raw text. Both drop the
    // outer spaces.
    QTest::keyClicks(steer, "  not <b>meditation</b> & co ");
    EXPECT_EQ(summary(),
              "<div style=\"line-height:145%\">Countries (2): Germany, France · with phrases the store does not suggest"
              " · steer: “not &lt;b&gt;meditation&lt;/b&gt; &amp; co” · without your brand · with competitor brands"
              " · with the ideas of Ideas A, Ideas C</div>");

    click(confirm);
    ASSERT_TRUE(spin([&] { return result.isFinished(); }));
    // The result can only be awaited inside a coroutine, so a small one is wrapped around it. An
    // empty optional would mean the dialog closed without an answer.
    const std::optional<QVariant> value =
        quorvel::test::awaitTask([](PendingResult<QVariant> pending) -> QCoro::Task<std::optional<QVariant>> {
            co_return co_await pending;
        }(result));
    ASSERT_TRUE(value && value->canConvert<FindKeywordsChoice>());
    const FindKeywordsChoice expected{.brands = {.own = false, .others = true},
                                      .useHints = false,
                                      .seedText = "not <b>meditation</b> & co",
                                      .markets = {"de", "fr"},
                                      .sources = {"ideas-a", "ideas-c"}};
    EXPECT_EQ(value->value<FindKeywordsChoice>(), expected);
}

// Both ways out must complete the task with no choice. The row also shows that a caller's own
// title and closing text replace the usual ones.
TEST_F(FindKeywordsDialogTest, TheCloseButtonAndEscapeGiveNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the closing button");
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(900, 800)));
        SettingsRoot root(window.widget());
        auto outcome = std::make_shared<Outcome>();
        FindKeywordsDialogOptions options{.appMarkets = {"us"},
                                          .preselected = {"us"},
                                          .title = QString("Find keywords and scan them?"),
                                          .closeText = QString("Not now")};
        keep(showFindKeywordsDialog(window.widget(), options), outcome);
        // The dialog shows itself and hands back only a task, so the test gets hold of its layer
        // as the topmost one.
        auto *layer = qobject_cast<DialogLayer *>(topLayer(window.widget()));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->dialog()->title(), "Find keywords and scan them?");
        auto *close = layer->findChild<PillButton *>("closeButton");
        EXPECT_EQ(close->text(), "Not now");
        if (escape)
            QTest::keyClick(layer, Qt::Key_Escape);
        else
            click(close);
        ASSERT_TRUE(spin([&] { return outcome->done; }));
        EXPECT_EQ(outcome->choice, std::nullopt);
    }
}

// Confirming without a smart connection must not finish the dialog but put a question above it.
// Each row gives one of the answers and checks whether the dialog beneath stays, waits or
// completes.
TEST_F(FindKeywordsDialogTest, WithoutAiConfirmingAsksFirst)
{
    enum class Answer { dismiss, settings, goOn };
    struct Case
    {
        const char *name;
        Answer answer;
    };
    const Case cases[] = {{"dismissed: the dialog stays", Answer::dismiss},
                          {"AI settings: the page opens above the dialog", Answer::settings},
                          {"find without AI: the choice", Answer::goOn}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(1000, 800)));
        // The settings start from a new home without a smart connection, which is what makes
        // confirming ask.
        SettingsRoot root(window.widget());
        auto outcome = std::make_shared<Outcome>();
        FindKeywordsDialogOptions options{.appMarkets = {"us", "de"},
                                          .preselected = {"us", "de"},
                                          .store = EStore::appStore,
                                          .sources = {{"ideas-a", "Ideas A"}},
                                          .hintsAvailable = true,
                                          .seedText = "calm"};
        keep(showFindKeywordsDialog(window.widget(), options), outcome);
        auto *layer = qobject_cast<DialogLayer *>(topLayer(window.widget()));
        ASSERT_NE(layer, nullptr);
        auto *body = layer->findChild<FindKeywordsDialogBody *>();
        click(body->detailsToggle());
        // Means something only because the details were opened just before; shut, they would hide
        // the section in any case.
        EXPECT_FALSE(body->aiSection()->isVisible()) << "no smart connection";
        // Leaves a trace of the user's work: "de" is unticked, so finding only "us" later proves
        // that the dialog was kept and not built anew.
        click(body->marketList()->boxOf("de"));
        click(layer->findChild<PillButton *>("confirmButton"));

        auto *question = qobject_cast<DialogLayer *>(topLayer(window.widget()));
        ASSERT_NE(question, nullptr);
        // Confirming must have added a layer. If the dialog itself were still on top, the checks
        // below would be looking at the wrong one.
        ASSERT_NE(question, layer);
        auto *noAi = question->findChild<NoAiDialog *>();
        ASSERT_NE(noAi, nullptr);
        EXPECT_EQ(question->dialog()->title(), "No AI connected");
        EXPECT_EQ(question->dialog()->panelWidth(), 420);
        EXPECT_TRUE(noAi->text().startsWith("Keywords will be found by the store's suggestions alone"));
        switch (c.answer) {
        case Answer::dismiss:
            QTest::keyClick(question, Qt::Key_Escape);
            // Escape closes the question alone. The dialog is on top again, its task is still
            // pending and its markets are unchanged.
            ASSERT_TRUE(spin([&] { return topLayer(window.widget()) == layer; }));
            EXPECT_FALSE(outcome->done);
            EXPECT_EQ(body->choice().markets, QStringList({"us"}));
            // The dialog is still open here, so it is ended by hand to let its task complete.
            layer->finish(std::nullopt);
            break;
        case Answer::settings: {
            click(question->findChild<PillButton *>("openAiSettingsButton"));
            SettingsPageLayer *page = nullptr;
            // The condition also stores the page it finds, so the pointer is set as soon as the
            // wait succeeds. It is null while another kind of layer is on top.
            ASSERT_TRUE(spin([&] { return (page = qobject_cast<SettingsPageLayer *>(topLayer(window.widget()))); }))
                << "the settings page is on top";
            EXPECT_EQ(page->section(), ESettingsSection::ai);
            EXPECT_EQ(page->frame()->currentSection(), ESettingsSection::ai);
            EXPECT_EQ(page->geometry(), window.widget()->rect()) << "the page covers the dialog";
            EXPECT_FALSE(outcome->done);
            const QList<OverlayLayer *> layers = AppOverlay::of(window.widget())->layers();
            EXPECT_TRUE(layers.contains(layer)) << "the dialog is still open beneath";
            // The question has to be gone before the page is closed; otherwise Escape would lead
            // back to it and not to the dialog.
            ASSERT_TRUE(spin([&] { return !AppOverlay::of(window.widget())->layers().contains(question); }));
            // Choosing a smart connection on the page shows the AI's options in the dialog.
            root.save(settingsWithSmartAi(true));
            // Asks whether the section would show if its layer did, so the answer does not depend
            // on the page that lies above the dialog. Its real visibility is checked once the page
            // is closed.
            EXPECT_TRUE(body->aiSection()->isVisibleTo(layer));
            QTest::keyClick(page, Qt::Key_Escape);
            ASSERT_TRUE(spin([&] { return topLayer(window.widget()) == layer; }));
            EXPECT_TRUE(layer->isVisible());
            EXPECT_TRUE(body->aiSection()->isVisible());
            EXPECT_EQ(body->choice().markets, QStringList({"us"}));
            // The seed text must survive the trip to the settings page, just as the market choice
            // does.
            EXPECT_EQ(body->findOptions()->steerField()->text(), "calm");
            // Now confirming asks nothing.
            click(layer->findChild<PillButton *>("confirmButton"));
            // Completes with no question answered in between, because the connection saved on the
            // page now counts.
            ASSERT_TRUE(spin([&] { return outcome->done; }));
            ASSERT_TRUE(outcome->choice);
            EXPECT_EQ(outcome->choice->markets, QStringList({"us"}));
            EXPECT_EQ(outcome->choice->seedText, "calm");
            break;
        }
        case Answer::goOn:
            click(question->findChild<PillButton *>("findWithoutAiButton"));
            ASSERT_TRUE(spin([&] { return outcome->done; }));
            ASSERT_TRUE(outcome->choice);
            // Going on without AI gives the full choice, including the hints and brand defaults
            // that the hidden AI section never let the user change.
            EXPECT_EQ(*outcome->choice,
                      (FindKeywordsChoice{.brands = {.own = true, .others = false},
                                          .useHints = true,
                                          .seedText = "calm",
                                          .markets = {"us"},
                                          .sources = {"ideas-a"}}));
            break;
        }
        // Waits for every layer to go before the case's root and window are destroyed, as the
        // layers were opened over both. The result is ignored: this is clearing up, not a check.
        spin([&] { return AppOverlay::of(window.widget())->layers().isEmpty(); });
    }
}

// The question adapts to what is left without AI. Suggestions or modules of ideas are each enough
// to offer going on; with neither, only the way to the settings remains.
TEST_F(FindKeywordsDialogTest, NoAiQuestionOffersWhatCanProposePhrases)
{
    struct Case
    {
        const char *name;
        EStore store;
        bool hints;
        bool modules;
        // Only the start is compared, so the rest of a text may change without breaking the row.
        const char *textStart;
        bool goOn;
    };
    const Case cases[] = {
        {"suggestions", EStore::appStore, true, false, "Keywords will be found by the store's suggestions alone", true},
        {"modules only", EStore::googlePlay, false, true,
         "Google Play has no search suggestions: without the AI, keywords come only from the modules of ideas.", true},
        {"neither: only the settings", EStore::ruStore, false, false, "RuStore has no search suggestions", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedWindow window(true, false);
        ASSERT_TRUE(window.show(QSize(900, 700)));
        DialogLayer *layer = buildNoAiDialog(window.widget(), c.store, c.hints, c.modules);
        layer->show();
        auto *body = layer->findChild<NoAiDialog *>();
        EXPECT_TRUE(body->text().startsWith(c.textStart)) << body->text().toStdString();
        EXPECT_EQ(layer->findChild<QLabel *>("noAiText")->text(), body->text());
        const QList<PillButton *> actions = layer->dialog()->actions();
        // Fatal because the actions are read by index below; the second exists only when going on
        // is offered.
        ASSERT_EQ(actions.size(), c.goOn ? 2 : 1);
        EXPECT_EQ(actions[0]->text(), "Open AI settings");
        // The settings button stays plain even when it is the only one; the filled look is kept
        // for going on.
        EXPECT_FALSE(actions[0]->isFilled());
        if (c.goOn) {
            EXPECT_EQ(actions[1]->text(), "Find without AI");
            EXPECT_TRUE(actions[1]->isFilled());
        }
        layer->finish(std::nullopt);
    }
}

// The answer has three states: empty for a dismissed question, false for opening the settings, and
// true for going on without AI.
TEST_F(FindKeywordsDialogTest, NoAiQuestionAnswers)
{
    enum class Press { escape, settings, goOn };
    const std::pair<Press, std::optional<bool>> cases[] = {
        {Press::escape, std::nullopt}, {Press::settings, false}, {Press::goOn, true}};
    for (const auto &[press, expected] : cases) {
        SCOPED_TRACE(int(press));
        ThemedWindow window(false, false);
        ASSERT_TRUE(window.show(QSize(900, 700)));
        // The outer optional tells whether an answer has come, the inner one is the answer, which
        // may itself be empty. With one level a dismissed question could not be told from a
        // pending one.
        auto answer = std::make_shared<std::optional<std::optional<bool>>>();
        // Runs up to the open question before it returns, so the layer can be fetched right after.
        // The shared pointer is passed by value and keeps the answer alive for as long as the
        // coroutine needs it.
        [](QWidget *context, auto answer) -> QCoro::Task<void> {
            *answer = co_await showNoAiDialog(context, EStore::appStore, true, true);
        }(window.widget(), answer);
        auto *layer = qobject_cast<DialogLayer *>(topLayer(window.widget()));
        ASSERT_NE(layer, nullptr);
        if (press == Press::escape)
            QTest::keyClick(layer, Qt::Key_Escape);
        else
            click(layer->findChild<PillButton *>(press == Press::settings ? "openAiSettingsButton"
                                                                          : "findWithoutAiButton"));
        ASSERT_TRUE(spin([&] { return answer->has_value(); }));
        // The first star goes through the shared pointer and the second through the outer
        // optional, which the wait above has shown to be filled. What remains is the answer
        // itself.
        EXPECT_EQ(**answer, expected);
    }
}

// Source names come from modules and can be of any length or script, so the panel must keep its
// width and the texts their content.
TEST_F(FindKeywordsDialogTest, LongAndMixedTextsStayInsideThePanel)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(1000, 900)));
    ReactiveValue<AppSettings> settings(settingsWithSmartAi(true));
    const QString longName = QString(10000, QChar('m'));
    // Mixes right-to-left script, an emoji, an ampersand and tags. The box, the field and the
    // choice must carry it unchanged, and only the summary escapes it.
    const QString mixed = QStringLiteral("تتبع العادات 🧘 & <b>calm</b>");
    FindKeywordsDialogOptions options{.appMarkets = {"us", "sa"},
                                      .preselected = {"us"},
                                      .sources = {{"long", longName}, {"mixed", mixed}},
                                      .hintsAvailable = true,
                                      .seedText = mixed};
    DialogLayer *layer = buildFindKeywordsDialog(window.widget(), options, &settings);
    layer->show();
    auto *body = layer->findChild<FindKeywordsDialogBody *>();
    body->setDetailsOpen(true);
    // Gives the layout time to settle after the details open; the sizes read below could otherwise
    // be those from before.
    QTest::qWait(20);
    EXPECT_EQ(layer->panelRect().width(), 440);
    // The panel's 440 less 20 on each side leaves 400 for the body.
    EXPECT_LE(body->width(), 440 - 2 * 20) << "no row pushes the body wider than the panel";
    QCheckBox *box = body->sourceBox("long");
    // Turns the box's right edge into the body's coordinates, so a box that starts inside but runs
    // out on the right is caught.
    EXPECT_LE(box->mapTo(body, QPoint(box->width(), 0)).x(), body->width());
    // The hint exists only where the name had to be shortened: the long name has one, the short
    // name has none.
    ASSERT_NE(box->findChild<HoverHint *>(), nullptr);
    EXPECT_EQ(box->findChild<HoverHint *>()->text(), longName) << "the whole name on hover";
    EXPECT_EQ(body->sourceBox("mixed")->findChild<HoverHint *>(), nullptr);
    EXPECT_EQ(body->sourceBox("mixed")->text(), mixed) << "a short name as it is";
    EXPECT_EQ(body->findOptions()->steerField()->text(), mixed);
    EXPECT_EQ(body->choice().seedText, mixed);
    // In the summary a long name is cut to 60 characters.
    EXPECT_TRUE(body->summaryLabel()->text().contains("with the ideas of " + QString(59, QChar('m')) + "…, " +
                                                      mixed.toHtmlEscaped()))
        << body->summaryLabel()->text().left(200).toStdString();
    layer->finish(std::nullopt);
}
