// The overview tab of an open app in a shown window over the real services: the page an
// opened app lands on, its cards over the stored rows and listings, and what its buttons,
// rows and period choice do, in the light and the dark look.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/startup/first_frame_gate.h"
#include "app/keywords/overview/overview_actions.h"
#include "app/keywords/overview/overview_rows.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/capped_lines_label.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/overview/attention_lines.h"
#include "app/ui/overview/overview_page.h"
#include "app/ui/overview/overview_texts.h"
#include "app/ui/marks/placeholders.h"
#include "app/ui/plots/rank_band_bars.h"
#include "app/ui/store_widgets/app_card_menu.h"
#include "tests/app/ui/controls/window_input.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/app/ui/workspace/page_world.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Adds the overview to PageWorld's window, database and controller. A test seeds its rows first,
// then opens the page with openWithOverview or openWhileReading, and only then looks widgets up:
// overview() and find() go through page, which those two methods set. The seeding methods write
// under the app id "a", which the rankings spell "store.a".
struct OverviewWorld : PageWorld
{
    explicit OverviewWorld(bool dark = false, const QString &databaseToCopy = {}) : PageWorld(databaseToCopy, dark) {}

    // The page as the app's shell makes it: with the overview.
    bool openWithOverview(const TrackedApp &app, QSize size)
    {
        controller = w.open(app);
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new WorkspacePage(*controller, keywordsPageServicesOf(*w.container), overviewServicesOf(*w.container));
        layout->addWidget(page);
        // Both a window that does not show and one that does not become active end in false, so
        // callers assert the result before they click or type.
        if (!window.show(size))
            return false;
        window.widget()->activateWindow();
        return QTest::qWaitForWindowActive(window.widget());
    }
    // The page made at once, as the shell makes it, while the controller's first read runs.
    bool openWhileReading(const TrackedApp &app, QSize size)
    {
        TrackedApp opened = app;
        controller = w.container->makeWith<WorkspaceController>(opened);
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new WorkspacePage(*controller, keywordsPageServicesOf(*w.container), overviewServicesOf(*w.container));
        layout->addWidget(page);
        // There is no wait for the window to become active as in openWithOverview: it would give
        // the event loop more turns, and the first read could end before the test has looked at
        // the state during it.
        return window.show(size);
    }
    // Null as long as the tab's page is not made, since qobject_cast passes a null through. The
    // page must be set.
    OverviewPage *overview() const { return qobject_cast<OverviewPage *>(page->tabPage(EWorkspaceTab::overview)); }
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        // Looks the widget up anew on each call and gives null when it is not there. The cards are
        // built again when their data changes, so a pointer kept over such a build may be stale;
        // tests call find() again after a step that can cause one.
        return overview() ? overview()->findChild<T *>(name) : nullptr;
    }
    void saveListing(const QString &market, const QString &subtitle, const QString &keywords)
    {
        StoreListing listing;
        listing.appId = QStringLiteral("a");
        listing.marketCode = market;
        listing.name = QStringLiteral("Name");
        listing.subtitle = subtitle;
        listing.keywords = keywords;
        awaitTask(w.container->resolve<ListingsStore>().saveListing(listing));
    }
    // The two-market app with scanned us rows, never scanned de rows and a us listing
    // with room in its keyword field and no subtitle.
    TrackedApp seedTwoMarketApp()
    {
        // The numbers the attention lines are checked against come from here. Only alpha in us
        // gets a reading, which leaves beta in us and gamma in de: 2 keywords never scanned. The
        // 88 letters in a keyword field that holds 100 leave 12 free, and as de has no listing,
        // only us is named for them.
        const TrackedApp app = w.addApp("a", {"us", "de"});
        w.track("a", "us", {"alpha", "beta"});
        w.track("a", "de", {"gamma"});
        storeRankedReading("alpha", "us");
        saveListing("us", QString(), QString(88, QLatin1Char('k')));
        return app;
    }
    // A reading of the day with the app at its place of the ranking.
    void storeReadingOn(const QString &phrase, const QString &market, const QString &day, QStringList ranking)
    {
        // A place is the position in the ranking, counted from 1: with {"x", "y", "z", "store.a"}
        // the app stands at #4, with {"store.a"} alone at #1. Two calls for the same phrase on
        // following days make a move.
        SearchSnapshot snapshot;
        snapshot.phrase = phrase;
        snapshot.marketCode = market;
        snapshot.source = QStringLiteral("apple");
        snapshot.day = day;
        snapshot.ranking = std::move(ranking);
        snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
        auto &snapshots = w.container->resolve<SnapshotsStore>();
        // The spy has to exist before the row is stored, or the signal could pass unseen. Waiting
        // for it, and not just for the task, makes sure that whoever listens to the store has been
        // told before the test goes on.
        QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
        EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    }
    // A reading where the app stands second.
    void storeRankedReading(const QString &phrase, const QString &market)
    {
        SearchSnapshot snapshot;
        snapshot.phrase = phrase;
        snapshot.marketCode = market;
        snapshot.source = QStringLiteral("apple");
        snapshot.day = QStringLiteral("2026-12-30");
        // Two entries with the app as the second, so its place is #2. No leaders are set, so the
        // reading holds no card for "x", the app in front.
        snapshot.ranking = {QStringLiteral("x"), QStringLiteral("store.a")};
        snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
        auto &snapshots = w.container->resolve<SnapshotsStore>();
        QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
        awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
        EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    }
    // A two-market app whose searches hold it at #1, #2 and #3 and out of one, behind the
    // two apps of the cards on every keyword of both days: they stand in front of it.
    TrackedApp seedAppsInFront(const std::vector<AppCard> &cards)
    {
        // The day after the searches: the history's days reach back from the clock's today.
        window.advance(QDateTime(QDate(2026, 12, 31), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch() -
                       appClock().now().toMSecsSinceEpoch());
        // With two cards the app stands third on alpha, beta, eins and zwei, first on delta and
        // nowhere on gamma. With three cards the third places become fourth ones, which moves
        // those keywords into another band; tests that look for the #2-3 band therefore pass two.
        const TrackedApp app = w.addApp("a", {"us", "de"});
        w.track("a", "us", {"alpha", "beta", "gamma", "delta"});
        w.track("a", "de", {"eins", "zwei"});
        const struct
        {
            const char *phrase;
            const char *market;
            int place; // 1: first, -1: behind the cards' apps, 0: not among the results
        } readings[] = {{"alpha", "us", -1}, {"beta", "us", -1}, {"gamma", "us", 0},
                        {"delta", "us", 1},  {"eins", "de", -1}, {"zwei", "de", -1}};
        // Both days get the same six readings, twelve in all, so no keyword changes its place
        // between them.
        for (const QString day : {QStringLiteral("2026-12-29"), QStringLiteral("2026-12-30")})
            for (const auto &reading : readings) {
                SearchSnapshot snapshot;
                snapshot.phrase = QString::fromUtf8(reading.phrase);
                snapshot.marketCode = QString::fromUtf8(reading.market);
                snapshot.source = QStringLiteral("apple");
                snapshot.day = day;
                // The order of these steps makes the places. For the cards r1 and r2 the ranking
                // starts as r1, r2; place 1 turns it into store.a, r1, r2, place -1 into r1, r2,
                // store.a, and place 0 leaves the app out.
                for (const AppCard &card : cards)
                    snapshot.ranking << card.id;
                if (reading.place == 1)
                    snapshot.ranking.prepend(QStringLiteral("store.a"));
                else if (reading.place < 0)
                    snapshot.ranking << QStringLiteral("store.a");
                // The two fillers come last, behind the app, so they never push it down. They have
                // no card among the leaders.
                snapshot.ranking << QStringLiteral("y1") << QStringLiteral("y2");
                // The ranking holds ids only; the names and ratings of the apps in front travel in
                // the leaders.
                snapshot.leaders = cards;
                snapshot.takenAt = QDateTime(QDate::fromString(day, Qt::ISODate), QTime(6, 0), Qt::UTC);
                auto &snapshots = w.container->resolve<SnapshotsStore>();
                // A new spy for each reading starts its count at 0. One spy shared by the loop
                // would reach 2 at the second reading and the wait for exactly 1 would fail.
                QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
                awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
                EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
            }
        return app;
    }
    // Nothing loads and a pass of the event loop builds the cards no more.
    bool quiet() const
    {
        // A running load may still bring rows that build the cards again, so the answer is no
        // before the build count is even looked at. The page must be open, as overview() is used
        // without a check.
        if (controller->keywordsLoadRunning() || controller->historyLoadRunning())
            return false;
        const int builds = overview()->buildCount();
        // This runs the event loop although the method is const: a build that was posted happens
        // here. Widgets found before the call may be gone after it when the result is false.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return overview()->buildCount() == builds;
    }
    // The page once its cards of the apps in front are laid out.
    bool settledWithAppsInFront(int count)
    {
        return spinUntil([&] {
            // The widgets are looked up inside the loop because a build between two turns replaces
            // them. A width of 0 means that the layout has not run yet.
            QWidget *above = find("card/above");
            QWidget *bands = find("card/bands");
            if (!above || !bands || bands->width() == 0)
                return false;
            // Every row laid out: its button at the row's end.
            const QList<QWidget *> rows =
                above->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^above/r\\d$")));
            // quiet() stands first on purpose: if its pass of the event loop built the cards
            // again, it is false and the rows found before it are not touched. The pattern takes
            // one digit, so the cards' ids have to be r1 to r9 to be counted.
            return quiet() && rows.size() == count && std::all_of(rows.begin(), rows.end(), [](const QWidget *row) {
                       // A row ends in a follow button or, in its place, in the competitor one; a
                       // row with neither is not settled. Before the layout runs the button sits
                       // at x 0, which is not past half the row's width.
                       const QWidget *end = row->findChild<QWidget *>(QStringLiteral("above/follow"));
                       if (!end)
                           end = row->findChild<QWidget *>(QStringLiteral("above/competitor"));
                       return end && end->x() > row->width() / 2;
                   });
        });
    }
    // The labels' texts under the widget.
    static QStringList textsIn(const QWidget *widget)
    {
        // Labels at any depth are taken, hidden and empty ones too, so a comparison with an exact
        // list also proves that no further label exists.
        QStringList texts;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

// The card has no icon set, so rows made from it show the generic one. The ratings are the same
// for all cards.
AppCard cardOf(const QString &id, const QString &name)
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.ratings = 1200;
    return card;
}

// The nearest card the widget stands in, or null.
const QWidget *cardAround(const QWidget *widget)
{
    // The search starts at the parent, so a widget that is itself a card gets the card around it,
    // or null if there is none.
    for (const QWidget *at = widget->parentWidget(); at; at = at->parentWidget())
        if (at->objectName().startsWith(QStringLiteral("card/")))
            return at;
    return nullptr;
}

// What is wrong with a label as laid out: nothing when it shows its whole text, or shows
// it cut with the whole text in its tooltip, within its card.
QString labelFault(const QLabel *label)
{
    // The label's own font and the width inside its margins decide. A line exactly as wide as the
    // room still fits: only a wider one counts as too wide.
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    const auto tooWide = [&](const QString &line) { return metrics.horizontalAdvance(line) > room; };
    // The capped label is asked first because it is a QLabel too and would otherwise fall into one
    // of the general branches, which know nothing of a cut text. Being cut is no fault here as
    // long as the tooltip holds the full text; the lines it does show must fit all the same.
    if (const auto *capped = qobject_cast<const CappedLinesLabel *>(label)) {
        if (capped->isCut() && capped->toolTip() != capped->fullText())
            return QStringLiteral("cut without its whole text in the tooltip");
        for (const QString &line : capped->text().split(QLatin1Char('\n')))
            if (tooWide(line))
                return QStringLiteral("a line wider than the label: ") + line.left(40);
        // A label can have lines that fit in width and still lose the last one when its layout
        // gave it too little height for that width.
        if (capped->height() < capped->heightForWidth(capped->width()))
            return QStringLiteral("lower than its lines");
    } else if (label->wordWrap()) {
        // Where the text wraps, its line breaks are not known here, so only what cannot wrap is
        // measured: a single word wider than the room. Lines that do not fit in number show up in
        // the height below.
        for (const QString &word : label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (tooWide(word))
                return QStringLiteral("a word wider than the label: ") + word.left(40);
        if (label->height() < label->heightForWidth(label->width()))
            return QStringLiteral("lower than its lines");
    } else {
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            if (tooWide(line))
                return QStringLiteral("cut: needs %1, has %2").arg(metrics.horizontalAdvance(line)).arg(room);
    }
    // The label's box is moved into the card's coordinates, as the two may have several widgets
    // between them. Touching the card's edge is allowed, and a label outside any card skips this
    // check.
    if (const QWidget *card = cardAround(label)) {
        const QRect box(label->mapTo(card, QPoint()), label->size());
        if (!card->rect().contains(box))
            return QStringLiteral("runs out of its card");
    }
    return {};
}

// Every label of the page drawn and at fault, with its fault.
QStringList faultyLabels(const QWidget *page)
{
    QStringList faults;
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        // isVisibleTo asks whether the label would show if the page did, so labels on the page are
        // judged by their own state and not by the window's.
        if (!label->isVisibleTo(page) || label->text().isEmpty())
            continue;
        if (const QString fault = labelFault(label); !fault.isEmpty())
            faults << label->text().left(60) + QStringLiteral(": ") + fault;
    }
    return faults;
}

// Sets the app's language for a scope and puts it to English at the end, whatever it was before,
// so nested scopes do not work. Declare it before the world: locals are destroyed in reverse
// order, so the page is gone before the language changes back.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(bool russian)
    {
        // The change is awaited, so texts read after the constructor are in the chosen language.
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(russian ? texts::AppLocale::ru
                                                                                : texts::AppLocale::en));
    }
    ~ScopedLanguage() { awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en)); }
};

