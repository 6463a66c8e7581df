// The ways keywords come in besides typing, offscreen over the real services, the real task
// queue and a real database file, driven with QTest input: the ways-to-add menu's entries as
// the markets, counts and tasks make them; its entries clicked, the find dialog filled and
// the queued find or bring read back from the queue; the empty states' find, bring and
// stop; the add line's "Choose countries…"; the picked rows' scan and bring. The finds and
// brings run a job that holds until stopped, so what a task covers stays covered.
#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/meanings/keyword_task_rows.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_check_list.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/keywords/picked_keywords_bar.h"
#include "app/ui/keywords/store_hints_panel.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/store_widgets/market_row.h"
#include "app/ui/workspace/add_popover.h"
#include "app/ui/workspace/empty_keyword_actions.h"
#include "app/ui/workspace/keyword_add_line.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/ways_to_add_menu.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/deep_json.h"
#include "tests/support/peak_memory.h"
#include "platform/json/bounded_json.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A find or bring job that holds until its task is stopped, and says what it was asked.
class HeldJobs : public KeywordFinder, public BringRunner
{
public:
    struct Find
    {
        QStringList markets;
        FindKeywordsOptions options;
    };
    QList<Find> finds;

    QCoro::Task<TaskOutcome> findKeywords(TaskHandle handle, TrackedApp, QStringList markets,
                                          FindKeywordsOptions options) override
    {
        finds.append({markets, options});
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> bringFromMarket(TaskHandle handle, TrackedApp, QString, QStringList) override
    {
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
    QCoro::Task<TaskOutcome> bringKeywords(TaskHandle handle, TrackedApp, QStringList, QStringList) override
    {
        co_await handle.stopped();
        co_return TaskOutcome{};
    }
};

AppSettings withSmartAi(AppSettings settings)
{
    settings.aiMode = EAiMode::ai;
    settings.aiConnections = {AiConnection{.id = "c1",
                                           .service = EAiService::openAi,
                                           .name = "Main",
                                           .address = {},
                                           .context = 0,
                                           .keySavedAt = std::nullopt}};
    settings.aiSmart = AiRoleChoice{.connectionId = "c1", .model = "gpt-test"};
    return settings;
}

// One app's page in a window over the real services, with the real rows of the finds and
// brings over the held jobs.
struct AddingWorld : test::PageWorld
{
    std::shared_ptr<HeldJobs> jobs = std::make_shared<HeldJobs>();

    AddingWorld()
    {
        w.container->registerLazySingleton<KeywordFinder>(
            [jobs = jobs](ServiceContainer &) { return std::static_pointer_cast<KeywordFinder>(jobs); });
        w.container->registerLazySingleton<BringRunner>(
            [jobs = jobs](ServiceContainer &) { return std::static_pointer_cast<BringRunner>(jobs); });
        ServiceSeeds seeds;
        addKeywordTaskRows(seeds);
        for (const auto &[row, add] : seeds.areaRows)
            add(*w.container);
        ServiceScope::install(window.widget(), w.container); // the dialogs read the settings there
    }
    ~AddingWorld()
    {
        queue().stopAllTasks(); // before the page and the controller go
    }

    TaskQueue &queue() { return w.container->resolve<TaskQueue>(); }
    SettingsController &settings() { return w.container->resolve<SettingsController>(); }
    void setSmartAi(bool on) { settings().settings().set(on ? withSmartAi(defaultSettings()) : defaultSettings()); }
    QList<TaskRecord> tasksOf(ETaskKind kind)
    {
        QList<TaskRecord> found;
        for (const TaskRecord &task : queue().currentTaskList())
            if (task.kind == kind)
                found.append(task);
        return found;
    }

    // Opens with the store's suggestions as a hints source would answer them.
    bool open(const TrackedApp &app)
    {
        return PageWorld::open(app, QSize(1200, 700), [](KeywordsPageServices &services) {
            services.fetchHints = [](QString query, QString) -> QCoro::Task<QStringList> {
                co_return QStringList({query + " clock", query + " openings"});
            };
        });
    }
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        test::clickCentre(widget);
        QCoreApplication::processEvents();
    }
    // The market's rows come on a later turn of the loop, and with them a table of its own:
    // lines taken before then are the old table's, let go of as the rows land.
    void selectMarket(const QString &code)
    {
        if (!controller->allMarkets.value() && controller->marketCode.value() == code)
            return;
        int recomputed = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &controller->keywords(), &KeywordWorkspace::shownRowsChanged, [&recomputed] { ++recomputed; });
        controller->selectMarket(code);
        EXPECT_TRUE(test::spinUntil([&] { return recomputed > 0; })) << "the market's rows never came";
        QObject::disconnect(counting);
    }
    // The open menu's row of the value.
    MenuEntryRow *menuRow(const QVariant &value)
    {
        return test::openMenuRowWhere(window.widget(), [&](const MenuEntry &entry) { return entry.value == value; });
    }
    // Opens the ways-to-add menu and clicks the entry of the value.
    void pickWay(const QString &value)
    {
        WaysToAddMenu *menu = keywords()->waysToAddMenu();
        ASSERT_NE(menu, nullptr);
        click(menu);
        ASSERT_TRUE(test::spinUntil([&] { return menuRow(value) != nullptr; })) << value.toStdString();
        click(menuRow(value));
    }
    template <typename Body>
    Body *openDialogBody()
    {
        Body *body = nullptr;
        test::spinUntil([&] {
            DialogLayer *layer = DialogLayer::openIn(window.widget());
            body = layer ? layer->findChild<Body *>() : nullptr;
            return body != nullptr;
        });
        return body;
    }
    void clickDialogButton(const char *name)
    {
        DialogLayer *layer = DialogLayer::openIn(window.widget());
        ASSERT_NE(layer, nullptr);
        click(layer->findChild<QWidget *>(QString::fromLatin1(name)));
    }
};

