// An idea's directions tab in a shown window over the real services and database: its
// states without a report, the written report with its cards laid out by width, and what
// the cards' buttons do, in the light and the dark look.
#include "app/core/db/idea_reports_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/directions/directions_rows.h"
#include "app/keywords/directions/directions_task.h"
#include "app/keywords/directions/idea_report_changes.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/directions/directions_panel.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/placeholders.h"
#include "tests/app/ui/workspace/page_world.h"

#include <qcoro/qcorofuture.h>

#include <QLabel>
#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Evidence and competitors are ids, not names: "e1", "e2" and "c1" match entries that reportWith
// puts in the report, and other ids match nothing there.
IdeaDirection directionNamed(const QString &title, QStringList evidence, QStringList competitors = {})
{
    return {title,
            QStringLiteral("Who"),
            QStringLiteral("What"),
            std::move(evidence),
            std::move(competitors),
            {QStringLiteral("one")},
            QStringLiteral("Risky"),
            QStringLiteral("Check")};
}

// One idea with its services, window and panel. A report may be stored before or after open, but
// the panel exists only from open on, so find returns null until then.
struct PanelWorld
{
    explicit PanelWorld(bool dark = false) : window(dark, false)
    {
        // The idea has two markets, but phrases are tracked and read only in us. That leaves fr as
        // the market without keywords.
        idea = w.addApp(QStringLiteral("i"), {QStringLiteral("us"), QStringLiteral("fr")}, EAppKind::idea);
        w.track(idea.id, QStringLiteral("us"), {QStringLiteral("alpha"), QStringLiteral("beta")});
        w.storeReading(QStringLiteral("alpha"), QStringLiteral("us"));
        w.storeReading(QStringLiteral("beta"), QStringLiteral("us"));
    }
    ~PanelWorld()
    {
        // The panel goes first because it works on the controller and on changes. Both are
        // declared after the window, so they are destroyed before it, and a panel left to the
        // window would outlive them.
        delete panel;
        // A waiting task body holds its own reference to this promise, so dropping ours would not
        // end the wait. It is finished here unless the test has already done so.
        if (!hold->future().isFinished())
            hold->finish();
    }

    // The task queue and report store come from the world's container, while starting a task is
    // replaced: the market is noted and a body that writes no report is queued.
    DirectionsPageServices services()
    {
        DirectionsPageServices made;
        made.tasks = w.container->find<TaskQueue>();
        made.changes = &changes;
        made.loadReport = LoadDirectionsReportUseCase(w.container->resolve<IdeaReportsStore>());
        made.startTask = [this](const TrackedApp &app, const QString &market) {
            started.append(market);
            // A task that runs until the test lets it end.
            std::shared_ptr<QPromise<void>> held = hold;
            return w.container->resolve<TaskQueue>().enqueueTask(
                ETaskKind::directions, app,
                [held](TaskHandle) -> QCoro::Task<TaskOutcome> {
                    // The body waits on hold alone and does not look at its TaskHandle, so the
                    // test decides when it returns.
                    co_await held->future();
                    co_return TaskOutcome();
                },
                TaskParams{.markets = {market}});
        };
        return made;
    }

    // Selects the market before the panel is built, shows the window, then waits for loading to
    // end. Returns false if either of the last two fails, hence the ASSERT_TRUE around calls. Call
    // it once per world: a second call would put another layout on the same widget and overwrite
    // the panel pointer.
    bool open(QSize size, bool smartAi, const QString &market = QStringLiteral("us"))
    {
        controller = w.open(idea);
        controller->selectMarket(market);
        DirectionsPanelActions actions;
        actions.adding.hasSmartAi = [smartAi] { return smartAi; };
        actions.openAiSettings = [this](QWidget *) { ++settingsOpened; };
        actions.makeIdea = [this](QWidget *, DirectionIdea made) { madeIdeas.push_back(std::move(made)); };
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new DirectionsPanel(*controller, services(), std::move(actions));
        layout->addWidget(panel);
        return window.show(size) && spinUntil([&] { return !panel->controller().loading.value(); });
    }

