// The add-app dialog drawn offscreen over the real services, the Python store module and
// the fake store, driven with real keys and clicks: its size, focus and Enter, the rows'
// fill, badge and pick, the error line's colour, and the states of its body as a table;
// with the idea dialog, what a switch of language under them does.
#include "app/core/controllers/find_app_form_controller.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/adding/idea_dialog.h"
#include "app/ui/adding/market_flag_picker.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/settings/general_section.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shared/translation_provider.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/desktop/launch/child_job.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Outcome = std::shared_ptr<std::optional<std::optional<AddAppChoice>>>;

// Starts watching the dialog's task and returns a slot the test can poll. The outer optional is
// empty while the dialog is open; once it is set, the inner one tells a choice from a cancel. So
// has_value() means closed, and value().has_value() means picked.
Outcome collect(QCoro::Task<std::optional<AddAppChoice>> task)
{
    auto out = std::make_shared<std::optional<std::optional<AddAppChoice>>>();
    // The task and the slot come in as parameters, not captures: parameters are kept in the
    // coroutine's own frame, while captures would die with the temporary lambda at the end of this
    // statement, long before the dialog closes.
    [](QCoro::Task<std::optional<AddAppChoice>> inner, Outcome into) -> QCoro::Task<void> {
        try {
            *into = co_await std::move(inner);
        } catch (const std::exception &error) {
            // A thrown error becomes a test failure plus a cancelled outcome, so a test polling
            // the slot goes on at once instead of waiting until its time runs out.
            ADD_FAILURE() << "the dialog failed: " << error.what();
            *into = std::optional<AddAppChoice>();
        }
    }(std::move(task), out);
    return out;
}

// A themed window over the home's services, the dialog open in it.
struct OpenDialog
{
    OpenDialog(StoreHome &home, bool dark, AddAppDialogOptions options) : window(dark, false)
    {
        ServiceScope::install(window.widget(), home.sharedContainer());
        auto *provider = new texts::TranslationProvider(window.widget());
        // The builder writes into this object through the captured pointer, so an OpenDialog must
        // stay where it was made. The page exists once the provider has run the builder, which is
        // why it is read after the window is shown.
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(QSize(900, 720));
        // The next statement looks for the layer without running the event loop. This works
        // because a QCoro task starts running when it is called, so the dialog has to be up before
        // its first suspension. If it isn't, layer and body stay null and the tests' first
        // assertions stop there.
        outcome = collect(showAddAppDialog(page, std::move(options)));
        layer = DialogLayer::openIn(window.widget());
        if (layer)
            body = layer->findChild<AddAppDialogBody *>();
    }

