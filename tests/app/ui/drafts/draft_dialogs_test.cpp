// The drafting dialogs over a shown window: the launch dialog of each kind and the dialog
// of several languages, their texts in English and Russian, their state and what Start
// gives; the labels of markets and draft days they show; the drafts page's language chips
// and an idea's icon.
#include "app/core/records/domain_records.h"
#include "app/sources/markets/listing_locales.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/app_images/idea_icon.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/draft_instructions_field.h"
#include "app/ui/drafts/draft_languages_dialog.h"
#include "app/ui/drafts/draft_launch_dialog.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/workspace/drafts_language_chips.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Blocks until the switch is done, so texts read on the next line are already in the new language.
void useLanguage(texts::AppLocale language)
{
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(language));
}

// The language belongs to the whole process, so a test that left it at Russian would break later
// ones that compare English texts. A destructor does the reset even when an ASSERT leaves the test
// early.
struct EnglishAfter
{
    ~EnglishAfter() { useLanguage(texts::AppLocale::en); }
};

// The about text is empty by default, which is the state that brings up the about hint. Tests that
// are not after the hint pass a text.
TrackedApp appOf(EAppKind kind, QStringList markets, QString about = {})
{
    TrackedApp app;
    app.id = QStringLiteral("app-1");
    app.name = QStringLiteral("Notes");
    app.kind = kind;
    app.markets = std::move(markets);
    app.about = std::move(about);
    return app;
}

// The name is read as UTF-8 because one test passes emoji and Hebrew, while ids are plain Latin
// letters.
DraftVariant variantOf(const char *id, EDraftGoal goal, bool edited = false, const char *name = "Notes Pro")
{
    DraftVariant variant;
    variant.id = QString::fromLatin1(id);
    variant.goal = goal;
    variant.name = QString::fromUtf8(name);
    variant.edited = edited;
    return variant;
}

// The default time is fixed at noon on 7 March 2026, so a test that sets today to that date can
// expect "today, 12:00". The chosen id is not checked against the variants, which lets a test name
// one that does not exist.
ListingDraft draftOf(const char *market, std::vector<DraftVariant> variants, std::optional<QString> chosen,
                     QDateTime createdAt = QDateTime(QDate(2026, 3, 7), QTime(12, 0)))
{
    ListingDraft draft;
    draft.appId = QStringLiteral("app-1");
    draft.marketCode = QString::fromLatin1(market);
    draft.createdAt = createdAt;
    draft.variants = std::move(variants);
    draft.chosen = std::move(chosen);
    return draft;
}

// A window with a host for the dialogs; the answer of the dialog opened last.
template <typename Result>
struct DialogWindow
{
    // The host widget fills the window, which takes ownership of it through the layout. The
    // language lookup is installed here so that dialogs opened later can group markets.
    explicit DialogWindow(bool dark = false) : window(dark, false)
    {
        installMarketLanguageLookup();
        host = new QWidget;
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        window.show(QSize(1000, 800));
    }
    // Runs the dialog's task and waits for its layer to appear over the window, then gives the
    // dialog body inside it. The result is null when no layer came up in time or it holds no such
    // body, so callers assert on it before they go on.
    template <typename Body>
    Body *await(QCoro::Task<std::optional<Result>> shown)
    {
        // The task goes into keep before the wait starts, so an answer has somewhere to go however
        // soon it comes.
        keep(std::move(shown), answer);
        spinUntil([&] { return (layer = DialogLayer::openIn(window.widget())) != nullptr; });
        return layer ? layer->template findChild<Body *>() : nullptr;
    }
    // Looks in the whole layer and not just in the body. A missing button fails the test but
    // returns only from here. A disabled button is clicked all the same, which one test uses to
    // show that nothing happens.
    void press(const char *name)
    {
        auto *button = layer->findChild<PillButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Spins the event loop until the outer optional is filled, whether by Start or by closing.
    // False means the dialog had still given no answer when the wait ran out.
    bool answered()
    {
        return spinUntil([&] { return answer->has_value(); });
    }
    // Static, and handed the shared pointer by value: the coroutine may outlive this struct, and
    // its own share keeps the place for the answer alive. A member coroutine would hold on to a
    // dangling this.
    static QCoro::Task<void> keep(QCoro::Task<std::optional<Result>> shown,
                                  std::shared_ptr<std::optional<std::optional<Result>>> into)
    {
        *into = co_await std::move(shown);
    }

    // Declared first and so destroyed last. The host and layer below are plain pointers to widgets
    // and are not deleted by this struct.
    ThemedWindow window;
    QWidget *host = nullptr;
    DialogLayer *layer = nullptr;
    // Two levels of optional tell three states apart: outer empty while the dialog is open, outer
    // set with inner empty after a cancel, and both set after Start.
    std::shared_ptr<std::optional<std::optional<Result>>> answer =
        std::make_shared<std::optional<std::optional<Result>>>();
};

// The first market is the selected one. value(0) gives an empty string for an empty list instead
// of reading out of range. Draft and keyword counts are left for the test to fill in.
DraftLaunchInputs launchInputs(TrackedApp app, QStringList markets)
{
    DraftLaunchInputs inputs;
    inputs.openApp = std::move(app);
    inputs.markets = std::move(markets);
    inputs.selectedMarket = inputs.markets.value(0);
    return inputs;
}

} // namespace

