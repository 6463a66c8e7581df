// The keywords page's view bar and the bodies of its views, offscreen over the real services
// and a real database file, driven with QTest clicks and keys: the views an app offers, the
// widths the bar and the search share, what a switch of view keeps, the hidden keywords'
// list with the bar dimmed, the footer under the body or floating in the glass look, and a
// move from another tab to a row.
#include "app/ui/rivals/competitors_view.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/workspace/workspace_tab_switches.h"
#include "app/ui/controls/fade_stack.h"
#include "app/ui/keywords/views/markets_view.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/glass_surface.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keyword_task_strip.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/keywords/hidden_keywords_list.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "app/ui/workspace/keyword_views.h"
#include "app/ui/workspace/keywords_body_area.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

using View = EKeywordView;

// One app's page in a themed window, with its view bar's tabs.
struct ViewsWorld : test::PageWorld
{
    explicit ViewsWorld(bool glass = false, bool dark = false) : PageWorld({}, dark, glass) {}

    SegmentTab *viewTab(View view) const
    {
        return keywords()->viewBar()->findChild<SegmentTab *>(QStringLiteral("view/") + enumName(view));
    }
    static void click(QWidget *widget) { test::clickCentre(widget); }
    // Lets the workspace work out its rows and the page follow them.
    void recompute()
    {
        controller->keywords().recomputeNow();
        QCoreApplication::processEvents();
    }
    QString emptyTitle() const
    {
        auto *state = qobject_cast<EmptyState *>(keywords()->emptyState());
        return state ? state->titleLabel()->property("plainText").toString() : QString();
    }
};

QStringList phrasesNumbered(int count)
{
    QStringList phrases;
    for (int i = 0; i < count; ++i)
        phrases << QStringLiteral("phrase %1").arg(i, 3, 10, QLatin1Char('0'));
    return phrases;
}