TaskRecord task(ETaskKind kind, QStringList markets, std::optional<QString> from = std::nullopt,
                ETaskState state = ETaskState::running)
{
    TaskRecord made;
    made.kind = kind;
    made.markets = std::move(markets);
    made.fromMarket = std::move(from);
    made.state = state;
    return made;
}

struct ShownEntry
{
    QString value;
    QString text;
    bool enabled;
    bool operator==(const ShownEntry &) const = default;
};

std::ostream &operator<<(std::ostream &out, const ShownEntry &entry)
{
    return out << entry.value.toStdString() << " \"" << entry.text.toStdString() << "\" "
               << (entry.enabled ? "on" : "off");
}

const QString us = QString::fromUtf8("\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8");
const QString de = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
const QString gb = QString::fromUtf8("\xF0\x9F\x87\xAC\xF0\x9F\x87\xA7");

TEST(WaysToAddMenu, OffersTheEntriesTheMarketsCountsAndTasksAllow)
{
    test::ThemedWindow window(false, false);
    struct Case
    {
        const char *what;
        QStringList markets;
        QString current;
        std::map<QString, int> counts;
        QList<TaskRecord> tasks;
        bool hints;
        std::vector<ShownEntry> entries;
    };
    const ShownEntry fromFile{"import", "From a file…", false};
    const ShownEntry paste{"paste", "Paste a table", false};
    const ShownEntry header{"", "Bring keywords to United States from", false};
    const ShownEntry findUs{"find", "Find keywords for United States", true};
    const ShownEntry findMany{"findMany", "Find keywords for several countries…", true};
    const ShownEntry spreadOne{"spread", "Bring the keywords of United States to the 1 country without keywords", true};
    const Case cases[] = {
        {"one market: no several, no bring, no spread",
         {"us"},
         "us",
         {{"us", 3}},
         {},
         false,
         {findUs, fromFile, paste}},
        {"three markets",
         {"us", "gb", "de"},
         "us",
         {{"us", 2}, {"de", 3}},
         {},
         false,
         {findUs, findMany, fromFile, paste, header, {"de", de + "  Germany · 3", true}, spreadOne}},
        {"the store's suggestions when a source serves them",
         {"us"},
         "us",
         {{"us", 1}},
         {},
         true,
         {findUs, {"hints", "Store suggestions…", true}, fromFile, paste}},
        {"a find covering the current market turns its find off",
         {"us", "gb"},
         "us",
         {{"us", 1}, {"gb", 1}},
         {task(ETaskKind::findKeywords, {"us"})},
         false,
         {{"find", "Find keywords for United States", false},
          findMany,
          fromFile,
          paste,
          header,
          {"gb", gb + "  United Kingdom · 1", true}}},
        {"finds covering every market turn several off",
         {"us", "gb"},
         "us",
         {{"us", 1}, {"gb", 1}},
         {task(ETaskKind::findKeywords, {"us"}, std::nullopt, ETaskState::queued),
          task(ETaskKind::findKeywords, {"gb"})},
         false,
         {{"find", "Find keywords for United States", false},
          {"findMany", "Find keywords for several countries…", false},
          fromFile,
          paste,
          header,
          {"gb", gb + "  United Kingdom · 1", true}}},
        {"a bring from Germany on its way turns its row off; a spread on its way turns the spread off",
         {"us", "gb", "de"},
         "us",
         {{"us", 2}, {"de", 3}},
         {task(ETaskKind::bringKeywords, {"us"}, "de"), task(ETaskKind::bringKeywords, {"gb"}, "us")},
         false,
         {findUs,
          findMany,
          fromFile,
          paste,
          header,
          {"de", de + "  Germany · 3", false},
          {"spread", spreadOne.text, false}}},
        {"a finished bring covers nothing",
         {"us", "de"},
         "us",
         {{"us", 2}, {"de", 3}},
         {task(ETaskKind::bringKeywords, {"us"}, "de", ETaskState::done)},
         false,
         {findUs, findMany, fromFile, paste, header, {"de", de + "  Germany · 3", true}}},
        {"an empty current market spreads nothing",
         {"us", "gb", "de"},
         "gb",
         {{"us", 2}, {"de", 3}},
         {},
         false,
         {{"find", "Find keywords for United Kingdom", true},
          findMany,
          fromFile,
          paste,
          {"", "Bring keywords to United Kingdom from", false},
          {"us", us + "  United States · 2", true},
          {"de", de + "  Germany · 3", true}}},
        {"two markets without keywords",
         {"us", "gb", "de", "fr"},
         "us",
         {{"us", 2}, {"de", 3}},
         {},
         false,
         {findUs,
          findMany,
          fromFile,
          paste,
          header,
          {"de", de + "  Germany · 3", true},
          {"spread", "Bring the keywords of United States to the 2 countries without keywords", true}}},
    };
    for (const Case &c : cases) {
        TrackedApp app;
        app.id = "a";
        app.markets = c.markets;
        WaysToAddInputs inputs;
        inputs.app = [app] { return std::optional<TrackedApp>(app); };
        inputs.marketCode = [current = c.current] { return current; };
        inputs.counts = [counts = c.counts] { return counts; };
        inputs.tasks = [tasks = c.tasks] { return tasks; };
        inputs.hintsAvailable = [hints = c.hints] { return hints; };
        WaysToAddMenu menu(inputs, false, window.widget());
        std::vector<ShownEntry> shown;
        for (const MenuEntry &entry : menu.entries())
            shown.push_back({entry.value.toString(), entry.text, entry.enabled});
        EXPECT_EQ(shown, c.entries) << c.what;
        // Without an import given, the two exchange entries say what is missing.
        for (const MenuEntry &entry : menu.entries()) {
            if (entry.value == "import")
                EXPECT_EQ(entry.hint, "Reading a keyword file is not in this version yet");
            if (entry.value == "paste")
                EXPECT_EQ(entry.hint, "Pasting a table of keywords is not in this version yet");
        }
    }
}