// Five titles, one per kind and flag (more has one); each language has its own.
TEST(DraftLaunchTexts, TitlesAndGoalLinesInBothLanguages)
{
    EnglishAfter english;
    for (const texts::AppLocale language : {texts::AppLocale::en, texts::AppLocale::ru}) {
        useLanguage(language);
        const QStringList titles{
            draftLaunchTitle(DraftLaunchKind::variants, false), draftLaunchTitle(DraftLaunchKind::variants, true),
            draftLaunchTitle(DraftLaunchKind::more, false), draftLaunchTitle(DraftLaunchKind::description, false),
            draftLaunchTitle(DraftLaunchKind::description, true)};
        // That all five titles differ is checked in English only; for Russian the loop asks just
        // that none is empty.
        if (language == texts::AppLocale::en) {
            EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 5);
        }
        // The second argument makes no difference for one more variant, which is why the list
        // holds five titles and not six.
        EXPECT_EQ(draftLaunchTitle(DraftLaunchKind::more, true), titles[2]);
        for (const QString &title : titles)
            EXPECT_FALSE(title.isEmpty());
        // Only the brand goal words its line differently for an idea, which has a working name
        // instead of a brand. The user's own variant is no goal to ask for and has no line.
        EXPECT_NE(goalDescription(EDraftGoal::brand, true), goalDescription(EDraftGoal::brand, false));
        for (const EDraftGoal goal : {EDraftGoal::reach, EDraftGoal::top, EDraftGoal::free})
            EXPECT_EQ(goalDescription(goal, true), goalDescription(goal, false));
        EXPECT_TRUE(goalDescription(EDraftGoal::own, false).isEmpty());
    }
    // The loop ends in Russian, so English has to be set again before the exact texts are
    // compared.
    useLanguage(texts::AppLocale::en);
    EXPECT_EQ(draftLaunchTitle(DraftLaunchKind::variants, true), QStringLiteral("Write anew"));
    EXPECT_EQ(draftLaunchTitle(DraftLaunchKind::variants, false), QStringLiteral("Write variants"));
    EXPECT_EQ(goalDescription(EDraftGoal::brand, true), QStringLiteral("The idea's working name leads the name"));
}

TEST(DraftLaunchTexts, UneditedChosenVariantAndAboutHint)
{
    struct ChosenCase
    {
        const char *what;
        std::optional<ListingDraft> draft;
        bool expected;
    };
    // The choice must exist, belong to a variant of the draft, come from the AI and be unedited.
    // An own variant fails this even with edited false, since the user wrote it.
    const std::vector<ChosenCase> chosen{
        {"no draft", std::nullopt, false},
        {"nothing chosen", draftOf("us", {variantOf("a", EDraftGoal::reach)}, std::nullopt), false},
        {"chosen id of no variant", draftOf("us", {variantOf("a", EDraftGoal::reach)}, QStringLiteral("b")), false},
        {"the AI's, unedited", draftOf("us", {variantOf("a", EDraftGoal::top)}, QStringLiteral("a")), true},
        {"the AI's, edited", draftOf("us", {variantOf("a", EDraftGoal::top, true)}, QStringLiteral("a")), false},
        {"own", draftOf("us", {variantOf("a", EDraftGoal::own)}, QStringLiteral("a")), false},
    };
    for (const ChosenCase &c : chosen)
        EXPECT_EQ(hasUneditedChosenVariant(c.draft), c.expected) << c.what;

    StoreListing described;
    described.description = QStringLiteral("A notes app.");
    StoreListing blank;
    // Only white space, which has to count as no description at all.
    blank.description = QStringLiteral("  \n ");
    struct HintCase
    {
        const char *what;
        std::optional<TrackedApp> open;
        std::optional<StoreListing> listing;
        bool expected;
    };
    // An idea is judged by its about alone, so even a described listing leaves the hint on. For an
    // app either a filled about or a described listing is enough to leave it out.
    const std::vector<HintCase> hints{
        {"nothing open", std::nullopt, std::nullopt, false},
        {"idea without about", appOf(EAppKind::idea, {"us"}, QStringLiteral("  ")), described, true},
        {"idea with about", appOf(EAppKind::idea, {"us"}, QStringLiteral("Notes")), std::nullopt, false},
        {"app, about empty, listing described", appOf(EAppKind::mine, {"us"}), described, false},
        {"app, about empty, listing blank", appOf(EAppKind::mine, {"us"}), blank, true},
        {"app, about empty, no listing", appOf(EAppKind::mine, {"us"}), std::nullopt, true},
        {"app with about", appOf(EAppKind::mine, {"us"}, QStringLiteral("Notes")), std::nullopt, false},
    };
    for (const HintCase &c : hints)
        EXPECT_EQ(needsAboutHint(c.open, c.listing), c.expected) << c.what;
}

