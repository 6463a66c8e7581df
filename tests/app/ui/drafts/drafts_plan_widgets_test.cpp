// The drafts tab's states and small pieces offscreen: the card grid by width, the state
// before a draft for an app and an idea, the goal cards, the direction picker, the beta
// note and the notice without AI, in both themes and both languages.
#include "tests/app/ui/controls/control_probes.h"

#include "app/texts/translation_settings.h"
#include "app/ui/adding/text_button.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/direction_picker.h"
#include "app/ui/drafts/draft_beta_note.h"
#include "app/ui/drafts/drafts_ahead.h"
#include "app/ui/drafts/goal_preview_card.h"
#include "app/ui/drafts/no_smart_ai_state.h"
#include "app/ui/drafts/responsive_card_grid.h"
#include "app/ui/listing/listing_now_preview.h"
#include "app/ui/marks/empty_states.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The cards have no parent; the grid they are handed to takes them over. The minimum height of 60
// is what gives the rows in the expected rectangles their height.
QList<QWidget *> plainCards(int count)
{
    QList<QWidget *> cards;
    for (int i = 0; i < count; ++i) {
        auto *card = new QWidget;
        card->setMinimumHeight(60);
        cards.append(card);
    }
    return cards;
}

// An empty list gives a report that exists but holds no directions, a case the picker has to treat
// like having no report.
DirectionsReport reportOf(const QStringList &titles)
{
    DirectionsReport report;
    for (const QString &title : titles) {
        IdeaDirection direction;
        direction.title = title;
        report.directions.push_back(direction);
    }
    return report;
}

// The cast skips the listing's card, so an app and an idea both give just the goal titles, in grid
// order.
QStringList cardTitles(const DraftsAhead &ahead)
{
    QStringList titles;
    for (QWidget *card : ahead.grid()->cards())
        if (auto *goal = qobject_cast<GoalPreviewCard *>(card))
            titles.append(goal->titleLabel()->text());
    return titles;
}

// Values for an app that has a listing. Tests change a copy: they turn on isIdea or reset the
// listing to get the three-card state.
DraftsAheadInput appInput()
{
    DraftsAheadInput input;
    StoreListing listing;
    listing.name = QStringLiteral("Star Chart");
    listing.subtitle = QStringLiteral("Sky at night");
    input.listing = listing;
    input.store = EStore::appStore;
    input.heldCount = ListingHeldCount{3, 8};
    return input;
}

} // namespace