TEST(WaysToAddMenu, CompactLeavesTheLabelOutAndTheHintNamesTheCountry)
{
    test::ThemedWindow window(false, false);
    TrackedApp app;
    app.markets = {"us", "de"};
    QString market = "us";
    WaysToAddInputs inputs;
    inputs.app = [app] { return std::optional<TrackedApp>(app); };
    inputs.marketCode = [&market] { return market; };
    WaysToAddMenu wide(inputs, false, window.widget());
    WaysToAddMenu compact(inputs, true, window.widget());
    EXPECT_EQ(wide.label(), "Find keywords");
    EXPECT_EQ(compact.label(), "");
    EXPECT_LT(compact.sizeHint().width(), wide.sizeHint().width());
    EXPECT_EQ(compact.look().hint, "Ways to add keywords for United States");
    market = "de";
    compact.refreshHint();
    EXPECT_EQ(compact.look().hint, "Ways to add keywords for Germany");
}

TEST(WaysToAddPage, MenuEntriesQueueTheRealBringsAndFinds)
{
    AddingWorld p;
    p.setSmartAi(true);
    const TrackedApp app = p.w.addApp("a", {"us", "gb", "de"});
    p.w.track("a", "us", {"chess", "checkers"});
    p.w.track("a", "de", {"schach"});
    ASSERT_TRUE(p.open(app));
    p.selectMarket("us");
    ASSERT_EQ(p.keywords()->layoutShown(), KeywordsPage::Layout::full);

    // From Germany into the United States: one bring, its row off while it is on its way.
    p.pickWay("de");
    ASSERT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 1);
    TaskRecord bring = p.tasksOf(ETaskKind::bringKeywords).first();
    EXPECT_EQ(bring.fromMarket, std::optional<QString>("de"));
    EXPECT_EQ(bring.markets, QStringList({"us"}));
    EXPECT_EQ(bring.appId, "a");
    ASSERT_TRUE(test::spinUntil([&] { return p.controller->keywordTasks.value().size() == 1; }));
    p.click(p.keywords()->waysToAddMenu());
    ASSERT_TRUE(test::spinUntil([&] { return p.menuRow("de") != nullptr; }));
    EXPECT_FALSE(p.menuRow("de")->entry().enabled);
    // Every line shows whole, the spread's long one too.
    for (MenuEntryRow *row : MenuLayer::openIn(p.window.widget())->body()->rows())
        EXPECT_GE(row->width(), row->sizeHint().width()) << row->entry().text.toStdString();
    // The icons: in the secondary text colour on a line that can be picked, muted on one that
    // cannot (the darkest pixel of the icon's box, drawn over the light menu).
    const auto darkestIconPixel = [](MenuEntryRow *row) {
        const QImage image = row->grab().toImage();
        const double scale = image.devicePixelRatio();
        QRgb darkest = qRgb(255, 255, 255);
        for (int y = int((row->height() / 2 - 8) * scale); y < int((row->height() / 2 + 8) * scale); ++y)
            for (int x = int(14 * scale); x < int(36 * scale); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qGray(pixel) < qGray(darkest))
                    darkest = pixel;
            }
        return darkest;
    };
    EXPECT_TRUE(
        test::nearColour(darkestIconPixel(p.menuRow("find")), paletteTextSecondary(p.menuRow("find")).rgb(), 12))
        << test::colourText(darkestIconPixel(p.menuRow("find"))).toStdString();
    EXPECT_TRUE(
        test::nearColour(darkestIconPixel(p.menuRow("import")), paletteTextSecondary(p.menuRow("import")).rgb(), 12))
        << test::colourText(darkestIconPixel(p.menuRow("import"))).toStdString();
    p.click(p.menuRow("de")); // off: nothing more is queued
    EXPECT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 1);
    QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);

    // The spread: the United States' keywords into the one market without any.
    p.pickWay("spread");
    ASSERT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 2);
    bring = p.tasksOf(ETaskKind::bringKeywords).last();
    EXPECT_EQ(bring.fromMarket, std::optional<QString>("us"));
    EXPECT_EQ(bring.markets, QStringList({"gb"}));

    // The exchange entries: without a file chooser "From a file…" asks nothing, and an empty
    // clipboard says there is nothing to paste; neither opens a dialog.
    QGuiApplication::clipboard()->clear();
    for (const QString value : {"import", "paste"}) {
        p.pickWay(value);
        EXPECT_EQ(DialogLayer::openIn(p.window.widget()), nullptr) << value.toStdString();
        QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);
    }
    ASSERT_EQ(p.notices.size(), 1);
    EXPECT_EQ(p.notices.front().text, "There is nothing to import in the file.");
    p.notices.clear();

    // Find: the dialog offers the three markets with the current one ticked; Germany is
    // ticked too, a steer text typed, and the find queued for both with it.
    p.pickWay("find");
    FindKeywordsDialogBody *body = p.openDialogBody<FindKeywordsDialogBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->options().appMarkets, QStringList({"us", "gb", "de"}));
    EXPECT_EQ(body->marketList()->chosen(), QStringList({"us"}));
    p.click(body->detailsToggle());
    ASSERT_TRUE(body->detailsOpen());
    p.click(body->marketList()->boxOf("de"));
    EXPECT_EQ(body->marketList()->chosen(), QStringList({"us", "de"}));
    QLineEdit *steer = body->findOptions()->steerField();
    ASSERT_NE(steer, nullptr);
    steer->setFocus();
    QTest::keyClicks(steer, "offline");
    p.clickDialogButton("confirmButton");
    ASSERT_TRUE(test::spinUntil([&] { return !p.tasksOf(ETaskKind::findKeywords).isEmpty(); }));
    const TaskRecord find = p.tasksOf(ETaskKind::findKeywords).first();
    EXPECT_EQ(find.markets, QStringList({"us", "de"}));
    ASSERT_TRUE(test::spinUntil([&] { return p.jobs->finds.size() == 1; }));
    EXPECT_EQ(p.jobs->finds.first().options.seedText, "offline");
    EXPECT_EQ(DialogLayer::openIn(p.window.widget()), nullptr);

    // "Several": only the market no find covers is offered, and preselected (it has none).
    ASSERT_TRUE(test::spinUntil([&] { return hasFindTaskFor(p.controller->keywordTasks.value(), "de"); }));
    p.pickWay("findMany");
    body = p.openDialogBody<FindKeywordsDialogBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->options().appMarkets, QStringList({"gb"}));
    EXPECT_EQ(body->marketList()->chosen(), QStringList({"gb"}));
    p.clickDialogButton("closeButton");
    EXPECT_EQ(p.tasksOf(ETaskKind::findKeywords).size(), 1); // closed: nothing queued
    EXPECT_TRUE(p.notices.isEmpty());
}