TEST(DraftLaunchTexts, MarketLabelsAndDraftTimes)
{
    EnglishAfter english;
    useLanguage(texts::AppLocale::en);
    // A flag is two regional indicator letters, here U and S.
    const QString usFlag = QString::fromUtf8("\U0001F1FA\U0001F1F8");
    EXPECT_EQ(marketFlagCountryLabel(QStringLiteral("us")), usFlag + QStringLiteral(" United States"));
    // The store prefix of a market code does not reach the label: gp-us reads the same as us.
    EXPECT_EQ(marketFlagCountryLabel(QStringLiteral("gp-us")), marketFlagCountryLabel(QStringLiteral("us")));
    // An unknown market has no flag, so the label begins with the space that would have followed
    // it.
    EXPECT_TRUE(marketFlagCountryLabel(QStringLiteral("zz-none")).startsWith(QLatin1Char(' ')));
    EXPECT_EQ(countryNamesText({}), QString());
    EXPECT_EQ(countryNamesText({QStringLiteral("us"), QStringLiteral("de")}), QStringLiteral("United States, Germany"));

    const QDate today(2026, 3, 9);
    struct TimeCase
    {
        QDateTime stamp;
        const char *english;
        const char *russian;
    };
    // Days go by the calendar and not by hours passed, and hours keep their leading zero. A stamp
    // from March 2025 reads "7 Mar" without its year, although today lies in 2026.
    const TimeCase times[] = {
        {QDateTime(today, QTime(9, 5)), "today, 09:05", "сегодня, 09:05"},
        {QDateTime(today.addDays(-1), QTime(23, 10)), "yesterday, 23:10", "вчера, 23:10"},
        {QDateTime(QDate(2025, 3, 7), QTime(0, 0)), "7 Mar, 00:00", "7 мар, 00:00"},
    };
    for (const TimeCase &c : times)
        EXPECT_EQ(draftTimeText(c.stamp, today), QString::fromUtf8(c.english));
    useLanguage(texts::AppLocale::ru);
    for (const TimeCase &c : times)
        EXPECT_EQ(draftTimeText(c.stamp, today), QString::fromUtf8(c.russian));
    // A stamp in another zone is told in local time.
    const QDateTime utc = QDateTime(today, QTime(9, 5)).toUTC();
    // Only the last five characters are compared, because the language is still Russian here and
    // the clock part is the same in both.
    EXPECT_EQ(draftTimeText(utc, today).right(5), QStringLiteral("09:05"));
}

