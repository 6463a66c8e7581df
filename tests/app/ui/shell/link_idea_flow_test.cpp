// Linking an idea and merging it into a tracked app from a shown shell page over a real
// database: the dialogs clicked as a person does, and what reaches the file (sqlite3).
#include "app/core/db/keyword_stores.h"
#include "app/core/util/failures.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/shell/link_idea_flow.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_panel.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/app/ui/shell/shell_page_session.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace quorvel::test;

// Each test builds a LinkHome, which seeds the database, then a LinkSession that shows the shell
// page over it, and gives linkIdeaToChosenApp a card and the callbacks of services(). The flow
// goes on in the event loop, so the tests spin until a dialog or notice appears, click a pill
// button by its object name, and read the outcome from the database file, session.shown and
// openAppId. The card's id picks the path: 999999 matches no seeded app and links, 1444383602
// matches the tracked one and offers the merge. The home comes before its session, which works on
// it by reference.
TrackedApp storedApp(const char *id, EAppKind kind, QStringList markets, std::optional<QString> storeId = {})
{
    TrackedApp app;
    app.id = QString::fromLatin1(id);
    // The merge question and its success notice are compared with these two names, so a change
    // here must reach those texts too.
    app.name = kind == EAppKind::idea ? QStringLiteral("Rota idea") : QStringLiteral("Shift Days");
    app.kind = kind;
    app.storeId = std::move(storeId);
    app.markets = std::move(markets);
    app.since = QDateTime::fromSecsSinceEpoch(100);
    return app;
}

// An idea with phrases in "us" and "de", and a tracked app of "us" only.
struct LinkHome : ShellHomeFiles
{
    KeywordsStore keywords{db};
    // Shared with the queued work, and kept here so that release() can open every gate, whether a
    // test or services() made it.
    std::vector<std::shared_ptr<Gate>> gates;

    LinkHome()
    {
        await(apps.addApp(storedApp("idea", EAppKind::idea, {"us", "de"})));
        await(apps.addApp(storedApp("tracked", EAppKind::mine, {"us"}, QStringLiteral("1444383602"))));
        TrackedKeyword us;
        us.uid = QStringLiteral("k-us");
        us.appId = QStringLiteral("idea");
        us.marketCode = QStringLiteral("us");
        us.phrase = QStringLiteral("nurse rota");
        // The copy keeps the app id, so both phrases belong to the idea. The tracked app lacks
        // "de", which makes this the phrase a merge leaves out.
        TrackedKeyword de = us;
        de.uid = QStringLiteral("k-de");
        de.marketCode = QStringLiteral("de");
        de.phrase = QStringLiteral("dienstplan");
        await(keywords.addKeywordRows({us, de}));
    }

    // The real operations over this home; a scan is a task of the home's queue.
    IdeaLinkFlowServices services()
    {
        // The callbacks capture this home by pointer, so it has to outlive the page that runs
        // them.
        IdeaLinkFlowServices services;
        services.link = [this](TrackedApp idea, AppCard card, QString market, EAppKind kind) {
            // A named value: GCC 12 mishandles braced temporaries passed to a coroutine.
            IdeaLinkServices linking{apps, {}, {}};
            return linkIdeaToStoreApp(std::move(linking), std::move(idea), std::move(card), std::move(market), kind);
        };
        services.merge = [this](TrackedApp idea, TrackedApp app) {
            return mergeIdeaIntoApp(apps, keywords, std::move(idea), std::move(app));
        };
        services.scanApp = [this](const TrackedApp &app) {
            // The gate is stored first, so gates.back() in the next line is the one this scan
            // waits at.
            gates.push_back(std::make_shared<Gate>());
            return queue.enqueueTask(ETaskKind::scan, app, gatedWork(gates.back()));
        };
        return services;
    }

    // Goes to the file and not through the stores, so an expectation sees what was written and not
    // what the cache holds.
    QString sql(const QString &statement) const { return sqliteShell(db.filePath(), statement); }
    // All gates open before the drain is awaited, so no scan is left waiting at one while the
    // queue empties.
    void release()
    {
        for (const auto &gate : gates)
            gate->open();
        await(queue.drainTaskQueue());
    }
};