TEST(OverviewPage, AnOpenedAppLandsOnItsOverviewWithWhatNeedsAttention)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        OverviewWorld p(dark);
        const TrackedApp app = p.seedTwoMarketApp();
        ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
        EXPECT_EQ(p.controller->tab.value(), EWorkspaceTab::overview);
        ASSERT_NE(p.overview(), nullptr);
        EXPECT_EQ(p.page->tabStack()->currentWidget(), p.overview());
        EXPECT_TRUE(p.page->header()->tabButton(EWorkspaceTab::overview)->isEnabled());
        // The free-room line needs the stored listing and the keywords, which are read after the
        // window shows. The checks below read the cards without waiting again.
        ASSERT_TRUE(spinUntil([&] { return p.find("attention/fieldRoom") != nullptr; }));

        // The app has two markets: each line names its markets.
        const QStringList never = OverviewWorld::textsIn(p.find("attention/neverScanned"));
        EXPECT_TRUE(never.contains("2 keywords never scanned")) << never.join('|').toStdString();
        const QStringList room = OverviewWorld::textsIn(p.find("attention/fieldRoom"));
        EXPECT_TRUE(room.contains(QStringLiteral("Up to 12 characters free · ") + attentionMarketList({"us"}, 2)))
            << room.join('|').toStdString();
        // The listing tab is there: its buttons open it.
        auto *openListing = p.find<PillButton>("attention/button/fieldRoom");
        ASSERT_NE(openListing, nullptr);
        // Being enabled is not enough for the listing button: its tooltip must also differ from
        // the one that tells of a missing tab.
        EXPECT_TRUE(openListing->isEnabled());
        EXPECT_NE(openListing->toolTip(), missingTabText(EWorkspaceTab::listing));
        auto *scan = p.find<PillButton>("attention/button/neverScanned");
        ASSERT_NE(scan, nullptr);
        EXPECT_TRUE(scan->isEnabled());
        // Two markets: the countries table is there, one row each.
        EXPECT_NE(p.find("countries/row/us"), nullptr);
        EXPECT_NE(p.find("countries/row/de"), nullptr);
        EXPECT_NE(p.find("above/none"), nullptr);
        // No day of the history gave places here: the day card says so instead of an empty chart.
        EXPECT_EQ(p.find<RankBandBars>("days/bars"), nullptr);
        ASSERT_NE(p.find<QLabel>("days/none"), nullptr);
        EXPECT_EQ(p.find<QLabel>("days/none")->text(), texts::currentTranslations().overview().days().none());
        // The visibility ring is painted in the palette, not left blank.
        QWidget *ring = p.find("visibilityRing");
        ASSERT_NE(ring, nullptr);
        // The point 4 pixels below the top edge lies on the ring's stroke, the centre inside it.
        // Both have the same colour when nothing is painted.
        const QImage shot = ring->grab().toImage();
        EXPECT_NE(shot.pixelColor(shot.width() / 2, 4), shot.pixelColor(shot.width() / 2, shot.height() / 2));
    }
}

