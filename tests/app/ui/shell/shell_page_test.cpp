// The shell page over the real controllers, a real database and preferences file: what
// the user sees and does with pointer and keys, and what a start over the same home brings
// back.
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/folded_rail.h"
#include "app/ui/shell/frame_settings.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/workspace_area.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace quorvel::test;

TrackedApp seededApp(int i, std::optional<QString> folder)
{
    TrackedApp a;
    a.id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
    a.storeId = QStringLiteral("com.example.app%1").arg(i);
    a.name = QStringLiteral("App %1").arg(i);
    a.developer = i == 7 ? QStringLiteral("ABC Games") : QStringLiteral("Studio %1").arg(i);
    a.kind = EAppKind::mine;
    a.folderId = std::move(folder);
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100 + i);
    a.order = i;
    return a;
}

} // namespace

namespace test {
// One home: a database and a preferences file that outlive the pages built over them.
struct Home
{
    ScopedHome home;
    QString prefsPath = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    AppsRepository apps{db};
    FoldersRepository folders{db};
    TaskQueue queue;

    // The database runs its work in order: once a last read is back, the reads a page
    // started have ended too, and their answers have reached their callers.
    ~Home()
    {
        await(apps.loadAllApps());
        await(folders.loadFolders());
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
    }

    // 20 apps in 5 folders of 4.
    void seed()
    {
        for (int f = 0; f < 5; ++f) {
            const FolderRecord folder = await(folders.createFolder(QStringLiteral("Folder %1").arg(f + 1)));
            for (int i = 0; i < 4; ++i)
                await(apps.addApp(seededApp(f * 4 + i + 1, folder.id)));
        }
    }

    QString jq(const QString &filter) const
    {
        QProcess process;
        process.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, prefsPath});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
};
} // namespace test

namespace {

// The page as the root builds it, over fresh controllers read from the home.
struct Session
{
    explicit Session(Home &home, bool glass = false)
        : window(true, glass)
        , store(std::make_shared<PreferenceStore>(PreferenceStore::load(home.prefsPath)))
        , preferences(store)
    {
        auto shell = std::make_shared<ShellController>(
            ShellServices{&home.apps, &home.folders, &home.queue, &preferences, &pending, &screen, &notices});
        auto chat = std::make_shared<ChatController>(ChatController::Services{&preferences, &screen, {}});
        auto *provider = new texts::TranslationProvider(window.widget());
        provider->setContentBuilder([&, shell, chat](const texts::Translations &) {
            page = ShellPage::build(ShellPageParts{shell, chat, &preferences, &notices, {}, {}});
            return page;
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }

    // The repositories outlive the page in the app; here the home goes right after, so the
    // reads the page started end first.
    ~Session()
    {
        if (page)
            spinUntil([this] { return !page->shell().reloadPending(); });
        spinUntil([] { return false; }, std::chrono::milliseconds(100));
    }

    bool show(int width)
    {
        if (!window.show(QSize(width, 900)))
            return false;
        window.widget()->activateWindow();
        return QTest::qWaitForWindowActive(window.widget()) &&
            spinUntil([this] { return !page->shell().loading.value() && !page->shell().reloadPending(); });
    }

    SidebarPanel *panel() const { return qobject_cast<SidebarPanel *>(page->sidebarPiece()); }
    WorkspaceArea *area() const { return qobject_cast<WorkspaceArea *>(page->workspacePiece()); }

    void clickApp(const QString &id)
    {
        QWidget *row = panel()->rowOf(QStringLiteral("app ") + id);
        ASSERT_NE(row, nullptr) << id.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        spinUntil([] { return false; }, std::chrono::milliseconds(20));
    }

    ThemedWindow window;
    std::shared_ptr<PreferenceStore> store;
    PreferencesAccess preferences;
    KeywordFocusHolder pending;
    ScreenContextHolder screen;
    NoticeService notices;
    ShellPage *page = nullptr;
};

TEST(ShellPage, OpeningSixAppsKeepsFivePagesAndTheRailShowsEveryApp)
{
    Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ASSERT_NE(session.panel(), nullptr);
    EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("app ")).size(), 20);
    saveShot(session.window.grab(), QStringLiteral("shell_page_1400"));