TEST(ResponsiveCardGrid, ColumnsFollowTheWidth)
{
    // Below 1200 there is one column; from there on it is floor((width + 12) / 312), cut to the
    // number of cards. So 1859 gives 1871 / 312, just under 6, hence 5, while 1872 gives 6, and
    // 1600 with two cards is cut from 5 to 2. Without cards the answer is still 1, not 0.
    const struct
    {
        int width;
        int cards;
        int columns;
    } cases[] = {
        {1199, 5, 1}, {1200, 5, 3}, {1548, 5, 5}, {1548, 9, 5}, {1859, 9, 5},
        {1872, 9, 6}, {1600, 2, 2}, {1300, 5, 4}, {800, 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cardGridColumns(c.width, c.cards), c.columns) << c.width << " with " << c.cards;
    // floor((1548 + 12) / 312) is 5, cut to the four cards there are.
    EXPECT_EQ(cardGridColumns(1548, 4), 4);
}

TEST(ResponsiveCardGrid, CardsTakeEqualSharesAndTheLastRowKeepsTheWidth)
{
    // Gaps of 12 are taken off before the width is shared. Two cards at 1600 get (1600 - 12) / 2 =
    // 794, the second starting at 806; four at 1300 get (1300 - 36) / 4 = 316. The fifth card
    // keeps 316 instead of stretching over its row, and starts at 60 + 12 = 72.
    const struct
    {
        const char *name;
        int width;
        int cards;
        QList<QRect> expected;
    } cases[] = {
        {"two side by side at 1600", 1600, 2, {QRect(0, 0, 794, 60), QRect(806, 0, 794, 60)}},
        {"five at 1300: a row of four and one",
         1300,
         5,
         {QRect(0, 0, 316, 60), QRect(328, 0, 316, 60), QRect(656, 0, 316, 60), QRect(984, 0, 316, 60),
          QRect(0, 72, 316, 60)}},
        {"one column at 1199", 1199, 2, {QRect(0, 0, 1199, 60), QRect(0, 72, 1199, 60)}},
    };
    for (const auto &c : cases) {
        ThemedWindow window(true, false);
        auto *grid = new ResponsiveCardGrid(window.widget());
        grid->setCards(plainCards(c.cards));
        ASSERT_TRUE(window.show(QSize(1700, 300)));
        // The rectangles are read right after this call with no events run in between, so the grid
        // has to place its cards during the resize itself.
        grid->setGeometry(0, 0, c.width, 200);
        QList<QRect> placed;
        for (QWidget *card : grid->cards())
            placed.append(card->geometry());
        EXPECT_EQ(placed, c.expected) << c.name;
        // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to get
        // the height: 131 + 1 = 132 for two rows.
        EXPECT_EQ(grid->heightForWidth(c.width), c.expected.last().bottom() + 1) << c.name;
    }
}

TEST(ResponsiveCardGrid, FollowsAResizeAndKeepsTheCardsItIsGivenAgain)
{
    ThemedWindow window(false, false);
    auto *grid = new ResponsiveCardGrid(window.widget());
    QList<QWidget *> cards = plainCards(4);
    grid->setCards(cards);
    ASSERT_TRUE(window.show(QSize(1700, 300)));
    grid->setGeometry(0, 0, 1548, 200);
    // The width has room for five columns, but there are only four cards.
    EXPECT_EQ(grid->columns(), 4);
    grid->resize(1199, 400);
    EXPECT_EQ(grid->columns(), 1);
    EXPECT_EQ(cards[3]->geometry().width(), 1199);

    // QPointer turns null when its widget is destroyed, so it can be asked about the card after
    // the grid has let it go.
    QPointer<QWidget> dropped = cards[1];
    grid->setCards({cards[0], cards[2], cards[3]});
    // The cards passed again have to be the same widgets in the order given, neither rebuilt nor
    // deleted with the dropped one.
    EXPECT_EQ(grid->cards(), (QList<QWidget *>{cards[0], cards[2], cards[3]}));
    // Deletion may come in a later turn of the event loop, so the test waits for it.
    ASSERT_TRUE(spinUntil([&] { return dropped.isNull(); }));
}

// A card that leaves one grid for another in the same turn (a variant that became "not
// better") stays, shown in the grid that took it; the one no grid took goes.
TEST(ResponsiveCardGrid, ACardMovedToAnotherGridStays)
{
    ThemedWindow window(false, false);
    auto *column = new QVBoxLayout(window.widget());
    auto *shown = new ResponsiveCardGrid;
    auto *hidden = new ResponsiveCardGrid;
    column->addWidget(shown);
    column->addWidget(hidden);
    QList<QWidget *> cards = plainCards(3);
    shown->setCards(cards);
    ASSERT_TRUE(window.show(QSize(1300, 600)));

    QPointer<QWidget> moved = cards[1];
    QPointer<QWidget> gone = cards[2];
    // This drops two cards, and the next line hands one of them to the other grid. A grid that
    // deleted dropped cards at once would leave cards[1] dangling there, so it has to put the
    // deletion off and then spare a card that has found a new parent.
    shown->setCards({cards[0]});
    hidden->setCards({cards[1]});
    // Waiting for the card nobody took shows that the deletion has run; only then does the
    // survival of the moved one prove anything.
    ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }));
    ASSERT_FALSE(moved.isNull());
    EXPECT_EQ(moved->parentWidget(), hidden);
    EXPECT_EQ(hidden->cards(), QList<QWidget *>{moved.data()});
    // Qt hides a widget when its parent changes, so the grid that takes a card has to show it
    // again.
    EXPECT_TRUE(moved->isVisible());
}

