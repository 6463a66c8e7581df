// The new-idea flows over the app's own container on a real database file in a fresh
// home: the dialog answered with keys and clicks, the idea written, opened and set to
// work; a refused write, the first-work steps and the rule for a changed store.
#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/services/registration_list.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/ideas/idea_operations_rows.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/keywords/scans/scan_request_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/core/tasks/task_queue.h"
#include "app/sources/markets/market_tables.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/add_app_rows.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/idea_dialog.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/idea_flows.h"
#include "tests/app/core/secrets/empty_credential_store.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_service_rows.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// What python3's sqlite3 reads from the file: the rows of one column, as text.
QStringList pythonColumn(const QString &path, const QString &sql)
{
    // A separate process reads the file, so the checks see what was committed and not what the app
    // holds in memory. Path and statement go in as arguments and need no quoting. A failed run and
    // a result without rows both come back as an empty list, and a value with a line break in it
    // would count as several rows.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3,sys\n"
                                 "c=sqlite3.connect(sys.argv[1])\n"
                                 "for r in c.execute(sys.argv[2]): print('NULL' if r[0] is None else r[0])\n"),
                  path, sql});
    python.waitForFinished(30000);
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    return out.isEmpty() ? QStringList() : out.trimmed().split(QLatin1Char('\n'));
}

// Both stores get a findApps route, so that a dialog given these settings has a store choice to
// switch with.
AppSettings withAppStoreAndPlay()
{
    AppSettings settings = defaultSettings();
    settings.sourceRoles[EStore::appStore][ESourceOperation::findApps] = SourceRoute{QStringLiteral("fake"), {}};
    settings.sourceRoles[EStore::googlePlay][ESourceOperation::findApps] = SourceRoute{QStringLiteral("fake"), {}};
    return settings;
}

// The first work's steps as doubles that say what they were asked.
struct WorkSteps
{
    bool ai = false;
    // What the question comes back with: true goes on without an AI, false opens the AI settings,
    // empty means it was closed and nothing more happens.
    std::optional<bool> answer;
    int asked = 0;
    int settingsOpened = 0;
    std::vector<std::pair<TrackedApp, IdeaShapeAsk>> queued;
    // When set, queueWork throws it, standing for a queue that turns the work down.
    std::optional<QString> refusal;

    // The lambdas hold this object's address, so a WorkSteps has to stay alive until the flow it
    // was given to has ended. What they record is read from the object afterwards.
    IdeaWorkSteps steps()
    {
        IdeaWorkSteps s;
        s.aiReady = [this] { return ai; };
        s.askWithoutAi = [this](QWidget *, EStore) -> QCoro::Task<std::optional<bool>> {
            ++asked;
            co_return answer;
        };
        s.openAiSettings = [this](QWidget *) { ++settingsOpened; };
        s.queueWork = [this](const TrackedApp &idea, IdeaShapeAsk ask, std::optional<IdeaBasedOn>) {
            if (refusal)
                throw std::runtime_error(refusal->toStdString());
            queued.emplace_back(idea, ask);
        };
        return s;
    }
};

// A finder whose work runs until it is stopped.
struct FinderDouble : KeywordFinder
{
    // One entry per call, with the markets it was given. It is recorded before the work begins, as
    // findKeywords is a plain function that returns the coroutine of untilStopped.
    std::vector<QStringList> calls;
    // The handle comes by value and so lives in the coroutine's frame for as long as the work
    // waits. Until it is stopped, the task keeps its place in the queue, which the test with a
    // full queue counts on.
    static QCoro::Task<TaskOutcome> untilStopped(TaskHandle handle)
    {
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp, QStringList markets,
                                          FindKeywordsOptions) override
    {
        calls.push_back(markets);
        return untilStopped(std::move(handle));
    }
};