TEST(KeywordViewsPage, TheBarOffersTheAppsViewsAndAClickShowsEach)
{
    ViewsWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess", "checkers", "chess clock"});
    ASSERT_TRUE(p.open(app, QSize(1300, 700)));
    KeywordsPage *page = p.keywords();
    ASSERT_EQ(page->layoutShown(), KeywordsPage::Layout::full);
    KeywordViewBar *bar = page->viewBar();
    ASSERT_NE(bar, nullptr);
    const QList<View> offered = {View::list, View::topApps, View::history, View::map, View::markets, View::competitors};
    EXPECT_EQ(bar->views(), offered);
    QStringList labels;
    for (SegmentTab *tab : bar->choice()->tabs()) {
        labels << tab->option().label;
        EXPECT_EQ(tab->option().icon, keywordViewIcon(View(tab->option().value.toInt())));
    }
    EXPECT_EQ(labels, (QStringList{"List", "Top apps", "History", "Map", "By country", "Vs competitors"}));
    EXPECT_TRUE(p.viewTab(View::list)->isSelected());
    ASSERT_NE(page->table(), nullptr);

    // Each view by a click: the controller's view, the one selected tab, the body.
    struct Case
    {
        View view;
        const char *missing; // none: a body of its own
    };
    const Case cases[] = {
        {View::topApps, nullptr}, {View::history, nullptr},     {View::map, nullptr},
        {View::markets, nullptr}, {View::competitors, nullptr}, {View::list, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.view).toStdString());
        p.click(p.viewTab(c.view));
        EXPECT_EQ(p.controller->keywordView.value(), c.view);
        for (SegmentTab *tab : bar->choice()->tabs())
            EXPECT_EQ(tab->isSelected(), tab == p.viewTab(c.view));
        EXPECT_EQ(page->footer()->isVisible(), true); // the count line stays under every body
        if (!c.missing) {
            EXPECT_EQ(page->missingView(), nullptr);
            if (c.view == View::list) {
                ASSERT_NE(page->table(), nullptr);
                EXPECT_EQ(page->table()->entries().entries.size(), 3u);
                continue;
            }
            EXPECT_EQ(page->table(), nullptr);
            QWidget *body = page->views()->kept(c.view);
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(page->views()->currentWidget(), body);
            EXPECT_TRUE(body->isVisible());
            if (c.view == View::markets) {
                auto *markets = qobject_cast<MarketsView *>(body);
                ASSERT_NE(markets, nullptr);
                ASSERT_NE(markets->grid(), nullptr);
                EXPECT_EQ(markets->lines().size(), 4u); // the rest's section and its three phrases
                continue;
            }
            if (c.view == View::map) {
                // Nothing scanned: the map says so.
                EXPECT_NE(body->findChild<EmptyState *>(QStringLiteral("mapEmpty")), nullptr);
                continue;
            }
            if (c.view == View::competitors) {
                // No competitor followed: the note with the apps to follow.
                auto *competitors = qobject_cast<CompetitorsView *>(body);
                ASSERT_NE(competitors, nullptr);
                EXPECT_NE(competitors->note(), nullptr);
                continue;
            }
            if (c.view == View::history) {
                // No scan yet: the history says so.
                EXPECT_NE(body->findChild<EmptyState *>(QStringLiteral("historyEmpty")), nullptr);
                continue;
            }
            auto *table = body->findChild<KeywordTableView *>();
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->entries().entries.size(), 3u);
            continue;
        }
        EXPECT_EQ(page->table(), nullptr);
        auto *state = qobject_cast<EmptyState *>(page->missingView());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->titleLabel()->property("plainText").toString(), keywordViewLabel(c.view));
        EXPECT_EQ(state->messageLabel()->property("plainText").toString(), c.missing);
        EXPECT_TRUE(state->isVisible());
    }

    // The keyboard: Tab from the list's segment to the next, Space chooses it; every view
    // has its body, and the list's segment brings the list back.
    p.viewTab(View::list)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.viewTab(View::list), Qt::Key_Tab);
    ASSERT_TRUE(p.viewTab(View::topApps)->hasFocus());
    QTest::keyClick(p.viewTab(View::topApps), Qt::Key_Space);
    EXPECT_EQ(p.controller->keywordView.value(), View::topApps);
    p.click(p.viewTab(View::competitors));
    EXPECT_EQ(page->missingView(), nullptr);
    p.click(p.viewTab(View::list));
    EXPECT_EQ(p.controller->keywordView.value(), View::list);
    EXPECT_NE(page->table(), nullptr);
}