    // Null when the body has no search row, as when a notice takes its place. Tests that type have
    // to check it first, since type() uses the result directly.
    TextField *field() const { return body && body->searchRow() ? body->searchRow()->field() : nullptr; }
    // Hidden rows are counted too, so a row count alone doesn't prove that the rows can be seen.
    QList<FoundAppRow *> rows() const { return layer->findChildren<FoundAppRow *>(); }
    template <typename W>
    W *shown(const QString &name = {}) const
    {
        // Looks for a visible widget, since a builder may keep one that is hidden. Null therefore
        // means "not on screen", which is how the tests state that something must not show.
        for (W *widget : layer->findChildren<W *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // Runs the turns the builders rebuild in.
    void settle()
    {
        // A rebuild can post further events while it runs, so one pass may not reach the end. The
        // number of turns is fixed and no condition is checked, so anything that depends on the
        // store's answer is awaited with spinUntil instead.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void type(const QString &text)
    {
        // Selecting everything first makes the first typed key replace the old text, so a second
        // search in the same dialog doesn't add to the first. Return then starts the search, as
        // Enter does for a user.
        field()->selectAll();
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }

    ThemedWindow window;
    QPointer<QWidget> page;
    Outcome outcome;
    // Both pointers are taken once, when the dialog opens, and aren't guarded. They may be used
    // while the dialog is open; after it has closed, look at the outcome instead.
    DialogLayer *layer = nullptr;
    AddAppDialogBody *body = nullptr;
};

AddAppDialogOptions windowOptions()
{
    AddAppDialogOptions options;
    options.title = QStringLiteral("Add an app");
    options.allowStoreChange = true;
    options.askKind = true;
    // One id is tracked, and in one market. A search in "us" thus gives a tracked row among
    // untracked ones, while the same id in "gb" would count as new.
    options.isTracked = [](const AppCard &card, const QString &market) { return card.id == "1001" && market == "us"; };
    return options;
}

class AddAppDialogTest : public ::testing::TestWithParam<bool>
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the home's
    // services and store without checking them again.
    void SetUp() override { ASSERT_TRUE(m_home.isReady()); }
    StoreHome m_home;
};

TEST_P(AddAppDialogTest, ATypedNameFindsRowsThatPickWithTheKindAndMarket)
{
    const bool dark = GetParam();
    OpenDialog open(m_home, dark, windowOptions());
    ASSERT_TRUE(open.layer && open.body);
    EXPECT_EQ(open.layer->panelRect().size(), QSize(600, 560));
    EXPECT_EQ(open.layer->dialog()->title(), "Add an app");
    ASSERT_NE(open.field(), nullptr);
    // Nothing was clicked before this, so the dialog itself must have moved the focus into the
    // field.
    EXPECT_EQ(QApplication::focusWidget(), open.field());
    EXPECT_EQ(open.field()->placeholderText(), "App name, App Store link or id");
    open.settle();
    auto *prompt = open.shown<QLabel>("searchPrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Type a name and press Enter");

    open.type("chess");
    ASSERT_TRUE(spinUntil([&] { return open.rows().size() == 4; }));
    open.settle();
    // The row pointers are read after the settling turns, so a rebuild that follows the answer
    // can't leave them pointing at replaced rows. They are used until the click that picks one.
    const QList<FoundAppRow *> rows = open.rows();
    EXPECT_EQ(rows[0]->nameText(), "Chess Master");
    EXPECT_TRUE(rows[0]->sublineText().startsWith("Board Works \u00b7 ")) << rows[0]->sublineText().toStdString();
    EXPECT_FALSE(rows[0]->isTracked());
    EXPECT_TRUE(rows[1]->isTracked()) << "Chess Puzzles is tracked in us";
    EXPECT_EQ(rows[1]->badgeText(), "Added");
    // Rows stand 4 pixels apart, box to box.
    const int apart = rows[1]->mapTo(open.layer, rows[1]->fillRect().topLeft().toPoint()).y() -
        rows[0]->mapTo(open.layer, rows[0]->fillRect().bottomLeft().toPoint()).y();
    EXPECT_EQ(apart, 4);

    // The row's fill is the faint fill over what lies under the rows.
    const QRectF box = rows[0]->fillRect();
    // The first sample lies 2 pixels below the box, inside the 4 pixel gap between two rows, so it
    // shows the bare ground. The next lies 6 pixels in from the right edge at mid height, on the
    // fill itself.
    const QRgb under = open.window.pixelOf(rows[0], QPointF(box.right() - 20, box.bottom() + 2));
    const QRgb fill = open.window.pixelOf(rows[0], QPointF(box.right() - 6, box.center().y()));
    const QRgb faint = paletteFaintFill(rows[0]).rgba();
    // The palette's fill is translucent, so it is first blended over the sampled ground and then
    // compared. The tolerance of 3 leaves room for rounding in the painting.
    EXPECT_TRUE(nearColour(fill, over(faint, under), 3))
        << colourText(fill).toStdString() << " vs " << colourText(over(faint, under)).toStdString();
    // The comparison above would also pass with no fill painted if the blended colour were within
    // 3 of the ground. This one demands a difference that is really there.
    EXPECT_FALSE(nearColour(fill, under, 1)) << "the fill shows";
    saveShot(open.window.grab(), dark ? "add_app_dialog_dark" : "add_app_dialog_light");

    // The kind choice, then a click on the tracked row: it can still be picked.
    SegmentedChoice *kinds = open.body->searchRow()->kindChoice();
    ASSERT_NE(kinds, nullptr);
    QTest::mouseClick(kinds->tabs()[1], Qt::LeftButton, {}, kinds->tabs()[1]->rect().center());
    EXPECT_EQ(open.body->kind(), EAppKind::competitor);
    QTest::mouseClick(rows[1], Qt::LeftButton, {}, rows[1]->rect().center());
    // The pick reaches the slot through the awaiting coroutine, so the test runs the event loop
    // until the outcome is set rather than reading it right after the click.
    ASSERT_TRUE(spinUntil([&] { return open.outcome->has_value(); }));
    ASSERT_TRUE(open.outcome->value().has_value());
    const AddAppChoice choice = *open.outcome->value();
    EXPECT_EQ(choice.card.id, "1001");
    EXPECT_EQ(choice.kind, EAppKind::competitor);
    // The options name no market, so "us" is the one the form started in.
    EXPECT_EQ(choice.marketCode, "us");
}

TEST_P(AddAppDialogTest, AFailedSearchShowsTheErrorLineInTheLowScoreColour)
{
    OpenDialog open(m_home, GetParam(), windowOptions());
    ASSERT_TRUE(open.field());
    // The plan covers a single request: the first search gets status 503 and the second, further
    // down, is answered as usual. It has to be set before Enter is pressed.
    m_home.store().plan(QJsonObject{{"status", 503}, {"count", 1}});
    open.type("chess");
    QLabel *error = nullptr;
    // The condition stores the label it finds, so the pointer used below is the very one that
    // ended the wait.
    ASSERT_TRUE(spinUntil([&] { return (error = open.shown<QLabel>("searchError")) != nullptr; }));
    open.settle();
    EXPECT_TRUE(error->text().contains("too many requests")) << error->text().toStdString();
    EXPECT_TRUE(open.rows().isEmpty());
    // Some glyph pixel of the line is the low-score colour itself.
    const QImage shot = open.window.grab();
    // The label's box is mapped into the window and then used as image coordinates, which takes
    // one image pixel for each widget pixel.
    const QRect box(error->mapTo(open.window.widget(), QPoint()), error->size());
    const QRgb low = paletteScoreLow(error).rgba();
    // Antialiasing mixes the edges of the glyphs with the ground, so few pixels carry the full
    // text colour. Five near matches are enough to tell the low-score colour from another text
    // colour.
    int matches = 0;
    for (int y = box.top(); y < box.bottom(); ++y)
        for (int x = box.left(); x < box.right(); ++x)
            matches += nearColour(shot.pixel(x, y), low, 12) ? 1 : 0;
    EXPECT_GE(matches, 5);
    saveShot(shot, GetParam() ? "add_app_error_dark" : "add_app_error_light");
    // Enter again: the store answers now; the dialog itself never asked again.
    EXPECT_EQ(m_home.requestLines().size(), 1);
    open.type("chess");
    EXPECT_TRUE(spinUntil([&] { return open.rows().size() == 4; }));
}

INSTANTIATE_TEST_SUITE_P(Themes, AddAppDialogTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

class AddAppDialogStates : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isReady()); }
    StoreHome m_home;
};