// One market of the language: no pills, Start gives the selected market; two: a tap on a
// pill moves the choice. More gives a goal and no market; a description neither.
TEST(DraftLaunchDialog, StartGivesWhatTheKindAsks)
{
    // One row per dialog: what is opened, what the user does in it and what Start must give. A
    // null tap or goal leaves the preselected one in place.
    struct Case
    {
        const char *what;
        DraftLaunchKind kind;
        QStringList markets;
        const char *tap; // a market pill to tap, or none
        const char *goal; // a goal to pick, or none
        const char *typed;
        DraftLaunchResult expected;
    };
    // Instructions come out trimmed at both ends: two spaces give an empty text and " Short, warm.
    // " loses its outer spaces. Markup such as <b>&</b> passes through as typed.
    const std::vector<Case> cases{
        {"variants, one market",
         DraftLaunchKind::variants,
         {"us"},
         nullptr,
         nullptr,
         "  ",
         {std::nullopt, QStringLiteral("us"), QString()}},
        {"variants, two markets",
         DraftLaunchKind::variants,
         {"de", "at"},
         "at",
         nullptr,
         " Short, warm. ",
         {std::nullopt, QStringLiteral("at"), QStringLiteral("Short, warm.")}},
        {"more, the first goal",
         DraftLaunchKind::more,
         {"de", "at"},
         nullptr,
         nullptr,
         "",
         {EDraftGoal::reach, std::nullopt, QString()}},
        {"more, another goal",
         DraftLaunchKind::more,
         {"us"},
         nullptr,
         "goal_top",
         "x",
         {EDraftGoal::top, std::nullopt, QStringLiteral("x")}},
        {"description",
         DraftLaunchKind::description,
         {"de", "at"},
         nullptr,
         nullptr,
         "<b>&</b>",
         {std::nullopt, std::nullopt, QStringLiteral("<b>&</b>")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogWindow<DraftLaunchResult> shown;
        // The about is filled so that the hint stays out of these cases.
        DraftLaunchInputs inputs = launchInputs(appOf(EAppKind::mine, c.markets, QStringLiteral("About")), c.markets);
        inputs.draft = draftOf("de", {variantOf("a", EDraftGoal::reach)}, std::nullopt);
        inputs.keywordCounts = {{QStringLiteral("de"), 12}};
        auto *dialog =
            shown.template await<DraftLaunchDialog>(showDraftLaunchDialog(shown.host, inputs, c.kind, false));
        ASSERT_NE(dialog, nullptr);
        // Pills are there to choose between markets, so they need the variants kind and at least
        // two markets. In the other kinds with two markets a line tells which markets share the
        // text, and with one market neither shows.
        EXPECT_EQ(dialog->marketPills().size(), c.kind == DraftLaunchKind::variants && c.markets.size() > 1 ? 2 : 0);
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("draftMarketLine")) != nullptr,
                  c.kind != DraftLaunchKind::variants && c.markets.size() > 1);
        EXPECT_EQ(dialog->findChildren<QRadioButton *>().size(), c.kind == DraftLaunchKind::more ? 4 : 0);
        // The keys further down are sent straight to the editor and would arrive without focus
        // too, so the focus needs a check of its own.
        EXPECT_TRUE(dialog->instructions()->editor()->hasFocus()) << "the instructions take the focus";
        if (!dialog->marketPills().isEmpty()) {
            EXPECT_EQ(dialog->marketPills()[0]->count(), 12);
            EXPECT_EQ(dialog->marketPills()[1]->count(), 0) << "a market without keywords counts 0";
            EXPECT_TRUE(dialog->marketPills()[0]->isSelected());
        }
        // The pill is found by its market code and not by position, so the order of the pills does
        // not matter to the tap.
        if (c.tap)
            for (MarketChip *pill : dialog->marketPills())
                if (pill->property("marketCode").toString() == QLatin1String(c.tap))
                    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
        if (c.goal) {
            auto *radio = dialog->findChild<QRadioButton *>(QString::fromLatin1(c.goal));
            ASSERT_NE(radio, nullptr);
            // Clicks 6 pixels from the left edge, on the radio mark itself, since the middle of a
            // wide row can lie past the part that takes clicks.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        }
        QTest::keyClicks(dialog->instructions()->editor(), QString::fromUtf8(c.typed));
        // Return in the field must not close the dialog without the Start click or leave a trace:
        // the expected texts hold no line break, as white space at the end is trimmed.
        QTest::keyClick(dialog->instructions()->editor(), Qt::Key_Return);
        shown.press("startButton");
        ASSERT_TRUE(shown.answered());
        // The inner optional is checked before it is read, because a cancelled dialog would also
        // count as answered.
        ASSERT_TRUE(shown.answer->value().has_value());
        EXPECT_EQ(*shown.answer->value(), c.expected);
    }
}

TEST(DraftLaunchDialog, EscapeAndCancelGiveNothing)
{
    for (const bool escape : {true, false}) {
        DialogWindow<DraftLaunchResult> shown;
        auto *dialog = shown.template await<DraftLaunchDialog>(showDraftLaunchDialog(
            shown.host, launchInputs(appOf(EAppKind::mine, {"us"}), {"us"}), DraftLaunchKind::variants, false));
        ASSERT_NE(dialog, nullptr);
        // Text already typed must not hold back either way out, and it must not come back as a
        // result.
        QTest::keyClicks(dialog->instructions()->editor(), QStringLiteral("kept?"));
        // Escape is sent to the editor, where the focus is, so this also shows that the field lets
        // the key through to the dialog.
        if (escape)
            QTest::keyClick(dialog->instructions()->editor(), Qt::Key_Escape);
        else
            shown.press("cancelButton");
        ASSERT_TRUE(shown.answered());
        EXPECT_FALSE(shown.answer->value().has_value());
    }
}

// The hint follows the open item while the dialog is open; the rewrite note shows only for
// a chosen variant of the AI nobody edited, and only when the variants are written anew.
TEST(DraftLaunchDialog, AboutHintAndRewriteNote)
{
    EnglishAfter english;
    for (const texts::AppLocale language : {texts::AppLocale::en, texts::AppLocale::ru}) {
        useLanguage(language);
        DialogWindow<DraftLaunchResult> shown;
        // An idea without an about gives the hint, and a chosen, unedited variant together with
        // the true flag gives the note, so both show at once.
        DraftLaunchInputs inputs = launchInputs(appOf(EAppKind::idea, {"us"}), {"us"});
        inputs.draft = draftOf("us", {variantOf("a", EDraftGoal::reach)}, QStringLiteral("a"));
        auto *dialog = shown.template await<DraftLaunchDialog>(
            showDraftLaunchDialog(shown.host, inputs, DraftLaunchKind::variants, true));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->aboutHint()->isVisible());
        auto *hint = dialog->findChild<WrappedLabel *>(QStringLiteral("aboutHintText"));
        ASSERT_NE(hint, nullptr);
        // Compared with the translation in force rather than a fixed text, so the same check holds
        // in both languages.
        EXPECT_EQ(hint->shownText(), texts::currentTranslations().drafts().launch().knowsLittleIdea());
        EXPECT_NE(dialog->findChild<PillButton *>(QStringLiteral("editAboutButton")), nullptr);
        EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("rewriteNote")), nullptr);
        // Stands for an about being written while the dialog is open: the hint has to go without
        // the dialog being opened again.
        dialog->setOpenApp(appOf(EAppKind::idea, {"us"}, QStringLiteral("A notes app")));
        EXPECT_FALSE(dialog->aboutHint()->isVisible());
        shown.press("cancelButton");
        ASSERT_TRUE(shown.answered());
    }
    // The same dialog for an app with an about, so the hint is off both times, and the edited flag
    // alone decides about the note.
    for (const bool edited : {false, true}) {
        DialogWindow<DraftLaunchResult> shown;
        DraftLaunchInputs inputs = launchInputs(appOf(EAppKind::mine, {"us"}, QStringLiteral("About")), {"us"});
        inputs.draft = draftOf("us", {variantOf("a", EDraftGoal::reach, edited)}, QStringLiteral("a"));
        auto *dialog = shown.template await<DraftLaunchDialog>(
            showDraftLaunchDialog(shown.host, inputs, DraftLaunchKind::variants, true));
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->aboutHint()->isVisible());
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("rewriteNote")) != nullptr, !edited);
        shown.press("cancelButton");
        ASSERT_TRUE(shown.answered());
    }
}