struct LinkSession : ShellPageSession
{
    explicit LinkSession(LinkHome &home) : ShellPageSession(home, false, false) {}
    bool show() { return ShellPageSession::show(QSize(1200, 800)) && settle(); }
    ShellController &shell() { return page->shell(); }
    // Looked up anew on each call, as one layer may close and another open during a test; null
    // when none is open.
    DialogLayer *dialog() { return DialogLayer::openIn(window.widget()); }
    bool waitForDialog()
    {
        // A layer that exists but is not shown yet does not count, since the tests click in it
        // right after.
        return spinUntil([this] { return dialog() && dialog()->isVisible(); });
    }
    bool waitForNoDialog()
    {
        return spinUntil([this] { return !dialog(); });
    }
    PillButton *button(const char *name)
    {
        // Null both when no dialog is open and when it has no such button.
        DialogLayer *layer = dialog();
        return layer ? layer->findChild<PillButton *>(QString::fromLatin1(name)) : nullptr;
    }
    QString dialogText(const char *name)
    {
        DialogLayer *layer = dialog();
        QLabel *label = layer ? layer->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        // A missing label gives an empty text, so the comparison fails with a message and nothing
        // crashes.
        return label ? label->text() : QString();
    }
    void click(const char *name)
    {
        PillButton *pill = button(name);
        // A fatal assertion in a helper returns from the helper only. The test runs on, and its
        // next wait or expectation meets a dialog nobody clicked.
        ASSERT_NE(pill, nullptr) << name;
        QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    }
};

// The name differs from the seeded "Rota idea", so the name column shows whether the link took the
// card's name.
AppCard cardOf(const char *id)
{
    AppCard card;
    card.id = QString::fromLatin1(id);
    card.name = QStringLiteral("Ward Rota");
    card.developer = QStringLiteral("Rota Works");
    return card;
}

} // namespace

