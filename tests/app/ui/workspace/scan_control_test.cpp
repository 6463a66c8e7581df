// The workspace header's scan control: the menu's entries by markets, tab and view, and
// the control following a real scan of the open app over the Python store module and
// the fake store on 127.0.0.1: queued behind another scan of the store, held after a
// refusal, stopped, then run to its end.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/db/local_database.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/keywords/workspace/workspace_scan_actions.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/palette.h"
#include "app/ui/marks/task_progress_row.h"
#include "app/ui/workspace/workspace_page.h"
#include "app/ui/workspace/workspace_scan_control.h"
#include "tests/app/ui/adding/store_home.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

const texts::Translations &english()
{
    return texts::TranslationSettings::instance().englishTable();
}

TrackedApp appOf(QStringList markets)
{
    TrackedApp app;
    app.id = QStringLiteral("chess");
    app.storeId = QStringLiteral("1000");
    app.name = QStringLiteral("Chess Master");
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    return app;
}

QStringList textsOf(const QList<ScanMenuItem> &items)
{
    QStringList texts;
    for (const ScanMenuItem &item : items)
        texts << item.text;
    return texts;
}

} // namespace

// The single-market entry: none for one market or in the all-markets view, the shown
// market on the keywords tab, the header's market on the listing tab; one entry per
// number module, for that market when there is one.
TEST(ScanMenu, EntriesByMarketsTabAndView)
{
    const std::vector<ScanNumberModule> modules = {{"mint", "Mint", false}, {"sage", "Sage", true}};
    const struct
    {
        const char *name;
        QStringList markets;
        EWorkspaceTab tab;
        bool allMarkets;
        QString marketCode;
        std::optional<QString> market;
        QStringList texts;
    } cases[] = {
        {"one market",
         {"us"},
         EWorkspaceTab::keywords,
         false,
         "us",
         std::nullopt,
         {"Scan again", "Mint: ask the numbers again", "Sage: work the answers out again"}},
        {"keywords tab, one market shown",
         {"us", "gb"},
         EWorkspaceTab::keywords,
         false,
         "gb",
         "gb",
         {"Scan again", "Scan United Kingdom again", "Mint: ask the numbers again — United Kingdom",
          "Sage: work the answers out again — United Kingdom"}},
        {"keywords tab, all markets shown",
         {"us", "gb"},
         EWorkspaceTab::keywords,
         true,
         "gb",
         std::nullopt,
         {"Scan again", "Mint: ask the numbers again", "Sage: work the answers out again"}},
        {"overview tab, all markets shown", {"us", "de"}, EWorkspaceTab::overview, true, "de", std::nullopt, {}},
        {"listing tab: the header's market, whatever the keywords view shows",
         {"us", "de"},
         EWorkspaceTab::listing,
         true,
         "de",
         "de",
         {"Scan again", "Scan Germany again", "Mint: ask the numbers again — Germany",
          "Sage: work the answers out again — Germany"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> market = scanMenuMarket(appOf(c.markets), c.tab, c.allMarkets, c.marketCode);
        EXPECT_EQ(market, c.market);
        if (c.texts.isEmpty())
            continue;
        const QList<ScanMenuItem> items = scanMenuItems(market, modules, english());
        EXPECT_EQ(textsOf(items), c.texts);
        EXPECT_EQ(items.first().action, EScanMenuAction::scanAllAgain);
        EXPECT_EQ(items.first().market, std::nullopt);
        for (const ScanMenuItem &item : items.mid(1))
            EXPECT_EQ(item.market, market);
    }
}

namespace {

// The app's services over a home whose store module reads the fake store, the open app's
// controller, and the scan control alone in a shown window.
struct ScanWorld
{
    ScanWorld() : window(false, false)
    {
        // A day of this era: the scan's day and its back-off read the app's clock.
        previousClock = setAppClock(clock);
        if (!home.store().isRunning())
            return;
        ServiceSeeds seeds = storeHomeSeeds();
        addKeywordNumberRows(seeds);
        addKeywordTableRows(seeds);
        addKeywordHistoryRows(seeds);
        addKeywordServiceRows(seeds);
        addScanRows(seeds);
        addWorkspaceRows(seeds);
        container = awaitTask(registerServices(seeds));
        QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested, window.widget(),
                         [this](const Notice &notice) { notices << notice; });
    }
    ~ScanWorld()
    {
        delete control;
        if (controller)
            controller->dispose();
        controller.reset();
        if (container) {
            awaitTask(container->resolve<TaskQueue>().drainTaskQueue());
            awaitTask(container->disposeAll());
        }
        setAppClock(previousClock);
    }

    bool open(const TrackedApp &app, const QStringList &phrases = {"chess", "chess puzzles"})
    {
        awaitTask(container->resolve<AppsRepository>().addApp(app));
        std::vector<TrackedKeyword> keywords;
        for (const QString &market : app.markets)
            for (const QString &phrase : phrases) {
                TrackedKeyword keyword;
                keyword.uid = app.id + ':' + phrase + ':' + market;
                keyword.appId = app.id;
                keyword.marketCode = market;
                keyword.phrase = phrase;
                keyword.since = app.since;
                keywords.push_back(keyword);
            }
        awaitTask(container->resolve<KeywordsStore>().addKeywordRows(std::move(keywords)));
        TrackedApp opened = app;
        controller = container->makeWith<WorkspaceController>(opened);
        if (!spinUntil([&] { return !controller->keywordsLoading.value(); }, std::chrono::seconds(60)))
            return false;
        control = new WorkspaceScanControl(*controller, keywordsPageServicesOf(*container).scan,
                                           &container->resolve<NoticeService>());
        auto *column = new QVBoxLayout(window.widget());
        column->addWidget(control, 0, Qt::AlignLeft | Qt::AlignTop);
        return window.show(QSize(480, 120));
    }
    TaskQueue &queue() { return container->resolve<TaskQueue>(); }
    QString sourceLane()
    {
        return container->resolve<ScanEngine>()
            .search()
            .routing()
            .storeResultsSourceId(EStore::appStore)
            .value_or(QString());
    }
    bool formIs(ScanControlForm form)
    {
        return spinUntil([&] { return control->form() == form; }, std::chrono::seconds(60));
    }
    QString sqlite(const QString &query)
    {
        QProcess cli;
        cli.start(QStringLiteral("sqlite3"), {container->resolve<LocalDatabase>().filePath(), query});
        cli.waitForFinished(30000);
        return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    }

    StoreHome home{10, false};
    ThemedWindow window;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 31), QTime(10, 0), Qt::UTC));
    std::shared_ptr<Clock> previousClock;
    std::shared_ptr<ServiceContainer> container;
    std::shared_ptr<WorkspaceController> controller;
    WorkspaceScanControl *control = nullptr;
    QList<Notice> notices;
};