// Once the open app has an about the hint goes and the panel shrinks to what is left: as
// tall as the dialog opened without the hint, with the instructions at the same height.
TEST(DraftLaunchDialog, ThePanelShrinksWhenTheHintGoes)
{
    // Gives the height of the panel and the top of the instructions field, measured from the
    // dialog. The pair shows both that the panel shrank and that no gap stayed where the hint had
    // been.
    const auto heights = [](DialogWindow<DraftLaunchResult> &shown, DraftLaunchDialog *dialog) {
        const QWidget *field = dialog->instructions();
        return std::pair{shown.layer->panelRect().height(), field->mapTo(shown.layer->dialog(), QPoint()).y()};
    };
    // A dialog that never had the hint gives the measure. It is closed before the second one opens
    // in a window of its own.
    DialogWindow<DraftLaunchResult> plain;
    auto *without = plain.template await<DraftLaunchDialog>(showDraftLaunchDialog(
        plain.host, launchInputs(appOf(EAppKind::idea, {"us"}, QStringLiteral("A notes app")), {"us"}),
        DraftLaunchKind::variants, false));
    ASSERT_NE(without, nullptr);
    ASSERT_FALSE(without->aboutHint()->isVisible());
    // Lets pending layout work run first, otherwise the sizes read could be those from before the
    // layout settled.
    QCoreApplication::processEvents();
    const auto expected = heights(plain, without);
    plain.press("cancelButton");
    ASSERT_TRUE(plain.answered());

    DialogWindow<DraftLaunchResult> shown;
    auto *dialog = shown.template await<DraftLaunchDialog>(showDraftLaunchDialog(
        shown.host, launchInputs(appOf(EAppKind::idea, {"us"}), {"us"}), DraftLaunchKind::variants, false));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->aboutHint()->isVisible());
    QCoreApplication::processEvents();
    // Read while the hint is still visible and laid out. The panel has to be taller by at least
    // this much; spacing around the hint may add more.
    const int hintHeight = dialog->aboutHint()->height();
    EXPECT_GE(heights(shown, dialog).first, expected.first + hintHeight);

    dialog->setOpenApp(appOf(EAppKind::idea, {"us"}, QStringLiteral("A notes app")));
    EXPECT_FALSE(dialog->aboutHint()->isVisible());
    // The panel need not reach its new size at once, so the test waits for it. The comparison is
    // repeated afterwards so that a failure prints both pairs of numbers.
    spinUntil([&] { return heights(shown, dialog) == expected; }, std::chrono::seconds(10));
    EXPECT_EQ(heights(shown, dialog), expected);
    shown.press("cancelButton");
    ASSERT_TRUE(shown.answered());
}

// Per theme: the panel is dark on dark and light on light, and the chosen market's pill is
// filled while the other is not.
TEST(DraftLaunchDialog, PanelAndChosenPillFollowTheTheme)
{
    std::vector<int> panelLightness;
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        DialogWindow<DraftLaunchResult> shown(dark);
        auto *dialog = shown.template await<DraftLaunchDialog>(showDraftLaunchDialog(
            shown.host, launchInputs(appOf(EAppKind::mine, {"de", "at"}, QStringLiteral("About")), {"de", "at"}),
            DraftLaunchKind::variants, false));
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->marketPills().size(), 2);
        shown.window.advance(1000);
        MarketChip *chosen = dialog->marketPills()[0];
        MarketChip *other = dialog->marketPills()[1];
        // A point 4 pixels in from the left at half height, inside the pill's shape but before its
        // text, so the fill is what gets read.
        const QPointF inside(4, chosen->height() / 2.0);
        const QRgb selectedFill = shown.window.pixelOf(chosen, inside);
        const QRgb plain = shown.window.pixelOf(other, inside);
        EXPECT_NE(selectedFill, plain);
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        // Advanced by the same amount as before the first reading, so both pairs of pixels are
        // taken from comparable states.
        shown.window.advance(1000);
        EXPECT_EQ(dialog->chosenMarket(), QStringLiteral("at"));
        EXPECT_EQ(shown.window.pixelOf(other, inside), selectedFill) << "the tapped pill takes the fill";
        EXPECT_EQ(shown.window.pixelOf(chosen, inside), plain);
        // Read near the top right corner of the dialog, away from its texts and controls, so this
        // is the panel's own colour.
        panelLightness.push_back(QColor(shown.window.pixelOf(dialog, QPointF(dialog->width() - 2, 2))).lightness());
        shown.press("cancelButton");
        ASSERT_TRUE(shown.answered());
    }
    // The loop ran dark first, so entry 0 is the dark theme and entry 1 the light one. Lightness
    // goes from 0 to 255.
    EXPECT_LT(panelLightness[0], 100);
    EXPECT_GT(panelLightness[1], 150);
}