TEST(KeywordViewsPage, OfferedViewsFollowTheKindAndTheStore)
{
    struct Case
    {
        const char *name;
        EAppKind kind;
        EStore store;
        QString market;
        QList<View> views;
    };
    const Case cases[] = {
        {"Google Play app",
         EAppKind::mine,
         EStore::googlePlay,
         "gp-us",
         {View::list, View::topApps, View::history, View::map, View::markets, View::competitors}},
        {"RuStore app",
         EAppKind::mine,
         EStore::ruStore,
         "rs-ru",
         {View::list, View::topApps, View::history, View::map, View::competitors}},
        {"App Store idea",
         EAppKind::idea,
         EStore::appStore,
         "us",
         {View::list, View::topApps, View::map, View::markets}},
        {"RuStore idea", EAppKind::idea, EStore::ruStore, "rs-ru", {View::list, View::topApps, View::map}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewsWorld p;
        const TrackedApp app = p.w.addApp("a", {c.market}, c.kind, c.store);
        p.w.track("a", c.market, {"chess"});
        ASSERT_TRUE(p.open(app, QSize(1300, 700)));
        ASSERT_NE(p.keywords()->viewBar(), nullptr);
        EXPECT_EQ(p.keywords()->viewBar()->views(), c.views);
        EXPECT_EQ(p.keywords()->viewBar()->choice()->tabs().size(), c.views.size());
    }
}

// The bar and the search share the width V: the bar the widest form that leaves the search
// 160, the search what the bar leaves, within 160 to 240, at the right end, 10 after the bar.
TEST(KeywordViewsPage, TheBarAndTheSearchShareTheWidth)
{
    test::WorkspaceWorld w;
    const TrackedApp app = w.addApp("a", {"us"});
    w.track("a", "us", {"chess"});
    auto controller = w.open(app);
    test::ThemedWindow window(false, false);
    QString searched;
    auto *bar = new KeywordViewBar(
        *controller, "ch", [&](const QString &text) { searched = text; }, window.widget());
    ASSERT_TRUE(window.show(QSize(1400, 80)));
    const ChoiceStripWidths widths = bar->choice()->widths();
    // Six views with icons, compact: narrow < middle < wide.
    ASSERT_LT(widths.narrow, widths.middle);
    ASSERT_LT(widths.middle, widths.wide);
    const int wide = int(std::ceil(widths.wide));
    const int middle = int(std::ceil(widths.middle));
    const int narrow = int(std::ceil(widths.narrow));
    EXPECT_EQ(widths.narrow, 10 + 4 * 5 + 6 * (2 * 9 + 15)); // base and icon-only tabs

    struct Case
    {
        const char *name;
        int shared; // V
        ChoiceForm form;
        int search;
    };
    const Case cases[] = {
        {"room for everything", wide + 10 + 400, ChoiceForm::wide, 240},
        {"wide, the search between", wide + 10 + 200, ChoiceForm::wide, 200},
        {"wide just fits", int(std::ceil(widths.wide + 10 + 160)), ChoiceForm::wide, -1},
        {"a pixel short of wide", int(std::floor(widths.wide + 10 + 160)) - 1, ChoiceForm::middle, -1},
        {"middle just fits", int(std::ceil(widths.middle + 10 + 160)), ChoiceForm::middle, -1},
        {"a pixel short of middle", int(std::floor(widths.middle + 10 + 160)) - 1, ChoiceForm::narrow, -1},
        {"too narrow for anything", narrow, ChoiceForm::narrow, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bar->setGeometry(0, 0, c.shared, 40);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->choice()->form(), c.form);
        const int barWidth = c.form == ChoiceForm::wide ? wide : c.form == ChoiceForm::middle ? middle : narrow;
        const int search = c.search >= 0 ? c.search : std::clamp(c.shared - 10 - barWidth, 160, 240);
        const QRect field = bar->searchField()->geometry();
        EXPECT_EQ(field.width(), search);
        EXPECT_EQ(field.right(), c.shared - 1); // at the right end
        EXPECT_GE(field.width(), 160);
        EXPECT_LE(field.width(), 240);
        // The drawn pills start at the left of the bar's area; the search keeps 10 after them.
        const QRect first = bar->choice()->tabs().first()->geometry().translated(bar->choice()->pos());
        EXPECT_EQ(first.left() + PressableControl::haloMargin, 5);
        if (c.search != 160) {
            EXPECT_GE(field.left() - barWidth, 10);
        }
        // Which labels show: all, the chosen one's, none.
        for (SegmentTab *tab : bar->choice()->tabs()) {
            const bool shown = c.form == ChoiceForm::wide || (c.form == ChoiceForm::middle && tab->isSelected());
            EXPECT_EQ(tab->isLabelShown(), shown) << tab->option().label.toStdString();
        }
    }

    // The search field starts with the page's text and tells each keystroke.
    EXPECT_EQ(bar->searchField()->text(), "ch");
    QTest::keyClicks(bar->searchField(), "e");
    EXPECT_EQ(searched, "che");
}

// Switching views keeps the search text (field and rows), the picks and the focus in the
// search field; the page's table is made anew, so its scroll starts at the top.
TEST(KeywordViewsPage, SwitchingViewsKeepsTheSearchAndThePicks)
{
    ViewsWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    QStringList phrases = phrasesNumbered(60);
    phrases << "chess"
            << "chess clock";
    p.w.track("a", "us", phrases);
    ASSERT_TRUE(p.open(app, QSize(1300, 700)));
    KeywordsPage *page = p.keywords();
    QLineEdit *search = page->searchField();
    ASSERT_NE(search, nullptr);
    p.click(search);
    QTest::keyClicks(search, "phrase 0");
    p.recompute();
    ASSERT_NE(page->table(), nullptr);
    EXPECT_EQ(page->table()->entries().entries.size(), 60u);
    const QStringList picks{"a:phrase 001:us", "a:phrase 002:us"};
    p.controller->keywords().setPickedRows(picks);
    p.recompute();

    for (View view : {View::map, View::competitors, View::list}) {
        SCOPED_TRACE(enumName(view).toStdString());
        p.click(p.viewTab(view));
        p.recompute();
        EXPECT_EQ(page->searchField(), search); // the same field, not made again
        EXPECT_EQ(search->text(), "phrase 0");
        EXPECT_EQ(p.controller->keywords().filters().searchText, "phrase 0");
        EXPECT_EQ(p.controller->keywords().shownRows().size(), 60u);
        EXPECT_EQ(p.controller->keywords().pickedRows(), picks);
    }
    ASSERT_NE(page->table(), nullptr);
    EXPECT_EQ(page->table()->entries().entries.size(), 60u);
    EXPECT_EQ(page->table()->body()->verticalScrollBar()->value(), 0);
    // Typing goes on where it was, into the table that stands.
    KeywordTableView *table = page->table();
    search->setFocus();
    QTest::keyClicks(search, "0");
    p.recompute();
    EXPECT_EQ(page->table(), table);
    EXPECT_EQ(page->table()->entries().entries.size(), 10u);
    // Nothing fits: the table says so; then the rows come back in a table again.
    QTest::keyClicks(search, "zz");
    p.recompute();
    ASSERT_NE(page->table(), nullptr);
    EXPECT_TRUE(page->table()->entries().entries.empty());
    EXPECT_FALSE(page->table()->emptyText().isEmpty());
    search->clear();
    p.recompute();
    ASSERT_NE(page->table(), nullptr);
    EXPECT_EQ(page->table()->entries().entries.size(), p.controller->keywords().shownRows().size());
    EXPECT_TRUE(page->table()->emptyText().isEmpty());
}

// Every keyword hidden: the empty state offers the hidden ones; their list shows with the
// bar dimmed; choosing any view (the shown one too) goes back to the empty state.
TEST(KeywordViewsPage, TheHiddenKeywordsListDimsTheBarUntilAViewIsChosen)
{
    ViewsWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess", "checkers"});
    test::awaitTask(p.w.container->resolve<KeywordsStore>().setKeywordsMuted("a", {"a:chess:us", "a:checkers:us"}, true,
                                                                             QStringLiteral("later")));
    ASSERT_TRUE(p.open(app, QSize(1300, 700)));
    KeywordsPage *page = p.keywords();
    ASSERT_EQ(page->layoutShown(), KeywordsPage::Layout::empty);
    EXPECT_EQ(p.emptyTitle(), "No keywords in United States yet");

    struct Step
    {
        const char *what;
        std::function<void()> act;
        KeywordsPage::Layout layout;
        QStringList hiddenRows; // the hidden list's rows, when it shows
    };
    const Step steps[] = {
        {"show the hidden ones",
         [&] { p.click(page->emptyState()->findChild<PillButton *>(QStringLiteral("showHidden"))); },
         KeywordsPage::Layout::full,
         {"a:checkers:us", "a:chess:us"}},
        {"a search narrows them",
         [&] {
             page->searchField()->setFocus();
             QTest::keyClicks(page->searchField(), "ches");
         },
         KeywordsPage::Layout::full,
         {"a:chess:us"}},
        {"the shown view chosen", [&] { p.click(p.viewTab(View::list)); }, KeywordsPage::Layout::empty, {}},
        {"shown again",
         [&] { p.click(page->emptyState()->findChild<PillButton *>(QStringLiteral("showHidden"))); },
         KeywordsPage::Layout::full,
         {"a:chess:us"}},
        {"another view chosen", [&] { p.click(p.viewTab(View::map)); }, KeywordsPage::Layout::empty, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        p.recompute();
        ASSERT_EQ(page->layoutShown(), step.layout);
        if (step.layout == KeywordsPage::Layout::empty) {
            EXPECT_FALSE(p.controller->keywords().filters().showHidden);
            EXPECT_EQ(p.emptyTitle(), "No keywords in United States yet");
            continue;
        }
        auto *list = qobject_cast<HiddenKeywordsList *>(page->hiddenList());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowKeys(), step.hiddenRows);
        EXPECT_EQ(page->table(), nullptr);
        KeywordViewBar *bar = page->viewBar();
        ASSERT_TRUE(bar->isDimmed());
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(bar->choice()->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        EXPECT_DOUBLE_EQ(effect->opacity(), 0.45);
    }
    EXPECT_EQ(p.controller->keywordView.value(), View::map);
}

// What the empty layouts count of the hidden keywords: the empty country names how many
// are hidden there, and both states offer them only when there are some.
TEST(KeywordViewsPage, TheEmptyStatesCountTheHiddenKeywords)
{
    const QString countryNote = "A country has keywords of its own, in its own language. Type them into the line "
                                "above, have them found among what people search there, or bring over the keywords "
                                "of another country.";
    struct Case
    {
        const char *name;
        QStringList hidden; // of chess, checkers in us and schach in de: all are tracked, these hidden
        std::optional<QString> market; // none: all markets
        KeywordsPage::Layout layout;
        QString title;
        QString note;
        bool showHidden;
        QStringList listed; // the hidden list's rows once shown
    };
    const Case cases[] = {
        {"all hidden, all markets",
         {"a:chess:us", "a:checkers:us", "a:schach:de"},
         std::nullopt,
         KeywordsPage::Layout::empty,
         "No keywords yet",
         {},
         true,
         {"a:checkers:us", "a:chess:us", "a:schach:de"}},
        {"two hidden in us",
         {"a:chess:us", "a:checkers:us"},
         "us",
         KeywordsPage::Layout::empty,
         "No keywords in United States yet",
         countryNote + " 2 keywords are hidden here.",
         true,
         {"a:checkers:us", "a:chess:us"}},
        {"one hidden in de",
         {"a:schach:de"},
         "de",
         KeywordsPage::Layout::empty,
         "No keywords in Germany yet",
         countryNote + " 1 keyword is hidden here.",
         true,
         {"a:schach:de"}},
        {"us has visible ones", {"a:chess:us"}, "us", KeywordsPage::Layout::full, {}, {}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ViewsWorld p;
        const TrackedApp app = p.w.addApp("a", {"us", "de"});
        p.w.track("a", "us", {"chess", "checkers"});
        p.w.track("a", "de", {"schach"});
        test::awaitTask(
            p.w.container->resolve<KeywordsStore>().setKeywordsMuted("a", c.hidden, true, QStringLiteral("later")));
        ASSERT_TRUE(p.open(app, QSize(1300, 700)));
        if (c.market)
            p.click(p.page->header()->marketChip(*c.market));
        p.recompute();
        KeywordsPage *page = p.keywords();
        ASSERT_EQ(page->layoutShown(), c.layout);
        if (c.layout == KeywordsPage::Layout::full)
            continue;
        auto *state = qobject_cast<EmptyState *>(page->emptyState());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->titleLabel()->property("plainText").toString(), c.title);
        if (!c.note.isEmpty())
            EXPECT_EQ(state->messageLabel()->property("plainText").toString(), c.note);
        auto *show = state->findChild<PillButton *>(QStringLiteral("showHidden"));
        ASSERT_EQ(show != nullptr, c.showHidden);
        p.click(show);
        p.recompute();
        ASSERT_EQ(page->layoutShown(), KeywordsPage::Layout::full);
        auto *list = qobject_cast<HiddenKeywordsList *>(page->hiddenList());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowKeys(), c.listed);
        EXPECT_TRUE(page->viewBar()->isDimmed());
    }
}

// The bar drawn dimmed: every pixel of it lies at 45 % over the ground; the pixel of the
// plain bar that stands out most from the ground shows it.
TEST(KeywordViewsPage, TheDimmedBarIsDrawnAtFortyFivePercent)
{
    ViewsWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1300, 700)));
    KeywordsPage *page = p.keywords();
    KeywordViewBar *bar = page->viewBar();
    SegmentedChoice *choice = bar->choice();
    // The ground: the bar's own, in the gap before the search field.
    const QRgb ground = p.window.pixelOf(bar, QPointF(choice->geometry().right() + 4, bar->height() / 2.0));
    const auto distance = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
            std::abs(qBlue(c) - qBlue(ground));
    };
    const QImage plainShot = p.window.grab();
    const QRect box(choice->mapTo(p.window.widget(), QPoint(0, 0)), choice->size());
    QPoint most = box.topLeft();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (distance(plainShot.pixel(x, y)) > distance(plainShot.pixel(most)))
                most = QPoint(x, y);
    const QRgb plain = plainShot.pixel(most);
    ASSERT_GT(distance(plain), 60) << test::colourText(plain).toStdString();

    KeywordFilters filters = p.controller->keywords().filters();
    filters.showHidden = true;
    p.controller->keywords().setFilters(filters);
    p.recompute();
    ASSERT_TRUE(bar->isDimmed());
    const QRgb dimmed = p.window.grab().pixel(most);
    const auto mix = [](int top, int bottom) { return int(std::lround(0.45 * top + 0.55 * bottom)); };
    const QRgb expected =
        qRgb(mix(qRed(plain), qRed(ground)), mix(qGreen(plain), qGreen(ground)), mix(qBlue(plain), qBlue(ground)));
    EXPECT_TRUE(test::nearColour(dimmed, expected, 3))
        << test::colourText(dimmed).toStdString() << " " << test::colourText(expected).toStdString();
}

