// The idea dialog: the store, markets and category in force by the rules, the pickers it
// opens stacked over itself, the phrases it reads, and its panel drawn dark and light.
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/idea_dialog.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/palette.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/shared/translation_provider.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::spinUntil;
using quorvel::test::ThemedWindow;

namespace {

// Runs a dialog's task and keeps its answer. The outer optional is empty until the task ends; the
// inner one is the answer itself, empty when the dialog was dismissed. So has_value() on the
// result asks "is it over?" and value().has_value() asks "was something given?".
template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    // The lambda captures nothing and takes both values as parameters: these are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The shared pointer keeps the result alive even if the test ends before the task
    // does.
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

// The default routes are cleared first, so exactly the given stores have sources. The starter
// markets are plain country codes that each store turns into its own: us, de, ru stay so on the
// App Store, become gp-us, gp-de, gp-ru on Google Play, and leave just rs-ru on RuStore.
AppSettings settingsWithSources(std::initializer_list<EStore> stores)
{
    AppSettings settings = defaultSettings();
    settings.sourceRoles.clear();
    for (const EStore store : stores)
        settings.sourceRoles[store][ESourceOperation::findApps] = SourceRoute{QStringLiteral("fake"), {}};
    settings.starterMarkets = {QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("ru")};
    return settings;
}

// A themed window with the app's translations over a page the dialogs open from.
struct DialogWindow
{
    // The builder captures this and fills in page, so the object has to stay where it was made:
    // neither copy nor move it. page is null until the provider has run the builder.
    explicit DialogWindow(bool dark = true) : window(dark, false)
    {
        auto *provider = new texts::TranslationProvider(window.widget());
        provider->setContentBuilder([this](const texts::Translations &) {
            page = new QWidget;
            return page;
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }

    // The window must be active as well as shown, since QApplication::focusWidget() is null
    // without an active window and the tests send keys to the focused field. False means that
    // either step failed, and the tests stop there.
    bool show()
    {
        if (!window.show(QSize(1000, 900)))
            return false;
        window.widget()->activateWindow();
        return QTest::qWaitForWindowActive(window.widget());
    }
    QList<OverlayLayer *> layers() const { return AppOverlay::of(page)->layers(); }
    // The topmost dialog, so with a picker open this is the picker's layer and body() gives null,
    // the cast having failed.
    DialogLayer *top() const { return DialogLayer::openIn(page); }
    IdeaDialogBody *body() const
    {
        DialogLayer *layer = top();
        return layer ? qobject_cast<IdeaDialogBody *>(layer->dialog()->body()) : nullptr;
    }
    // Needs an open dialog, as top() is used unchecked. The name is looked up in the topmost
    // dialog alone, and null comes back when it has no such button.
    PillButton *button(const QString &name) const { return top()->findChild<PillButton *>(name); }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void escape()
    {
        // The key goes where a real one would, to the focused widget, and climbs from there if it
        // is not taken. With no focus at all the top dialog gets it directly.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top(), Qt::Key_Escape);
    }

    ThemedWindow window;
    QWidget *page = nullptr;
};

// Typed key by key; a line break is the Return key.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Return is pressed between the pieces, not after the last. "a, b\n\n c ,," gives three
    // pieces, the middle one empty, so Return is pressed twice in a row and the blank line is
    // kept.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines[i]);
    }
}

} // namespace