// Markets de, us, at: two groups, (de, at) first; the page's language has a chosen variant,
// so it is the base and its own group starts unticked.
TEST(DraftLanguagesDialog, GroupsBaseAndTickedLanguages)
{
    EnglishAfter english;
    useLanguage(texts::AppLocale::en);
    DialogWindow<DraftLanguagesResult> shown;
    DraftLanguagesInputs inputs;
    inputs.app = appOf(EAppKind::mine, {"de", "us", "at"});
    inputs.today = QDate(2026, 3, 7);
    // The us draft has a chosen variant and can be a base; the at draft has none and only adds its
    // date to a row. The markup in the name shows that it is displayed as typed.
    inputs.drafts = {draftOf("us", {variantOf("u", EDraftGoal::top, false, "Notes <b>&</b>")}, QStringLiteral("u")),
                     draftOf("at", {variantOf("a", EDraftGoal::reach)}, std::nullopt)};
    inputs.pageMarket = QStringLiteral("us");
    inputs.lastInstructions = QStringLiteral("Keep it short");
    auto *dialog = shown.template await<DraftLanguagesDialog>(showDraftLanguagesDialog(shown.host, inputs));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->groups().size(), 2u);
    // Austria comes last in the app's markets but joins Germany's group, which keeps the place of
    // its first market.
    EXPECT_EQ(dialog->groups()[0].second, (QStringList{"de", "at"}));
    EXPECT_EQ(dialog->groups()[1].second, (QStringList{"us"}));
    ASSERT_EQ(dialog->rows().size(), 2);
    EXPECT_TRUE(dialog->rows()[0]->isChecked());
    EXPECT_FALSE(dialog->rows()[1]->isChecked()) << "the base's own language";
    // Germany leads the row, so only Austria's flag follows "shared with". The draft named is
    // Austria's, since Germany has none: a row tells of a draft in any market of its group.
    EXPECT_EQ(dialog->rowSubtitle(0),
              QStringLiteral("shared with ") + marketFlag(QStringLiteral("at")) +
                  QStringLiteral(" · draft of today, 12:00"));
    EXPECT_TRUE(dialog->rowSubtitle(1).contains(QStringLiteral("today, 12:00")));
    EXPECT_EQ(dialog->chosenVariants().size(), 1u) << "a draft without a choice gives no base";
    EXPECT_EQ(dialog->baseText(), QStringLiteral("variant “Top of the results” of United States: Notes <b>&</b>"));

    // No base afterwards leaves the ticks as they are; unticking all turns Start off.
    dialog->pickBase(-1);
    // -1 stands for no base. Dropping the base does not tick its language again; only the starting
    // ticks depend on it.
    EXPECT_EQ(dialog->baseText(), texts::currentTranslations().drafts().all().noAnchor());
    EXPECT_FALSE(dialog->rows()[1]->isChecked());
    auto *start = shown.layer->findChild<PillButton *>(QStringLiteral("startButton"));
    EXPECT_TRUE(start->isEnabled());
    QTest::mouseClick(dialog->rows()[0], Qt::LeftButton, {}, QPoint(6, dialog->rows()[0]->height() / 2));
    EXPECT_FALSE(start->isEnabled());
    shown.press("startButton");
    EXPECT_FALSE(shown.answer->has_value()) << "Start is off with nothing ticked";
    // The second row is ticked before the first, yet the result below lists de before us: the
    // order follows the groups and not the clicks.
    QTest::mouseClick(dialog->rows()[1], Qt::LeftButton, {}, QPoint(6, dialog->rows()[1]->height() / 2));
    QTest::mouseClick(dialog->rows()[0], Qt::LeftButton, {}, QPoint(6, dialog->rows()[0]->height() / 2));
    EXPECT_TRUE(start->isEnabled());
    // Takes the index into chosenVariants, whose one entry is the us variant.
    dialog->pickBase(0);
    auto *editor = dialog->findChild<DraftInstructionsField *>()->editor();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Keep it short"));
    // Replaces the instructions carried over from last time with white space, which has to come
    // out as an empty text and not as the old one.
    editor->setPlainText(QStringLiteral("   "));
    shown.press("startButton");
    ASSERT_TRUE(shown.answered());
    ASSERT_TRUE(shown.answer->value().has_value());
    const DraftLanguagesResult &result = *shown.answer->value();
    EXPECT_EQ(result.marketCodes, (QStringList{"de", "us"})) << "the first market of each ticked group";
    ASSERT_TRUE(result.base.has_value());
    EXPECT_EQ(result.base->marketCode, QStringLiteral("us"));
    EXPECT_EQ(result.instructions, QString());
}