    // The save is awaited before the announcement, so whoever reacts to it finds the new report in
    // the database. Stored before open, the report is there for the panel's first load; stored
    // after, the announcement brings it in.
    void storeReport(const DirectionsReport &report)
    {
        awaitTask(saveDirectionsReport(w.container->resolve<IdeaReportsStore>(), report));
        changes.announce(report.appId);
    }

    // A report of the us phrases with the directions given, written on 30 December.
    DirectionsReport reportWith(std::vector<IdeaDirection> directions)
    {
        DirectionsReport report;
        report.appId = idea.id;
        report.marketCode = QStringLiteral("us");
        report.writtenAt = QDateTime(QDate(2026, 12, 30), QTime(9, 0), Qt::UTC);
        // Keys have the form phrase|market and name both tracked us phrases, so the report matches
        // the idea's keywords until one of them changes.
        report.measured = {QStringLiteral("alpha|us"), QStringLiteral("beta|us")};
        EvidencePhrase alpha;
        alpha.id = QStringLiteral("e1");
        alpha.phrase = QStringLiteral("alpha");
        alpha.market = QStringLiteral("us");
        alpha.volume = 40;
        // Copied from alpha, so the market carries over and only the id, phrase and volume differ.
        // The volume is emptied to cover a phrase without a figure.
        EvidencePhrase beta = alpha;
        beta.id = QStringLiteral("e2");
        beta.phrase = QStringLiteral("beta");
        beta.volume.reset();
        report.evidence = {alpha, beta};
        AppCard rival;
        rival.id = QStringLiteral("r1");
        rival.name = QStringLiteral("Rival");
        // The direction refers to this entry as "c1", while the app inside has its own id "r1".
        // The card's widget and the rival passed to a new idea are both looked up by "r1".
        report.competitors = {{QStringLiteral("c1"), rival, 2}};
        report.directions = std::move(directions);
        report.summary = QStringLiteral("Because");
        report.nextStep = QStringLiteral("Ask five users");
        return report;
    }

    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return panel ? panel->findChild<T *>(name) : nullptr;
    }
    QStringList textsIn(const QWidget *widget) const
    {
        QStringList texts;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // Declared first and so destroyed last: the fields below are built on its container and
    // database.
    WorkspaceWorld w;
    ThemedWindow window;
    IdeaReportChanges changes;
    // Started on creation, so its future counts as running until finish is called. Shared with the
    // queued task bodies, which may still be waiting on it.
    std::shared_ptr<QPromise<void>> hold = [] {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        return promise;
    }();
    TrackedApp idea;
    std::shared_ptr<WorkspaceController> controller;
    // Owned by the window's widget once it is in the layout; the destructor above deletes it
    // earlier.
    DirectionsPanel *panel = nullptr;
    QStringList started;
    int settingsOpened = 0;
    std::vector<DirectionIdea> madeIdeas;
};

} // namespace