// A page opened while its first read runs shows only the tab it lands on: an app without
// keywords turns to the keywords tab without its overview made and shown first. A read that
// outlasts the opening's wait shows the overview's placeholders meanwhile.
TEST(OverviewPage, AnOpeningShowsOnlyTheTabItLandsOn)
{
    const struct
    {
        const char *name;
        bool withKeywords;
        bool readOutlastsWait;
        EWorkspaceTab landsOn;
        const char *shown; // the tab pages shown, in turn
    } cases[] = {
        {"no keywords", false, false, EWorkspaceTab::keywords, "keywords"},
        {"keywords", true, false, EWorkspaceTab::overview, "overview"},
        {"no keywords, a long read", false, true, EWorkspaceTab::keywords, "overview, keywords"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OverviewWorld p;
        const TrackedApp app = p.w.addApp("a", {"us"});
        if (c.withKeywords)
            p.w.track("a", "us", {"alpha"});
        // Takes the names of the tabs in the order they came on screen, so a tab shown for a
        // moment only is still found at the end.
        QStringList shown;
        // The window's first paint waits while the page picks its tab.
        int holds = 0;
        int releases = 0;
        // The gate is global and its callbacks hold references to this round's counters. The guard
        // is declared after the counters, so it clears the gate before they go, also when an
        // ASSERT leaves the test early.
        setFirstFrameGate([&holds] { ++holds; }, [&releases] { ++releases; });
        const auto dropGate = qScopeGuard([] { setFirstFrameGate({}, {}); });
        ASSERT_TRUE(p.openWhileReading(app, QSize(1280, 800)));
        EXPECT_EQ(holds, 1);
        EXPECT_EQ(releases, 0);
        // A tab is noted only when it differs from the last one noted, so two signals for the same
        // page count once. A page not made yet is null and never equals the current widget.
        const auto record = [&p, &shown] {
            QWidget *current = p.page->tabStack()->currentWidget();
            for (const EWorkspaceTab tab : {EWorkspaceTab::overview, EWorkspaceTab::keywords})
                if (current && current == p.page->tabPage(tab) && (shown.isEmpty() || shown.last() != enumName(tab)))
                    shown << enumName(tab);
        };
        // Called once by hand, since the tab shown by now changed before the connection below
        // exists and no signal tells of it.
        record();
        QObject::connect(p.page->tabStack(), &QStackedWidget::currentChanged, p.page, record);
        if (c.readOutlastsWait) {
            // The read needs turns of the loop to end; the clock passes the wait before them.
            ASSERT_TRUE(spinUntil([&] { return p.controller->keywordsLoadRunning(); }));
            // Moves the test's clock by the whole wait while the read is still under way. Without
            // the spin before it the read might not have started, and without the check after it
            // this would not be the case of a long read.
            p.w.clock->advance(std::chrono::milliseconds(WorkspaceController::openingTabWaitMs));
            EXPECT_TRUE(p.controller->keywordsLoadRunning());
            // The placeholders the wait shows are painted: the hold ends with the wait.
            EXPECT_EQ(releases, 1);
        }
        // The loading flag, the running load and the shown page need not change in the same turn
        // of the loop, so the wait asks for all three.
        ASSERT_TRUE(spinUntil([&] {
            return !p.controller->keywordsLoading.value() && !p.controller->keywordsLoadRunning() &&
                p.page->tabStack()->currentWidget() == p.page->tabPage(c.landsOn);
        }));
        EXPECT_EQ(p.controller->tab.value(), c.landsOn);
        EXPECT_EQ(shown.join(QStringLiteral(", ")), QString::fromUtf8(c.shown));
        // Either path holds the first paint once and releases it once. In the long read the
        // release came at the end of the wait, and landing on the tab must not add another.
        EXPECT_EQ(holds, 1);
        EXPECT_EQ(releases, 1);
        if (!c.readOutlastsWait) {
            // Skipped for the long read, where the overview was made for its placeholders and the
            // keywords page after it.
            const EWorkspaceTab other =
                c.landsOn == EWorkspaceTab::overview ? EWorkspaceTab::keywords : EWorkspaceTab::overview;
            EXPECT_EQ(p.page->tabPage(other), nullptr) << "a tab not shown is not made";
        }
    }
}

TEST(OverviewPage, ThePeriodChoiceRecomputesTheMovesAndTheirEmptyTexts)
{
    OverviewWorld p;
    const TrackedApp app = p.seedTwoMarketApp();
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    ASSERT_TRUE(spinUntil([&] { return p.find("card/dropped") != nullptr; }));
    const texts::Translations &texts = texts::currentTranslations();
    // Period 0 is the choice the page opens with, and its phrase is "since the scan before".
    // Nothing has moved in the seeded data, so both cards stay empty throughout and only the
    // period in their texts changes.
    EXPECT_TRUE(OverviewWorld::textsIn(p.find("card/dropped"))
                    .contains(texts.overview().moves().noneDropped({.period = periodPhrase(0, texts)})));
    auto *choice = p.find<SegmentedChoice>("overview/period");
    ASSERT_NE(choice, nullptr);
    // The second choice stands for 7 days. The controller's value is awaited first, then the
    // cards, which are built again after it.
    clickCentre(choice->tabs().at(1));
    ASSERT_TRUE(spinUntil([&] { return p.overview()->controller().overviewPeriod.value() == 7; }));
    ASSERT_TRUE(spinUntil([&] {
        QWidget *dropped = p.find("card/dropped");
        QWidget *climbed = p.find("card/climbed");
        return dropped && climbed && OverviewWorld::textsIn(dropped).contains("No keyword lost places in 7 days.") &&
            OverviewWorld::textsIn(climbed).contains("No keyword won places in 7 days.");
    }));
}

TEST(OverviewPage, ACountriesRowOpensThatMarketsKeywords)
{
    OverviewWorld p;
    const TrackedApp app = p.seedTwoMarketApp();
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    ASSERT_TRUE(spinUntil([&] { return p.find("countries/row/de") != nullptr; }));
    QWidget *row = p.find("countries/row/de");
    // In a window 800 px high the row may lie below the visible part, and a click at its centre
    // would miss it. The same scroll stands before other clicks in these tests.
    p.overview()->scrollArea()->ensureWidgetVisible(row);
    clickCentre(row);
    ASSERT_TRUE(spinUntil([&] { return p.controller->tab.value() == EWorkspaceTab::keywords; }));
    // The row has to set the market and leave the all-countries view; the tab alone would also
    // open with another market's keywords.
    EXPECT_EQ(p.controller->marketCode.value(), "de");
    EXPECT_FALSE(p.controller->allMarkets.value());
}

TEST(OverviewPage, AnAppOfOneMarketHasNoCountriesTableAndNoMarketNames)
{
    OverviewWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"alpha"});
    ASSERT_TRUE(p.openWithOverview(app, QSize(900, 800)));
    ASSERT_TRUE(spinUntil([&] { return p.find("attention/neverScanned") != nullptr; }));
    EXPECT_EQ(p.find("card/countries"), nullptr);
    // An exact list: the headline in the singular and the line below it. A third label would be a
    // market name, which an app of one market does not need.
    EXPECT_EQ(OverviewWorld::textsIn(p.find("attention/neverScanned")),
              (QStringList{"1 keyword never scanned", "Their place and numbers are not known yet"}));
}