TEST(DraftLanguagesDialog, OneLanguageAndNoDrafts)
{
    EnglishAfter english;
    for (const texts::AppLocale language : {texts::AppLocale::en, texts::AppLocale::ru}) {
        useLanguage(language);
        struct Case
        {
            const char *what;
            std::vector<ListingDraft> drafts;
            bool startsTicked;
        };
        // With one language the starting tick decides everything: once that language is the base
        // its only row is unticked, and Start is off until the user ticks it.
        const std::vector<Case> cases{
            {"no drafts", {}, true},
            {"the page's language has a chosen variant",
             {draftOf("de", {variantOf("d", EDraftGoal::brand)}, QStringLiteral("d"))},
             false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            DialogWindow<DraftLanguagesResult> shown;
            DraftLanguagesInputs inputs;
            inputs.app = appOf(EAppKind::mine, {"de", "at"});
            inputs.drafts = c.drafts;
            // The page shows at while the chosen variant belongs to de. It still becomes the base,
            // because the match goes by language and not by market.
            inputs.pageMarket = QStringLiteral("at");
            inputs.today = QDate(2026, 3, 20);
            auto *dialog = shown.template await<DraftLanguagesDialog>(showDraftLanguagesDialog(shown.host, inputs));
            ASSERT_NE(dialog, nullptr);
            ASSERT_EQ(dialog->rows().size(), 1);
            EXPECT_EQ(dialog->rows()[0]->isChecked(), c.startsTicked);
            EXPECT_EQ(dialog->baseIndex().has_value(), !c.startsTicked);
            EXPECT_EQ(shown.layer->findChild<PillButton *>(QStringLiteral("startButton"))->isEnabled(), c.startsTicked);
            // The row must name the draft's time only if there is a draft. In the other case the
            // text for an invalid time is looked for and must not turn up.
            EXPECT_EQ(dialog->rowSubtitle(0).contains(draftTimeText(
                          inputs.drafts.empty() ? QDateTime() : inputs.drafts[0].createdAt, inputs.today)),
                      !c.drafts.empty());
            EXPECT_TRUE(dialog->findChild<DraftInstructionsField *>()->editor()->hasFocus());
            // Leaving has to work while Start is off as well, which is the state in the second
            // case.
            QTest::keyClick(dialog->findChild<DraftInstructionsField *>()->editor(), Qt::Key_Escape);
            ASSERT_TRUE(shown.answered());
            EXPECT_FALSE(shown.answer->value().has_value());
        }
    }
}

// A name of 10,000 characters with emoji, right-to-left text and markup: the pill shows one
// cut line, the summary keeps it whole and as typed.
TEST(DraftLanguagesDialog, ALongBaseNameIsCutInThePill)
{
    DialogWindow<DraftLanguagesResult> shown;
    const QString name = QString::fromUtf8("\U0001F4DD שלום <b>&amp;</b> ") + QString(10000, QLatin1Char('n'));
    DraftLanguagesInputs inputs;
    inputs.app = appOf(EAppKind::mine, {"us", "de"});
    // The UTF-8 bytes are a temporary that lasts until the end of this statement; variantOf has
    // copied them into the variant by then.
    inputs.drafts = {
        draftOf("us", {variantOf("u", EDraftGoal::reach, false, name.toUtf8().constData())}, QStringLiteral("u"))};
    inputs.pageMarket = QStringLiteral("us");
    inputs.today = QDate(2026, 3, 20);
    auto *dialog = shown.template await<DraftLanguagesDialog>(showDraftLanguagesDialog(shown.host, inputs));
    ASSERT_NE(dialog, nullptr);
    // The cut is made for display in the pill only. The summary ends with the full name, so
    // nothing is lost from the data behind it.
    EXPECT_TRUE(dialog->baseText().endsWith(name));
    EXPECT_TRUE(dialog->basePill()->text().endsWith(QChar(0x2026)));
    EXPECT_LE(dialog->basePill()->width(), DraftLanguagesDialog::basePillWidth);
    shown.press("cancelButton");
    ASSERT_TRUE(shown.answered());
}

// Two markets without a known language never share a row.
TEST(DraftLanguagesDialog, UnknownMarketsKeepTheirOwnRows)
{
    DialogWindow<DraftLanguagesResult> shown;
    DraftLanguagesInputs inputs;
    // Neither code has a known language. Grouping by language alone would put both under the same
    // empty key, so each gets a key made from its own code.
    inputs.app = appOf(EAppKind::mine, {"zz-one", "zz-two"});
    inputs.today = QDate(2026, 3, 20);
    auto *dialog = shown.template await<DraftLanguagesDialog>(showDraftLanguagesDialog(shown.host, inputs));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rows().size(), 2);
    EXPECT_EQ(dialog->groups()[0].first, QStringLiteral("market:zz-one"));
    shown.press("cancelButton");
    ASSERT_TRUE(shown.answered());
}