TEST(WaysToAddPage, WithoutAnAiABringKeepsToOneLanguageAndAFindAsksFirst)
{
    AddingWorld p;
    p.setSmartAi(false);
    const TrackedApp app = p.w.addApp("a", {"us", "gb", "de"});
    p.w.track("a", "us", {"chess"});
    p.w.track("a", "gb", {"chess clock"});
    p.w.track("a", "de", {"schach"});
    ASSERT_TRUE(p.open(app));
    p.selectMarket("us");

    // German into English needs an AI: the notice, and nothing queued.
    p.pickWay("de");
    ASSERT_FALSE(p.notices.isEmpty());
    EXPECT_EQ(p.notices.last().text, "Choose an AI in the settings to bring keywords into another language");
    EXPECT_TRUE(p.tasksOf(ETaskKind::bringKeywords).isEmpty());
    // English into English goes.
    p.pickWay("gb");
    ASSERT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 1);
    EXPECT_EQ(p.tasksOf(ETaskKind::bringKeywords).first().fromMarket, std::optional<QString>("gb"));

    // A find without an AI asks first; dismissed, the find dialog stays and nothing is queued.
    p.pickWay("find");
    ASSERT_NE(p.openDialogBody<FindKeywordsDialogBody>(), nullptr);
    p.clickDialogButton("confirmButton");
    NoAiDialog *question = p.openDialogBody<NoAiDialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(question->text().isEmpty());
    QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(test::spinUntil([&] { return p.openDialogBody<FindKeywordsDialogBody>() != nullptr; }));
    EXPECT_TRUE(p.tasksOf(ETaskKind::findKeywords).isEmpty());
}