// The app's container over a fresh home, a window with its translations and the scope,
// and a shell controller made by the container.
struct FlowHome
{
    // The order matters: the rows are seeded before registration, the finder double is in the
    // container before the shell is made, and the scope is installed on the window before the page
    // is built, because the dialogs find their services starting from the page alone.
    FlowHome()
    {
        ServiceSeeds seeds;
        seeds.makeCredentialStore = [] { return test::emptyCredentialStore(); };
        addSourceSeeds(seeds);
        addTrackedAppRows(seeds);
        addShellRows(seeds);
        addScanRows(seeds);
        addScanRequestRows(seeds);
        addAddAppRows(seeds);
        addAiRows(seeds);
        addIdeaOperationRows(seeds, [](ServiceContainer &c) -> AskAiJson {
            return std::bind_front(&askAiJson, std::ref(c.resolve<AiGateway>()));
        });
        container = awaitTask(registerServices(seeds));
        container->add<KeywordFinder>(finder);
        path = container->resolve<LocalDatabase>().filePath();
        shell = container->make<ShellController>();
        QObject::connect(&container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                         [this](const Notice &notice) { notices.push_back(notice); });
        ServiceScope::install(window.widget(), container);
        auto *provider = new texts::TranslationProvider(window.widget());
        provider->setContentBuilder([this](const texts::Translations &) {
            page = new QWidget;
            return page;
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(QSize(1000, 900));
        // The shell loads asynchronously; a flow started earlier would work on a half-loaded one.
        spinUntil([this] { return !shell->loading.value(); });
    }
    ~FlowHome()
    {
        // Work still in the queue uses the container's services, so the queue is drained before
        // they are disposed. Disposing them first would pull them away from tasks that are still
        // running, such as those of the finder double.
        shell->dispose();
        awaitTask(container->resolve<TaskQueue>().drainTaskQueue());
        awaitTask(container->disposeAll());
    }

    DialogLayer *top() const { return DialogLayer::openIn(page); }
    // Null unless the idea dialog itself is on top. Once a picker or the question covers it this
    // finds nothing, so tests that open one keep the pointer they got before.
    IdeaDialogBody *body() const
    {
        DialogLayer *layer = top();
        return layer ? qobject_cast<IdeaDialogBody *>(layer->dialog()->body()) : nullptr;
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    // A click on a disabled button would do nothing and the flow would wait for an answer that
    // does not come, so the state is checked first. A failed ASSERT leaves this function only; the
    // test itself goes on.
    void create()
    {
        auto *button = top()->findChild<PillButton *>(QStringLiteral("createButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        click(button);
    }
    // Runs the flow until its end; the dialog is answered by `answer` once it shows.
    void runFlow(AddIdeaOptions options, IdeaWorkSteps steps, const std::function<void(IdeaDialogBody *)> &answer)
    {
        // Shared with the coroutine below, because a failed ASSERT can leave runFlow while the
        // flow is still running, and its last step then still writes to the flag.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing and takes all it needs as parameters, which are kept in the
        // coroutine's frame. Captures would be gone with the temporary lambda once this statement
        // ends, and the flow runs on after that.
        [](QCoro::Task<void> flow, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await std::move(flow);
            *flag = true;
        }(addAppFlow(page, shell.get(), std::move(options), {.settings = withAppStoreAndPlay()}, std::move(steps)),
                                                               done);
        ASSERT_TRUE(spinUntil([&] { return body() != nullptr; }));
        answer(body());
        ASSERT_TRUE(spinUntil([&] { return *done; }));
        // Events the flow posted at its end are delivered here, before the test looks at notices
        // or windows.
        QCoreApplication::sendPostedEvents();
    }
    // Rows are joined by a bar, so three rows read "a|b|c" and no rows an empty string.
    QString sql(const QString &statement) const { return pythonColumn(path, statement).join(QLatin1Char('|')); }

    // Declared first and so destroyed last: the home outlives the window and the container, whose
    // database file lies in it. The window in turn goes before this object's hold on the
    // container.
    ScopedHome home;
    std::shared_ptr<ServiceContainer> container;
    std::shared_ptr<FinderDouble> finder = std::make_shared<FinderDouble>();
    QString path;
    std::shared_ptr<ShellController> shell;
    std::vector<Notice> notices;
    ThemedWindow window{true, false};
    QWidget *page = nullptr;
};

// Sent as key presses, like a user's typing. Line breaks become the Return key between two lines,
// and an empty line adds nothing of its own: one line, an empty one and another press Return
// twice.
void typeLines(QPlainTextEdit *field, const QString &text)
{
    field->setFocus();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, lines[i]);
    }
}

// The uid joins phrase and market, "rotaus" for rota in us, so the same phrase in two markets
// stays two keywords. The app id is another app's: an idea made from these has to get copies of
// its own.
TrackedKeyword keywordOf(const QString &market, const QString &phrase)
{
    TrackedKeyword keyword;
    keyword.uid = phrase + market;
    keyword.appId = QStringLiteral("source");
    keyword.marketCode = market;
    keyword.phrase = phrase;
    return keyword;
}

AppCard cardOf(const QString &id, const QString &name)
{
    AppCard card;
    card.id = id;
    card.name = name;
    card.developer = QStringLiteral("Rota Works");
    return card;
}

} // namespace

TEST(IdeaFlows, AnAboutTextAloneMakesTheIdeaNamedByItsWordsWithItsPhrasesInEachMarket)
{
    FlowHome f;
    WorkSteps work;
    work.ai = true;
    f.runFlow({}, work.steps(), [&](IdeaDialogBody *body) {
        typeLines(body->aboutField(), QStringLiteral("a tiny habit tracker!"));
        f.click(body->moreToggle());
        // Commas and line breaks both part phrases, edges are trimmed and empty pieces dropped, so
        // this text gives a, b and c.
        typeLines(body->phrasesField(), QStringLiteral("a, b\n\n c ,,"));
        f.create();
    });
    // One idea is expected. With two rows the ids would be joined by a bar, and the comparison
    // with the open app below would fail.
    const QString id = f.sql(QStringLiteral("SELECT id FROM d_b_app_items"));
    ASSERT_FALSE(id.isEmpty());
    // The name is made from the about text, with its first letter raised and the closing mark
    // dropped.
    EXPECT_EQ(f.sql(QStringLiteral("SELECT name || '/' || kind || '/' || store || '/' || about FROM d_b_app_items")),
              QStringLiteral("A tiny habit tracker/idea/appStore/a tiny habit tracker!"));
    // Each phrase once in each of the idea's markets: the store's starter markets.
    const QStringList marketList = marketCodesFor(EStore::appStore, defaultSettings().starterMarkets);
    ASSERT_FALSE(marketList.isEmpty());
    EXPECT_EQ(f.sql(QStringLiteral("SELECT count(*) FROM d_b_keyword_items")), QString::number(3 * marketList.size()));
    // Checked market by market, because the total alone could hide a market with too many phrases
    // behind one with too few. The order by rowid is the order they were typed in.
    for (const QString &market : marketList)
        EXPECT_EQ(f.sql(QStringLiteral("SELECT phrase FROM d_b_keyword_items WHERE market_code = '%1' ORDER BY rowid")
                            .arg(market)),
                  QStringLiteral("a|b|c"))
            << market.toStdString();
    EXPECT_EQ(f.shell->openAppId.value(), id);
    EXPECT_TRUE(f.notices.empty());
    // With an AI: no question, the work queued naming the idea and choosing its category.
    EXPECT_EQ(work.asked, 0);
    ASSERT_EQ(work.queued.size(), 1u);
    EXPECT_EQ(work.queued[0].first.id, id);
    EXPECT_EQ(work.queued[0].second, (IdeaShapeAsk{.chooseCategory = true, .nameIt = true}));
}

TEST(IdeaFlows, LongRightToLeftEmojiAndMarkupTextsReachTheFileByteForByte)
{
    // 27 UTF-16 units repeated 400 times make 10800, cut to 10000. The cut falls ten units into a
    // repeat, inside its second word, so it does not split the emoji's pair of units.
    const QString long10k =
        QString(QStringLiteral("תכנון משמרות 🩺 & <b>x</b> ")).repeated(400).left(10000);
    struct Case
    {
        QString name;
        QString about;
    };
    const Case cases[] = {
        {long10k, long10k},
        {QStringLiteral("<b>Bold</b> & Co"), QStringLiteral("Plans <b>night</b> shifts & swaps 🩺")},
        {QStringLiteral("مخطط المناوبات"), QStringLiteral("👩‍⚕️ تطبيق لتخطيط المناوبات")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.left(16).toStdString());
        FlowHome f;
        WorkSteps work;
        f.runFlow({}, work.steps(), [&](IdeaDialogBody *body) {
            body->aboutField()->setPlainText(c.about);
            f.click(body->moreToggle());
            body->nameField()->setText(c.name);
            f.create();
        });
        // Compared as hex of the UTF-8 bytes, so neither python's output encoding nor the trimming
        // and line splitting in pythonColumn can hide a difference. Both texts are expected
        // without white space at their edges.
        EXPECT_EQ(f.sql(QStringLiteral("SELECT hex(name) FROM d_b_app_items")),
                  QString::fromLatin1(c.name.trimmed().toUtf8().toHex().toUpper()));
        EXPECT_EQ(f.sql(QStringLiteral("SELECT hex(about) FROM d_b_app_items")),
                  QString::fromLatin1(c.about.trimmed().toUtf8().toHex().toUpper()));
        // A name given: the AI is not asked to name it; without an AI nothing is queued
        // unless the user goes on without it.
        EXPECT_EQ(work.asked, 1);
        EXPECT_TRUE(work.queued.empty());
    }
}

TEST(IdeaFlows, ARefusedIdeaRowIsOneErrorNoticeAndLeavesTheFileAsItWas)
{
    FlowHome f;
    RawDatabase raw(f.path);
    // The trigger makes SQLite itself refuse the idea's row, so the app meets a true write error,
    // with a text that the notice can be checked for.
    raw.exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON d_b_app_items BEGIN SELECT RAISE(ABORT, 'idea refused'); END"));
    // Three counts in one column, for ideas, keywords and rivals, which read "0|0|0" when the
    // tables are empty. A half-written idea would change one of them.
    const QString dumpQuery = QStringLiteral("SELECT count(*) FROM d_b_app_items UNION ALL SELECT count(*) FROM "
                                             "d_b_keyword_items UNION ALL SELECT count(*) FROM d_b_rival_items");
    const QString before = f.sql(dumpQuery);
    WorkSteps work;
    work.ai = true;
    AddIdeaOptions options;
    options.store = EStore::appStore;
    // A keyword and a rival are given along, so that there is something to be left behind if the
    // idea were not written as one unit.
    options.keywords = {keywordOf("us", "rota")};
    options.rivalCards = {cardOf("1444383602", "Shift Days")};
    f.runFlow(options, work.steps(), [&](IdeaDialogBody *body) {
        typeLines(body->aboutField(), QStringLiteral("rota for nurses"));
        f.create();
    });
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].kind, NoticeKind::error);
    EXPECT_TRUE(f.notices[0].text.contains(QStringLiteral("idea refused"))) << f.notices[0].text.toStdString();
    EXPECT_EQ(f.sql(dumpQuery), before);
    EXPECT_EQ(f.sql(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(f.shell->openAppId.value(), std::nullopt);
    EXPECT_TRUE(awaitTask(f.container->resolve<AppsRepository>().loadAllApps()).empty());
    EXPECT_TRUE(work.queued.empty()); // no idea, no work
}

// The preset keywords and cards belong to the App Store: "us" is one of its market codes, while
// Google Play's look like "gp-us". Once the user switches the store they must not be written to
// the idea.
TEST(IdeaFlows, PresetKeywordsAndCardsGoOnlyWhenTheStoreStaysThePresetOne)
{
    struct Case
    {
        const char *what;
        bool switchToPlay;
        QString keywords;
        QString rivals;
    };
    const Case cases[] = {
        {"the preset store", false, "us:rota", "1444383602"},
        {"switched to Google Play", true, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlowHome f;
        WorkSteps work;
        work.ai = true;
        AddIdeaOptions options;
        options.store = EStore::appStore;
        options.markets = {QStringLiteral("us")};
        options.keywords = {keywordOf("us", "rota")};
        options.rivalCards = {cardOf("1444383602", "Shift Days")};
        f.runFlow(options, work.steps(), [&](IdeaDialogBody *body) {
            typeLines(body->aboutField(), QStringLiteral("rota for nurses"));
            if (c.switchToPlay) {
                // These ASSERTs leave the lambda only. The create button is then not pressed, and
                // runFlow fails on its own wait.
                ASSERT_NE(body->storeChoice(), nullptr);
                f.click(body->storeChoice()->tabs()[1]);
                // The second tab is taken to be Google Play. Asking the state makes a change of
                // the tab order fail here and not in the rows below.
                ASSERT_EQ(body->state().storeInForce(), EStore::googlePlay);
            }
            f.create();
        });
        EXPECT_TRUE(f.notices.empty());
        EXPECT_EQ(f.sql(QStringLiteral("SELECT market_code || ':' || phrase FROM d_b_keyword_items ORDER BY rowid")),
                  c.keywords);
        EXPECT_EQ(f.sql(QStringLiteral("SELECT app_id FROM d_b_rival_items")), c.rivals);
        EXPECT_EQ(f.sql(QStringLiteral("SELECT store FROM d_b_app_items")),
                  c.switchToPlay ? QStringLiteral("googlePlay") : QStringLiteral("appStore"));
    }
}

// ideaDraftOf is checked without a dialog or a database. Keywords and cards are carried over when
// no store was preset or when the chosen one equals it; the typed phrases and the chosen store go
// into the draft in each case.
TEST(IdeaFlows, TheDraftOfAnAnswer)
{
    AddIdeaOptions options;
    options.store = EStore::appStore;
    options.keywords = {keywordOf("us", "rota")};
    options.rivalCards = {cardOf("1", "One")};
    struct Case
    {
        const char *what;
        QString name;
        QString about;
        std::optional<EStore> preset;
        EStore chosen;
        QString draftName;
        bool carried;
    };
    const Case cases[] = {
        {"no name: the about text's words", "", "a tiny habit tracker!", EStore::appStore, EStore::appStore,
         "A tiny habit tracker", true},
        {"a name given", "Rota", "a tiny habit tracker!", EStore::appStore, EStore::appStore, "Rota", true},
        {"another store", "Rota", "x", EStore::appStore, EStore::ruStore, "Rota", false},
        {"no preset store", "Rota", "x", std::nullopt, EStore::ruStore, "Rota", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AddIdeaOptions given = options;
        given.store = c.preset;
        IdeaDialogResult result;
        result.name = c.name;
        result.about = c.about;
        result.store = c.chosen;
        result.markets = {QStringLiteral("us")};
        result.phrases = {QStringLiteral("a")};
        const IdeaDraft draft = ideaDraftOf(result, given);
        EXPECT_EQ(draft.name, c.draftName);
        EXPECT_EQ(draft.store, c.chosen);
        EXPECT_EQ(draft.phrases, result.phrases);
        EXPECT_EQ(draft.keywordsToCopy.size(), c.carried ? 1u : 0u);
        EXPECT_EQ(draft.rivalCards.size(), c.carried ? 1u : 0u);
    }
}

TEST(IdeaFlows, FirstWorkAsksWithoutAnAiAndQueuesWhatTheIdeaLacks)
{
    FlowHome f;
    // This idea is not written to the database; the work is judged by what the doubles recorded.
    TrackedApp idea;
    idea.id = QStringLiteral("idea-1");
    idea.kind = EAppKind::idea;
    struct Case
    {
        const char *what;
        bool ai;
        std::optional<bool> answer;
        bool nameGiven;
        QStringList categories;
        int asked;
        int settingsOpened;
        std::optional<IdeaShapeAsk> queued;
    };
    // The two flags of the ask are chooseCategory and nameIt: an idea without categories sets the
    // first, one without a given name the second. They tell what the idea lacks, not whether an AI
    // is there, hence {false, true} in the case that goes on without one.
    const Case cases[] = {
        {"with an AI, no name, no category", true, std::nullopt, false, {}, 0, 0, IdeaShapeAsk{true, true}},
        {"with an AI, named and filed", true, std::nullopt, true, {"6013"}, 0, 0, IdeaShapeAsk{false, false}},
        {"without one, going on without it", false, true, false, {"6013"}, 1, 0, IdeaShapeAsk{false, true}},
        {"without one, to the AI settings", false, false, false, {}, 1, 1, std::nullopt},
        {"without one, the question closed", false, std::nullopt, true, {}, 1, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WorkSteps work;
        work.ai = c.ai;
        work.answer = c.answer;
        idea.categories = c.categories;
        awaitTask(startIdeaWork(f.page, f.shell.get(), idea, c.nameGiven, std::nullopt, work.steps()));
        EXPECT_EQ(work.asked, c.asked);
        EXPECT_EQ(work.settingsOpened, c.settingsOpened);
        ASSERT_EQ(work.queued.size(), c.queued ? 1u : 0u);
        if (c.queued)
            EXPECT_EQ(work.queued[0].second, *c.queued);
    }
    // A full queue: the refusal at length, as a plain notice; the idea stays.
    WorkSteps full;
    // With an AI the question is skipped and queueWork is reached at once, where it throws.
    // startIdeaWork has to turn that into a notice.
    full.ai = true;
    full.refusal = QStringLiteral("The task queue is full");
    awaitTask(startIdeaWork(f.page, f.shell.get(), idea, true, std::nullopt, full.steps()));
    QCoreApplication::sendPostedEvents();
    // One notice in all, so the five cases before it posted none.
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].kind, NoticeKind::plain);
    EXPECT_EQ(f.notices[0].length, NoticeLength::longTime);
    EXPECT_EQ(f.notices[0].text, QStringLiteral("The task queue is full"));
}

TEST(IdeaFlows, TheAppsMarketPickerOpensOverTheDialogAndEscapeClosesItAlone)
{
    FlowHome f;
    IdeaDialogServices services = ideaDialogServicesOf(f.page);
    ASSERT_TRUE(services.pickMarkets);
    // The category list is each store's own, in the window's language.
    ASSERT_TRUE(services.categoriesOf);
    const std::vector<IdeaCategoryOption> ruStore = services.categoriesOf(EStore::ruStore);
    EXPECT_TRUE(std::any_of(ruStore.begin(), ruStore.end(),
                            [](const IdeaCategoryOption &c) { return c.id.startsWith(QStringLiteral("games/")); }));
    EXPECT_FALSE(services.categoriesOf(EStore::appStore).empty());
    services.settings = withAppStoreAndPlay();
    // The outer optional tells that the dialog has ended; the inner one holds its answer and is
    // empty after a cancel. With a single optional, a cancelled dialog could not be told from one
    // still open.
    auto done = std::make_shared<std::optional<std::optional<IdeaDialogResult>>>();
    [](QCoro::Task<std::optional<IdeaDialogResult>> dialog,
       std::shared_ptr<std::optional<std::optional<IdeaDialogResult>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(dialog);
    }(openIdeaDialog(f.page, {.preferredStore = EStore::appStore, .markets = {"us"}}, services), done);
    // No wait is needed: a QCoro task runs at once up to its first suspension, and the dialog is
    // up by then.
    IdeaDialogBody *body = f.body();
    ASSERT_NE(body, nullptr);
    DialogLayer *idea = f.top();
    ASSERT_TRUE(body->marketsButton()->isEnabled());
    f.click(body->marketsButton());
    ASSERT_TRUE(spinUntil([&] { return f.top() != idea; }));
    auto *picker = f.top()->findChild<StoreMarketPicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->chosen(), QStringList({"us"}));
    EXPECT_EQ(AppOverlay::of(f.page)->layers().size(), 2);
    // Escape: the picker goes, the idea dialog stays with its markets.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return f.top() == idea; }));
    EXPECT_EQ(body->marketsLabel()->text(), QStringLiteral("1 country"));
    // Picked: Japan as well, in the order ticked.
    f.click(body->marketsButton());
    ASSERT_TRUE(spinUntil([&] { return f.top() != idea; }));
    // Looked up anew, as the first picker belonged to the layer that Escape closed.
    picker = f.top()->findChild<StoreMarketPicker *>();
    ASSERT_NE(picker, nullptr);
    picker->setTicked(QStringLiteral("jp"), true);
    f.click(f.top()->findChild<PillButton *>(QStringLiteral("confirmButton")));
    ASSERT_TRUE(spinUntil([&] { return body->marketsLabel()->text() == QStringLiteral("2 countries"); }));
    EXPECT_EQ(body->state().marketsInForce(EStore::appStore), QStringList({"us", "jp"}));
    QTest::keyClick(body->aboutField(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return done->has_value(); }));
    // Escape gives no result even though markets were picked; they go with the dialog.
    EXPECT_FALSE(done->value().has_value());
}

// An AI connection of a service that needs no key, at `address`: ready for smart work.
AppSettings withSmartAi(AppSettings settings, const QString &address)
{
    settings.aiMode = EAiMode::ai;
    AiConnection connection;
    // aiSmart below names the connection by this id; if the two differ, the smart role points to
    // no connection.
    connection.id = QStringLiteral("local");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Local");
    connection.address = address;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("local"), QStringLiteral("m-1"), EAiEffort::auto_};
    return settings;
}