TEST(ResponsiveCardGrid, ACardThatGrowsInsideGetsItsRowTaller)
{
    ThemedWindow window(true, false);
    auto *grid = new ResponsiveCardGrid(window.widget());
    QList<QWidget *> cards;
    QList<QWidget *> insides;
    for (int i = 0; i < 2; ++i) {
        auto *card = new QWidget;
        auto *column = new QVBoxLayout(card);
        // Without margins the card is exactly as high as the widget inside it, so the numbers
        // below are the inner heights.
        column->setContentsMargins(0, 0, 0, 0);
        auto *inside = new QWidget(card);
        inside->setFixedHeight(40);
        column->addWidget(inside);
        cards.append(card);
        insides.append(inside);
    }
    grid->setCards(cards);
    ASSERT_TRUE(window.show(QSize(1700, 300)));
    grid->setGeometry(0, 0, 1600, 200);
    // This measures both cards at 40 before the change, so a height the grid remembers from here
    // would show up as a stale 40 further down.
    ASSERT_EQ(grid->heightForWidth(1600), 40);

    // The grid measured both cards already; the one that grows is measured again.
    insides[1]->setFixedHeight(90);
    // The first card's own content is still 40 high; it reaches 90 because cards in a row share
    // the height of the tallest. The new height travels through layout events, hence the wait.
    EXPECT_TRUE(test::spinUntil([&] { return cards[0]->height() == 90; }, std::chrono::seconds(5)));
    EXPECT_EQ(cards[1]->height(), 90);
    EXPECT_EQ(grid->heightForWidth(1600), 90);
    // The minimum height has to follow too, or a layout around the grid could leave it less room
    // than its rows need.
    EXPECT_EQ(grid->minimumHeight(), 90);
}

TEST(DraftsAhead, AppAndIdeaInBothLanguages)
{
    // The third goal is worded differently for an app and for an idea. An empty footer means that
    // the case does not check it.
    const struct
    {
        const char *name;
        texts::AppLocale locale;
        bool isIdea;
        bool listingCard;
        QStringList titles;
        QString footer;
    } cases[] = {
        {"app, English",
         texts::AppLocale::en,
         false,
         true,
         {"Wider reach", "Top of the results", "Careful with the brand"},
         "Three variants will appear here — each weighed against the listing now"},
        {"idea, English",
         texts::AppLocale::en,
         true,
         false,
         {"Wider reach", "Top of the results", "With the working name"},
         "Three variants of the first listing of the idea will appear here — for the direction picked above"},
        {"idea, Russian",
         texts::AppLocale::ru,
         true,
         false,
         {"Шире охват", "Верх выдачи", "С рабочим названием"},
         "Здесь появятся три варианта первых метаданных идеи — для направления, выбранного выше"},
        {"app, Russian", texts::AppLocale::ru, false, true, {"Шире охват", "Верх выдачи", "Бережно к бренду"}, {}},
    };
    for (const auto &c : cases) {
        // The language is one setting shared by the whole process and has to be in place before
        // the widget is built, since the texts are read straight afterwards.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.locale));
        ThemedWindow window(true, false);
        DraftsAheadInput input = appInput();
        // The input still carries a listing here, so the idea cases also show that isIdea alone
        // leaves the listing's card out.
        input.isIdea = c.isIdea;
        DraftsAhead ahead(input, window.widget());
        const QStringList titles = cardTitles(ahead);
        const QString footer = ahead.footer()->text();
        const QList<QWidget *> cards = ahead.grid()->cards();
        // English comes back before the checks, because a failed ASSERT leaves the function and
        // would otherwise hand Russian on to the tests that follow.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));

        EXPECT_EQ(titles, c.titles) << c.name;
        if (!c.footer.isEmpty())
            EXPECT_EQ(footer, c.footer) << c.name;
        ASSERT_EQ(cards.size(), c.listingCard ? 4 : 3) << c.name;
        // The listing's card, when there is one, has to be the first.
        EXPECT_EQ(qobject_cast<ListingNowPreview *>(cards.first()) != nullptr, c.listingCard) << c.name;
    }
}