    for (const char *id : {"a01", "a02", "a03", "a04", "a05", "a06"})
        session.clickApp(QString::fromLatin1(id));
    EXPECT_EQ(session.area()->pageIds().size(), 5);
    EXPECT_EQ(session.area()->pageOf(QStringLiteral("a01")), nullptr);
    EXPECT_TRUE(session.area()->pageOf(QStringLiteral("a06"))->isVisible());
    auto *selected = qobject_cast<SidebarAppRow *>(session.panel()->rowOf(QStringLiteral("app a06")));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isSelected());
    EXPECT_FALSE(qobject_cast<SidebarAppRow *>(session.panel()->rowOf(QStringLiteral("app a05")))->isSelected());
    EXPECT_EQ(session.page->shell().openAppId.value(), QStringLiteral("a06"));
    EXPECT_EQ(home.jq(QStringLiteral(".openApp.value")), QStringLiteral("\"a06\""));

    // Folded: the 80-wide rail, 20 icons in 5 blocks.
    QTest::keyClick(session.window.widget(), Qt::Key_B, Qt::ControlModifier);
    auto *rail = qobject_cast<FoldedRail *>(session.page->sidebarPiece());
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->width(), 80);
    const auto blocks = rail->blocks();
    ASSERT_EQ(blocks.size(), 5);
    for (const auto &block : blocks)
        EXPECT_EQ(block.size(), 4);
    EXPECT_EQ(home.jq(QStringLiteral(".sidebarFolded.value")), QStringLiteral("true"));
    saveShot(session.window.grab(), QStringLiteral("shell_page_rail"));
    // Adding apps has no screens yet: the add button is off and says so.
    auto *add = rail->findChild<SquareIconButton *>(QStringLiteral("addMenu"));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->hasAction());
    ASSERT_NE(add->hint(), nullptr);
    EXPECT_EQ(add->hint()->text(), QStringLiteral("Adding apps is not in this version yet"));
    // A tile opens its app.
    RailTile *tile = blocks[2][1];
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    EXPECT_EQ(session.page->shell().openAppId.value(), QStringLiteral("a10"));
}