TEST(IdeaFlows, TheFirstWorkQueuesTheFindAndAScanWaitingForItOrSaysTheQueueIsFull)
{
    enum class Room { some, none, someWithAi };
    for (const Room room : {Room::some, Room::none, Room::someWithAi}) {
        const bool full = room == Room::none;
        SCOPED_TRACE(full ? "a full queue" : room == Room::some ? "room" : "room and an AI");
        // An AI that takes the question and never answers: the queued work stays queued, so
        // no failure of its own can post a notice while the queueing is checked. It outlives
        // the home, whose end stops the work.
        QTcpServer silentAi;
        ASSERT_TRUE(silentAi.listen(QHostAddress::LocalHost));
        const QString aiAddress = QStringLiteral("http://127.0.0.1:%1/v1").arg(silentAi.serverPort());
        FlowHome f;
        if (room == Room::someWithAi)
            awaitTask(f.container->resolve<SettingsStore>().applySettingsChange(
                [&aiAddress](const AppSettings &current) { return withSmartAi(current, aiAddress); }));
        TaskQueue &queue = f.container->resolve<TaskQueue>();
        if (full)
            for (int i = 0; i < TaskQueue::limit; ++i) {
                // Each filler has an app id of its own, so it is not counted among the idea's
                // tasks, and it runs until stopped, so no slot comes free while the flow queues
                // its work.
                TrackedApp filler;
                filler.id = QStringLiteral("filler-%1").arg(i);
                queue.enqueueTask(ETaskKind::checkKeywords, filler,
                                  [](TaskHandle handle) { return FinderDouble::untilStopped(std::move(handle)); });
            }
        // The app's own steps, apart from aiReady: answering true keeps the question about the AI
        // from opening, which nobody here would answer.
        IdeaWorkSteps steps = ideaWorkStepsOf(f.page);
        ASSERT_TRUE(steps.queueWork);
        steps.aiReady = [] { return true; };
        f.runFlow({}, std::move(steps), [&](IdeaDialogBody *body) {
            typeLines(body->aboutField(), QStringLiteral("rota for nurses"));
            f.create();
        });
        const QString id = f.sql(QStringLiteral("SELECT id FROM d_b_app_items"));
        ASSERT_FALSE(id.isEmpty()); // the idea stays either way
        QStringList kinds;
        for (const TaskRecord &task : queue.currentTaskList())
            if (task.appId == id)
                kinds << enumName(task.kind);
        if (full) {
            EXPECT_TRUE(kinds.isEmpty()) << kinds.join(',').toStdString();
            // One notice for the whole of the idea's work, not one for each task that found no
            // room.
            ASSERT_EQ(f.notices.size(), 1u);
            EXPECT_EQ(f.notices[0].length, NoticeLength::longTime);
        } else if (room == Room::some) {
            // No shapeIdea here although aiReady said yes: the settings hold no AI in this round,
            // and queueWork goes by more than that answer. The find stands before the scan, which
            // waits for it.
            EXPECT_EQ(kinds, QStringList({"findKeywords", "scan"}));
            EXPECT_TRUE(f.notices.empty());
        } else {
            // No name given and no category: the AI is asked to name and file the idea first.
            ASSERT_FALSE(kinds.isEmpty());
            // Only the first place and the presence of the find are fixed here; other tasks may
            // stand beside them.
            EXPECT_EQ(kinds.first(), QStringLiteral("shapeIdea"));
            EXPECT_TRUE(kinds.contains(QStringLiteral("findKeywords"))) << kinds.join(',').toStdString();
            EXPECT_TRUE(f.notices.empty());
        }
    }
}