TEST(OverviewPage, AllMutedKeywordsOfferToAddSome)
{
    OverviewWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"alpha", "beta"});
    // Written straight into the database before the page opens, so the controller's first read
    // already finds both keywords muted.
    sqliteShell(p.w.databaseFile(), "UPDATE d_b_keyword_items SET muted = 1 WHERE app_id = 'a';");
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    ASSERT_TRUE(spinUntil([&] { return p.find("overview/addKeywords") != nullptr; }));
    // Keywords exist, but none is in use, so the offer takes the place of the cards.
    EXPECT_EQ(p.find("card/attention"), nullptr);
    clickCentre(p.find("overview/addKeywords"));
    ASSERT_TRUE(spinUntil([&] { return p.controller->tab.value() == EWorkspaceTab::keywords; }));
}

TEST(OverviewPage, ShowingKeywordsOfAVerdictClearsEveryOtherFilter)
{
    OverviewWorld p;
    const TrackedApp app = p.seedTwoMarketApp();
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    // Filters of several kinds and the map view are set first, so that the call has something to
    // clear. Starting from the defaults, a call that cleared nothing would pass too.
    KeywordFilters filters = p.controller->keywords().filters();
    filters.verdicts = {EStance::keep};
    filters.favorite = EFavoriteFilter::only;
    filters.minVolume = 100;
    p.controller->keywords().setFilters(filters);
    p.controller->selectKeywordView(EKeywordView::map);
    openKeywordsWithFilters(*p.controller, {EStance::dead});
    // What the call must leave: the new verdict, with the rank limit and the search text taken
    // over from the filters before. Everything else is at its default, so favorite and minVolume
    // have to be gone.
    KeywordFilters expected;
    expected.verdicts = {EStance::dead};
    expected.upToRank = filters.upToRank;
    expected.searchText = filters.searchText;
    EXPECT_EQ(p.controller->keywords().filters(), expected);
    EXPECT_EQ(p.controller->keywordView.value(), EKeywordView::list);
    EXPECT_EQ(p.controller->tab.value(), EWorkspaceTab::keywords);
}

TEST(OverviewPage, BelowTheWideWidthOnlyTheChartAndTablePairsStack)
{
    // One width on each side of OverviewPage::wideFrom, which is checked below against the page's
    // real width.
    for (const int width : {1280, 900}) {
        SCOPED_TRACE(width);
        OverviewWorld p;
        const TrackedApp app = p.seedTwoMarketApp();
        ASSERT_TRUE(p.openWithOverview(app, QSize(width, 800)));
        ASSERT_TRUE(spinUntil([&] { return p.find("card/sweetSpot") && p.find("card/above"); }));
        const bool wide = width == 1280;
        // The cards of the last build, laid out: side by side or one above the other.
        const auto laidOut = [&] {
            // Looked up on every turn, as a build replaces the cards. The places are compared in
            // the overview's coordinates, because cards in different rows need not have the same
            // parent.
            QWidget *a = p.find("card/days");
            QWidget *b = p.find("card/sweetSpot");
            if (!a || !b || a->width() == 0)
                return false;
            const QPoint at = a->mapTo(p.overview(), QPoint());
            const QPoint bt = b->mapTo(p.overview(), QPoint());
            return wide ? at.y() == bt.y() && at.x() < bt.x() : at.x() == bt.x() && at.y() < bt.y();
        };
        ASSERT_TRUE(spinUntil(laidOut));
        EXPECT_EQ(p.overview()->width() >= OverviewPage::wideFrom, wide);
        // The last field tells the pairs apart: the chart and table pairs stack at 900, while the
        // standing and the move cards stay side by side at both widths.
        const struct
        {
            const char *first;
            const char *second;
            bool stacksWhenNarrow;
        } pairs[] = {{"card/days", "card/sweetSpot", true},
                     {"card/countries", "card/above", true},
                     {"card/visibility", "card/bands", false},
                     {"card/dropped", "card/climbed", false}};
        for (const auto &pair : pairs) {
            QWidget *a = p.find(pair.first);
            QWidget *b = p.find(pair.second);
            ASSERT_TRUE(a && b) << pair.first;
            const QPoint at = a->mapTo(p.overview(), QPoint());
            const QPoint bt = b->mapTo(p.overview(), QPoint());
            if (wide || !pair.stacksWhenNarrow) {
                EXPECT_EQ(at.y(), bt.y()) << pair.first;
                // The + 1 lets the cards touch but not overlap: a first card from 0 to 400 wide
                // allows a second one at 400, not at 399.
                EXPECT_LT(at.x() + a->width(), bt.x() + 1) << pair.first;
                EXPECT_EQ(a->height(), b->height()) << pair.first;
            } else {
                EXPECT_EQ(at.x(), bt.x()) << pair.first;
                EXPECT_LT(at.y(), bt.y()) << pair.first;
            }
        }
        // Flex 3 and 2 (2 and 3 for the standing cards) share the row's width.
        const double standing = double(p.find("card/visibility")->width()) / p.find("card/bands")->width();
        EXPECT_NEAR(standing, 2.0 / 3.0, 0.1);
        if (wide) {
            // Shares of 3 to 2 give 1.5, for instance 720 px beside 480. The tolerance takes in
            // rounding. At the narrow width this pair is stacked and has no share to measure.
            const double share = double(p.find("card/days")->width()) / p.find("card/sweetSpot")->width();
            EXPECT_NEAR(share, 1.5, 0.1);
        }
    }
}