TEST(DirectionsPanel, WithoutAReportItOffersTheStepThatComesNext)
{
    struct Case
    {
        const char *name;
        bool smartAi;
        QString market;
        QString button;
    };
    const Case cases[] = {
        {"no AI", false, QStringLiteral("us"), QStringLiteral("directionsOpenSettings")},
        {"no keyword in the market", true, QStringLiteral("fr"), QStringLiteral("directionsFind")},
        {"ready to write", true, QStringLiteral("us"), QStringLiteral("directionsWrite")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, since open can be called only once and the click count must
        // start at zero.
        PanelWorld p;
        ASSERT_TRUE(p.open(QSize(900, 700), c.smartAi, c.market));
        ASSERT_TRUE(spinUntil([&] { return p.find(c.button) != nullptr; }));
        EXPECT_NE(p.find<EmptyState>("directionsEmpty"), nullptr);
        if (c.button == "directionsOpenSettings") {
            clickCentre(p.find(c.button));
            ASSERT_TRUE(spinUntil([&] { return p.settingsOpened == 1; }));
        }
    }
}

TEST(DirectionsPanel, WritingRunsInTheBackgroundAndTheReportArrivesByItself)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PanelWorld p(dark);
        ASSERT_TRUE(p.open(QSize(900, 700), true));
        ASSERT_TRUE(spinUntil([&] { return p.find<PillButton>("directionsWrite") != nullptr; }));
        EXPECT_EQ(p.find<PillButton>("directionsWrite")->text(), "Write the directions for United States");
        clickCentre(p.find("directionsWrite"));
        ASSERT_TRUE(spinUntil([&] { return p.find("directionsStop") != nullptr; }));
        // The button names the market as "United States", but the task is started with its code.
        // The single entry also shows that one click started one task.
        EXPECT_EQ(p.started, QStringList{"us"});
        EXPECT_TRUE(p.find<EmptyState>("directionsEmpty")->titleLabel()->text().contains("Writing the directions"));

        // The report written meanwhile replaces the waiting state with no action.
        p.storeReport(p.reportWith({directionNamed("First", {"e1"})}));
        ASSERT_TRUE(spinUntil([&] { return p.find("directionsReport") != nullptr; }));
        // The task still runs: the header offers to stop it.
        ASSERT_NE(p.find("directionsStop"), nullptr);
        clickCentre(p.find("directionsStop"));
        // Pressing stop does not finish hold, so the body is released here. Only then does the
        // test wait for the button that writes again.
        p.hold->finish();
        ASSERT_TRUE(spinUntil([&] { return p.find<PillButton>("directionsAgain") != nullptr; }));
        EXPECT_TRUE(p.find<PillButton>("directionsAgain")->isEnabled());
    }
}

TEST(DirectionsPanel, CardsStandAsTheWidthAllows)
{
    struct Case
    {
        int width;
        int perRow;
    };
    // The widths fall on either side of the layout's steps: 600 gives one card per row, 900 two
    // and 1000 three.
    for (const Case c : {Case{900, 2}, Case{600, 1}, Case{1000, 3}}) {
        SCOPED_TRACE(c.width);
        PanelWorld p;
        // Three cards are the fewest that can tell two per row from three.
        p.storeReport(p.reportWith(
            {directionNamed("A", {"e1"}), directionNamed("B", {"e2"}), directionNamed("C", {"e1", "e2"})}));
        ASSERT_TRUE(p.open(QSize(c.width, 900), true));
        // cardsPerRow gives the panel's chosen count; the positions may follow later, so they are
        // waited for separately below.
        ASSERT_TRUE(spinUntil([&] {
            return p.panel->cardsPerRow() == c.perRow && p.find("directionCard/2") &&
                p.find("directionCard/2")->isVisible();
        }));
        ASSERT_TRUE(spinUntil([&] { return p.find("directionCard/0")->width() > 0; }));
        QWidget *first = p.find("directionCard/0");
        QWidget *second = p.find("directionCard/1");
        QWidget *third = p.find("directionCard/2");
        ASSERT_TRUE(spinUntil([&] {
            // Counts the first row from the cards' tops. At 900 the second card is level with the
            // first and the third is lower, giving 2; at 1000 all are level, giving 3; at 600 none
            // are, giving 1.
            const int row1 = first->y() == second->y() ? 2 : 1;
            const int perRow = third->y() == first->y() ? 3 : row1;
            return perRow == c.perRow;
        })) << first->geometry().y()
            << " " << second->geometry().y() << " " << third->geometry().y();
        // The places of a row share its width: a pixel apart at most from rounding.
        EXPECT_NEAR(first->width(), second->width(), 1);
        // A card narrower than its own minimum would have its content squeezed or cut.
        EXPECT_LE(first->minimumSizeHint().width(), first->width());
    }
}