QCoro::Task<TaskOutcome> workUntilStopped(TaskHandle handle)
{
    co_await handle.stopped();
    co_return TaskOutcome{};
}

void clickCentre(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The pixels of the box drawn in about the colour.
int pixelsNear(const QImage &shot, const QRect &box, QRgb colour, int tolerance)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (nearColour(shot.pixel(x, y), colour, tolerance))
                ++count;
    return count;
}

} // namespace

TEST(ScanControl, FollowsTheOpenAppsScanFromTheQueueToItsEnd)
{
    ScanWorld w;
    ASSERT_TRUE(w.home.store().isRunning());
    ASSERT_TRUE(w.open(appOf({"us", "gb"})));
    ASSERT_EQ(w.control->form(), ScanControlForm::idle);
    ASSERT_NE(w.control->scanNowButton(), nullptr);
    EXPECT_EQ(w.control->scanNowButton()->label(), "Scan now");
    ASSERT_FALSE(w.sourceLane().isEmpty());

    // Another app's work holds the store's lane: the open app's scan waits in the queue.
    TrackedApp other = appOf({"us"});
    other.id = QStringLiteral("other");
    TaskParams lane;
    lane.sourceId = w.sourceLane();
    const TaskRecord blocker = w.queue().enqueueTask(
        ETaskKind::scan, other, [](TaskHandle h) { return workUntilStopped(h); }, lane);
    clickCentre(w.control->scanNowButton());
    ASSERT_TRUE(w.formIs(ScanControlForm::queued));
    ASSERT_NE(w.control->progressRow(), nullptr);
    EXPECT_EQ(w.control->progressRow()->label(), "In the queue");
    EXPECT_FALSE(w.control->progressRow()->showsSpinner());
    const QString scanId = w.controller->appScan.value()->id;
    saveShot(w.window.grab(), QStringLiteral("scan_control_queued"));

    // The store refuses the first search: the scan is held until the time it names.
    w.home.store().plan(QJsonObject{{"status", 429}, {"retryAfter", 600}, {"count", 1}});
    w.queue().stopTask(blocker.id);
    ASSERT_TRUE(w.formIs(ScanControlForm::waiting));
    const TaskRecord held = *w.queue().findTaskById(scanId);
    ASSERT_TRUE(held.retryAfter);
    EXPECT_EQ(w.control->progressRow()->label(),
              QStringLiteral("Request limit · back at ") + held.retryAfter->toLocalTime().toString("HH:mm"));
    saveShot(w.window.grab(), QStringLiteral("scan_control_waiting"));

    // Stop stops that scan; the split button comes back.
    clickCentre(w.control->progressRow()->stopButton());
    ASSERT_TRUE(w.formIs(ScanControlForm::idle));
    EXPECT_EQ(w.queue().findTaskById(scanId)->state, ETaskState::stopped);
    ASSERT_NE(w.control->scanNowButton(), nullptr);

    // A slow store: the scan runs with its count, then ends, and its readings are stored.
    w.home.store().plan(QJsonObject{{"delay", 0.4}, {"count", 50}});
    clickCentre(w.control->scanNowButton());
    ASSERT_TRUE(w.formIs(ScanControlForm::running));
    const QString runId = w.controller->appScan.value()->id;
    EXPECT_NE(runId, scanId);
    saveShot(w.window.grab(), QStringLiteral("scan_control_running"));
    ASSERT_TRUE(spinUntil([&] { return w.control->progressRow() && w.control->progressRow()->shownFraction(); },
                          std::chrono::seconds(60)));
    EXPECT_TRUE(w.control->progressRow()->label().startsWith("Scanning "))
        << w.control->progressRow()->label().toStdString();
    ASSERT_TRUE(w.formIs(ScanControlForm::idle));
    EXPECT_EQ(w.queue().findTaskById(runId)->state, ETaskState::done);
    EXPECT_EQ(w.sqlite("SELECT COUNT(DISTINCT phrase || '|' || market_code) FROM d_b_snapshot_items"), "4");
    EXPECT_TRUE(w.notices.isEmpty());
}