TEST(OverviewPage, TheStatusLineNamesTheMarketsInViewAndTheSweetSpotOpensTheMap)
{
    OverviewWorld p;
    const TrackedApp app = p.seedTwoMarketApp();
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    // Both views are asked for in turn, since the line must follow the controller after the page
    // is built, not only at its first build.
    p.controller->setAllMarkets(true);
    ASSERT_TRUE(spinUntil([&] {
        auto *line = p.find<QLabel>("overview/statusLine");
        return line && line->text().startsWith("All countries · ");
    }));
    p.controller->selectMarket("us");
    ASSERT_TRUE(spinUntil([&] {
        auto *line = p.find<QLabel>("overview/statusLine");
        return line && line->text().startsWith(marketFlagAndName("us") + " · ");
    }));
    QWidget *sweetSpot = p.find("card/sweetSpot");
    ASSERT_NE(sweetSpot, nullptr);
    p.overview()->scrollArea()->ensureWidgetVisible(sweetSpot);
    clickCentre(sweetSpot);
    ASSERT_TRUE(spinUntil([&] { return p.controller->tab.value() == EWorkspaceTab::keywords; }));
    // The tab opens in the map view, unlike a press on a countries row, which is only about the
    // market.
    EXPECT_EQ(p.controller->keywordView.value(), EKeywordView::map);
}

TEST(OverviewPage, AMovePressedOpensItsKeywordOverThePageAndAgainClosesIt)
{
    OverviewWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"alpha"});
    // From #4 on the first day to #1 on the next: a climb, which gives the climbed card its row. A
    // single reading would have nothing to compare with.
    p.storeReadingOn("alpha", "us", "2026-12-29", {"x", "y", "z", "store.a"});
    p.storeReadingOn("alpha", "us", "2026-12-30", {"store.a"});
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    // The uid is made of the app's id, the phrase and the market, and the row's object name is
    // built from it.
    const QString uid = QStringLiteral("a:alpha:us");
    ASSERT_TRUE(spinUntil([&] { return p.find("move/" + uid) != nullptr; }));
    EXPECT_EQ(p.overview()->keywordPanel(), nullptr);

    QWidget *move = p.find("move/" + uid);
    p.overview()->scrollArea()->ensureWidgetVisible(move);
    clickCentre(move);
    ASSERT_TRUE(spinUntil([&] { return p.overview()->keywordPanel() != nullptr; }));
    // The panel exists only with a selected row, so after the wait the pointer can be followed.
    EXPECT_EQ(p.controller->selectedRow.value()->keyword.uid, uid);
    QWidget *panel = p.overview()->keywordPanel();
    EXPECT_TRUE(panel->isVisible());
    // The panel floats over the sections at the page's right edge.
    EXPECT_EQ(panel->parentWidget(), p.overview());
    // QRect::right() is the last column inside, one less than the edge. With a page 1000 wide and
    // a margin of 10 the panel's last column would be 989.
    EXPECT_EQ(panel->geometry().right(), p.overview()->width() - OverviewPage::panelMargin - 1);

    // Found again, as the press before may have built the cards anew.
    move = p.find("move/" + uid);
    clickCentre(move);
    ASSERT_TRUE(spinUntil([&] { return p.overview()->keywordPanel() == nullptr; }));
    EXPECT_EQ(p.controller->selectedRow.value(), nullptr);
    // With no row selected the pick goes too: nothing opens the panel by itself.
    EXPECT_EQ(p.overview()->controller().focusedPhrase.value(), std::nullopt);
}

TEST(OverviewPage, WhileTheKeywordsLoadThePlaceholderStandsInTheCardsPlaces)
{
    OverviewWorld p;
    const TrackedApp app = p.seedTwoMarketApp();
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    ASSERT_TRUE(spinUntil([&] { return p.find("card/visibility") != nullptr; }));
    // Set by hand with no read running, so the loading state stays until the test ends it and the
    // placeholder can be looked at without haste.
    p.controller->keywordsLoading.set(true);
    ASSERT_TRUE(spinUntil([&] { return p.find("overviewPlaceholder") && !p.find("card/visibility"); }));
    QWidget *placeholder = p.find("overviewPlaceholder");
    EXPECT_GE(placeholder->findChildren<SkeletonBar *>().size(), 10);
    // The first row of cards is as high as the standing cards, flex 2 and 3. The cards
    // can stand side by side before the row's layout has shared its width out.
    const auto firstRowSettled = [&] {
        const QList<QWidget *> cards = placeholder->findChildren<QWidget *>("card/placeholder");
        // The count comes first, because the indexes after it need the cards. Both widths must be
        // above 0 before one is divided by the other, and 2 : 3 is met within 0.1.
        return cards.size() == 7 && cards[0]->width() > 0 && cards[1]->width() > 0 && cards[0]->y() == cards[1]->y() &&
            std::abs(double(cards[0]->width()) / cards[1]->width() - 2.0 / 3.0) < 0.1;
    };
    EXPECT_TRUE(spinUntil(firstRowSettled)) << "the first row's cards are not shared 2 : 3";
    const QList<QWidget *> cards = placeholder->findChildren<QWidget *>("card/placeholder");
    // Stops the test before cards[0] is read, since the expectation above lets it go on when the
    // row never settled.
    ASSERT_EQ(cards.size(), 7);
    EXPECT_EQ(cards[0]->height(), 108);
    // A probe inside a bar finds the bar's grey, not the card's surface.
    SkeletonBar *bar = placeholder->findChildren<SkeletonBar *>().first();
    const QImage shot = placeholder->grab().toImage();
    const QPoint inBar = bar->mapTo(placeholder, bar->rect().center());
    // A point 40 px past the bar's end at the same height: it lies beside the bar on the card, so
    // a bar painted in the card's colour would make the two equal.
    const QPoint beside = bar->mapTo(placeholder, QPoint(bar->width() + 40, bar->height() / 2));
    EXPECT_NE(shot.pixel(inBar), shot.pixel(beside));

    p.controller->keywordsLoading.set(false);
    ASSERT_TRUE(spinUntil([&] { return p.find("card/visibility") && !p.find("overviewPlaceholder"); }));
}