TEST(ShellPage, SearchFindsByDeveloperAndStoreIdAndEscapeClearsItFirst)
{
    Home home;
    home.seed();
    Session session(home);
    session.page->chat().panelOpen.set(true);
    ASSERT_TRUE(session.show(1200)); // the chat lies over the workspace
    SidebarSearchField *field = session.panel()->searchField();
    field->setFocus();
    struct SearchCase
    {
        QString typed;
        QStringList apps;
    };
    const SearchCase cases[] = {
        {"abc", {"app a07"}},
        {"ABC", {"app a07"}},
        {"com.example.app12", {"app a12"}},
        {".*", {}},
    };
    for (const SearchCase &c : cases) {
        field->clear();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("app ")), c.apps) << c.typed.toStdString();
    }
    EXPECT_EQ(session.panel()->noteText(), QStringLiteral("Nothing matches"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(session.page->shell().searchText.value().isEmpty());
    EXPECT_TRUE(session.page->chat().panelOpen.value());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(session.page->chat().panelOpen.value());
}

// Press on a row, move past the drag distance, move onto the target, release: the pointer
// as a person drives it (no system drag).
void dragRow(SidebarPanel *panel, const QString &from, const QString &onto, bool lowerHalf)
{
    SidebarList *list = panel->list();
    QWidget *source = panel->rowOf(from);
    ASSERT_NE(source, nullptr);
    const QPoint start = source->geometry().center();
    QTest::mousePress(list, Qt::LeftButton, {}, start);
    QTest::mouseMove(list, start + QPoint(0, 12));
    QWidget *target = panel->rowOf(onto);
    ASSERT_NE(target, nullptr) << onto.toStdString();
    const QRect box = target->geometry();
    const QPoint end(box.center().x(), lowerHalf ? box.bottom() - 3 : box.top() + 3);
    QTest::mouseMove(list, end);
    QTest::mouseRelease(list, Qt::LeftButton, {}, end);
}

QString sqlite(const QString &path, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {path, sql});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(ShellPage, DraggingAnAppRowOntoAFolderStoresItThere)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    const QString folder3 =
        sqlite(home.db.filePath(), QStringLiteral("SELECT id FROM d_b_folder_items WHERE name = 'Folder 3'"));
    ASSERT_FALSE(folder3.isEmpty());
    SidebarList *list = session.panel()->list();

    // While dragging, the mark shows "into" over the folder and the row stays at 40 %.
    QWidget *source = session.panel()->rowOf(QStringLiteral("app a02"));
    QTest::mousePress(list, Qt::LeftButton, {}, source->geometry().center());
    QTest::mouseMove(list, source->geometry().center() + QPoint(0, 12));
    EXPECT_TRUE(list->isDragging());
    EXPECT_EQ(session.page->shell().draggedApp.value()->id, QStringLiteral("a02"));
    QWidget *folderRow = session.panel()->rowOf(QStringLiteral("folder ") + folder3);
    QTest::mouseMove(list, folderRow->geometry().center());
    EXPECT_EQ(list->markedPosition(), TreeDropPosition::into);
    EXPECT_NE(session.panel()->rowOf(QStringLiteral("app a02"))->graphicsEffect(), nullptr);
    saveShot(session.window.grab(), QStringLiteral("shell_page_dragging"));
    QTest::mouseRelease(list, Qt::LeftButton, {}, folderRow->geometry().center());
    EXPECT_FALSE(session.page->shell().draggedApp.value().has_value());
    ASSERT_TRUE(spinUntil([&] {
        return sqlite(home.db.filePath(), QStringLiteral("SELECT folder_id FROM d_b_app_items WHERE id = 'a02'")) ==
            folder3;
    }));
    // At the end of folder 3 (after its four apps), and the list follows.
    EXPECT_EQ(sqlite(home.db.filePath(), QStringLiteral("SELECT \"order\" FROM d_b_app_items WHERE id = 'a02'")),
              QStringLiteral("4"));
    ASSERT_TRUE(spinUntil([&] {
        const QStringList keys = session.panel()->shownKeys();
        return keys.indexOf(QStringLiteral("app a02")) == keys.indexOf(QStringLiteral("app a12")) + 1;
    }));

    // Below the first row of folder 1: a02 goes back, second place.
    dragRow(session.panel(), QStringLiteral("app a02"), QStringLiteral("app a01"), true);
    ASSERT_TRUE(spinUntil([&] {
        return sqlite(home.db.filePath(),
                      QStringLiteral("SELECT id FROM d_b_app_items WHERE folder_id = (SELECT folder_id "
                                     "FROM d_b_app_items WHERE id = 'a01') ORDER BY \"order\""))
                   .split(QLatin1Char('\n')) == QStringList({"a01", "a02", "a03", "a04"});
    }));
    // A plain click opens the app; a drop where no mark shows changes nothing.
    session.clickApp(QStringLiteral("a09"));
    EXPECT_EQ(session.page->shell().openAppId.value(), QStringLiteral("a09"));
    const QString before =
        sqlite(home.db.filePath(), QStringLiteral("SELECT id, folder_id, \"order\" FROM d_b_app_items ORDER BY id"));
    dragRow(session.panel(), QStringLiteral("app a03"), QStringLiteral("app a03"), false);
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(
        sqlite(home.db.filePath(), QStringLiteral("SELECT id, folder_id, \"order\" FROM d_b_app_items ORDER BY id")),
        before);
    EXPECT_EQ(sqlite(home.db.filePath(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(ShellPage, RefusedSaveOfADropLeavesEveryRowAndShowsOneNotice)
{
    test::Home home;
    home.seed();
    // The database refuses every change of an app's place.
    sqlite(home.db.filePath(),
           QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items "
                          "BEGIN SELECT RAISE(ABORT, 'placements refused'); END;"));
    Session session(home);
    std::vector<Notice> notices;
    QObject::connect(&session.notices, &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.push_back(notice); });
    ASSERT_TRUE(session.show(1400));
    const QString query = QStringLiteral("SELECT id, folder_id, \"order\" FROM d_b_app_items ORDER BY id");
    const QString before = sqlite(home.db.filePath(), query);
    const QStringList shownBefore = session.panel()->shownKeys();
    dragRow(session.panel(), QStringLiteral("app a02"), QStringLiteral("app a16"), true);
    ASSERT_TRUE(spinUntil([&] { return !notices.empty() && session.panel()->shownKeys() == shownBefore; }));
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().kind, NoticeKind::error);
    EXPECT_TRUE(notices.front().text.contains(QStringLiteral("placements refused")))
        << notices.front().text.toStdString();
    EXPECT_EQ(sqlite(home.db.filePath(), query), before);
    EXPECT_EQ(sqlite(home.db.filePath(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST(ShellPage, DraggingAnIdeaShowsTheEmptyIdeasGroup)
{
    test::Home home;
    TrackedApp idea = seededApp(30, std::nullopt);
    idea.kind = EAppKind::idea;
    idea.id = QStringLiteral("idea");
    await(home.apps.addApp(seededApp(31, std::nullopt)));
    await(home.apps.addApp(idea));
    const FolderRecord folder = await(home.folders.createFolder(QStringLiteral("Later")));
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    // Move the only idea into the folder: no ideas outside folders are left.
    dragRow(session.panel(), QStringLiteral("app idea"), QStringLiteral("folder ") + folder.id, false);
    ASSERT_TRUE(spinUntil([&] { return !session.panel()->shownKeys().contains(QStringLiteral("group idea")); }));
    SidebarList *list = session.panel()->list();
    QWidget *row = session.panel()->rowOf(QStringLiteral("app idea"));
    ASSERT_NE(row, nullptr);
    QTest::mousePress(list, Qt::LeftButton, {}, row->geometry().center());
    QTest::mouseMove(list, row->geometry().center() + QPoint(0, 12));
    EXPECT_EQ(session.panel()->shownKeys().last(), QStringLiteral("group idea"));
    EXPECT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("group competitor")));
    QWidget *ideas = session.panel()->rowOf(QStringLiteral("group idea"));
    QTest::mouseMove(list, ideas->geometry().center());
    EXPECT_EQ(list->markedPosition(), TreeDropPosition::into);
    // Over the own apps' row nothing can take an idea: no mark.
    QWidget *own = session.panel()->rowOf(QStringLiteral("app a31"));
    QTest::mouseMove(list, own->geometry().center());
    EXPECT_FALSE(list->markedPosition().has_value());
    QTest::mouseRelease(list, Qt::LeftButton, {}, own->geometry().center());
    EXPECT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("group idea")));
}

// The empty group shown for the drag takes the drop, though it goes with the drag; an app
// stored after the list was shown is found by the search.
TEST(ShellPage, AnIdeaDroppedOnTheEmptyIdeasGroupLeavesItsFolder)
{
    test::Home home;
    const FolderRecord folder = await(home.folders.createFolder(QStringLiteral("Later")));
    TrackedApp idea = seededApp(30, folder.id);
    idea.kind = EAppKind::idea;
    idea.id = QStringLiteral("idea");
    await(home.apps.addApp(seededApp(31, std::nullopt)));
    await(home.apps.addApp(idea));
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ASSERT_FALSE(session.panel()->shownKeys().contains(QStringLiteral("group idea")));
    SidebarList *list = session.panel()->list();
    QWidget *row = session.panel()->rowOf(QStringLiteral("app idea"));
    ASSERT_NE(row, nullptr);
    QTest::mousePress(list, Qt::LeftButton, {}, row->geometry().center());
    QTest::mouseMove(list, row->geometry().center() + QPoint(0, 12));
    QWidget *ideas = session.panel()->rowOf(QStringLiteral("group idea"));
    ASSERT_NE(ideas, nullptr);
    QTest::mouseMove(list, ideas->geometry().center());
    ASSERT_EQ(list->markedKey(), QStringLiteral("group idea"));
    QTest::mouseRelease(list, Qt::LeftButton, {}, ideas->geometry().center());
    ASSERT_TRUE(spinUntil([&] {
        return sqlite(home.db.filePath(),
                      QStringLiteral("SELECT kind || ',' || IFNULL(folder_id, 'none') FROM d_b_app_items "
                                     "WHERE id = 'idea'")) == QStringLiteral("idea,none");
    }));
    ASSERT_TRUE(spinUntil([&] { return session.panel()->shownKeys().contains(QStringLiteral("group idea")); }));

    TrackedApp late = seededApp(40, std::nullopt);
    late.name = QStringLiteral("Zebra Late");
    await(home.apps.addApp(late));
    ASSERT_TRUE(spinUntil([&] { return session.panel()->shownKeys().contains(QStringLiteral("app a40")); }));
    session.panel()->searchField()->setFocus();
    QTest::keyClicks(session.panel()->searchField(), QStringLiteral("zebra"));
    EXPECT_EQ(session.panel()->shownKeys().filter(QStringLiteral("app ")), QStringList{QStringLiteral("app a40")});
}

// The list without a search is kept between searches; hiding a store or a search typed and
// cleared in between still shows what the values say.
TEST(ShellPage, TheRestingListFollowsHiddenStoresAndClearedSearches)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    ShellController &shell = session.page->shell();
    SidebarPanel *panel = session.panel();
    const QStringList all = panel->shownKeys();
    ASSERT_EQ(all.filter(QStringLiteral("app ")).size(), 20);
    struct Step
    {
        QString search;
        QSet<EStore> hidden;
        int apps;
        QString note;
    };
    const Step steps[] = {
        {"App 1", {}, 11, {}}, // 1, 10 to 19
        {"", {}, 20, {}},
        {"", {EStore::appStore}, 0, {}}, // the five folders stay, empty
        {"App 2", {EStore::appStore}, 0, "Nothing matches"},
        {"", {EStore::googlePlay}, 20, {}},
    };
    for (const Step &step : steps) {
        shell.hiddenStores.set(step.hidden);
        shell.searchText.set(step.search);
        EXPECT_EQ(panel->shownKeys().filter(QStringLiteral("app ")).size(), step.apps) << step.search.toStdString();
        EXPECT_EQ(panel->noteText(), step.note) << step.search.toStdString();
    }
    EXPECT_EQ(panel->shownKeys(), all);
}