// "Scan now" pressed again and again on an app with nothing to search queues no task:
// the control says why beside the button, in the finished scan's words, and the task
// list stays empty. Once there is a keyword, the next press scans it.
TEST(ScanControl, ScanNowWithNothingToSearchSaysWhyAndQueuesNoTask)
{
    ScanWorld w;
    ASSERT_TRUE(w.home.store().isRunning());
    // No daily scan meanwhile: only the presses queue work here.
    SettingsStore &settings = w.container->resolve<SettingsStore>();
    AppSettings quiet = settings.current();
    quiet.autoScan = false;
    awaitTask(settings.saveSettings(quiet));
    ASSERT_TRUE(w.open(appOf({"us"}), {}));
    ASSERT_NE(w.control->scanNowButton(), nullptr);
    QWidget *window = w.window.widget();
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(clickInWindowOnceShown(w.control->scanNowButton()));
        ASSERT_TRUE(spinUntil([&] { return !w.control->isAsking() && w.control->noteBox(); }));
        EXPECT_EQ(w.control->noteText(), "Nothing to search: the app has no keywords to scan yet");
        EXPECT_TRUE(w.queue().currentTaskList().isEmpty()) << w.queue().currentTaskList().size() << " tasks";
        EXPECT_EQ(w.control->form(), ScanControlForm::idle);
    }
    // The note stands beside the button, inside the window, and is drawn.
    QWidget *note = w.control->noteBox();
    const QRect noteBox(note->mapTo(window, QPoint()), note->size());
    const QRect button(w.control->scanNowButton()->mapTo(window, QPoint()), w.control->scanNowButton()->size());
    EXPECT_LE(noteBox.right(), button.left());
    EXPECT_TRUE(window->rect().contains(noteBox));
    EXPECT_TRUE(noteBox.top() < button.bottom() && button.top() < noteBox.bottom());
    EXPECT_TRUE(note->isVisible());
    const QImage shot = w.window.grab();
    saveShot(shot, QStringLiteral("scan_control_nothing_to_search"));
    const QRgb ink = Palette::lightPlain().rgba(PaletteRole::textSecondary);
    EXPECT_GT(pixelsNear(shot, noteBox, ink, 24), 20) << "no text in the note's colour";
    EXPECT_TRUE(w.notices.isEmpty());

    // A keyword added: the note goes, and the next press scans it.
    TrackedKeyword keyword;
    keyword.uid = QStringLiteral("chess:chess:us");
    keyword.appId = QStringLiteral("chess");
    keyword.marketCode = QStringLiteral("us");
    keyword.phrase = QStringLiteral("chess");
    keyword.since = appOf({"us"}).since;
    awaitTask(w.container->resolve<KeywordsStore>().addKeywordRows({keyword}));
    ASSERT_TRUE(spinUntil([&] { return w.control->noteBox() == nullptr; }));
    ASSERT_TRUE(clickInWindowOnceShown(w.control->scanNowButton()));
    ASSERT_TRUE(spinUntil([&] { return w.queue().currentTaskList().size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return w.queue().currentTaskList().first().isFinished(); }, std::chrono::seconds(60)));
    EXPECT_EQ(w.queue().currentTaskList().first().state, ETaskState::done);
    EXPECT_EQ(w.queue().currentTaskList().first().count, 1);

    // Searched today: pressing again queues nothing and says so.
    ASSERT_TRUE(w.formIs(ScanControlForm::idle));
    ASSERT_NE(w.control->scanNowButton(), nullptr);
    ASSERT_TRUE(clickInWindowOnceShown(w.control->scanNowButton()));
    ASSERT_TRUE(spinUntil([&] { return !w.control->isAsking() && w.control->noteBox(); }));
    EXPECT_EQ(w.control->noteText(), "Everything was already searched today");
    EXPECT_EQ(w.queue().currentTaskList().size(), 1);
}