TEST_F(AddAppDialogStates, TheBodyFollowsStoresMarketsAndPresets)
{
    // A copy of the whole routing table, taken before the cases start to clear it in the settings.
    // Each case fills its routes from here with at(), which throws if the home had no route for
    // that store.
    const SourceRouteTable all = m_home.container().resolve<SettingsStore>().current().sourceRoles;
    AppCard preset;
    preset.id = "com.a.b";
    preset.name = "Pocket Planner";
    // The first five members are what the case sets up, the rest is what the body must show for
    // it. An empty notice means that the search row shows instead.
    struct Case
    {
        const char *name;
        QString market;
        bool allowStoreChange;
        std::optional<AppCard> preset;
        std::vector<EStore> routed;
        // What shows
        QString marketAfter;
        bool storeChoice;
        bool marketPicker;
        bool reminder;
        QString notice; // the notice's title, when the body is only the notice
        QString fieldText;
        int rows; // after the preset's search
    };
    const std::vector<EStore> three{EStore::appStore, EStore::googlePlay, EStore::ruStore};
    // The choice of store shows when more than one store is routed, and the reminder when the body
    // can search but some store is off. With just Google Play routed, "us" moves to "gp-us" if the
    // store may change. With change forbidden, or with a preset card that belongs to its own
    // store, the market stays "us" and the notice takes over the body.
    const Case cases[] = {
        {"three stores", "us", true, std::nullopt, three, "us", true, true, false, "", "", 0},
        {"only Google Play", "us", true, std::nullopt, {EStore::googlePlay}, "gp-us", false, true, true, "", "", 0},
        {"RuStore has one market", "rs-ru", true, std::nullopt, three, "rs-ru", true, false, false, "", "", 0},
        {"no store change",
         "us",
         false,
         std::nullopt,
         {EStore::googlePlay, EStore::ruStore},
         "us",
         false,
         false,
         false,
         "App Store is not connected",
         "",
         0},
        {"no store at all",
         "us",
         true,
         std::nullopt,
         {},
         "us",
         false,
         false,
         false,
         "Connect a store module first",
         "",
         0},
        {"a preset stays on its market",
         "gp-de",
         true,
         preset,
         {EStore::googlePlay, EStore::ruStore},
         "gp-de",
         true,
         true,
         true,
         "",
         "com.a.b",
         1},
        {"a preset of a store that is off",
         "us",
         true,
         preset,
         {EStore::googlePlay},
         "us",
         false,
         false,
         false,
         "App Store is not connected",
         "",
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The routes are set before the dialog opens, so the form picks its starting market from
        // them.
        m_home.changeSettings([&](AppSettings &settings) {
            settings.sourceRoles.clear();
            for (EStore store : c.routed)
                settings.sourceRoles[store] = all.at(store);
        });
        // The home and its request log are shared by all the cases, so each case compares with the
        // count it started from.
        const qsizetype before = m_home.requestLines().size();
        AddAppDialogOptions options = windowOptions();
        options.marketCode = c.market;
        options.allowStoreChange = c.allowStoreChange;
        options.presetCard = c.preset;
        OpenDialog open(m_home, true, options);
        ASSERT_TRUE(open.body);
        open.settle();
        EXPECT_EQ(open.body->form().market.value(), c.marketAfter);
        EXPECT_EQ(open.shown<SegmentedChoice>("storeChoice") != nullptr, c.storeChoice);
        EXPECT_EQ(open.shown<MarketFlagPicker>() != nullptr, c.marketPicker);
        EXPECT_EQ(open.shown<UnconnectedStoresReminder>() != nullptr, c.reminder);
        auto *notice = open.shown<NoSourcesNotice>();
        // A missing notice reads as an empty title, so this one line also fails when a notice
        // shows that the case doesn't expect.
        EXPECT_EQ(notice ? notice->title() : QString(), c.notice);
        if (notice) {
            // Its button opens the data-source settings over the dialog; closing them shows it again.
            ASSERT_NE(notice->sourcesButton(), nullptr);
            QTest::mouseClick(notice->sourcesButton(), Qt::LeftButton, {}, notice->sourcesButton()->rect().center());
            SettingsPageLayer *settingsPage = nullptr;
            ASSERT_TRUE(
                spinUntil([&] { return (settingsPage = open.window.widget()->findChild<SettingsPageLayer *>()); }));
            EXPECT_EQ(settingsPage->section(), ESettingsSection::sources);
            QTest::keyClick(settingsPage, Qt::Key_Escape);
            // Waits until the settings page is destroyed, since a page that was merely hidden
            // would still be found. After that the dialog must be visible and still without an
            // outcome: Escape closed the page alone.
            ASSERT_TRUE(spinUntil([&] { return !open.window.widget()->findChild<SettingsPageLayer *>(); }));
            EXPECT_TRUE(open.layer->isVisible());
            EXPECT_FALSE(open.outcome->has_value());
        }
        EXPECT_EQ(open.field() ? open.field()->text() : QString(), c.fieldText);
        if (c.rows > 0) {
            EXPECT_TRUE(spinUntil([&] { return open.rows().size() == c.rows; }));
            // The preset is looked up without a key press, by its id and not its name, and exactly
            // once. The market "gp-de" reaches the store as the country "de".
            EXPECT_EQ(m_home.requestLines().mid(before), QStringList{"apps ids=com.a.b country=de"});
        } else {
            open.settle();
            EXPECT_EQ(m_home.requestLines().size(), before) << "nothing is searched";
        }
        // Cancelling sets the outer optional and leaves the inner one empty. Waiting for it ends
        // the dialog's task before this case's window is destroyed and the next one is built.
        auto *cancel = open.layer->findChild<PillButton *>("cancelButton");
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        ASSERT_TRUE(spinUntil([&] { return open.outcome->has_value(); }));
        EXPECT_FALSE(open.outcome->value().has_value());
    }
}

TEST_F(AddAppDialogStates, ResultsShowProgressOtherStoresAndTheMarketInForce)
{
    // RuStore off: its link shows its notice in the results, not an error.
    const SourceRouteTable all = m_home.container().resolve<SettingsStore>().current().sourceRoles;
    // The other two stores keep their routes, so the body still shows the search row and the
    // missing store matters only to the link typed below.
    m_home.changeSettings([&](AppSettings &settings) { settings.sourceRoles.erase(EStore::ruStore); });
    OpenDialog open(m_home, false, windowOptions());
    ASSERT_TRUE(open.field());
    // The store is told from the link, not from the market the form is in: the form is still on
    // another store, yet the notice names RuStore and no request goes out.
    open.type("https://www.rustore.ru/catalog/app/ru.a.b");
    NoSourcesNotice *notice = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (notice = open.shown<NoSourcesNotice>()) != nullptr; }));
    EXPECT_EQ(notice->store(), EStore::ruStore);
    EXPECT_EQ(notice->title(), "RuStore is not connected");
    EXPECT_EQ(open.shown<QLabel>("searchError"), nullptr);
    EXPECT_TRUE(m_home.requestLines().isEmpty());

    // A slow store: the list gives way to the progress indicator until the answer.
    open.type("chess");
    ASSERT_TRUE(spinUntil([&] { return open.rows().size() == 4; }));
    // The held answer keeps the search in progress for as long as the test needs, so the spinner
    // can be checked without racing the store.
    m_home.store().plan(QJsonObject{{"hold", true}, {"count", 1}});
    open.type("sudoku");
    ASSERT_TRUE(spinUntil([&] { return open.shown<BusySpinner>() != nullptr; }));
    // The spinner can show before the request has reached the store. Waiting for the held request
    // makes sure that release() further down has something to let go.
    ASSERT_TRUE(spinUntil([&] { return m_home.store().heldRequests().size() == 1; }));
    open.settle();
    // Either the old rows are gone or they are kept hidden; both count as the list having given
    // way.
    EXPECT_TRUE(open.rows().isEmpty() || !open.rows().front()->isVisible());
    m_home.store().release();
    ASSERT_TRUE(spinUntil([&] { return open.rows().size() == 2; }));
    EXPECT_EQ(open.shown<BusySpinner>(), nullptr);

    // Choosing a market moves the form there and searches the field's text again.
    MarketFlagPicker *picker = open.body->searchRow()->marketPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->offeredCodes().contains("gb"));
    const qsizetype before = m_home.requestLines().size();
    // The form is moved directly, without going through the picker's menu, so the search has to be
    // started by hand as a separate step. The picker must then follow the form and show "gb".
    open.body->form().resetFormMarket("gb");
    open.body->search();
    ASSERT_TRUE(spinUntil([&] { return m_home.requestLines().size() == before + 1; }));
    EXPECT_EQ(m_home.requestLines().last(), "search term=sudoku country=gb");
    open.settle();
    EXPECT_EQ(open.body->searchRow()->marketPicker()->current(), "gb");
    EXPECT_EQ(open.field()->text(), "sudoku") << "the text stays across market changes";
    m_home.changeSettings([&](AppSettings &settings) { settings.sourceRoles = all; });
}