// A chip per listing language: flags, language and summed counts; a tap keeps the selected
// market of its group or takes the group's first.
TEST(DraftsLanguageChips, OneChipPerLanguage)
{
    EnglishAfter english;
    useLanguage(texts::AppLocale::en);
    installMarketLanguageLookup();
    // Counts exist for de and at only: the German chip adds 3 + 4 = 7 and the us chip has nothing
    // to add.
    const std::map<QString, int> counts{{QStringLiteral("de"), 3}, {QStringLiteral("at"), 4}};
    const LanguageChipFace german = languageChipFace({"de", "at"}, counts, QStringLiteral("at"));
    EXPECT_EQ(german.label,
              marketFlag(QStringLiteral("de")) + marketFlag(QStringLiteral("at")) + QStringLiteral("  ") +
                  marketLanguageLabel(QStringLiteral("de")));
    EXPECT_EQ(german.count, 7);
    EXPECT_TRUE(german.selected);
    // The selected market lies in this group, so a tap stays on at and does not jump to de, the
    // group's first.
    EXPECT_EQ(german.tapMarket, QStringLiteral("at"));
    EXPECT_TRUE(german.tooltip.contains(QStringLiteral("Germany, Austria")));
    const LanguageChipFace english_ = languageChipFace({"us"}, counts, QStringLiteral("at"));
    EXPECT_EQ(english_.count, 0) << "a group without counts shows 0";
    EXPECT_FALSE(english_.selected);
    EXPECT_EQ(english_.tapMarket, QStringLiteral("us"));

    ThemedWindow window(true, false);
    QStringList taps;
    // The callback only records the code and selects nothing, so the selection stays at Austria
    // for both clicks below.
    auto *chips = new DraftsLanguageChips([&](const QString &code) { taps.append(code); }, window.widget());
    chips->setMarkets({"de", "us", "at"});
    chips->setCounts(counts);
    chips->setSelected(QStringLiteral("at"));
    chips->resize(600, 40);
    window.show(QSize(600, 60));
    ASSERT_EQ(chips->chips().size(), 2);
    EXPECT_EQ(chips->chips()[0]->count(), 7);
    EXPECT_TRUE(chips->chips()[0]->isSelected());
    EXPECT_FALSE(chips->chips()[1]->isSelected());
    for (MarketChip *chip : chips->chips())
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    // The first chip gives its selected market at, the second its first market us, in line with
    // the faces checked above.
    EXPECT_EQ(taps, (QStringList{"at", "us"}));
}

// An idea's icon is the lightbulb tile and never reads an image; an app's is its icon.
TEST(IdeaIcon, TrackedIconOfAnIdea)
{
    ThemedWindow window(false, false);
    TrackedApp idea = appOf(EAppKind::idea, {"us"});
    // An icon address is set on purpose: if the idea tried to load it, the count of started
    // requests would rise.
    idea.iconUrl = QStringLiteral("https://127.0.0.1:1/never.png");
    // The store is shared by the whole process and other tests may have used it, so the count is
    // compared with its value from before and not with 0.
    const int before = app_images::AppIconStore::instance().requestsStarted();
    auto *ideaIcon = new app_images::TrackedAppIcon(idea, 40, window.widget());
    auto *appIcon = new app_images::TrackedAppIcon(appOf(EAppKind::mine, {"us"}), 40, window.widget());
    // Puts the app's icon 10 pixels to the right of the idea's, so that neither covers the other
    // and the window shows between them.
    appIcon->move(50, 0);
    window.show(QSize(100, 50));
    EXPECT_TRUE(ideaIcon->isIdea());
    EXPECT_NE(qobject_cast<app_images::IdeaIcon *>(ideaIcon->icon()), nullptr);
    EXPECT_NE(qobject_cast<app_images::AppIcon *>(appIcon->icon()), nullptr);
    EXPECT_EQ(app_images::AppIconStore::instance().requestsStarted(), before);
    // Corners of radius 8.8 leave the corner pixel clear; the fill lies round the bulb.
    const QRgb background = window.pixelOf(window.widget(), QPointF(45, 45));
    // The corner's arc is centred at (8.8, 8.8), about 11.7 away from (0.5, 0.5). That is more
    // than the radius, so the window shows through there.
    EXPECT_EQ(window.pixelOf(ideaIcon, QPointF(0.5, 0.5)), background);
    // The middle of the top edge, 2 pixels down: inside the tile, but above the bulb. The point
    // checked next is its counterpart on the left edge.
    const QRgb fill = window.pixelOf(ideaIcon, QPointF(20, 2));
    EXPECT_NE(fill, background);
    EXPECT_EQ(window.pixelOf(ideaIcon, QPointF(2, 20)), fill) << "one fill all round the bulb";
    EXPECT_EQ(window.pixelOf(appIcon->icon(), QPointF(0.5, 0.5)), background) << "an app's icon has the same corners";
}