TEST(DraftsAhead, FourCardsInOneRowAtFullWidthAndNewValuesInPlace)
{
    ThemedWindow window(false, false);
    auto *ahead = new DraftsAhead(appInput(), window.widget());
    ASSERT_TRUE(window.show(QSize(1600, 500)));
    ahead->setGeometry(0, 0, 1548, 480);
    // The grid gets its width from the layout around it, which may need a turn of the event loop.
    ASSERT_TRUE(spinUntil([&] { return ahead->grid()->width() == 1548; }));
    EXPECT_EQ(ahead->grid()->columns(), 4);
    const QList<QWidget *> cards = ahead->grid()->cards();
    for (QWidget *card : cards)
        EXPECT_EQ(card->y(), cards.first()->y());

    ahead->setInput(appInput());
    // The comparison is by pointer: an equal input has to leave the very same card widgets in
    // place.
    EXPECT_EQ(ahead->grid()->cards(), cards); // the same values build nothing
    DraftsAheadInput none = appInput();
    // An app without a listing has nothing to show in the first card, so only the three goals
    // remain.
    none.listing.reset();
    ahead->setInput(none);
    EXPECT_EQ(ahead->grid()->cards().size(), 3);
}

TEST(GoalPreviewCard, BorderBarsAndTexts)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        auto *card =
            new GoalPreviewCard(QStringLiteral("Wider reach"), QStringLiteral("A & <b>note</b>"), window.widget());
        card->setGeometry(10, 10, 300, 140);
        ASSERT_TRUE(window.show(QSize(320, 160)));
        // The text has to come back unchanged and the format be plain; with Qt's automatic format
        // the tags would turn into bold type.
        EXPECT_EQ(card->noteLabel()->text(), QStringLiteral("A & <b>note</b>"));
        EXPECT_EQ(card->noteLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(card->titleLabel()->font().weight(), QFont::Bold);
        ASSERT_EQ(card->bars().size(), 2);
        EXPECT_EQ(card->bars()[0]->size(), QSize(180, 10));
        EXPECT_EQ(card->bars()[1]->size(), QSize(130, 10));
        // The border along the middle of the left edge, the page inside it.
        const QRgb border = over(paletteBorder(card).rgba(), paletteBackground(card).rgb());
        EXPECT_TRUE(nearColour(window.pixelOf(card, QPointF(0.5, 70)), border, 12))
            << colourText(window.pixelOf(card, QPointF(0.5, 70))).toStdString();
        // Five pixels in, the page colour has to show: the card has no fill of its own.
        EXPECT_TRUE(nearColour(window.pixelOf(card, QPointF(5, 70)), paletteBackground(card).rgb()));
        saveShot(window.grab(), dark ? QStringLiteral("goal_card_dark") : QStringLiteral("goal_card_light"));
    }
}

TEST(DirectionPicker, ShowsTheSelectedDirectionAndPassesNoneForNone)
{
    // With two directions the valid indices are 0 and 1. The count itself, a negative number and
    // no value at all have to end at the same "None" entry and not read past the list.
    const struct
    {
        const char *name;
        std::optional<int> selected;
        QString shown;
    } cases[] = {
        {"first", 0, "Hikers"},
        {"second", 1, "Skiers"},
        {"equal to the count", 2, "None: from all the keywords"},
        {"negative", -1, "None: from all the keywords"},
        {"none", std::nullopt, "None: from all the keywords"},
    };
    for (const auto &c : cases) {
        // Declared before the picker, which holds a reference to it through the callback, and
        // fresh for each case.
        std::vector<std::optional<int>> picked;
        DirectionPicker picker(reportOf({"Hikers", "Skiers"}), c.selected,
                               [&picked](std::optional<int> index) { picked.push_back(index); });
        EXPECT_EQ(picker.shownTitle(), c.shown) << c.name;
        // The picker is never shown, so isVisible() would be false for everything. isVisibleTo()
        // tells whether a child would appear if the picker did.
        EXPECT_FALSE(picker.noReportLine()->isVisibleTo(&picker)) << c.name;
        EXPECT_TRUE(picker.dropDown()->isVisibleTo(&picker)) << c.name;
        const QList<QPair<QString, int>> entries = picker.entries();
        ASSERT_EQ(entries.size(), 3);
        // The "None" entry comes first and carries -1, so a direction's value is its index in the
        // report and one less than its row.
        EXPECT_EQ(entries[0], (QPair<QString, int>{"None: from all the keywords", -1}));
        EXPECT_EQ(entries[2], (QPair<QString, int>{"Skiers", 1}));
        // Picking -1 has to reach the callback as nullopt. An entry that is already selected is
        // reported as well: the "first" case starts at 0 and still expects the 0.
        for (const auto &[title, value] : entries)
            picker.pick(value);
        EXPECT_EQ(picked, (std::vector<std::optional<int>>{std::nullopt, 0, 1})) << c.name;
    }
}