TEST(WaysToAddPage, TheEmptyStatesFindBringAndStop)
{
    AddingWorld p;
    p.setSmartAi(true);
    const TrackedApp app = p.w.addApp("a", {"us", "de"});
    ASSERT_TRUE(p.open(app));
    KeywordsPage *page = p.keywords();
    ASSERT_EQ(page->layoutShown(), KeywordsPage::Layout::empty);
    ASSERT_TRUE(p.controller->allMarkets.value());
    const auto title = [&] {
        auto *state = qobject_cast<EmptyState *>(page->emptyState());
        return state ? state->titleLabel()->property("plainText").toString() : QString();
    };
    // The empty line holds the ways-to-add menu beside the add line, with its label.
    ASSERT_NE(page->waysToAddMenu(), nullptr);
    EXPECT_FALSE(page->waysToAddMenu()->isCompact());

    // No keyword anywhere: a find for both markets, all of them preselected.
    ASSERT_NE(page->emptyActions(), nullptr);
    auto *find = qobject_cast<PagePill *>(page->emptyActions()->findButton());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->label(), "Find keywords for all countries");
    EXPECT_EQ(page->emptyActions()->stopButton(), nullptr);
    p.click(find);
    FindKeywordsDialogBody *body = p.openDialogBody<FindKeywordsDialogBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->marketList()->chosen(), QStringList({"us", "de"}));
    p.clickDialogButton("confirmButton");
    ASSERT_TRUE(test::spinUntil([&] { return !p.tasksOf(ETaskKind::findKeywords).isEmpty(); }));
    EXPECT_EQ(p.tasksOf(ETaskKind::findKeywords).first().markets, QStringList({"us", "de"}));

    // Looking: Stop, which stops the find in the queue, and the page says no keywords again.
    ASSERT_TRUE(test::spinUntil([&] { return title() == "Looking for keywords…"; }));
    ASSERT_NE(page->emptyActions()->stopButton(), nullptr);
    EXPECT_EQ(page->emptyActions()->findButton(), nullptr);
    p.click(page->emptyActions()->stopButton());
    ASSERT_TRUE(test::spinUntil([&] { return !p.tasksOf(ETaskKind::findKeywords).first().isActive(); }));
    ASSERT_TRUE(test::spinUntil([&] { return title() == "No keywords yet"; }));
    ASSERT_NE(page->emptyActions()->findButton(), nullptr);

    // Germany without keywords while the United States has some: its find, and a bring.
    p.w.track("a", "us", {"chess", "checkers"});
    ASSERT_TRUE(p.settle());
    p.selectMarket("de");
    ASSERT_TRUE(test::spinUntil([&] { return title() == "No keywords in Germany yet"; }));
    find = qobject_cast<PagePill *>(page->emptyActions()->findButton());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->label(), "Find keywords for Germany");
    EXPECT_TRUE(find->isEnabled());
    PagePill *bringMenu = page->emptyActions()->bringButton();
    ASSERT_NE(bringMenu, nullptr);
    EXPECT_EQ(bringMenu->label(), "Bring from another country");
    EXPECT_EQ(bringMenu->look().hint, "Bring the keywords of another country");
    // The buttons stand in the middle under the title, however they wrap (once the new
    // state is laid out, which a busy machine may leave for a later turn).
    {
        auto *state = qobject_cast<EmptyState *>(page->emptyState());
        QRect buttons;
        QPoint titleCentre;
        const auto placed = [&] {
            buttons = QRect(find->mapTo(page, QPoint(0, 0)), find->size())
                          .united(QRect(bringMenu->mapTo(page, QPoint(0, 0)), bringMenu->size()));
            titleCentre = state->titleLabel()->mapTo(page, state->titleLabel()->rect().center());
            return std::abs(buttons.center().x() - titleCentre.x()) <= 2 && buttons.top() > titleCentre.y();
        };
        EXPECT_TRUE(test::spinUntil(placed))
            << "buttons " << buttons.center().x() << "," << buttons.top() << " under the title's centre "
            << titleCentre.x() << "," << titleCentre.y();
    }
    p.click(bringMenu);
    ASSERT_TRUE(test::spinUntil([&] { return p.menuRow("us") != nullptr; }));
    EXPECT_EQ(p.menuRow("us")->entry().text, us + "  United States · 2");
    p.click(p.menuRow("us"));
    ASSERT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 1);
    EXPECT_EQ(p.tasksOf(ETaskKind::bringKeywords).first().fromMarket, std::optional<QString>("us"));
    EXPECT_EQ(p.tasksOf(ETaskKind::bringKeywords).first().markets, QStringList({"de"}));
    // The bring on its way: the United States is listed off.
    ASSERT_TRUE(test::spinUntil([&] {
        return page->emptyActions() && page->emptyActions()->bringButton() &&
            hasBringTaskFor(p.controller->keywordTasks.value(), "us", "de");
    }));
    // The bring's task moving on may build the empty line again and take an open menu
    // with it: as a user would, open the menu again while none is open.
    ASSERT_TRUE(test::spinUntil([&] {
        if (p.menuRow("us") != nullptr)
            return true;
        PagePill *bring = page->emptyActions() ? page->emptyActions()->bringButton() : nullptr;
        if (bring && !MenuLayer::openIn(p.window.widget()))
            test::clickCentre(bring);
        return false;
    }));
    EXPECT_FALSE(p.menuRow("us")->entry().enabled);
    QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);

    // A find for Germany: its button turns off and says it is looking.
    p.click(page->emptyActions()->findButton());
    body = p.openDialogBody<FindKeywordsDialogBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->marketList()->chosen(), QStringList({"de"}));
    p.clickDialogButton("confirmButton");
    ASSERT_TRUE(test::spinUntil([&] {
        auto *pill = page->emptyActions() ? qobject_cast<PagePill *>(page->emptyActions()->findButton()) : nullptr;
        return pill && !pill->isEnabled() && pill->label() == "Looking for keywords…";
    }));
}