// Checks the rules on the state object alone, without a window. The store is settled first, and
// the markets and category follow from it: presets made for one store do not carry over to
// another.
TEST(IdeaDialog, StoreMarketsAndCategoryInForce)
{
    const IdeaBasedOn onPlay{QStringLiteral("gp-de"), QStringLiteral("Rota"), QStringLiteral("com.rota")};
    struct Case
    {
        const char *what;
        std::vector<EStore> withSources;
        IdeaDialogPresets presets;
        EStore store;
        QStringList markets;
        QString category;
        bool offersChoice;
        bool enabled;
    };
    // In the second case the sample app's market gp-de makes the store Google Play although the
    // App Store is preferred. The preset "de" and "6013" belong to the preferred store, so they
    // are passed over: the markets fall back to the starter ones and the category is empty. The
    // last case shows that a sample app holds its store even when that store has no sources; the
    // dialog is then off instead of moving elsewhere.
    const Case cases[] = {
        {"the preferred store, its preset markets and category",
         {EStore::appStore, EStore::googlePlay},
         {.preferredStore = EStore::googlePlay, .category = "GAME_PUZZLE", .markets = {"gp-fr"}},
         EStore::googlePlay,
         {"gp-fr"},
         "GAME_PUZZLE",
         true,
         true},
        {"a based-on app's store wins over the preferred one, without a choice",
         {EStore::appStore, EStore::googlePlay},
         {.basedOn = onPlay, .preferredStore = EStore::appStore, .category = "6013", .markets = {"de"}},
         EStore::googlePlay,
         {"gp-us", "gp-de", "gp-ru"},
         "",
         false,
         true},
        {"a preferred store without sources gives way to the first with them",
         {EStore::googlePlay, EStore::ruStore},
         {.preferredStore = EStore::appStore, .category = "6013", .markets = {"de"}},
         EStore::googlePlay,
         {"gp-us", "gp-de", "gp-ru"},
         "",
         true,
         true},
        {"no preferred store: the first with sources, the starter markets",
         {EStore::ruStore},
         {},
         EStore::ruStore,
         {"rs-ru"},
         "",
         false,
         true},
        {"no store has sources: the preferred one, off",
         {},
         {.preferredStore = EStore::ruStore},
         EStore::ruStore,
         {"rs-ru"},
         "",
         false,
         false},
        {"nothing at all: App Store, off", {}, {}, EStore::appStore, {"us", "de", "ru"}, "", false, false},
        {"a based-on app of a store without sources: off",
         {EStore::appStore},
         {.basedOn = onPlay},
         EStore::googlePlay,
         {"gp-us", "gp-de", "gp-ru"},
         "",
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The helper takes an initializer list, which cannot be made from a case's vector, so it
        // is called with no stores and the routes are added one by one.
        AppSettings settings = settingsWithSources({});
        for (const EStore store : c.withSources)
            settings.sourceRoles[store][ESourceOperation::findApps] = SourceRoute{QStringLiteral("fake"), {}};
        const IdeaDialogState state(c.presets, settings);
        EXPECT_EQ(state.storeInForce(), c.store);
        EXPECT_EQ(state.marketsInForce(state.storeInForce()), c.markets);
        EXPECT_EQ(state.categoryInForce(), c.category);
        // A choice makes sense from two stores up. A sample app fixes the store, so its case
        // expects none although two stores have sources.
        EXPECT_EQ(state.offeredStores().size() >= 2, c.offersChoice);
        EXPECT_EQ(state.storeInForceEnabled(), c.enabled);
    }
}

TEST(IdeaDialog, SwitchingStoresDropsTheSampleAndCategoryAndKeepsEachStoresMarkets)
{
    IdeaDialogState state(
        {.preferredStore = EStore::appStore, .category = "6013", .markets = {"de"}, .keywordCount = 3, .rivalCount = 1},
        settingsWithSources({EStore::appStore, EStore::googlePlay}));
    EXPECT_TRUE(state.presetCountsShown());
    // Sample, markets and store are set in this order so that the switch below has something to
    // drop and something to keep: the sample goes, the markets jp and us must be there on the way
    // back.
    state.chooseBasedOn({QStringLiteral("us"), QStringLiteral("Rota"), QStringLiteral("123456789")});
    state.chooseMarkets(EStore::appStore, {QStringLiteral("jp"), QStringLiteral("us")});
    state.chooseMarkets(EStore::appStore, {}); // an empty answer changes nothing
    state.chooseStore(EStore::googlePlay);
    EXPECT_EQ(state.storeInForce(), EStore::googlePlay);
    EXPECT_EQ(state.categoryInForce(), QString());
    EXPECT_FALSE(state.basedOnApp());
    EXPECT_FALSE(state.presetCountsShown()); // the counts go only with the preferred store
    // Google Play has had no choice of its own yet, so it shows the starter markets, not the App
    // Store's jp and us.
    EXPECT_EQ(state.marketsInForce(EStore::googlePlay), QStringList({"gp-us", "gp-de", "gp-ru"}));
    state.chooseMarkets(EStore::googlePlay, {QStringLiteral("gp-br")});
    state.chooseStore(EStore::appStore);
    EXPECT_EQ(state.marketsInForce(EStore::appStore), QStringList({"jp", "us"}));
    EXPECT_EQ(state.marketsInForce(EStore::googlePlay), QStringList({"gp-br"}));
    // Back on the preferred store the category stays what the switch left: none.
    EXPECT_EQ(state.categoryInForce(), QString());
    EXPECT_TRUE(state.presetCountsShown());
}

TEST(IdeaDialog, PhrasesSplitAtBreaksAndCommas)
{
    struct Case
    {
        QString text;
        QStringList phrases;
    };
    // The first text breaks into "a", " b", "", " c ", "" and "": blanks around a piece are
    // trimmed and empty pieces dropped, leaving a, b, c. The fourth shows that repeated phrases
    // are kept and that the carriage return of a Windows line break does not stick to a phrase.
    // Markup is ordinary text.
    const Case cases[] = {
        {"a, b\n\n c ,,", {"a", "b", "c"}},
        {"", {}},
        {" , \n ,", {}},
        {"shift planner\r\nshift planner, nurse rota", {"shift planner", "shift planner", "nurse rota"}},
        {"  таблица смен  \nמשמרות, 🩺 rota", {"таблица смен", "משמרות", "🩺 rota"}},
        {"<b>bold</b> & co", {"<b>bold</b> & co"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ideaPhrasesOf(c.text), c.phrases) << c.text.toStdString();
}

TEST(IdeaDialog, CreateWaitsForAnAboutTextAndGivesWhatWasTyped)
{
    DialogWindow w;
    ASSERT_TRUE(w.show());
    // With aiReady off, the hints asserted further down are the ones for work without the AI: the
    // name comes from the description's first words and no category is promised.
    IdeaDialogServices services{.settings = settingsWithSources({EStore::appStore}), .aiReady = false};
    auto answer = collect(openIdeaDialog(w.page, {.preferredStore = EStore::appStore}, services));
    ASSERT_NE(w.top(), nullptr);
    IdeaDialogBody *body = w.body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(w.top()->dialog()->title(), QStringLiteral("New idea"));
    // The about field has the keyboard: typing goes there.
    EXPECT_EQ(QApplication::focusWidget(), body->aboutField());
    PillButton *create = w.button("createButton");
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("   "));
    EXPECT_EQ(body->aboutField()->toPlainText(), QStringLiteral("   "));
    EXPECT_FALSE(create->isEnabled()); // blanks only
    // A disabled button takes no click, so the task must still be waiting; an answer here would
    // mean that a blank idea had been let through.
    w.click(create);
    EXPECT_FALSE(answer->has_value());
    QTest::keyClick(body->aboutField(), Qt::Key_Return);
    // The field now holds three blanks and a line break, still nothing but white space. Were Tab
    // typed as a character, the keyboard would be caught in the field.
    QTest::keyClick(body->aboutField(), Qt::Key_Tab); // leaves the field, types no tab
    EXPECT_FALSE(create->isEnabled());
    // Typed after the blanks and the line break already there, and with two blanks at its end. The
    // result below is the bare "a tiny habit tracker!", so trimming at both ends is checked, line
    // breaks included.
    typeInto(body->aboutField(), QStringLiteral("a tiny habit tracker!  "));
    EXPECT_TRUE(create->isEnabled());

    // The further fields open with the toggle; the hints follow the AI test.
    EXPECT_FALSE(body->isMoreOpen());
    EXPECT_FALSE(body->moreSection()->isVisible());
    w.click(body->moreToggle());
    EXPECT_TRUE(body->isMoreOpen());
    EXPECT_TRUE(body->moreSection()->isVisible());
    EXPECT_EQ(body->nameField()->placeholderText(), QStringLiteral("Empty: the first words of the description"));
    EXPECT_EQ(body->categoryLabel()->text(), QStringLiteral("No charts category yet"));
    EXPECT_EQ(body->basedOnLabel()->text(), QStringLiteral("No sample app"));
    // No markets were preset, so the three are the starter ones us, de and ru, the same that the
    // result gives back.
    EXPECT_EQ(body->marketsLabel()->text(), QStringLiteral("3 countries"));
    EXPECT_FALSE(body->countsLine()->isVisible());
    typeInto(body->phrasesField(), QStringLiteral("a, b\n\n c ,,"));
    w.click(create);
    // The answer passes through the event loop, so it is waited for and not read straight after
    // the click. The layer's going away is a separate step with its own wait at the end.
    ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
    ASSERT_TRUE(answer->value().has_value());
    const IdeaDialogResult result = *answer->value();
    EXPECT_EQ(result.about, QStringLiteral("a tiny habit tracker!"));
    EXPECT_EQ(result.name, QString());
    EXPECT_EQ(result.phrases, QStringList({"a", "b", "c"}));
    EXPECT_EQ(result.markets, QStringList({"us", "de", "ru"}));
    EXPECT_EQ(result.store, EStore::appStore);
    EXPECT_EQ(result.category, QString());
    EXPECT_FALSE(result.basedOn);
    ASSERT_TRUE(spinUntil([&] { return !w.top(); }));
}

TEST(IdeaDialog, LongRightToLeftEmojiAndMarkupTextsComeBackAsTyped)
{
    // The pattern is 27 UTF-16 units long, the emoji taking two, so 400 repeats give 10800, enough
    // to cut 10000 from. The cut falls after 370 whole patterns and 10 units, inside a Hebrew
    // word, so it neither splits the emoji's surrogate pair nor ends in a blank that trimming
    // would take away.
    const QString long10k =
        QString(QStringLiteral("תכנון משמרות 🩺 & <b>x</b> ")).repeated(400).left(10000);
    ASSERT_EQ(long10k.size(), 10000);
    struct Case
    {
        QString name;
        QString about;
    };
    const Case cases[] = {
        {long10k, long10k},
        {QStringLiteral("<b>Bold</b> & Co"), QStringLiteral("Plans <b>night</b> shifts & swaps 🩺")},
        {QStringLiteral("مخطط المناوبات"), QStringLiteral("تطبيق لتخطيط المناوبات الليلية")},
        {QStringLiteral("👩‍⚕️🗓️"), QStringLiteral("🧑🏽‍⚕️ shifts")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        DialogWindow w;
        ASSERT_TRUE(w.show());
        IdeaDialogServices services{.settings = settingsWithSources({EStore::appStore}), .aiReady = true};
        auto answer = collect(openIdeaDialog(w.page, {.name = c.name, .about = c.about}, services));
        IdeaDialogBody *body = w.body();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isMoreOpen()); // a preset name opens the further fields
        EXPECT_EQ(body->nameField()->text(), c.name);
        EXPECT_EQ(body->aboutField()->toPlainText(), c.about);
        // Shown as typed: the fields are plain text, no markup read.
        EXPECT_EQ(body->aboutField()->document()->toPlainText(), c.about);
        EXPECT_EQ(body->nameField()->placeholderText(), QStringLiteral("Empty: the AI names it"));
        // Nothing is typed in this test: a preset about text has to enable the button by itself,
        // or the click would do nothing and the wait below would run out.
        w.click(w.button("createButton"));
        ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
        ASSERT_TRUE(answer->value().has_value());
        // What comes back is the input less its outer blanks, with no length limit, no escaping of
        // markup and no change to joined emoji or right-to-left letters.
        EXPECT_EQ(answer->value()->name, c.name.trimmed());
        EXPECT_EQ(answer->value()->about, c.about.trimmed());
    }
}

// One long run through a single dialog, where later steps lean on earlier ones: the markets picked
// here are looked for again after the store has been switched twice, and the sample and category
// must be chosen before the switch can drop them.
TEST(IdeaDialog, PickersStackOverItAndEscapeClosesTheTopOne)
{
    DialogWindow w;
    ASSERT_TRUE(w.show());
    IdeaDialogServices services;
    services.settings = settingsWithSources({EStore::appStore, EStore::googlePlay});
    services.aiReady = true;
    std::vector<std::pair<QStringList, EStore>> asked;
    // The market picker: a real dialog of its own over the idea dialog.
    services.pickMarkets = [&asked](QWidget *context, QStringList initial, QString title,
                                    EStore store) -> QCoro::Task<std::optional<QStringList>> {
        // Noted before the picker's dialog opens, so the test can check what was asked for while
        // that dialog is still waiting for its answer.
        asked.emplace_back(initial, store);
        TextRequest request{.title = title,
                            .instructions = {},
                            .text = initial.join(", "),
                            .placeholder = {},
                            .confirmLabel = QStringLiteral("OK"),
                            .cancelLabel = QStringLiteral("Cancel"),
                            .width = 360};
        // A dismissed text dialog gives no value, which is passed on as no answer and leaves the
        // idea dialog's markets as they were. It must not become an empty list.
        const std::optional<QString> typed = co_await askForText(context, std::move(request));
        if (!typed)
            co_return std::nullopt;
        // The phrase splitter serves to read the codes: "jp, us, gb" becomes three markets.
        co_return ideaPhrasesOf(*typed);
    };
    services.categoriesOf = [](EStore store) {
        return store == EStore::appStore
            ? std::vector<IdeaCategoryOption>{{"6013", "Health & Fitness"}, {"6007", "Productivity"}}
            : std::vector<IdeaCategoryOption>{{"MEDICAL", "Medical"}};
    };
    std::vector<QString> basedOnMarkets;
    // This one answers at once with no dialog of its own. It gives the app the market it was asked
    // with, so the next call shows which market the idea dialog passes when a sample is already
    // set.
    services.pickBasedOn = [&basedOnMarkets](QWidget *, QString market) -> QCoro::Task<std::optional<IdeaBasedOn>> {
        basedOnMarkets.push_back(market);
        co_return IdeaBasedOn{market, QStringLiteral("Rota & Co"), QStringLiteral("1444383602")};
    };
    auto answer = collect(openIdeaDialog(
        w.page, {.preferredStore = EStore::appStore, .markets = {"de", "fr"}, .keywordCount = 2, .rivalCount = 1},
        services));
    IdeaDialogBody *body = w.body();
    ASSERT_NE(body, nullptr);
    // Kept to compare with top(): a different layer on top means that a picker is open, the same
    // one that it has closed.
    DialogLayer *idea = w.top();
    EXPECT_TRUE(body->isMoreOpen()); // preset counts open the further fields
    EXPECT_EQ(body->countsLine()->text(),
              QStringLiteral("From the direction: phrases — 2 keywords, competitors — 1 app"));
    EXPECT_TRUE(body->countsLine()->isVisible());
    EXPECT_EQ(body->marketsLabel()->text(), QStringLiteral("2 countries"));
    EXPECT_EQ(body->categoryLabel()->text(), QStringLiteral("The AI chooses it"));
    EXPECT_EQ(body->categoryButton()->text(), QStringLiteral("Choose"));

    // The market picker opens on top; Escape closes it alone.
    w.click(body->marketsButton());
    // The picker may open in a later turn of the event loop, so its arrival is waited for before
    // anything is asserted or sent to it.
    ASSERT_TRUE(spinUntil([&] { return w.top() != idea; }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QStringList({"de", "fr"}));
    EXPECT_EQ(asked[0].second, EStore::appStore);
    EXPECT_EQ(w.layers().size(), 2);
    w.escape();
    ASSERT_TRUE(spinUntil([&] { return w.top() == idea; }));
    EXPECT_EQ(body->marketsLabel()->text(), QStringLiteral("2 countries"));
    // Picked: the answer becomes the store's markets.
    w.click(body->marketsButton());
    ASSERT_TRUE(spinUntil([&] { return w.top() != idea; }));
    auto *field = w.top()->findChild<TextField *>();
    ASSERT_NE(field, nullptr);
    // The field starts with the current markets, "de, fr". Without selecting them first the typed
    // codes would be added to that text instead of replacing it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("jp, us, gb"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return w.top() == idea; }));
    // The answer reaches the dialog in a later turn.
    EXPECT_TRUE(spinUntil([&] { return body->marketsLabel()->text() == QStringLiteral("3 countries"); }));

    // The category dialog: the current one marked, dismissing changes nothing.
    w.click(body->categoryButton());
    ASSERT_TRUE(spinUntil([&] { return w.top() != idea; }));
    // A choice's object name is "category:" followed by its id. The empty id stands for having no
    // category, and it is the selected one as long as none has been picked.
    EXPECT_NE(w.top()->findChild<PillButton *>("category:6013"), nullptr);
    EXPECT_TRUE(w.top()->findChild<PillButton *>("category:")->isSelected());
    w.escape();
    ASSERT_TRUE(spinUntil([&] { return w.top() == idea; }));
    EXPECT_EQ(body->categoryLabel()->text(), QStringLiteral("The AI chooses it"));
    w.click(body->categoryButton());
    ASSERT_TRUE(spinUntil([&] { return w.top() != idea; }));
    w.click(w.top()->findChild<PillButton *>("category:6013"));
    ASSERT_TRUE(spinUntil([&] { return w.top() == idea; }));
    // The picker's layer closes before its answer has reached the state, so seeing the idea dialog
    // on top again is not enough. The labels are read only after this wait.
    EXPECT_TRUE(spinUntil([&] { return body->state().categoryInForce() == QStringLiteral("6013"); }));
    EXPECT_EQ(body->categoryLabel()->text(), QStringLiteral("Charts category: Health & Fitness"));
    EXPECT_EQ(body->categoryButton()->text(), QStringLiteral("Change"));

    // The sample app opens on the store's default market.
    w.click(body->basedOnButton());
    ASSERT_TRUE(spinUntil([&] { return body->state().basedOnApp().has_value(); }));
    EXPECT_EQ(basedOnMarkets, std::vector<QString>({"us"}));
    EXPECT_EQ(body->basedOnLabel()->text(), QStringLiteral("Patterned on Rota & Co"));
    w.click(body->basedOnButton());
    ASSERT_TRUE(spinUntil([&] { return basedOnMarkets.size() == 2; }));
    EXPECT_EQ(basedOnMarkets[1], QStringLiteral("us")); // the app's own market

    // Google Play: sample and category go, its own starter markets, the counts hidden.
    ASSERT_NE(body->storeChoice(), nullptr);
    ASSERT_EQ(body->storeChoice()->tabs().size(), 2);
    // The tabs follow the order of the offered stores: 0 is the App Store, 1 is Google Play.
    w.click(body->storeChoice()->tabs()[1]);
    EXPECT_EQ(body->state().storeInForce(), EStore::googlePlay);
    EXPECT_FALSE(body->state().basedOnApp());
    EXPECT_EQ(body->categoryLabel()->text(), QStringLiteral("The AI chooses it"));
    // Also three countries, but not the App Store's jp, us, gb: these are Google Play's starter
    // markets, as nothing was picked there.
    EXPECT_EQ(body->marketsLabel()->text(), QStringLiteral("3 countries"));
    EXPECT_FALSE(body->countsLine()->isVisible());
    w.click(body->basedOnButton());
    ASSERT_TRUE(spinUntil([&] { return basedOnMarkets.size() == 3; }));
    // The switch has dropped the sample, so there is no app's market to open on and the store's
    // first one is used: gp-us, not us.
    EXPECT_EQ(basedOnMarkets[2], QStringLiteral("gp-us"));
    w.click(body->storeChoice()->tabs()[0]);
    EXPECT_EQ(body->state().marketsInForce(EStore::appStore), QStringList({"jp", "us", "gb"}));

    // Escape on the idea dialog itself: nothing.
    typeInto(body->aboutField(), QStringLiteral("rota"));
    // Text has been typed by now, and Escape still closes the dialog without asking and answers
    // with nothing. The typed text is lost.
    w.escape();
    ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
    EXPECT_FALSE(answer->value().has_value());
    ASSERT_TRUE(spinUntil([&] { return w.layers().isEmpty(); }));
}

TEST(IdeaDialog, OpenedFromAnAppItShowsNoStoreChoice)
{
    DialogWindow w;
    ASSERT_TRUE(w.show());
    IdeaDialogServices services{.settings = settingsWithSources({EStore::appStore, EStore::googlePlay})};
    // Preferred store and sample app disagree here. The sample's market gp-de decides for Google
    // Play, and the result further down must say so too.
    auto answer = collect(openIdeaDialog(
        w.page, {.basedOn = IdeaBasedOn{"gp-de", "Rota", "com.rota"}, .preferredStore = EStore::appStore}, services));
    IdeaDialogBody *body = w.body();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->storeChoice(), nullptr);
    EXPECT_TRUE(body->isMoreOpen());
    EXPECT_EQ(body->basedOnLabel()->text(), QStringLiteral("Patterned on Rota"));
    // No pickers given: their buttons are off.
    EXPECT_FALSE(body->marketsButton()->isEnabled());
    EXPECT_FALSE(body->categoryButton()->isEnabled());
    typeInto(body->aboutField(), QStringLiteral("rota for nurses"));
    w.click(w.button("createButton"));
    ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
    ASSERT_TRUE(answer->value().has_value());
    EXPECT_EQ(answer->value()->store, EStore::googlePlay);
    // The sample app's own market, gp-de, does not narrow the list: without preset markets all
    // three starter ones are taken.
    EXPECT_EQ(answer->value()->markets, QStringList({"gp-us", "gp-de", "gp-ru"}));
    // The extra parentheses keep the commas between the braces from being read as further
    // arguments of the macro.
    EXPECT_EQ(answer->value()->basedOn, (IdeaBasedOn{"gp-de", "Rota", "com.rota"}));
}

TEST(IdeaDialog, AStoreWithoutSourcesShowsTheAddDialogsNoticeAndOnlyCancel)
{
    struct Case
    {
        std::vector<EStore> withSources;
        // Empty when no store has sources at all: the notice then speaks of store modules in
        // general. When another store is connected, it names the one that the sample app belongs
        // to.
        std::optional<EStore> named; // the store the notice names
        QString title;
        QString text;
    };
    const Case cases[] = {
        {{EStore::appStore},
         EStore::googlePlay,
         QStringLiteral("Google Play is not connected"),
         QStringLiteral("No module is chosen for it, so its apps are neither found nor added here. Connect a "
                        "module in Data sources.")},
        {{},
         std::nullopt,
         QStringLiteral("Connect a store module first"),
         QStringLiteral("A store module finds apps, scans the search results and reads the charts. It is added in "
                        "Data sources \u2014 from the catalog on GitHub or from a folder.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        DialogWindow w;
        ASSERT_TRUE(w.show());
        AppSettings settings = settingsWithSources({});
        for (const EStore store : c.withSources)
            settings.sourceRoles[store][ESourceOperation::findApps] = SourceRoute{QStringLiteral("fake"), {}};
        // Counts the calls, so one click on the notice's button must lead to exactly one. The idea
        // dialog stays open after it, as the checks on its actions show.
        int sourcesOpened = 0;
        auto answer = collect(openIdeaDialog(w.page, {.basedOn = IdeaBasedOn{"gp-de", "Rota", "com.rota"}},
                                             {.settings = settings, .openSources = [&] { ++sourcesOpened; }}));
        IdeaDialogBody *body = w.body();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->canCreate());
        auto *notice = body->findChild<NoSourcesNotice *>();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->store(), c.named);
        EXPECT_EQ(notice->title(), c.title);
        EXPECT_EQ(notice->text(), c.text);
        EXPECT_TRUE(notice->isVisible());
        // The way to the data-source settings, as in the add-app dialog.
        ASSERT_NE(notice->sourcesButton(), nullptr);
        EXPECT_EQ(notice->sourcesButton()->text(), QStringLiteral("Data sources"));
        w.click(notice->sourcesButton());
        EXPECT_EQ(sourcesOpened, 1);
        // The create button is left out, not just disabled: a single action remains and the search
        // for the other finds nothing.
        EXPECT_EQ(w.top()->dialog()->actions().size(), 1);
        EXPECT_EQ(w.button("createButton"), nullptr);
        w.click(w.button("cancelButton"));
        ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
        EXPECT_FALSE(answer->value().has_value());
    }
}

namespace {

// Pixels of the box within the tolerance of the colour.
int pixelsNear(const QImage &image, const QRect &box, QRgb colour, int tolerance)
{
    // QRect's right() and bottom() are the last column and row inside the box, hence the <= in
    // both loops: a box at x 10 and 80 wide runs from 10 to 89. Both colours are made opaque
    // before they are compared, so alpha plays no part. The box must lie within the image.
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += quorvel::test::nearColour(image.pixel(x, y) | 0xff000000u, colour | 0xff000000u, tolerance);
    return count;
}

// The largest channel distance from the ground over the box.
int edgeContrast(const QImage &image, const QRect &box, QRgb ground)
{
    int most = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The channels are compared one by one and the largest gap wins. Against a ground of
            // 30, 30, 30 a pixel of 60, 40, 30 gives 30. One outstanding pixel is enough to set
            // the result, so a thin line shows even in a box that is mostly ground.
            most = std::max({most, std::abs(qRed(p) - qRed(ground)), std::abs(qGreen(p) - qGreen(ground)),
                             std::abs(qBlue(p) - qBlue(ground))});
        }
    return most;
}

} // namespace

TEST(IdeaDialog, APanel480WideWhoseCreateButtonInksOnlyOnceAboutIsGiven)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DialogWindow w(dark);
        ASSERT_TRUE(w.show());
        IdeaDialogServices services{.settings = settingsWithSources({EStore::appStore, EStore::googlePlay})};
        auto answer = collect(openIdeaDialog(w.page, {.preferredStore = EStore::appStore}, services));
        DialogLayer *layer = w.top();
        ASSERT_NE(layer, nullptr);
        // Measurements and pictures are taken after an advance, here and after each change of
        // focus below, so that they show the settled look.
        w.window.advance(1000);
        EXPECT_EQ(layer->panelRect().width(), IdeaDialogBody::dialogWidth);
        EXPECT_EQ(layer->dialog()->panelWidth(), 480);
        // The whole body fits: the panel is as high as it needs and nothing scrolls.
        EXPECT_TRUE(spinUntil([&] { return !layer->dialog()->bodyScroll()->verticalScrollBar()->isVisible(); }));
        EXPECT_EQ(layer->panelRect().height(), layer->dialog()->naturalHeight(480));
        const IdeaDialogBody *body = w.body();
        // The body's fields fill the panel's width less its padding, the same on each row.
        const QRect about = body->aboutField()->parentWidget()->geometry();
        // The exact padding is left open: the field must be narrower than the panel yet keep more
        // than 400 of its 480.
        EXPECT_GT(about.width(), 400);
        EXPECT_LT(about.width(), 480);
        EXPECT_EQ(body->marketsButton()->parentWidget()->width(), about.width());

        const Palette &palette = Palette::of(dark, false);
        PillButton *create = w.button("createButton");
        // Mapped to the window because the picture is of the whole window. The box is worked out
        // once and used for both pictures, so it counts on the button staying in place while text
        // is typed.
        const QRect box(create->mapTo(w.window.widget(), QPoint(0, 0)), create->size());
        const QRgb text = palette.rgba(PaletteRole::text);
        const QRgb muted = palette.rgba(PaletteRole::muted);
        QImage shot = w.window.grab();
        quorvel::test::saveShot(shot, dark ? "idea_dialog_dark" : "idea_dialog_light");
        // Off: the label in the muted colour, nowhere in the text colour.
        EXPECT_GT(pixelsNear(shot, box, muted, 16), 4);
        EXPECT_EQ(pixelsNear(shot, box, text, 16), 0);

        typeInto(w.body()->aboutField(), QStringLiteral("x"));
        ASSERT_TRUE(create->isEnabled());
        w.window.advance(1000);
        shot = w.window.grab();
        EXPECT_GT(pixelsNear(shot, box, text, 16), 4);
        // The focused about field is outlined (the strong border); at rest its edge is
        // barely apart from its fill.
        QWidget *aboutBox = body->aboutField()->parentWidget();
        // A strip 3 wide and 20 high in the middle of the field's left side, away from the rounded
        // corners. With a field 100 high it covers rows 40 to 59.
        const QRect leftEdge(aboutBox->mapTo(w.window.widget(), QPoint(0, aboutBox->height() / 2 - 10)), QSize(3, 20));
        // The reference for the fill: column 6 lies past the strip's columns 0 to 2, halfway down
        // it. Each picture is measured against its own pixel here, so a fill that changes with
        // focus does not count as an outline.
        const QPoint inside = leftEdge.topLeft() + QPoint(6, 10);
        const int focusedEdge = edgeContrast(shot, leftEdge, shot.pixel(inside));
        // The focused picture must have been taken before this. Clearing the focus also leaves no
        // focused widget, so the Escape below goes straight to the dialog's layer.
        body->aboutField()->clearFocus();
        w.window.advance(1000);
        const QImage resting = w.window.grab();
        const int restingEdge = edgeContrast(resting, leftEdge, resting.pixel(inside));
        // The outline must stand out by more than 25 channel steps beyond the resting edge, so a
        // faint border that is there in both states does not pass for a focus mark.
        EXPECT_GT(focusedEdge, restingEdge + 25) << focusedEdge << " " << restingEdge;
        w.escape();
        ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
    }
}