TEST(ShellPage, PointerHeldAtTheLowerEdgeScrollsInStepsOf20)
{
    test::Home home;
    home.seed();
    Session session(home);
    ASSERT_TRUE(session.show(1400));
    SidebarList *list = session.panel()->list();
    auto *area = qobject_cast<QScrollArea *>(list->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_TRUE(spinUntil([bar] { return bar->maximum() > 100; })) << "20 apps should not fit";
    QWidget *source = session.panel()->rowOf(QStringLiteral("app a02"));
    QTest::mousePress(list, Qt::LeftButton, {}, source->geometry().center());
    QTest::mouseMove(list, source->geometry().center() + QPoint(0, 12));
    // The pointer 4 pixels above the visible bottom: its 48-square reaches 20 past it.
    const QPoint edge = list->mapFrom(area->viewport(), QPoint(100, area->viewport()->height() - 4));
    QTest::mouseMove(list, edge);
    EXPECT_EQ(bar->value(), 20);
    QList<int> steps;
    for (int i = 0; i < 5; ++i) {
        session.window.advance(SidebarList::scrollStepTime - 1);
        const int before = bar->value();
        session.window.advance(1);
        steps << bar->value() - before;
    }
    EXPECT_EQ(steps, (QList<int>{20, 20, 20, 20, 20}));
    // The mark follows the rows that pass under the still pointer.
    const auto marked = list->markedKey();
    session.window.advance(SidebarList::scrollStepTime);
    EXPECT_NE(list->markedKey(), marked);
    QTest::mouseRelease(list, Qt::LeftButton, {}, list->mapFrom(area->viewport(), QPoint(100, 300)));
    const int after = bar->value();
    session.window.advance(200);
    EXPECT_EQ(bar->value(), after); // no drag, no scrolling
}

TEST(ShellPage, StartedAgainOverTheSameHomeBringsBackAppWidthsFoldAndChat)
{
    Home home;
    home.seed();
    {
        Session first(home);
        ASSERT_TRUE(first.show(1400));
        first.clickApp(QStringLiteral("a03"));
        first.page->settings().setSidebarWidth(333);
        QTest::keyClick(first.window.widget(), Qt::Key_J, Qt::ControlModifier);
        first.page->settings().setChatWidth(400);
    }
    EXPECT_EQ(home.jq(QStringLiteral("[.openApp.value, .sidebarWidth.value, .chatOpen.value, .chatWidth.value]")),
              QStringLiteral("[\"a03\",333,true,400]"));
    Session second(home);
    ASSERT_TRUE(second.show(1400));
    EXPECT_EQ(second.page->shell().openAppId.value(), QStringLiteral("a03"));
    EXPECT_EQ(second.page->sidebarRegion()->width(), 333);
    ASSERT_NE(second.page->chatRegion(), nullptr);
    EXPECT_EQ(second.page->chatRegion()->width(), 400);
    EXPECT_TRUE(second.area()->pageOf(QStringLiteral("a03"))->isVisible());
    EXPECT_EQ(shellControllerOf(second.area()), &second.page->shell());
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

TEST(ShellRoute, MadeFromTheContainersControllersOrNotAtAll)
{
    test::Home home;
    home.seed();
    ServiceContainer container;
    EXPECT_EQ(makeShellRoute(container), nullptr); // nothing registered yet: the route stays empty

    auto store = std::make_shared<PreferenceStore>(PreferenceStore::load(home.prefsPath));
    container.add<PreferencesAccess>(std::make_shared<PreferencesAccess>(store));
    container.add<NoticeService>(std::make_shared<NoticeService>());
    container.add<KeywordFocusHolder>(std::make_shared<KeywordFocusHolder>());
    container.add<ScreenContextHolder>(std::make_shared<ScreenContextHolder>());
    container.registerFactory<ShellController>([&home](ServiceContainer &c) {
        return std::make_shared<ShellController>(ShellServices{
            &home.apps, &home.folders, &home.queue, &c.resolve<PreferencesAccess>(), &c.resolve<KeywordFocusHolder>(),
            &c.resolve<ScreenContextHolder>(), &c.resolve<NoticeService>()});
    });
    container.registerFactory<ChatController>([](ServiceContainer &c) {
        return std::make_shared<ChatController>(
            ChatController::Services{&c.resolve<PreferencesAccess>(), &c.resolve<ScreenContextHolder>(), {}});
    });
    test::ThemedWindow window(true, false);
    QWidget *route = makeShellRoute(container);
    ASSERT_NE(route, nullptr);
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(route);
    ASSERT_TRUE(window.show(QSize(1400, 900)));
    auto *page = route->findChild<ShellPage *>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(spinUntil([page] { return !page->shell().loading.value(); }));
    EXPECT_EQ(page->shell().apps.value().size(), 20u);
    EXPECT_EQ(shellControllerOf(page->workspacePiece()), &page->shell());
    EXPECT_EQ(page->sidebarRegion()->width(), 300);
}

} // namespace
} // namespace quorvel