// The menu of the control: "Scan again" restarts the whole app, the market entry scans
// the shown market alone, the number modules are offered but not yet run.
TEST(ScanControl, TheMenuScansAgainAndOneMarketAgain)
{
    ScanWorld w;
    ASSERT_TRUE(w.home.store().isRunning());
    ASSERT_TRUE(w.open(appOf({"us", "gb"})));
    w.controller->selectMarket("gb");
    const QList<MenuEntry> entries = w.control->menuEntries();
    QStringList texts;
    for (const MenuEntry &entry : entries)
        texts << entry.text;
    EXPECT_EQ(texts, QStringList({"Scan again", "Scan United Kingdom again"}));
    for (const MenuEntry &entry : entries)
        EXPECT_TRUE(entry.enabled);

    // Held by a slow store, so the queue's record can be read while it runs.
    w.home.store().plan(QJsonObject{{"delay", 0.3}, {"count", 50}});
    w.control->actions().scanMarketAgain();
    ASSERT_TRUE(spinUntil([&] { return w.controller->appScan.value().has_value(); }));
    EXPECT_EQ(w.controller->appScan.value()->markets, QStringList({"gb"}));
    // Scanning everything again stops that scan and queues the whole app.
    const QString marketScan = w.controller->appScan.value()->id;
    w.control->actions().scanAllAgain();
    ASSERT_TRUE(spinUntil([&] { return w.queue().findTaskById(marketScan)->isFinished(); }));
    ASSERT_TRUE(spinUntil([&] {
        const auto &scan = w.controller->appScan.value();
        return scan && scan->id != marketScan;
    }));
    EXPECT_TRUE(w.controller->appScan.value()->markets.isEmpty());
    w.control->actions().stopAppScan();
    ASSERT_TRUE(w.formIs(ScanControlForm::idle));
    // Stopping again, with no scan left, changes nothing.
    const QList<TaskRecord> before = w.queue().currentTaskList();
    w.control->actions().stopAppScan();
    EXPECT_EQ(w.queue().currentTaskList(), before);

    // In the all-markets view the single-market entry goes.
    w.controller->showAllMarkets();
    texts.clear();
    for (const MenuEntry &entry : w.control->menuEntries())
        texts << entry.text;
    EXPECT_EQ(texts, QStringList({"Scan again"}));
    EXPECT_TRUE(w.notices.isEmpty());

    // A number module serving the store: off while nothing recounts numbers, else it
    // recounts that module's numbers in the picked market, or in all of them.
    WorkspaceScanServices withModule = keywordsPageServicesOf(*w.container).scan;
    withModule.numberModules = [](EStore store) {
        return store == EStore::appStore
            ? std::vector<ScanNumberModule>{{"mint", "Mint", false}, {"sage", "Sage", true}}
            : std::vector<ScanNumberModule>{};
    };
    withModule.recountNumbers = nullptr;
    {
        WorkspaceScanControl control(*w.controller, withModule);
        const QList<MenuEntry> offered = control.menuEntries();
        ASSERT_EQ(offered.size(), 3);
        EXPECT_EQ(offered.at(1).text, "Mint: ask the numbers again");
        EXPECT_FALSE(offered.at(1).enabled);
        EXPECT_EQ(offered.at(1).hint, english().keywords().numbers().tasksLater());
        EXPECT_TRUE(offered.at(0).enabled);
    }
    std::vector<std::pair<ScanNumberModule, std::optional<QString>>> recounted;
    withModule.recountNumbers = [&](const TrackedApp &, const ScanNumberModule &module, std::optional<QString> market) {
        recounted.push_back({module, market});
    };
    WorkspaceScanControl control(*w.controller, withModule);
    for (const bool allMarkets : {true, false}) {
        if (!allMarkets)
            w.controller->selectMarket("gb");
        for (const MenuEntry &entry : control.menuEntries()) {
            EXPECT_TRUE(entry.enabled) << entry.text.toStdString();
            if (entry.text.startsWith("Mint") || entry.text.startsWith("Sage"))
                control.choose(entry.value);
        }
    }
    using Recount = std::pair<ScanNumberModule, std::optional<QString>>;
    const ScanNumberModule mint{"mint", "Mint", false}, sage{"sage", "Sage", true};
    EXPECT_EQ(
        recounted,
        (std::vector<Recount>{
            {mint, std::nullopt}, {sage, std::nullopt}, {mint, QStringLiteral("gb")}, {sage, QStringLiteral("gb")}}));
}