// Without the glass look the footer follows the body; with it the body takes the whole
// height, leaves 64 under its lines, and the footer floats in a glass bar 10 from the
// sides and the bottom.
TEST(KeywordViewsPage, TheFooterFollowsTheBodyOrFloatsInTheGlassLook)
{
    struct Look
    {
        const char *name;
        bool dark;
        bool glass;
    };
    for (const Look &look : {Look{"light plain", false, false}, Look{"light glass", false, true},
                             Look{"dark plain", true, false}, Look{"dark glass", true, true}}) {
        SCOPED_TRACE(look.name);
        const bool glass = look.glass;
        ViewsWorld p(glass, look.dark);
        const TrackedApp app = p.w.addApp("a", {"us"});
        p.w.track("a", "us", phrasesNumbered(40));
        ASSERT_TRUE(p.open(app, QSize(1300, 700)));
        KeywordsPage *page = p.keywords();
        KeywordsBodyArea *area = page->bodyArea();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(page->table(), nullptr);
        EXPECT_EQ(area->footerFloats(), glass);
        QWidget *footer = page->footer();
        const QRect footerBox(footer->mapTo(area, QPoint(0, 0)), footer->size());
        const QRect bodyBox(page->table()->mapTo(area, QPoint(0, 0)), page->table()->size());
        EXPECT_EQ(bodyBox.top(), 0);
        EXPECT_EQ(bodyBox.width(), area->width());
        if (!glass) {
            EXPECT_EQ(area->footerBar(), nullptr);
            EXPECT_EQ(bodyBox.bottom() + 1, footerBox.top()); // the footer follows the body
            EXPECT_EQ(footerBox.bottom(), area->height() - 1);
            EXPECT_EQ(footerBox.width(), area->width());
            EXPECT_EQ(floatingBarInset(page->table()), 0.0);
        } else {
            GlassSurface *bar = area->footerBar();
            ASSERT_NE(bar, nullptr);
            const QRect glassBox = bar->geometry();
            EXPECT_EQ(glassBox.left(), 10);
            EXPECT_EQ(area->width() - 1 - glassBox.right(), 10);
            EXPECT_EQ(area->height() - 1 - glassBox.bottom(), 10);
            EXPECT_TRUE(glassBox.contains(footerBox));
            EXPECT_EQ(bodyBox.height(), area->height()); // under the bar
            EXPECT_EQ(floatingBarInset(page->table()), 64.0);
            // The glass bar is drawn over the lines: without it, its box is drawn otherwise.
            const QRect inWindow(area->mapTo(p.window.widget(), glassBox.topLeft()), glassBox.size());
            const QImage withBar = p.window.grab();
            bar->hide();
            const QImage without = p.window.grab();
            bar->show();
            int differing = 0;
            for (int y = inWindow.top(); y <= inWindow.bottom(); ++y)
                for (int x = inWindow.left(); x <= inWindow.right(); ++x)
                    differing += test::nearColour(withBar.pixel(x, y), without.pixel(x, y), 6) ? 0 : 1;
            EXPECT_GT(differing, inWindow.width() * 2) << differing; // at least its rim
        }
        // Scrolled to the end, the last line stands clear of the footer: the lines leave the
        // bar's room under them.
        QScrollBar *scroll = page->table()->body()->verticalScrollBar();
        const int viewport = page->table()->body()->viewport()->height();
        EXPECT_EQ(scroll->maximum(), 40 * KeywordTableLine::lineHeight + (glass ? 64 : 0) - viewport);
        if (glass) {
            // The table's own glass panel takes the body's whole width, no room kept around
            // it; and the bar frosts again what scrolls under it.
            auto *panel = page->table()->findChild<GlassSurface *>();
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->width(), page->table()->width());
            p.window.grab();
            const int frosts = area->footerBar()->frostCount();
            ASSERT_GT(frosts, 0);
            scroll->setValue(scroll->maximum());
            p.window.grab();
            EXPECT_GT(area->footerBar()->frostCount(), frosts);
        }
        test::saveShot(p.window.grab(), QStringLiteral("keywords_footer_%1").arg(look.name).replace(' ', '_'));
    }
}