TEST(OverviewPage, EveryLabelIsWholeOrCutWithItsWholeTextInTheTooltip)
{
    for (const bool russian : {false, true})
        for (const int width : {1280, 940}) {
            SCOPED_TRACE(std::string(russian ? "ru " : "en ") + std::to_string(width));
            // Has to come before the world, so that the page is built with its texts in this
            // language and is destroyed before English returns.
            ScopedLanguage language(russian);
            OverviewWorld p;
            // One name too long for its row and one short, so that both a cut and a whole label
            // are among those checked.
            const TrackedApp app = p.seedAppsInFront(
                {cardOf("r1", QStringLiteral("Recipe Keeper: Meal Planner & Grocery List")), cardOf("r2", "Paprika")});
            ASSERT_TRUE(p.openWithOverview(app, QSize(width, 900)));
            ASSERT_TRUE(p.settledWithAppsInFront(2));
            // The band "not ranked" is among the legend's, with its count.
            auto *unranked = p.find<QLabel>("band/unranked");
            ASSERT_NE(unranked, nullptr);
            // Gamma is the keyword whose searches do not hold the app.
            EXPECT_EQ(unranked->text(), "1");
            const QStringList faults = faultyLabels(p.overview());
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            // The legend's cells stand apart: none is drawn over another.
            QWidget *legendBox = p.find("bands/legend");
            ASSERT_NE(legendBox, nullptr);
            const QList<QWidget *> cells = legendBox->findChildren<QWidget *>(
                QRegularExpression(QStringLiteral("^legend/")), Qt::FindDirectChildrenOnly);
            // Only direct children are taken, so a cell's own labels are not compared with the
            // cell. The six cells make 15 pairs, and neighbours may touch.
            ASSERT_EQ(cells.size(), 6);
            for (int i = 0; i < cells.size(); ++i)
                for (int j = i + 1; j < cells.size(); ++j)
                    EXPECT_FALSE(cells[i]->geometry().intersects(cells[j]->geometry()))
                        << cells[i]->objectName().toStdString() << " " << cells[j]->objectName().toStdString();
            // A country's name is drawn on the line of its figures: the middle of its ink
            // stands level with theirs.
            for (const char *market : {"us", "de"}) {
                QWidget *row = p.find(QStringLiteral("countries/row/") + market);
                ASSERT_NE(row, nullptr) << market;
                auto *name = row->findChild<QLabel *>("countries/name");
                ASSERT_NE(name, nullptr) << market;
                const QImage shot = row->grab().toImage();
                const QRgb ground = shot.pixel(1, 1);
                // Gives the middle between the first and the last row that hold ink. Rows 8 to 19
                // give 13.5. One pixel that differs from the ground by more than the tolerance is
                // enough for a row, so the scan leaves it there; a box without ink gives -1.
                const auto inkMiddle = [&](const QRect &box) {
                    int top = -1, bottom = -1;
                    for (int y = box.top(); y <= box.bottom(); ++y)
                        for (int x = box.left(); x <= box.right(); ++x)
                            if (!nearColour(shot.pixel(x, y), ground, 40)) {
                                top = top < 0 ? y : top;
                                bottom = y;
                                break;
                            }
                    return (top + bottom) / 2.0;
                };
                // Only the first 20 px of the name are measured. The box is cut to the row and to
                // the label, so no pixel outside the picture is read.
                const double nameMiddle = inkMiddle(QRect(name->geometry().topLeft(), QSize(20, name->height())) &
                                                    QRect(QPoint(), row->size()).intersected(name->geometry()));
                // The dash that stands for a missing number is left out, as its ink is one thin
                // stroke and says little about the line of the figures.
                for (const QLabel *figure : row->findChildren<QLabel *>())
                    if (figure != name && figure->text() != QStringLiteral("\u2013"))
                        EXPECT_NEAR(inkMiddle(figure->geometry()), nameMiddle, 2)
                            << market << " " << figure->text().toStdString();
            }
            // The countries' headings stand over their columns: each number as wide as its heading.
            for (const char *column : {"keywords", "topThree", "topTen", "visibility", "moved", "scanned"}) {
                QWidget *head = p.find(QStringLiteral("countries/header/") + column);
                ASSERT_NE(head, nullptr) << column;
                // A heading narrower than its size hint would have been squeezed by the column
                // below it.
                EXPECT_GE(head->width(), head->sizeHint().width()) << column;
            }
        }
}

TEST(OverviewPage, TheDayChartDrawsTheBandsInThePlacesCardsColours)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        OverviewWorld p(dark);
        const TrackedApp app = p.seedAppsInFront({cardOf("r1", "Paprika"), cardOf("r2", "Mealime")});
        ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 900)));
        ASSERT_TRUE(p.settledWithAppsInFront(2));
        auto *chart = p.find<RankBandBars>("days/bars");
        QWidget *card = p.find("card/days");
        ASSERT_TRUE(chart && card);
        ASSERT_TRUE(spinUntil([&] { return chart->width() > 0 && chart->height() > 0; }));
        // The bands of the searches, as the places card draws them: #1 in the high-score
        // colour, #2–3 in it at 66 %, not ranked in the selected fill, over the card.
        const QRgb surface = paletteSurface(card).rgb();
        // Scales the alpha the colour already has and keeps it in the result, as rgba() does and
        // rgb() would not. Laid over the surface at 0.66, a channel of 200 on a ground of 0
        // becomes 132.
        const auto alpha = [](QColor colour, double share) {
            colour.setAlphaF(colour.alphaF() * share);
            return colour.rgba();
        };
        const struct
        {
            const char *band;
            QRgb colour;
        } bands[] = {{"#1", paletteScoreHigh(card).rgb()},
                     {"#2-3", over(alpha(paletteScoreHigh(card), 0.66), surface)},
                     {"not ranked", over(paletteSelectedFill(card).rgba(), surface)}};
        // The chart's area within the card's picture. Searching only there keeps the legend and
        // texts around it from supplying the colour.
        const QRect plot(chart->mapTo(card, QPoint()), chart->size());
        // Grabs the card anew on each call, so the wait below sees later paints. One pixel within
        // 4 per channel is enough: a band can be only a thin strip of a bar.
        const auto drawn = [&](QRgb colour) {
            const QImage days = card->grab().toImage();
            for (int y = plot.top(); y <= plot.bottom(); ++y)
                for (int x = plot.left(); x <= plot.right(); ++x)
                    if (nearColour(days.pixel(x, y), colour, 4))
                        return true;
            return false;
        };
        // Each band shows once the chart has taken the look's colours.
        for (const auto &band : bands)
            EXPECT_TRUE(spinUntil([&] { return drawn(band.colour); }))
                << band.band << " " << colourText(band.colour).toStdString();
    }
}

TEST(OverviewPage, AnAppInFrontShowsItsIconAndOpensItsCardMenuWhereClicked)
{
    OverviewWorld p;
    const TrackedApp app = p.seedAppsInFront({cardOf("r1", "Paprika"), cardOf("r2", "Mealime")});
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 900)));
    ASSERT_TRUE(p.settledWithAppsInFront(2));
    QWidget *row = p.find("above/r1");
    ASSERT_NE(row, nullptr);
    p.overview()->scrollArea()->ensureWidgetVisible(row, 0, 0);
    auto *menu = row->findChild<AppCardMenu *>("above/menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->inputs().card.id, "r1");
    // The menu acts for the market in view, so its inputs must carry the controller's market and
    // not one of their own.
    EXPECT_EQ(menu->inputs().marketCode, p.controller->marketCode.value());
    EXPECT_FALSE(menu->inputs().isRival);
    // A card without an icon shows the generic one in its 32 px box, left of the name.
    QWidget *icon = row->findChild<QWidget *>("above/icon");
    QWidget *name = row->findChild<QWidget *>("above/name");
    ASSERT_TRUE(icon && name);
    EXPECT_EQ(icon->size(), QSize(OverviewPage::aboveIconSide, OverviewPage::aboveIconSide));
    EXPECT_LT(icon->mapTo(row, QPoint()).x() + icon->width(), name->mapTo(row, QPoint()).x() + 1);
    const QImage drawn = icon->grab().toImage();
    // A blank icon box would have the same colour at its centre as in its corner.
    EXPECT_NE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), drawn.pixel(0, 0));

    // After the scroll the menu's point may still lie outside the window's widgets, and a click
    // there would hit nothing.
    ASSERT_TRUE(spinUntil([&] { return p.window.widget()->childAt(windowPointOf(menu)) != nullptr; }));
    // Taken before the click, as the ground for the comparison that proves the menu is drawn.
    const QImage before = p.window.grab();
    clickInWindow(menu);
    MenuLayer *layer = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (layer = MenuLayer::openIn(p.window.widget())) != nullptr; }));
    EXPECT_TRUE(menu->isMenuOpen());
    // The menu opens at the card: its box starts below or over the card, within its width.
    const QRect box = layer->menuRect();
    const QRect at(menu->mapTo(p.window.widget(), QPoint()), menu->size());
    // Below the card the box's top is near the card's bottom, above it the box's bottom is near
    // the card's top. For a card from 300 to 340 a menu starting at 346 passes, as does one ending
    // at 294.
    EXPECT_TRUE(std::abs(box.top() - at.bottom()) <= 12 || std::abs(box.bottom() - at.top()) <= 12)
        << box.top() << "-" << box.bottom() << " by " << at.top() << "-" << at.bottom();
    EXPECT_LT(box.left(), at.right());
    EXPECT_GE(box.right(), at.left());
    // It is drawn: the window shows something else in the menu's box than before.
    ASSERT_TRUE(spinUntil([&] {
        const QImage after = p.window.grab();
        const QPoint probe = box.center();
        return after.pixel(probe) != before.pixel(probe);
    }));
    EXPECT_TRUE(openMenuTexts(p.window.widget()).contains(texts::currentTranslations().common().follow()))
        << openMenuTexts(p.window.widget()).join('|').toStdString();
}