TEST(WaysToAddPage, AnAppWithOneMarketFindsForItsCountry)
{
    AddingWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    ASSERT_TRUE(p.open(app));
    ASSERT_EQ(p.keywords()->layoutShown(), KeywordsPage::Layout::empty);
    auto *find = qobject_cast<PagePill *>(p.keywords()->emptyActions()->findButton());
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->label(), "Find keywords for United States");
    EXPECT_EQ(p.keywords()->emptyActions()->bringButton(), nullptr);
}

TEST(WaysToAddPage, ChooseCountriesTicksTheAppsOwnMarkets)
{
    AddingWorld p;
    const TrackedApp app = p.w.addApp("a", {"us", "gb", "de"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app));
    p.selectMarket("us");
    AddPopover *popover = p.keywords()->addPopover();
    p.click(popover->button());
    auto *line = qobject_cast<KeywordAddLine *>(popover->content());
    ASSERT_NE(line, nullptr);

    const auto choose = [&] {
        p.click(line->targetButton());
        ASSERT_TRUE(test::spinUntil([&] { return p.menuRow("choose") != nullptr; }));
        EXPECT_EQ(p.menuRow("choose")->entry().text, "Choose countries…");
        p.click(p.menuRow("choose"));
    };
    // Cancelled: the choice stays; the popover stays open under the dialog.
    choose();
    DialogLayer *layer = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (layer = DialogLayer::openIn(p.window.widget())) != nullptr; }));
    EXPECT_EQ(layer->dialog()->findChild<QLabel *>()->text(), "Add the keywords to");
    QList<QString> rows;
    for (MarketRow *row : layer->findChildren<MarketRow *>())
        rows.append(row->code());
    EXPECT_EQ(rows, QList<QString>({"us", "gb", "de"})); // the app's markets, not the store's
    EXPECT_TRUE(layer->findChild<MarketRow *>("row:us")->isTicked());
    EXPECT_TRUE(popover->isOpen());
    p.clickDialogButton("cancelButton");
    EXPECT_TRUE(popover->isOpen());
    EXPECT_EQ(line->targetMarkets(), QStringList({"us"}));

    // Germany ticked: both, in the app's order.
    choose();
    ASSERT_TRUE(test::spinUntil([&] { return (layer = DialogLayer::openIn(p.window.widget())) != nullptr; }));
    p.click(layer->findChild<MarketRow *>("row:de")->box());
    p.clickDialogButton("confirmButton");
    ASSERT_TRUE(test::spinUntil([&] { return line->targetMarkets() == QStringList({"us", "de"}); }));
    EXPECT_EQ(line->targetButton()->text(), "2 countries");
    EXPECT_TRUE(popover->isOpen());
}