// A switch of the look while the page shows moves the footer into its bar and back.
TEST(KeywordViewsPage, AChangeOfLookMovesTheFooter)
{
    ViewsWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", phrasesNumbered(5));
    ASSERT_TRUE(p.open(app, QSize(1300, 700)));
    KeywordsBodyArea *area = p.keywords()->bodyArea();
    ASSERT_FALSE(area->footerFloats());
    for (bool glass : {true, false, true}) {
        SCOPED_TRACE(glass ? "to glass" : "to plain");
        ThemeScope::install(p.window.widget(), buildAppTheme(false, glass));
        QCoreApplication::processEvents();
        EXPECT_EQ(area->footerFloats(), glass);
        EXPECT_EQ(area->footerBar() != nullptr, glass);
        EXPECT_TRUE(p.keywords()->footer()->isVisible());
        EXPECT_EQ(floatingBarInset(p.keywords()->table()), glass ? 64.0 : 0.0);
        const QRect footerBox(p.keywords()->footer()->mapTo(area, QPoint(0, 0)), p.keywords()->footer()->size());
        EXPECT_EQ(area->height() - 1 - footerBox.bottom(),
                  glass ? KeywordsBodyArea::barMargin + KeywordsBodyArea::barPaddingTop : 0);
    }
}

// A page shown before its rows are loaded holds the placeholder; the column cross-fades in
// once they are (180 ms in, 120 ms out), and afterwards draws without an effect.
TEST(KeywordViewsPage, TheColumnCrossFadesInOverThePlaceholder)
{
    test::WorkspaceWorld w;
    const TrackedApp app = w.addApp("a", {"us"});
    w.track("a", "us", {"chess", "checkers"});
    test::ThemedWindow window(false, false);
    TrackedApp opened = app;
    auto controller = w.container->makeWith<WorkspaceController>(opened);
    ASSERT_TRUE(controller->keywordsLoading.value());
    auto *page = new KeywordsPage(*controller, keywordsPageServicesOf(*w.container), window.widget());
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    ASSERT_TRUE(window.show(QSize(1200, 700)));
    FadeSwitch *ready = page->readySwitch();
    EXPECT_EQ(page->layoutShown(), KeywordsPage::Layout::waiting);
    EXPECT_EQ(ready->currentKey(), "waiting");
    EXPECT_NE(ready->current()->findChild<KeywordPageWaiting *>(), nullptr);
    EXPECT_FALSE(page->column()->isVisible());

    ASSERT_TRUE(test::spinUntil([&] { return !controller->keywordsLoading.value() && ready->isFading(); }));
    EXPECT_EQ(page->layoutShown(), KeywordsPage::Layout::full);
    EXPECT_EQ(ready->currentKey(), "ready");
    EXPECT_TRUE(page->column()->isVisible());
    EXPECT_NE(ready->outgoing()->findChild<KeywordPageWaiting *>(), nullptr);
    // The fade starts after the frame that showed the switch.
    ASSERT_TRUE(test::spinUntil([&] {
        window.advance(0);
        return ready->timeline()->isRunning();
    }));
    window.advance(60);
    EXPECT_GT(ready->currentOpacity(), 0.0);
    EXPECT_LT(ready->currentOpacity(), 1.0);
    EXPECT_GT(ready->outgoingOpacity(), 0.0);
    window.advance(200);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ready->isFading());
    EXPECT_EQ(ready->currentOpacity(), 1.0);
    EXPECT_EQ(ready->current()->graphicsEffect(), nullptr);
    EXPECT_TRUE(page->column()->isAncestorOf(page->table()));
    EXPECT_TRUE(page->table()->isVisible());
    delete page;
}