// The dialogs that show the notice of a store without sources, each opened from a page of
// the window; the flag says whether it closed with an answer.
struct SourcelessDialog
{
    const char *name;
    std::function<std::shared_ptr<std::optional<bool>>(QWidget *page)> open;
};

// GoogleTest finds this by the argument's type and prints a parameter by its name. Without it a
// failure would show the raw bytes of the struct, so it has to stay in the struct's namespace.
void PrintTo(const SourcelessDialog &dialog, std::ostream *out)
{
    *out << dialog.name;
}

// The dialogs answer with different types, so the answer is cut down to a flag that one test can
// read for them all. Empty means still open, false closed without an answer, true closed with one.
template <typename T>
std::shared_ptr<std::optional<bool>> answered(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<bool>>();
    [](QCoro::Task<std::optional<T>> inner, std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<void> {
        const std::optional<T> value = co_await std::move(inner);
        *into = value.has_value();
    }(std::move(task), out);
    return out;
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
const SourcelessDialog sourcelessDialogs[] = {
    {"addApp", [](QWidget *page) { return answered(showAddAppDialog(page, windowOptions())); }},
    {"idea",
     [](QWidget *page) { return answered(openIdeaDialog(page, IdeaDialogPresets{}, ideaDialogServicesOf(page))); }},
};

// A window over the home's services whose content its language provider makes anew at each
// switch of language, as the app's window does.
struct LanguageWindow
{
    explicit LanguageWindow(StoreHome &home) : window(true, false)
    {
        ServiceScope::install(window.widget(), home.sharedContainer());
        auto *provider = new texts::TranslationProvider(window.widget());
        // Runs again at every switch of language and overwrites page with the new content. The
        // guarded pointer becomes null if the content is destroyed, so page doesn't dangle between
        // the two.
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }
    QWidget *widget() { return window.widget(); }
    SettingsPageLayer *settingsPage() { return widget()->findChild<SettingsPageLayer *>(); }
    // The notice's "Data sources" button of the dialog open now, once it shows.
    PillButton *sourcesButton()
    {
        PillButton *button = nullptr;
        // The layer, notice and button are looked up afresh on every turn, because the dialog may
        // rebuild its body while this waits. If the time runs out the result is null, which the
        // callers assert on.
        spinUntil([&] {
            DialogLayer *layer = DialogLayer::openIn(widget());
            auto *notice = layer ? layer->findChild<NoSourcesNotice *>() : nullptr;
            button = notice && notice->isVisible() ? notice->sourcesButton() : nullptr;
            return button && button->isVisible();
        });
        return button;
    }
    // Presses the button as the user does and waits for the settings page it opens.
    SettingsPageLayer *openSettingsWith(PillButton *button)
    {
        clickInWindow(button);
        spinUntil([&] { return settingsPage() && settingsPage()->isVisible(); });
        return settingsPage();
    }
    // True once the page object is gone, not just hidden. False when no page is open, when it has
    // no close button, or when it doesn't go away in time.
    bool closeSettings()
    {
        SettingsPageLayer *open = settingsPage();
        auto *close = open ? open->findChild<QWidget *>(QStringLiteral("closeSettingsButton")) : nullptr;
        if (!close)
            return false;
        clickInWindow(close);
        return spinUntil([&] { return !settingsPage(); });
    }
    // General, the language box, then Russian from its menu, each clicked where it shows.
    bool pickRussian()
    {
        // The search goes straight into the settings page, so the page has to be open already:
        // openSettingsWith() comes first.
        auto *general = shownChild<QWidget>(settingsPage(), QStringLiteral("section/general"));
        if (!general)
            return false;
        clickInWindow(general);
        auto *language = shownChild<SettingsRow>(settingsPage(), QStringLiteral("languageBox"));
        if (!language)
            return false;
        clickInWindow(language);
        MenuEntryRow *russian = nullptr;
        // The menu's rows are sought in the whole window, since a menu needn't be a child of the
        // page it was opened from. The entry is told by its value "ru", which doesn't depend on
        // the language the label is written in.
        spinUntil([&] {
            for (MenuEntryRow *row : widget()->findChildren<MenuEntryRow *>())
                if (row->isVisible() && row->entry().value.toString() == QStringLiteral("ru"))
                    russian = row;
            return russian != nullptr;
        });
        if (!russian)
            return false;
        // True means that the entry was clicked, not that the language has changed. The caller
        // waits for the rebuilt content itself.
        clickInWindow(russian);
        return true;
    }
    // The first shown widget of the type and name under `in`, once there is one.
    template <typename W>
    static W *shownChild(QWidget *in, const QString &name)
    {
        W *found = nullptr;
        spinUntil([&] {
            for (W *widget : in->findChildren<W *>(name))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        return found;
    }

    ThemedWindow window;
    QPointer<QWidget> page;
};

class DialogOverALanguageSwitch : public ::testing::TestWithParam<SourcelessDialog>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isReady());
        // With no store routed, either dialog has to show the notice whose button leads to the
        // settings.
        m_home.changeSettings([](AppSettings &settings) { settings.sourceRoles.clear(); });
        // The language is picked on the general section of the settings the notice opens.
        settingsSectionRegistry().registerSection(ESettingsSection::general, &generalSection);
    }
    // The language is the process's: the next test starts in English again.
    void TearDown() override { texts::TranslationSettings::instance().reset(); }
    StoreHome m_home;
};

// Russian picked in the settings the dialog's notice opened makes the window's content anew:
// the dialog, whose words and links belong to the content before, closes as cancelled and
// leaves the page bare; one opened from the new content speaks Russian and its notice opens
// the settings again.
TEST_P(DialogOverALanguageSwitch, ClosesAsCancelledAndOpensAgainInTheNewLanguage)
{
    LanguageWindow window(m_home);
    ASSERT_TRUE(window.window.show(QSize(900, 720)));
    // The empty page is kept as a picture before anything opens. The pixel at the panel's centre
    // is later compared with it to tell whether the dialog has really left the screen.
    const QImage bare = window.window.grab();
    // Guards the content of the first language: it turns null when that page is destroyed, which
    // is how the test knows that the content was replaced and not just retranslated.
    const QPointer<QWidget> oldPage(window.page);
    const std::shared_ptr<std::optional<bool>> first = GetParam().open(window.page);
    const QPointer<DialogLayer> firstLayer(DialogLayer::openIn(window.widget()));
    ASSERT_FALSE(firstLayer.isNull());
    PillButton *sources = window.sourcesButton();
    ASSERT_NE(sources, nullptr);
    const QPoint panelCentre = firstLayer->panelRect().center();
    // Makes the last comparison meaningful: if the open panel had the same colour as the bare page
    // at this point, finding that colour again later would prove nothing.
    ASSERT_NE(window.window.grab().pixel(panelCentre), bare.pixel(panelCentre)) << "the panel shows";

    ASSERT_NE(window.openSettingsWith(sources), nullptr);
    ASSERT_TRUE(window.pickRussian());
    // All three parts are needed. The language may change before the content is rebuilt, and the
    // old page may be gone before a new one stands in its place.
    const auto madeAnew = [&] {
        return texts::TranslationSettings::instance().currentLanguage() == texts::AppLocale::ru && !oldPage &&
            window.page;
    };
    ASSERT_TRUE(spinUntil(madeAnew)) << "the switch never made the content anew";
    ASSERT_TRUE(window.closeSettings());

    ASSERT_TRUE(spinUntil([&] { return first->has_value(); })) << "the dialog of the old content stayed open";
    EXPECT_FALSE(first->value()) << "nothing was chosen";
    // The outcome can be set a little before the layer is deleted, so its end is awaited on its
    // own. The lookup on the next line then has to find no dialog at all.
    EXPECT_TRUE(spinUntil([&] { return firstLayer.isNull(); }));
    EXPECT_EQ(DialogLayer::openIn(window.widget()), nullptr);
    const QRgb shown = window.window.grab().pixel(panelCentre);
    EXPECT_TRUE(nearColour(shown, bare.pixel(panelCentre)))
        << "the page shows bare: " << colourText(shown).toStdString() << " vs "
        << colourText(bare.pixel(panelCentre)).toStdString();

    const texts::Translations &russian = texts::uiTextsOf(window.page);
    const texts::Translations &english = texts::TranslationSettings::instance().englishTable();
    // Compares the addresses of the tables: the new page must take its words from a table other
    // than the English one.
    ASSERT_NE(&russian, &english);
    const std::shared_ptr<std::optional<bool>> second = GetParam().open(window.page);
    DialogLayer *secondLayer = DialogLayer::openIn(window.widget());
    ASSERT_NE(secondLayer, nullptr);
    auto *cancel = secondLayer->findChild<PillButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), russian.common().cancel());
    // The check above would hold for a Russian table that still had the English word; this one
    // makes sure that the word really differs.
    EXPECT_NE(cancel->text(), english.common().cancel());
    PillButton *again = window.sourcesButton();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), russian.settings().sections().sources());
    SettingsPageLayer *reopened = window.openSettingsWith(again);
    ASSERT_NE(reopened, nullptr) << "the notice's button opens nothing";
    EXPECT_EQ(reopened->section(), ESettingsSection::sources);
    ASSERT_TRUE(window.closeSettings());
    // Closing the settings must bring the second dialog back into view. Its cancel button is
    // clicked at its place in the window, so it has to be visible first.
    ASSERT_TRUE(spinUntil([&] { return cancel->isVisible(); }));
    clickInWindow(cancel);
    ASSERT_TRUE(spinUntil([&] { return second->has_value(); }));
    EXPECT_FALSE(second->value());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogOverALanguageSwitch, ::testing::ValuesIn(sourcelessDialogs),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AddAppDialogHeld, ClosingMidSearchStopsTheCallAndDropsTheAnswer)
{
    // The module may wait an hour for the store, far past any wait here: only the close
    // can end its call while the store holds the answer.
    StoreHome home(3600);
    // Built without the fixture, whose home is made with its default wait; this test needs its own
    // home with the long one.
    ASSERT_TRUE(home.isReady());
    OpenDialog open(home, true, windowOptions());
    ASSERT_TRUE(open.field());
    home.store().plan(QJsonObject{{"hold", true}, {"count", 1}});
    open.type("chess");
    // The request has to reach the store before the dialog closes. Otherwise Escape might come
    // before the module has called the store, and no running call would be stopped.
    ASSERT_TRUE(spinUntil([&] { return home.store().heldRequests().size() == 1; }));
    EXPECT_TRUE(open.body->form().busy.value());
    // The form belongs to the dialog, so this pointer turns null when the dialog is destroyed. The
    // address is taken while body still exists.
    const QPointer<FindAppFormController> watched(&open.body->form());
    QTest::keyClick(open.layer, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return open.outcome->has_value(); }));
    EXPECT_FALSE(open.outcome->value().has_value());
    // The form is gone with the dialog, and the module's call with it, while the store
    // still holds its answer.
    ASSERT_TRUE(spinUntil([&] { return watched.isNull() && launch::ChildJob::liveJobCount() == 0; }))
        << "the module's call outlived the dialog";
    // A request is logged when the store answers it, not when it arrives, so an empty log shows
    // that the call ended while its answer was still held.
    EXPECT_TRUE(home.requestLines().isEmpty()) << "the store answered before the call ended";
    home.store().release();
    // The log line proves that the store did finish the late answer. The job count still at 0 then
    // shows that the answer started no new call.
    ASSERT_TRUE(spinUntil([&] { return home.requestLines().size() == 1; }));
    EXPECT_EQ(launch::ChildJob::liveJobCount(), 0);
}

} // namespace