// A card no app tracks: the idea becomes the app and opens; the linked dialog closes
// with "Close" or scans with "Scan"; a full queue answers the scan with the long notice.
TEST(LinkIdeaFlow, LinksOpensAndOffersAScan)
{
    struct Case
    {
        const char *name;
        const char *button;
        int countedBefore; // tasks filling the queue first
        int scansOfIdea;
        bool fullNotice;
    };
    // With TaskQueue::limit tasks in first, the "Scan" click finds no room: no scan of the idea
    // and one notice expected. With 0 in first, the same click gives one scan and no notice.
    const std::vector<Case> cases = {
        {"closed", "cancelButton", 0, 0, false},
        {"scanned", "confirmButton", 0, 1, false},
        {"scan refused by a full queue", "confirmButton", TaskQueue::limit, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkHome home;
        LinkSession session(home);
        ASSERT_TRUE(session.show());
        for (int i = 0; i < c.countedBefore; ++i) {
            home.gates.push_back(std::make_shared<Gate>());
            // The fillers have the ids "0", "1" and so on, so the count of tasks for "idea" below
            // passes over them.
            home.queue.enqueueTask(ETaskKind::scan, trackedApp(QString::number(i)), gatedWork(home.gates.back()));
        }
        // A copy taken before the link, which changes the stored app.
        const TrackedApp idea = *home.apps.cached("idea");
        linkIdeaToChosenApp(session.panel(), &session.shell(), home.services(), idea, cardOf("999999"),
                            QStringLiteral("us"), EAppKind::competitor);
        ASSERT_TRUE(session.waitForDialog());
        EXPECT_EQ(session.dialog()->dialog()->title(), "The idea is an app now");
        EXPECT_TRUE(session.dialogText("confirmBody").contains("Ward Rota keeps the idea's keywords, countries"));
        EXPECT_EQ(session.button("cancelButton")->text(), "Close");
        EXPECT_EQ(session.button("confirmButton")->text(), "Scan");
        // Read while the dialog is still open: the row is written and the app opened before either
        // button is chosen.
        EXPECT_EQ(home.sql("SELECT store_id || ' ' || kind || ' ' || name FROM d_b_app_items WHERE id = 'idea'"),
                  "999999 competitor Ward Rota");
        EXPECT_EQ(session.shell().openAppId.value(), QStringLiteral("idea"));

        session.click(c.button);
        ASSERT_TRUE(session.waitForNoDialog());
        // The condition is never true, so this runs the event loop for the full 20 ms. A scan or
        // notice that comes after the dialog closes gets time to show, without which an expected
        // zero would prove little.
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
        const auto scans = std::count_if(home.queue.currentTaskList().cbegin(), home.queue.currentTaskList().cend(),
                                         [](const TaskRecord &task) { return task.appId == "idea"; });
        EXPECT_EQ(scans, c.scansOfIdea);
        // Searches all notices, as others may have been shown too. The text comes from the
        // exception itself, so a new wording needs no change here.
        const bool noticed = std::any_of(session.shown.cbegin(), session.shown.cend(), [](const Notice &notice) {
            return notice.kind == NoticeKind::plain && notice.length == NoticeLength::longTime &&
                notice.text == QString::fromUtf8(TaskQueueFullError().what());
        });
        EXPECT_EQ(noticed, c.fullNotice);
        // Only after the counts, so the scans are still held at their gates when they are counted.
        home.release();
    }
}

// A card a tracked app has already: the merge is asked; "Cancel" changes nothing, "Move
// and delete" copies the phrases of the countries both track, deletes the idea, opens
// the app and tells the counts.
TEST(LinkIdeaFlow, ATrackedCardOffersTheMerge)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "merged" : "cancelled");
        LinkHome home;
        LinkSession session(home);
        ASSERT_TRUE(session.show());
        const TrackedApp idea = *home.apps.cached("idea");
        linkIdeaToChosenApp(session.panel(), &session.shell(), home.services(), idea, cardOf("1444383602"),
                            QStringLiteral("us"), EAppKind::mine);
        ASSERT_TRUE(session.waitForDialog());
        EXPECT_EQ(session.dialog()->dialog()->title(), "Already tracked");
        EXPECT_EQ(session.dialogText("confirmBody")
                      .contains("Shift Days is in the list already. Move the phrases of “Rota idea” into it"),
                  true)
            << session.dialogText("confirmBody").toStdString();
        EXPECT_EQ(session.button("confirmButton")->text(), "Move and delete");
        session.click(confirm ? "confirmButton" : "cancelButton");
        ASSERT_TRUE(session.waitForNoDialog());
        if (!confirm) {
            // A cancel gives no signal to wait for, so the loop runs a little before the rows are
            // read as unchanged.
            spinUntil([] { return false; }, std::chrono::milliseconds(20));
            EXPECT_EQ(home.sql("SELECT count(*) FROM d_b_app_items WHERE id = 'idea'"), "1");
            EXPECT_EQ(home.sql("SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'tracked'"), "0");
            continue;
        }
        // The dialog closes before the merge has reported, so the notice is the sign that the rows
        // can be read.
        ASSERT_TRUE(spinUntil([&] { return !session.shown.empty(); }));
        EXPECT_EQ(session.shown.back().kind, NoticeKind::success);
        // The idea has "us" and "de", the app only "us": "nurse rota" moves, which is 1 keyword,
        // and "de" is the 1 country not tracked.
        EXPECT_EQ(session.shown.back().text,
                  "Moved into Shift Days: 1 keyword. 1 country of the idea is not tracked there.");
        EXPECT_EQ(home.sql("SELECT count(*) FROM d_b_app_items WHERE id = 'idea'"), "0");
        EXPECT_EQ(home.sql("SELECT market_code || ' ' || phrase FROM d_b_keyword_items WHERE app_id = 'tracked'"),
                  "us nurse rota");
        EXPECT_EQ(session.shell().openAppId.value(), QStringLiteral("tracked"));
    }
}

// A link whose write fails shows the error and no dialog; the idea stays an idea.
TEST(LinkIdeaFlow, AFailedLinkShowsTheErrorOnly)
{
    LinkHome home;
    LinkSession session(home);
    ASSERT_TRUE(session.show());
    // Created after the seeding and limited to updates of store_id, so only the link's write meets
    // it. RAISE(ABORT) undoes the statement and passes on "refused", which the notice must
    // contain.
    home.sql("CREATE TRIGGER refuse BEFORE UPDATE OF store_id ON d_b_app_items BEGIN SELECT RAISE(ABORT, 'refused'); "
             "END");
    linkIdeaToChosenApp(session.panel(), &session.shell(), home.services(), *home.apps.cached("idea"), cardOf("999999"),
                        QStringLiteral("us"), EAppKind::mine);
    ASSERT_TRUE(spinUntil([&] { return !session.shown.empty(); }));
    EXPECT_EQ(session.shown.back().kind, NoticeKind::error);
    EXPECT_TRUE(session.shown.back().text.contains("refused")) << session.shown.back().text.toStdString();
    // Checked after the error notice, when a dialog for a successful link would have had its
    // chance to open.
    EXPECT_EQ(session.dialog(), nullptr);
    EXPECT_EQ(home.sql("SELECT kind FROM d_b_app_items WHERE id = 'idea'"), "idea");
}

} // namespace quorvel