TEST(DirectionsPanel, ACardShowsItsFiguresAndLeadsOn)
{
    PanelWorld p;
    // The title mixes markup, right-to-left text and an emoji. "e9" and "c7" have no entry in the
    // report, so three evidence ids yield two phrases and two competitor ids yield one app.
    DirectionsReport report = p.reportWith(
        {directionNamed(QStringLiteral("<b>Kids</b> & \u05e9\u05dc\u05d5\u05dd 🚀"), {"e1", "e2", "e9"}, {"c1", "c7"})});
    // An index into directions. It brings both the badge on the card and the "Start with" sentence
    // in the summary.
    report.recommended = 0;
    // Long on purpose: the new idea's text must begin with all 250 characters, so a shortened
    // audience would fail the check below.
    report.directions[0].audience = QString(250, QLatin1Char('w'));
    p.storeReport(report);
    ASSERT_TRUE(p.open(QSize(1000, 900), true));
    ASSERT_TRUE(spinUntil([&] { return p.find("directionCard/0") != nullptr; }));
    QWidget *card = p.find("directionCard/0");

    // The stored title is shown as it is, never as markup.
    auto *title = card->findChild<QLabel *>("directionTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), report.directions[0].title);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_NE(card->findChild<TagBadge *>("directionFirst"), nullptr);
    EXPECT_TRUE(p.textsIn(p.find("directionsSummary"))
                    .contains(QStringLiteral("Start with “") + report.directions[0].title + QStringLiteral("”")));

    // Two phrases resolve; the measured volume against the one now, a missing one as a dash.
    const QList<QWidget *> phrases = card->findChildren<QWidget *>("directionPhrase");
    // Asserted rather than expected, because both entries are indexed below.
    ASSERT_EQ(phrases.size(), 2);
    // Only the start is compared: 40 comes from the report, and what follows depends on the
    // reading stored for the phrase.
    const QString volumeNow = phrases[0]->findChild<QLabel *>("phrase/volume")->text();
    EXPECT_TRUE(volumeNow.startsWith(QStringLiteral("40"))) << volumeNow.toStdString();
    EXPECT_EQ(phrases[1]->findChild<QLabel *>("phrase/volume")->text(), QString(QChar(0x2013)));
    EXPECT_TRUE(phrases[0]->toolTip().startsWith(QStringLiteral("alpha\nVolume 40 · Difficulty")))
        << phrases[0]->toolTip().toStdString();
    EXPECT_NE(card->findChild<QWidget *>("competitor/r1"), nullptr);

    // A new idea of the direction: its market, the idea's copied keywords and kept apps.
    clickCentre(card->findChild<QWidget *>("directionMakeIdea"));
    ASSERT_TRUE(spinUntil([&] { return p.madeIdeas.size() == 1; }));
    const DirectionIdea &made = p.madeIdeas[0];
    EXPECT_EQ(made.name, report.directions[0].title);
    EXPECT_EQ(made.markets, QStringList{"us"});
    ASSERT_EQ(made.keywords.size(), 2u);
    EXPECT_EQ(made.keywords[0].phrase, "alpha");
    ASSERT_EQ(made.rivalCards.size(), 1u);
    EXPECT_EQ(made.rivalCards[0].id, "r1");
    EXPECT_TRUE(made.about.startsWith(report.directions[0].audience));

    // Its phrases open in the keyword list, focused on them.
    clickCentre(card->findChild<QWidget *>("directionOpenKeywords"));
    ASSERT_TRUE(spinUntil([&] { return p.controller->tab.value() == EWorkspaceTab::keywords; }));
    const std::optional<KeywordFocus> &focus = p.controller->keywords().filters().focus;
    ASSERT_TRUE(focus);
    // Both evidence phrases are in focus, as phrase|market keys; the unresolved "e9" adds none.
    EXPECT_EQ(focus->keys, (QSet<QString>{"alpha|us", "beta|us"}));
}

TEST(DirectionsPanel, AMutedPhraseMakesTheReportStale)
{
    PanelWorld p;
    // The direction cites only alpha, while the report was measured on alpha and beta. Muting beta
    // must still make it stale, so the comparison covers the measured set and not just the cited
    // phrases.
    p.storeReport(p.reportWith({directionNamed("A", {"e1"})}));
    ASSERT_TRUE(p.open(QSize(900, 700), false));
    ASSERT_TRUE(spinUntil([&] { return p.find<QLabel>("directionsHeaderLine") != nullptr; }));
    EXPECT_FALSE(p.find<QLabel>("directionsHeaderLine")->text().contains("the keywords changed since"));
    // Without AI the header offers the settings instead of writing again.
    EXPECT_NE(p.find("directionsOpenSettings"), nullptr);
    EXPECT_EQ(p.find("directionsAgain"), nullptr);

    sqliteOf(p.w.databaseFile(), "UPDATE d_b_keyword_items SET muted = 1 WHERE phrase = 'beta';");
    // The update goes straight to the database file, past the controller, so the page has to be
    // reloaded before the change can show.
    awaitTask(p.controller->reloadAppPage());
    ASSERT_TRUE(spinUntil([&] {
        // Looked up again on each pass, so a header rebuilt by the reload leaves no old pointer in
        // use.
        QLabel *line = p.find<QLabel>("directionsHeaderLine");
        return line && line->text().contains("the keywords changed since: write it again");
    }));
}

TEST(DirectionsPanel, ATitleOfAnyLengthIsElidedLineByLineWithinItsCard)
{
    // Has no space to break at, so fitting it takes a cut inside the word.
    const QString word300(300, QLatin1Char('W'));
    const struct
    {
        const char *name;
        QString title;
        bool cut;
    } cases[] = {
        {"short", QStringLiteral("Meal plans for shift workers"), false},
        {"one 300-character word", word300, true},
        {"a 300-character word among words", QStringLiteral("Plans for ") + word300 + QStringLiteral(" cooks"), true},
        {"10,000 characters", QString(10000, QLatin1Char('w')), true},
        {"right to left", QString::fromUtf8("خطط وجبات للعاملين بنظام المناوبات"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelWorld p;
        DirectionsReport report = p.reportWith({directionNamed(c.title, {"e1"})});
        report.recommended = 0;
        p.storeReport(report);
        ASSERT_TRUE(p.open(QSize(900, 700), true));
        ASSERT_TRUE(spinUntil([&] { return p.find("directionCard/0") != nullptr; }));
        QWidget *card = p.find("directionCard/0");
        auto *title = card->findChild<QLabel *>("directionTitle");
        ASSERT_NE(title, nullptr);
        // Once laid out, the card stays within the panel's width and the title within the card.
        ASSERT_TRUE(spinUntil([&] {
            return card->isVisible() && card->width() > 0 && card->width() <= p.panel->width() && title->width() > 0 &&
                title->width() < card->width();
        }));
        // The label's text carries its own line breaks, so each line can be measured separately
        // against the label's width.
        const QStringList lines = title->text().split(QLatin1Char('\n'));
        EXPECT_LE(lines.size(), 3);
        const QFontMetrics metrics(title->font());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), title->contentsRect().width()) << line.left(40).toStdString();
        if (c.cut) {
            // The cut shows as an ellipsis ending the last line, and the tooltip keeps the full
            // title.
            EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
            EXPECT_EQ(title->toolTip(), c.title);
        } else {
            // Each break stands where a space was, so joining the lines with spaces must give back
            // the whole title with nothing lost.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), c.title);
        }
        // The title's position is relative to its direct parent, which need not be the card, so it
        // is mapped into the card's coordinates before the two are compared.
        const QRect inCard(title->mapTo(card, QPoint()), title->size());
        EXPECT_TRUE(card->rect().contains(inCard));
    }
}