TEST(OverviewPage, LongRightToLeftAndEmojiNamesStayInTheirRows)
{
    // 10000 letters without a space: the name has no place to wrap, so a row that took its natural
    // width would push the whole page wide.
    const QString huge = QString(10000, QLatin1Char('m'));
    const QString rightToLeft = QString::fromUtf8("مدير الوصفات والتسوق اليومي مع قائمة المشتريات الذكية");
    const QString emoji = QString::fromUtf8("🍳🥗🍰 Cook 🍕🍔🌮🍣🍜🍝🥘🍲🥙🧆🥪🌯");
    for (const int width : {1280, 940}) {
        SCOPED_TRACE(width);
        OverviewWorld p;
        const TrackedApp app = p.seedAppsInFront({cardOf("r1", huge), cardOf("r2", rightToLeft), cardOf("r3", emoji)});
        ASSERT_TRUE(p.openWithOverview(app, QSize(width, 900)));
        ASSERT_TRUE(p.settledWithAppsInFront(3));
        // The page is no wider than its window: no name widened it.
        EXPECT_LE(p.overview()->scrollArea()->widget()->width(), width);
        const QWidget *card = p.find("card/above");
        for (const char *id : {"r1", "r2", "r3"}) {
            SCOPED_TRACE(id);
            QWidget *row = p.find(QStringLiteral("above/") + id);
            auto *name = row ? row->findChild<CappedLinesLabel *>("above/name") : nullptr;
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(labelFault(name), QString());
            // One line break at most, so the name takes no more than two lines.
            EXPECT_LE(name->text().count(QLatin1Char('\n')), 1);
            const QRect inCard(row->mapTo(card, QPoint()), row->size());
            EXPECT_TRUE(card->rect().contains(inCard));
            // The button stays inside the row, right of the name.
            QWidget *follow = row->findChild<QWidget *>("above/follow");
            ASSERT_NE(follow, nullptr);
            EXPECT_TRUE(row->rect().contains(QRect(follow->mapTo(row, QPoint()), follow->size())));
            // The name ends at or before the button's left edge. Both are mapped into the row, as
            // either may sit in a box of its own.
            EXPECT_LE(name->mapTo(row, QPoint()).x() + name->width(), follow->mapTo(row, QPoint()).x());
        }
        // The countries beside the taller card keep their headings under their title.
        QWidget *countries = p.find("card/countries");
        QWidget *heading = p.find("countries/header/country");
        ASSERT_TRUE(countries && heading);
        QLabel *title = nullptr;
        // The title has no object name to find it by here, so it is known by its text in the
        // current language.
        for (QLabel *label : countries->findChildren<QLabel *>())
            if (label->text() == texts::currentTranslations().overview().countries().title())
                title = label;
        ASSERT_NE(title, nullptr);
        EXPECT_LE(heading->mapTo(countries, QPoint()).y() - title->geometry().bottom(), 16);
        EXPECT_LE(heading->height(), heading->sizeHint().height());
        for (const char *market : {"us", "de"}) {
            QWidget *row = p.find(QStringLiteral("countries/row/") + market);
            ASSERT_NE(row, nullptr);
            // The card is as high as its taller neighbour. The spare height must not go into the
            // rows, which stay at their size hint.
            EXPECT_LE(row->height(), row->sizeHint().height()) << market;
        }
        auto *longest = p.find("above/r1")->findChild<CappedLinesLabel *>("above/name");
        // Ten thousand letters cannot fit two lines, so this name has to be cut; the tooltip then
        // carries every one of them.
        EXPECT_TRUE(longest->isCut());
        EXPECT_EQ(longest->toolTip(), huge);
        // The card's right edge shows its surface, not a name running past it.
        const QImage shot = const_cast<QWidget *>(card)->grab().toImage();
        // 6 px in from the right edge at half height: inside the card's padding, where only the
        // surface should show. grab() is not const, hence the cast above.
        const QPoint edge(card->width() - 6, card->height() / 2);
        EXPECT_TRUE(nearColour(shot.pixel(edge), paletteSurface(card).rgb(), 8))
            << colourText(shot.pixel(edge)).toStdString();
    }
}

TEST(OverviewPage, AnEmptyAppsInFrontCardKeepsItsTitleAtTheTop)
{
    OverviewWorld p;
    const TrackedApp app = p.seedTwoMarketApp();
    ASSERT_TRUE(p.openWithOverview(app, QSize(1280, 800)));
    // The wait goes on until both cards have the same height. Only then is there spare room in the
    // empty card that could have moved its title down.
    ASSERT_TRUE(spinUntil([&] {
        QWidget *none = p.find("above/none");
        QWidget *countries = p.find("card/countries");
        return none && countries && countries->height() > 0 && p.find("card/above")->height() == countries->height();
    }));
    QWidget *card = p.find("card/above");
    QLabel *title = nullptr;
    // The title carries the card's hint as its tooltip, which tells it from the other labels.
    for (QLabel *label : card->findChildren<QLabel *>())
        if (label->toolTip() == texts::currentTranslations().overview().above().hint())
            title = label;
    ASSERT_NE(title, nullptr);
    // The card's own top margin, not the middle of a card as high as the countries beside it.
    EXPECT_LE(title->mapTo(card, QPoint()).y(), 16);
    // The note belongs under the title as well, so it must start in the upper half of the card.
    EXPECT_LT(p.find("above/none")->mapTo(card, QPoint()).y(), card->height() / 2);
}

// A small heavy user: phrases with their module's volumes and difficulties in two markets,
// searched daily up to the last day; the file is written once per run.
QString smallHeavyUserFile()
{
    // A static local runs its lambda on the first call only, and later calls return the same path.
    // The process id in the name keeps test runs side by side from writing the same file.
    static const QString file = [] {
        const QString path = QDir::temp().filePath(
            QStringLiteral("overview_small_heavy_%1.sqlite").arg(QCoreApplication::applicationPid()));
        // Much smaller than a real heavy user: 40 phrases in two markets over 20 days, enough for
        // keywords with numbers without a long write.
        seed::HeavyUserSizes sizes;
        sizes.phrases = 40;
        sizes.markets = {QStringLiteral("us"), QStringLiteral("de")};
        sizes.days = 20;
        sizes.recipePhrases = 6;
        sizes.hiddenRecipePhrases = 1;
        seed::writeHeavyUser(path, sizes);
        return path;
    }();
    return file;
}