TEST(DirectionPicker, WithoutDirectionsAMutedLineAndALongTitleInTwoLines)
{
    // No report and a report without directions have to look the same, even though index 0 is
    // passed as selected.
    for (const std::optional<DirectionsReport> &report :
         {std::optional<DirectionsReport>(), std::optional(reportOf({}))}) {
        DirectionPicker picker(report, 0, {});
        EXPECT_TRUE(picker.noReportLine()->isVisibleTo(&picker));
        EXPECT_FALSE(picker.dropDown()->isVisibleTo(&picker));
        EXPECT_EQ(picker.noReportLine()->text(),
                  "No directions report for this country yet: the listing is written from all its keywords.");
        EXPECT_EQ(picker.noReportLine()->palette().color(QPalette::WindowText), paletteMuted(&picker));
    }
    // About 340 characters, far more than two lines of the label can hold.
    const QString longTitle = QString(QStringLiteral("Night sky watchers who travel far ")).repeated(10);
    DirectionPicker picker(reportOf({longTitle}), 0, {});
    // findChild() looks at descendants and not at the widget itself, so when the button's child is
    // the label, the cast below finds it.
    auto *shown = picker.dropDown()->child()->findChild<QLabel *>();
    if (!shown)
        shown = qobject_cast<QLabel *>(picker.dropDown()->child());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("\u2026")));
    // The height is measured at the label's own width; the extra 2 leaves room for rounding in the
    // font metrics.
    EXPECT_LE(shown->heightForWidth(DirectionPicker::labelWidth), shown->fontMetrics().lineSpacing() * 2 + 2);
    // Only the drawn text is cut. The title the picker reports stays whole.
    EXPECT_EQ(picker.shownTitle(), longTitle);
}

TEST(DraftBetaNote, TintedBoxWithTitleAndNote)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        auto *note = new DraftBetaNote(window.widget());
        // A widget without a height for its width answers -1, and then 120 is used.
        note->setGeometry(0, 0, 420, note->heightForWidth(420) > 0 ? note->heightForWidth(420) : 120);
        ASSERT_TRUE(window.show(QSize(440, 200)));
        EXPECT_EQ(note->titleLabel()->text(), QStringLiteral("This is an early beta"));
        EXPECT_TRUE(note->noteLabel()->text().startsWith(QStringLiteral("The AI writes the variants")));
        // The tint is mostly transparent, so what reaches the screen is its blend with the page.
        const QRgb tinted = over(note->tint().rgba(), paletteBackground(note).rgb());
        // 255 * 0.08 is 20.4, so the alpha has to be 20.
        EXPECT_EQ(qAlpha(note->tint().rgba()), qRound(255 * 0.08));
        // Inside the box, left of the mark.
        EXPECT_TRUE(nearColour(window.pixelOf(note, QPointF(5, note->height() / 2.0)), tinted))
            << colourText(window.pixelOf(note, QPointF(5, note->height() / 2.0))).toStdString();
        // With a tolerance of 0 any difference counts. If the tint equalled the page, the probe
        // above would pass on a box that was never painted.
        EXPECT_FALSE(nearColour(tinted, paletteBackground(note).rgb(), 0));
        saveShot(window.grab(), dark ? QStringLiteral("beta_note_dark") : QStringLiteral("beta_note_light"));
    }
}