TEST(IdeaFlows, ANewIdeaFromAnAppStartsPatternedOnItInItsStore)
{
    FlowHome f;
    // Google Play has a source in the stored settings the dialog reads.
    SettingsStore &store = f.container->resolve<SettingsStore>();
    AppSettings settings = store.current();
    settings.sourceRoles[EStore::googlePlay][ESourceOperation::findApps] = SourceRoute{QStringLiteral("fake"), {}};
    awaitTask(store.saveSettings(settings));
    SettingsController &controller = f.container->resolve<SettingsController>();
    // The controller may take up the saved settings after saveSettings has ended, so the flow
    // starts once it shows the new route.
    ASSERT_TRUE(spinUntil([&] { return controller.settings().value().sourceRoles.contains(EStore::googlePlay); }));

    TrackedApp app;
    app.id = QStringLiteral("rota");
    app.name = QStringLiteral("Rota & Co");
    app.store = EStore::googlePlay;
    app.storeId = QStringLiteral("com.rota.app");
    app.markets = {QStringLiteral("gp-de"), QStringLiteral("gp-us")};
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> flow, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(flow);
        *flag = true;
    }(newIdeaFromAppFlow(f.page, f.shell.get(), app), done);
    ASSERT_TRUE(spinUntil([&] { return f.body() != nullptr; }));
    IdeaDialogBody *body = f.body();
    // Nothing is typed yet: the app the idea is patterned on is enough to allow creating.
    EXPECT_TRUE(body->canCreate());
    EXPECT_EQ(body->storeChoice(), nullptr);
    EXPECT_TRUE(body->isMoreOpen());
    EXPECT_EQ(body->state().storeInForce(), EStore::googlePlay);
    // The sample carries a single market, the first of the app's two: "gp-de", not "gp-us".
    EXPECT_EQ(body->state().basedOnApp(), (IdeaBasedOn{"gp-de", "Rota & Co", "com.rota.app"}));
    EXPECT_EQ(body->basedOnLabel()->text(), QStringLiteral("Patterned on Rota & Co"));
    QTest::keyClick(body->aboutField(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    EXPECT_EQ(f.sql(QStringLiteral("SELECT count(*) FROM d_b_app_items")), QStringLiteral("0"));

    // An app without a store id offers no such idea: nothing opens.
    app.storeId.reset();
    // awaitTask returns because the flow ends without asking; had a dialog opened, it would wait
    // for an answer.
    awaitTask(newIdeaFromAppFlow(f.page, f.shell.get(), app));
    EXPECT_EQ(f.top(), nullptr);
}

TEST(IdeaFlows, WithoutAnAiTheQuestionSendsToTheAiSettingsAndQueuesNothing)
{
    FlowHome f;
    // Here the steps stay as the app makes them, aiReady included, so the question is the app's
    // own dialog.
    IdeaWorkSteps steps = ideaWorkStepsOf(f.page);
    ASSERT_TRUE(steps.askWithoutAi);
    ASSERT_TRUE(steps.aiReady);
    EXPECT_FALSE(steps.aiReady()); // a fresh home has no AI connection
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<void> flow, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
        co_await std::move(flow);
        *flag = true;
    }(addAppFlow(f.page, f.shell.get(), {}, {.settings = withAppStoreAndPlay()}, std::move(steps)), done);
    ASSERT_TRUE(spinUntil([&] { return f.body() != nullptr; }));
    typeLines(f.body()->aboutField(), QStringLiteral("rota for nurses"));
    f.create();
    // The idea is made first; then the question, over the window.
    ASSERT_TRUE(spinUntil([&] { return f.top() && f.top()->findChild<NoAiDialog *>(); }));
    const QString id = f.sql(QStringLiteral("SELECT id FROM d_b_app_items"));
    EXPECT_FALSE(id.isEmpty());
    auto *toSettings = f.top()->findChild<PillButton *>(QStringLiteral("openAiSettingsButton"));
    ASSERT_NE(toSettings, nullptr);
    f.click(toSettings);
    ASSERT_TRUE(spinUntil([&] { return *done; }));
    // The flow may end before the settings page is on screen, so its layer is waited for
    // separately and searched for by type among all the open layers.
    SettingsPageLayer *settings = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        for (OverlayLayer *layer : AppOverlay::of(f.page)->layers())
            if (auto *page = qobject_cast<SettingsPageLayer *>(layer))
                settings = page;
        return settings != nullptr;
    }));
    EXPECT_EQ(settings->section(), ESettingsSection::ai);
    // The queue may hold tasks that are not the idea's, so the check goes by its id; the finder
    // double confirms that no search began.
    for (const TaskRecord &task : f.container->resolve<TaskQueue>().currentTaskList())
        EXPECT_NE(task.appId, id) << enumName(task.kind).toStdString();
    EXPECT_TRUE(f.finder->calls.empty());
    settings->close();
}