TEST(OverviewPage, TheSweetSpotOfScannedKeywordsWithNumbersShowsItsMap)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The world is given the seeded file as the database to copy, so both looks start from the
        // same rows.
        OverviewWorld p(dark, smallHeavyUserFile());
        p.window.advance(QDateTime(QDate(2026, 12, 31), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch() -
                         appClock().now().toMSecsSinceEpoch());
        // The app comes out of the seeded database and is not added by the test. The optional is
        // checked before it is followed.
        const std::optional<TrackedApp> app =
            awaitTask(p.w.container->resolve<AppsRepository>().findAppById(seed::seededAppId(0)));
        ASSERT_TRUE(app.has_value());
        ASSERT_TRUE(p.openWithOverview(*app, QSize(1280, 900)));
        ASSERT_TRUE(spinUntil([&] { return p.find("card/sweetSpot") != nullptr; }));
        // The keywords have their numbers: the card shows their map, never the note
        // asking for a scan, however the rows came in.
        ASSERT_TRUE(spinUntil([&] { return p.find("sweetSpot/map") != nullptr; }, std::chrono::seconds(20)));
        EXPECT_EQ(p.find("sweetSpot/empty"), nullptr);
        // A search in the keywords tab that leaves no row shown there.
        clickInWindow(p.page->header()->tabButton(EWorkspaceTab::keywords));
        KeywordsPage *keywords = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            keywords = qobject_cast<KeywordsPage *>(p.page->tabPage(EWorkspaceTab::keywords));
            return keywords && keywords->searchField() && keywords->searchField()->isVisible();
        }));
        clickInWindow(keywords->searchField());
        ASSERT_TRUE(spinUntil([&] { return keywords->searchField()->hasFocus(); }));
        QTest::keyClicks(keywords->searchField(), "zzzz no such phrase");
        // The search empties the keywords tab's shown rows. The overview has to count all the
        // keywords, so its map must not vanish with them.
        ASSERT_TRUE(spinUntil([&] { return p.controller->keywords().shownRows().empty(); }));
        clickInWindow(p.page->header()->tabButton(EWorkspaceTab::overview));
        ASSERT_TRUE(spinUntil([&] { return p.overview() && p.overview()->isVisible() && p.find("card/sweetSpot"); }));
        // A new period builds the cards again, over the rows as they are now.
        const int builds = p.overview()->buildCount();
        auto *choice = p.find<SegmentedChoice>("overview/period");
        ASSERT_NE(choice, nullptr);
        clickInWindow(choice->tabs().at(1));
        ASSERT_TRUE(spinUntil([&] {
            return p.overview()->controller().overviewPeriod.value() == 7 && p.overview()->buildCount() > builds;
        }));
        // Waits for either outcome, so that a wrong note fails the checks below at once and does
        // not run out the time.
        ASSERT_TRUE(spinUntil([&] { return p.find("sweetSpot/map") || p.find("sweetSpot/empty"); }));
        EXPECT_NE(p.find("sweetSpot/map"), nullptr);
        EXPECT_EQ(p.find("sweetSpot/empty"), nullptr);
        QWidget *card = p.find("card/sweetSpot");
        p.overview()->scrollArea()->ensureWidgetVisible(card, 0, 0);
        // Saves a picture of the card for each look; nothing is checked on it.
        saveShot(card->grab().toImage(), dark ? "sweetSpotDark" : "sweetSpotLight");
    }
}

TEST(AttentionLines, ListSixMarketsAndCountTheRest)
{
    const QStringList eight{"us", "de", "fr", "gb", "it", "es", "jp", "ru"};
    // Eight markets less the six named leave 2.
    EXPECT_TRUE(attentionMarketList(eight, 8).endsWith("   +2"));
    // Three spaces divide the parts: five gaps among the six markets and one before the "+2" make
    // 6.
    EXPECT_EQ(attentionMarketList(eight, 8).count("   "), 6);
    // Exactly six markets leave no rest, so no count is added. The second argument is the number
    // of markets the app has, not the length of the list.
    EXPECT_FALSE(attentionMarketList(eight.mid(0, 6), 8).contains('+'));
    // The app has a single market, so naming it would tell nothing and the text is empty. An empty
    // list gives the same, even with three markets.
    EXPECT_EQ(attentionMarketList({"us"}, 1), QString());
    EXPECT_EQ(attentionMarketList({}, 3), QString());
}

TEST(OverviewTexts, MoveTagsAndPeriods)
{
    const texts::Translations &texts = texts::currentTranslations();
    struct Case
    {
        std::optional<int> before;
        std::optional<int> now;
        std::optional<QString> tag;
    };
    // A tag needs a crossing of the top-ten line or of the edge of the results. From nowhere to 7
    // crosses both and the top ten wins; from nowhere to 30 is only new; 5 to 3 stays within the
    // ten and gets none.
    const Case cases[] = {{12, 9, "Into top 10"},
                          {9, 12, "Out of top 10"},
                          {std::nullopt, 30, "New in search"},
                          {30, std::nullopt, "Gone from search"},
                          {std::nullopt, 7, "Into top 10"},
                          {5, 3, std::nullopt},
                          {3, 5, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(moveTagText(keywordMoveOf(c.before, c.now), texts), c.tag);
    // 0 is no number of days but the comparison with the previous scan. 1 checks the singular.
    EXPECT_EQ(periodPhrase(0, texts), "since the scan before");
    EXPECT_EQ(periodPhrase(1, texts), "in 1 day");
    EXPECT_EQ(periodPhrase(30, texts), "in 30 days");
    EXPECT_EQ(rankOrDash(std::nullopt), QStringLiteral("\u2013"));
    EXPECT_EQ(rankOrDash(4), "#4");
}

TEST(OverviewTexts, BandChangesAreColouredByWhatTheyMean)
{
    struct Case
    {
        ERankBand band;
        int change;
        const char *text;
        EChangeTone tone;
    };
    // The sign alone does not decide. Three keywords fewer among the unranked is good, two fewer
    // at #1 is bad, and the band up to fifty stays neutral both ways. The minus is the typographic
    // sign U+2212, not a hyphen.
    const Case cases[] = {
        {ERankBand::first, -2, "\u22122", EChangeTone::bad},
        {ERankBand::first, 3, "+3", EChangeTone::good},
        {ERankBand::topTen, 1, "+1", EChangeTone::good},
        {ERankBand::unranked, -3, "\u22123", EChangeTone::good},
        {ERankBand::beyond, 2, "+2", EChangeTone::bad},
        {ERankBand::topFifty, 4, "+4", EChangeTone::secondary},
        {ERankBand::topFifty, -4, "\u22124", EChangeTone::secondary},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bandChangeText(c.change), QString::fromUtf8(c.text)) << enumName(c.band).toStdString();
        EXPECT_EQ(bandChangeTone(c.band, c.change), c.tone) << enumName(c.band).toStdString() << " " << c.change;
    }
    // No change gives an empty text and not "+0", so the legend shows nothing beside the count.
    EXPECT_EQ(bandChangeText(0), QString());
}

} // namespace