TEST(WaysToAddPage, PickedRowsQueueTheirScanAndBring)
{
    AddingWorld p;
    p.setSmartAi(true);
    const TrackedApp app = p.w.addApp("a", {"us", "gb"});
    p.w.track("a", "us", {"chess", "checkers", "go"});
    ASSERT_TRUE(p.open(app));
    p.selectMarket("us");
    KeywordsPage *page = p.keywords();
    ASSERT_NE(page->table(), nullptr);
    const QList<KeywordTableLine *> lines = page->table()->lines();
    ASSERT_GE(lines.size(), 3);
    p.click(lines.at(0)->pickBox());
    p.click(lines.at(2)->pickBox());
    ASSERT_EQ(p.controller->keywords().pickedRows().size(), 2);
    const QStringList picked = p.controller->keywords().pickedRows();
    auto *footer = qobject_cast<KeywordsFooter *>(page->footer());
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return footer->pickedBar() && footer->pickedBar()->isVisible(); }));
    PickedKeywordsBar *bar = footer->pickedBar();
    ASSERT_TRUE(bar->actions().contains(KeywordRowAction::bring));

    // Scan: one scan of exactly the picked keywords.
    p.click(bar->actionButton(KeywordRowAction::scan));
    ASSERT_EQ(p.tasksOf(ETaskKind::scan).size(), 1);
    const TaskRecord scan = p.tasksOf(ETaskKind::scan).first();
    EXPECT_EQ(QSet<QString>(scan.keywordIds.begin(), scan.keywordIds.end()),
              QSet<QString>(picked.begin(), picked.end()));
    EXPECT_EQ(scan.markets, QStringList({"us"}));

    // Bring: the dialog lists the United Kingdom; ticked, one bring of the picked keywords.
    p.click(bar->actionButton(KeywordRowAction::bring));
    MarketCheckList *list = p.openDialogBody<MarketCheckList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->codes(), QStringList({"gb"}));
    if (!list->chosen().contains("gb"))
        p.click(list->boxOf("gb"));
    p.clickDialogButton("bringButton");
    ASSERT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 1);
    const TaskRecord bring = p.tasksOf(ETaskKind::bringKeywords).first();
    EXPECT_EQ(QSet<QString>(bring.keywordIds.begin(), bring.keywordIds.end()),
              QSet<QString>(picked.begin(), picked.end()));
    EXPECT_EQ(bring.markets, QStringList({"gb"}));

    // A row's own menu offers the bring too, and it opens the same dialog.
    KeywordTableLine *line = page->table()->lines().at(1); // the lines as they are now
    QTest::mouseClick(line, Qt::RightButton, {}, line->rect().center());
    const QVariant bringValue = QVariant::fromValue(int(KeywordRowAction::bring));
    ASSERT_TRUE(test::spinUntil([&] { return p.menuRow(bringValue) != nullptr; }));
    p.click(p.menuRow(bringValue));
    ASSERT_NE(p.openDialogBody<MarketCheckList>(), nullptr);
    p.clickDialogButton("cancelButton");
    EXPECT_EQ(p.tasksOf(ETaskKind::bringKeywords).size(), 1);
}

} // namespace

namespace {

TEST(WaysToAddPage, AnIdeasFindMoreChipFindsForAllItsMarkets)
{
    struct Case
    {
        EAppKind kind;
        bool chip;
    };
    for (const Case c : {Case{EAppKind::idea, true}, Case{EAppKind::mine, false}}) {
        AddingWorld p;
        const TrackedApp app = p.w.addApp("a", {"us", "de"}, c.kind);
        p.w.track("a", "us", {"chess"});
        ASSERT_TRUE(p.open(app));
        ASSERT_EQ(p.keywords()->layoutShown(), KeywordsPage::Layout::full);
        QWidget *chip = p.keywords()->findChild<QWidget *>("findMore");
        ASSERT_EQ(chip != nullptr, c.chip) << enumName(c.kind).toStdString();
        if (!chip)
            continue;
        p.click(chip);
        FindKeywordsDialogBody *body = p.openDialogBody<FindKeywordsDialogBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->options().isIdea);
        EXPECT_EQ(body->marketList()->chosen(), QStringList({"us", "de"}));
    }
}

} // namespace