TEST(IdeaFlows, TheSampleAppIsPickedInTheAddAppDialogStackedOverTheIdeaDialog)
{
    FlowHome f;
    IdeaDialogServices services = ideaDialogServicesOf(f.page);
    ASSERT_TRUE(services.pickBasedOn);
    services.settings = withAppStoreAndPlay();
    auto done = std::make_shared<std::optional<std::optional<IdeaDialogResult>>>();
    [](QCoro::Task<std::optional<IdeaDialogResult>> dialog,
       std::shared_ptr<std::optional<std::optional<IdeaDialogResult>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(dialog);
    }(openIdeaDialog(f.page, {.preferredStore = EStore::googlePlay}, services), done);
    IdeaDialogBody *body = f.body();
    ASSERT_NE(body, nullptr);
    DialogLayer *idea = f.top();
    // The sample app is chosen in the part of the dialog that this toggle opens.
    f.click(body->moreToggle());
    ASSERT_TRUE(body->basedOnButton()->isEnabled());
    f.click(body->basedOnButton());
    ASSERT_TRUE(spinUntil([&] { return f.top() != idea; }));
    EXPECT_EQ(f.top()->dialog()->title(), QStringLiteral("A sample app for the idea"));
    EXPECT_EQ(AppOverlay::of(f.page)->layers().size(), 2);
    // Escape closes the add-app dialog alone; the idea dialog keeps no sample.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return f.top() == idea; }));
    EXPECT_FALSE(body->state().basedOnApp());
    EXPECT_EQ(body->basedOnLabel()->text(), QStringLiteral("No sample app"));
    QTest::keyClick(body->aboutField(), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return done->has_value(); }));
    EXPECT_FALSE(done->value().has_value());
}