// From another tab to a row: the keywords tab comes back as it was left (the same page,
// its search and scroll), with the row selected and its detail panel.
TEST(KeywordViewsPage, AMoveFromAnotherTabComesBackToTheSamePage)
{
    ViewsWorld p;
    const TrackedApp app = p.w.addApp("a", {"us", "de"});
    p.w.track("a", "us", phrasesNumbered(80));
    p.w.track("a", "de", {"schach"});
    ASSERT_TRUE(p.open(app, QSize(1300, 700)));
    p.controller->selectMarket("us");
    p.recompute();
    KeywordsPage *page = p.keywords();
    QTest::keyClicks(page->searchField(), "phrase");
    p.recompute();
    QScrollBar *scroll = page->table()->body()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 200);
    scroll->setValue(200);

    p.controller->selectTab(EWorkspaceTab::rivals);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isVisible()); // hidden while another tab shows
    EXPECT_EQ(p.page->tabStack()->currentIndex(), int(EWorkspaceTab::rivals));
    p.controller->selectTab(EWorkspaceTab::keywords);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.keywords(), page);
    EXPECT_EQ(page->searchField()->text(), "phrase");
    EXPECT_EQ(page->table()->body()->verticalScrollBar()->value(), 200);

    // A row of the other market, from the rivals tab.
    p.controller->selectTab(EWorkspaceTab::rivals);
    const auto &rows = p.controller->loadedKeywords.value()->rows;
    const auto schach =
        std::find_if(rows.begin(), rows.end(), [](const KeywordRow &row) { return row.keyword.phrase == "schach"; });
    ASSERT_NE(schach, rows.end());
    openRowInKeywordsTab(*p.controller, *schach);
    p.recompute();
    EXPECT_EQ(p.page->tabStack()->currentWidget(), page);
    EXPECT_EQ(p.controller->marketCode.value(), "de");
    ASSERT_NE(page->detailPanel(), nullptr);
    EXPECT_TRUE(page->detailPanel()->isVisible());
}

} // namespace