namespace {

TEST(WaysToAddPage, ACompactToolbarShowsTheMenuWithoutItsLabel)
{
    AddingWorld p;
    const TrackedApp app = p.w.addApp("a", {"us", "de"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app));
    KeywordsPage *page = p.keywords();
    struct Width
    {
        int toolbar;
        bool compact;
    };
    for (const Width &c : {Width{899, true}, Width{900, false}, Width{899, true}}) {
        p.window.widget()->resize(c.toolbar + 32, p.window.widget()->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(page->toolbar()->width(), c.toolbar);
        WaysToAddMenu *menu = page->waysToAddMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->isCompact(), c.compact) << c.toolbar;
        EXPECT_EQ(menu->label(), c.compact ? QString() : QString("Find keywords")) << c.toolbar;
        // It stands between the filters button and Add, inside the toolbar.
        const QRect box = menu->geometry();
        EXPECT_GT(box.left(), page->filtersButton()->geometry().right()) << c.toolbar;
        EXPECT_LT(box.right(), page->addPopover()->geometry().left()) << c.toolbar;
        EXPECT_GE(page->searchField()->width(), 160) << c.toolbar;
    }
}

} // namespace

namespace {

TEST(WaysToAddPage, TheStoresSuggestionsAreOfferedWhenASourceServesThem)
{
    AddingWorld p;
    const TrackedApp app = p.w.addApp("a", {"us"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app));
    const QString file = p.w.databaseFile();
    // No source of hints: no entry.
    p.controller->hintsReadable.set(false);
    p.click(p.keywords()->waysToAddMenu());
    ASSERT_TRUE(test::spinUntil([&] { return p.menuRow("find") != nullptr; }));
    EXPECT_EQ(p.menuRow("hints"), nullptr);
    QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);

    // A source serves them: the dialog asks it for what is typed, and the ticked one is added.
    p.controller->hintsReadable.set(true);
    p.pickWay("hints");
    StoreHintsPanel *panel = p.openDialogBody<StoreHintsPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->marketCode(), "us");
    QTest::keyClicks(panel->field(), "chess");
    ASSERT_TRUE(test::spinUntil([&] {
        p.window.advance(600);
        p.w.clock->advance(600ms);
        return panel->hints().has_value();
    }));
    EXPECT_EQ(*panel->hints(), QStringList({"chess clock", "chess openings"}));
    p.click(panel->hintBoxes().at(1));
    p.clickDialogButton("addButton");
    ASSERT_TRUE(test::spinUntil([&] { return !p.notices.isEmpty(); }));
    EXPECT_EQ(test::sqliteOf(file, "SELECT phrase FROM d_b_keyword_items WHERE phrase <> 'chess'"), "chess openings");
}

} // namespace

namespace {

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace

TEST(WaysToAddPage, AHostilePastedTableIsToldAndTheWindowLivesOn)
{
    AddingWorld p;
    const TrackedApp app = p.w.addApp("a", {"us", "de"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app));
    const QByteArray stored = sha256Of(p.w.databaseFile());
    const QString jsonRefusal = QStringLiteral("This JSON is neither an export of this app nor a list of phrases.");
    struct Case
    {
        QString label;
        QString text;
        QString told;
    };
    std::vector<Case> cases;
    for (const int depth : test::hostileDepths) {
        if (depth <= maxJsonDepth)
            continue; // within the bound the document is read, and a dialog opens
        cases.push_back({QStringLiteral("a note %1 deep").arg(depth),
                         QString::fromLatin1(R"({"format":"quorvel-export","version":1,"keywords":[{"keyword":"x",)"
                                             R"("market":"us","note":)" +
                                             test::nestedObjects(depth - 3) + "}]}"),
                         jsonRefusal});
        cases.push_back({QStringLiteral("a row %1 deep").arg(depth),
                         QString::fromLatin1("[\"chess\"," + test::nestedArrays(depth - 1) + "]"), jsonRefusal});
    }
    // Two bytes a character in UTF-8: more than a keyword list may take.
    cases.push_back({QStringLiteral("a table too large"), QString(40'000'000, QChar(0x044F)),
                     QStringLiteral("The list takes 76.3 MiB: a keyword list may take at most 64.0 MiB.")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        QGuiApplication::clipboard()->setText(c.text);
        const test::PeakMemoryProbe memory;
        ASSERT_TRUE(memory.isReady());
        p.notices.clear();
        p.pickWay("paste");
        ASSERT_TRUE(test::spinUntil([&] { return !p.notices.isEmpty(); }));
        EXPECT_EQ(p.notices.front().text, c.told);
        EXPECT_EQ(DialogLayer::openIn(p.window.widget()), nullptr);
#if !defined(__SANITIZE_ADDRESS__)
        // Beyond the clipboard's own copy of the text, which the large case holds itself.
        EXPECT_LT(memory.growthKiB(), 64 * 1024 + c.text.size() * 2 / 1024);
#endif
        QTest::keyClick(p.window.widget()->windowHandle(), Qt::Key_Escape);
    }
    QGuiApplication::clipboard()->clear();
    // The window still answers: the menu opens again.
    p.click(p.keywords()->waysToAddMenu());
    EXPECT_TRUE(test::spinUntil([&] { return p.menuRow(QStringLiteral("paste")) != nullptr; }));
    EXPECT_EQ(sha256Of(p.w.databaseFile()), stored);
}