TEST(NoSmartAiState, SaysWhyAndOffersTheSettingsInBothLanguages)
{
    const struct
    {
        texts::AppLocale locale;
        QString title;
    } cases[] = {{texts::AppLocale::en, "The listing is rewritten by an AI"},
                 {texts::AppLocale::ru, "Метаданные переписывает ИИ"}};
    for (const auto &c : cases) {
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(c.locale));
        ThemedWindow window(true, false);
        auto *state = new NoSmartAiState(window.widget());
        const QString title = state->state()->titleLabel()->text();
        const QString button = state->settingsButton()->text();
        // The texts are copied out first, then the shared language goes back to English before
        // anything can fail.
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
        // The empty state sets its title with its own line height around the text.
        EXPECT_TRUE(title.contains(c.title)) << title.toStdString();
        EXPECT_FALSE(button.isEmpty());
        // No action was passed in, so the button has to come with one of its own.
        EXPECT_TRUE(state->settingsButton()->hasAction());
    }
}

TEST(DraftsPieces, TakeTheColoursOfANewTheme)
{
    ThemedWindow window(true, false);
    auto *card = new GoalPreviewCard(QStringLiteral("Wider reach"), QStringLiteral("note"), window.widget());
    auto *note = new DraftBetaNote(window.widget());
    // Without a report the picker shows its muted line, whose colour is checked below.
    auto *picker = new DirectionPicker(std::nullopt, std::nullopt, {}, window.widget());
    auto *ahead = new DraftsAhead(appInput(), window.widget());
    ASSERT_TRUE(window.show(QSize(600, 400)));
    // Taken under the dark theme, to prove later that the colours did change.
    const QColor darkText = paletteText(card);

    // The theme is replaced under widgets that already exist and are shown. The palettes are read
    // with no events run in between, so the labels have to take their colours within this call.
    ThemeScope::install(window.widget(), buildAppTheme(false, false));
    // If both themes had the same text colour, the checks below would pass without any label being
    // updated.
    ASSERT_NE(paletteText(card), darkText);
    EXPECT_EQ(card->titleLabel()->palette().color(QPalette::WindowText), paletteText(card));
    EXPECT_EQ(card->noteLabel()->palette().color(QPalette::WindowText), paletteTextSecondary(card));
    EXPECT_EQ(note->titleLabel()->palette().color(QPalette::WindowText), paletteText(note));
    EXPECT_EQ(picker->noReportLine()->palette().color(QPalette::WindowText), paletteMuted(picker));
    EXPECT_EQ(ahead->footer()->palette().color(QPalette::WindowText), paletteTextSecondary(ahead));
    // This card sits inside the grid inside the state, so the change has to get through nested
    // widgets too.
    auto *goal = qobject_cast<GoalPreviewCard *>(ahead->grid()->cards().last());
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->titleLabel()->palette().color(QPalette::WindowText), paletteText(ahead));
}

TEST(DirectionPicker, ClickingTheMenusEntriesPassesTheirIndexAndNoneForNone)
{
    ThemedWindow window(false, false);
    std::vector<std::optional<int>> picked;
    auto *picker = new DirectionPicker(
        reportOf({"Hikers", "Skiers"}), 1, [&picked](std::optional<int> index) { picked.push_back(index); },
        window.widget());
    picker->setGeometry(10, 10, 460, 60);
    ASSERT_TRUE(window.show(QSize(500, 400)));
    // Opens the menu and clicks one row, as a user would. A failed ASSERT in here ends only the
    // lambda; if nothing was picked, the wait after the call stops the test.
    const auto choose = [&](int row) {
        MenuButton *button = picker->dropDown();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        MenuLayer *menu = MenuLayer::openIn(window.widget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->body()->rows().size(), 3);
        MenuEntryRow *entry = menu->body()->rows().at(row);
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        // The layer has to be gone before the next call, which would otherwise find the old menu
        // instead of the one it opens.
        ASSERT_TRUE(spinUntil([&] { return !MenuLayer::openIn(window.widget()); }));
    };
    choose(0);
    // The callback may arrive after the menu has closed, so each choice is awaited before the next
    // is made.
    ASSERT_TRUE(spinUntil([&] { return picked.size() == 1; }));
    choose(1);
    ASSERT_TRUE(spinUntil([&] { return picked.size() == 2; }));
    // Row 0 is "None" and gives nullopt; row 1 is "Hikers" and gives index 0, not 1.
    EXPECT_EQ(picked, (std::vector<std::optional<int>>{std::nullopt, 0}));
}
