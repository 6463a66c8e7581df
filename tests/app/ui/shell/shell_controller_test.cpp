#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/ui/shell/shell_controller.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TrackedApp appAt(const QString &id, qint64 order, std::optional<QString> folder = std::nullopt,
                 EAppKind kind = EAppKind::mine)
{
    TrackedApp a;
    a.id = id;
    a.storeId = QStringLiteral("com.") + id;
    a.store = EStore::appStore;
    a.name = QStringLiteral("App ") + id;
    a.kind = kind;
    a.folderId = folder;
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100);
    a.order = order;
    return a;
}

struct Fixture
{
    ScopedHome home;
    QString dbPath = home.filePath(QStringLiteral("db.sqlite"));
    QString prefsPath = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    // Declared before the database, so it outlives the jobs waiting on it.
    QSemaphore databaseHeld;
    int heldJobs = 0;
    LocalDatabase db{dbPath};
    AppsRepository apps{db};
    FoldersRepository folders{db};
    TaskQueue queue;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<PreferencesAccess> preferences;
    KeywordFocusHolder pending;
    ScreenContextHolder screen;
    NoticeService notices;
    std::vector<Notice> shown;
    StatementLog statements;
    std::unique_ptr<ShellController> shell;

    Fixture()
    {
        QObject::connect(&notices, &NoticeService::noticeRequested, [this](const Notice &n) { shown.push_back(n); });
        statements.attach(db);
    }
    ~Fixture() { releaseDatabase(); }

    // The file as the store writes it: each key with its type and value.
    void seedPreferences(const QJsonObject &values)
    {
        QJsonObject typed;
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QString type = it->isBool() ? "bool" : it->isDouble() ? "real" : "text";
            typed.insert(it.key(), QJsonObject{{"type", type}, {"value", *it}});
        }
        QFile file(prefsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(typed).toJson());
    }

    // The database thread waits until the test asks for the load, so the first load can never
    // end before the checks a test makes while it runs, however busy the machine.
    ShellController &start()
    {
        ++heldJobs;
        db.run([this](SqliteSession &) { databaseHeld.acquire(); });
        store = std::make_shared<PreferenceStore>(PreferenceStore::load(prefsPath));
        preferences = std::make_shared<PreferencesAccess>(store);
        shell = std::make_unique<ShellController>(
            ShellServices{&apps, &folders, &queue, preferences.get(), &pending, &screen, &notices});
        return *shell;
    }

    void releaseDatabase()
    {
        databaseHeld.release(heldJobs);
        heldJobs = 0;
    }

    bool loaded()
    {
        releaseDatabase();
        return spinUntil([this] { return !shell->loading.value() && !shell->reloadPending(); });
    }

    void add(const TrackedApp &app)
    {
        releaseDatabase();
        await(apps.addApp(app));
    }

    int folderReads() const
    {
        int reads = 0;
        for (const auto &sql : statements.statements())
            if (sql.startsWith(QStringLiteral("SELECT")) && sql.contains(QStringLiteral("d_b_folder_items")))
                ++reads;
        return reads;
    }

    QByteArray prefsBytes() const
    {
        QFile file(prefsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void settle()
    {
        spinUntil([] { return false; }, std::chrono::milliseconds(50));
    }
};

} // namespace

TEST(ShellController, StartsFromThePreferencesAndOpensTheFirstAppWhenTheStoredOneIsGone)
{
    Fixture f;
    const auto folded = await(f.folders.createFolder(QStringLiteral("Folded")));
    await(f.folders.saveFolderInRepository({folded.id, folded.name, folded.order, true}));
    f.add(appAt("hidden", 0, folded.id));
    f.add(appAt("second", 1));
    f.add(appAt("first", 0));
    f.seedPreferences({{"openApp", "gone"}, {"sidebarFolded", true}, {"sidebarWidth", 312.5}, {"unrelated", "kept"}});
    auto &shell = f.start();
    EXPECT_TRUE(shell.loading.value());
    EXPECT_EQ(shell.openAppId.value(), QStringLiteral("gone"));
    EXPECT_EQ(shell.recentAppIds.value(), QStringList{"gone"});
    EXPECT_TRUE(shell.sidebarFolded.value());
    EXPECT_EQ(shell.sidebarWidth.value(), 312.5);
    ASSERT_TRUE(f.loaded());
    // The app in the folded folder is passed over; "gone" leaves the recent list.
    EXPECT_EQ(shell.openAppId.value(), QStringLiteral("first"));
    EXPECT_EQ(shell.recentAppIds.value(), QStringList{"first"});
    EXPECT_EQ(f.store->textValue("openApp"), QStringLiteral("first"));
    EXPECT_EQ(f.screen.context().value().appName, QStringLiteral("App first"));
    EXPECT_EQ(shell.apps.value().size(), 3u);
    EXPECT_EQ(shell.folders.value().size(), 1u);

    // Deleted elsewhere: the change event reloads and the next first app opens.
    await(f.apps.deleteApp(appAt("first", 0)));
    ASSERT_TRUE(spinUntil([&] { return shell.openAppId.value() == QStringLiteral("second"); }));
    EXPECT_EQ(shell.recentAppIds.value(), QStringList{"second"});

    // With no app left at all, none is open and the key is gone.
    await(f.apps.deleteApp(appAt("second", 1)));
    await(f.apps.deleteApp(appAt("hidden", 0, folded.id)));
    ASSERT_TRUE(spinUntil([&] { return !shell.openAppId.value(); }));
    EXPECT_FALSE(f.store->contains("openApp"));
    EXPECT_EQ(f.screen.context().value(), ScreenContext{});
}

TEST(ShellController, StoredWidthsOutOfReasonAreNone)
{
    // Another type, a negative width.
    for (const QJsonValue &stored : {QJsonValue("wide"), QJsonValue(-40), QJsonValue(true)}) {
        Fixture f;
        f.seedPreferences({{"sidebarWidth", stored}, {"sidebarFolded", "yes"}});
        auto &shell = f.start();
        EXPECT_FALSE(shell.sidebarWidth.value()) << stored.toVariant().toString().toStdString();
        EXPECT_FALSE(shell.sidebarFolded.value());
        // The repositories outlive every load, as in the app.
        ASSERT_TRUE(f.loaded());
    }
}

// The apps and the folders are asked for together: once the database has answered, one
// turn of the loop fills the sidebar, with no second wait on the database.
TEST(ShellController, TheFirstLoadEndsInTheTurnAfterTheDatabaseAnswers)
{
    Fixture f;
    f.add(appAt("a", 0));
    f.add(appAt("b", 1));
    auto &shell = f.start();
    f.releaseDatabase();
    // The database runs its jobs in order: this one ends after every read sent before it.
    f.db.run([](SqliteSession &) {}).waitForFinished();
    EXPECT_TRUE(shell.loading.value());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell.loading.value());
    EXPECT_EQ(shell.apps.value().size(), 2u);
    EXPECT_EQ(shell.openAppId.value(), QStringLiteral("a"));
    EXPECT_EQ(f.folderReads(), 1);
}

TEST(ShellController, ABurstOfChangeEventsGivesOneReload)
{
    Fixture f;
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    const int before = f.folderReads();
    EXPECT_EQ(before, 1);
    // Ten events delivered in one turn of the loop.
    for (int i = 0; i < 10; ++i)
        emit f.apps.changed(AppChangeEvent{ChangeKind::updated, appAt(QString::number(i), i)});
    EXPECT_TRUE(shell.reloadPending());
    ASSERT_TRUE(f.loaded());
    f.settle();
    EXPECT_EQ(f.folderReads(), before + 1);
    // Events of a later turn give another.
    emit f.folders.changed(FolderChangeEvent{ChangeKind::added, {}});
    ASSERT_TRUE(spinUntil([&] { return f.folderReads() == before + 2; }));
}

TEST(ShellController, ARequestDuringTheFirstLoadIsHonouredAfterIt)
{
    Fixture f;
    f.add(appAt("a", 0));
    f.add(appAt("b", 1));
    auto &shell = f.start();
    // Before the load has read anything.
    f.pending.focus().set(KeywordFocus{QStringLiteral("b"), {QStringLiteral("run|us")}, QStringLiteral("run")});
    EXPECT_TRUE(shell.loading.value());
    EXPECT_NE(shell.openAppId.value(), QStringLiteral("b"));
    ASSERT_TRUE(f.loaded());
    EXPECT_EQ(shell.openAppId.value(), QStringLiteral("b"));
    // The request stays for the workspace.
    ASSERT_TRUE(f.pending.focus().value());
    EXPECT_EQ(f.pending.focus().value()->keys, QSet<QString>{"run|us"});

    // One for an app that is not there is cleared and opens nothing.
    f.pending.focus().set(KeywordFocus{QStringLiteral("removed"), {}, QString()});
    EXPECT_FALSE(f.pending.focus().value());
    EXPECT_EQ(shell.openAppId.value(), QStringLiteral("b"));
}

TEST(ShellController, OpeningKeepsFiveRecentAppsAndWritesOnlyWhatChanged)
{
    Fixture f;
    for (const char *id : {"a", "b", "c", "d", "e", "f"})
        f.add(appAt(QString::fromLatin1(id), 0));
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    for (const char *id : {"a", "b", "c", "d", "e", "f"})
        shell.openTrackedApp(QString::fromLatin1(id));
    EXPECT_EQ(shell.recentAppIds.value(), (QStringList{"b", "c", "d", "e", "f"}));
    shell.openTrackedApp(QStringLiteral("c"));
    EXPECT_EQ(shell.recentAppIds.value(), (QStringList{"b", "d", "e", "f", "c"}));
    EXPECT_EQ(f.screen.context().value().appId, QStringLiteral("c"));

    // The open app again: the file is not even rewritten.
    const QByteArray bytes = f.prefsBytes();
    const QDateTime written = QFileInfo(f.prefsPath).lastModified();
    QFile::setPermissions(f.prefsPath, QFileDevice::ReadOwner);
    shell.openTrackedApp(QStringLiteral("c"));
    f.settle();
    EXPECT_EQ(f.prefsBytes(), bytes);
    EXPECT_EQ(QFileInfo(f.prefsPath).lastModified(), written);
    EXPECT_TRUE(f.shown.empty());
    QFile::setPermissions(f.prefsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".openApp.value"), f.prefsPath});
    ASSERT_TRUE(jq.waitForFinished(10000));
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), "c");

    // An id that is not among the apps opens with the empty context.
    shell.openTrackedApp(QStringLiteral("nowhere"));
    EXPECT_EQ(shell.openAppId.value(), QStringLiteral("nowhere"));
    EXPECT_EQ(f.screen.context().value(), ScreenContext{});
    // None clears the id and the key; the recent list stays.
    shell.openTrackedApp(std::nullopt);
    EXPECT_FALSE(shell.openAppId.value());
    EXPECT_FALSE(f.store->contains("openApp"));
    EXPECT_EQ(shell.recentAppIds.value().last(), QStringLiteral("nowhere"));
}

TEST(ShellController, AFailedPreferenceWriteIsOneNoticeAndTheShownValueStays)
{
    Fixture f;
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    f.store->setWriter([](const QString &, const QByteArray &) { return std::optional<QString>("disk full"); });
    shell.setSidebarFolded(true);
    EXPECT_TRUE(shell.sidebarFolded.value());
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::error);
    EXPECT_TRUE(f.shown[0].text.contains("disk full")) << f.shown[0].text.toStdString();
    EXPECT_FALSE(f.store->contains("sidebarFolded"));
    f.store->setWriter(&PreferenceStore::writeWithSaveFile);
    shell.setSidebarWidth(301.0);
    EXPECT_EQ(f.store->realValue("sidebarWidth"), 301.0);
    shell.setSidebarWidth(std::nullopt);
    EXPECT_FALSE(f.store->contains("sidebarWidth"));
    EXPECT_EQ(f.shown.size(), 1u);
}

TEST(ShellController, AFailedSaveShowsOneNoticeAndBringsBackTheStoredOrder)
{
    Fixture f;
    const auto folder = await(f.folders.createFolder(QStringLiteral("F")));
    f.add(appAt("a", 0));
    f.add(appAt("b", 1));
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    const auto stored = shell.apps.value();
    RawDatabase raw(f.dbPath);
    const SidebarRow onFolder = FolderRow{folder, 0};
    auto dropA = shell.dropChangesOnRow(SidebarItem{appAt("a", 0)}, onFolder, false);
    // Shown at once, before the save.
    EXPECT_EQ(shell.apps.value().front().folderId, folder.id);
    await(std::move(dropA));
    // a went into the folder (b moved up); now b, refused by a trigger.
    ASSERT_TRUE(f.loaded());
    EXPECT_TRUE(f.shown.empty());
    raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items WHEN NEW.id = 'b' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto b = *std::find_if(shell.apps.value().begin(), shell.apps.value().end(),
                                 [](const TrackedApp &app) { return app.id == "b"; });
    auto dropB = shell.dropChangesOnRow(SidebarItem{b}, onFolder, false);
    EXPECT_EQ(appTreeOf(shell.sidebarState()).appsById.value("b").folderId, folder.id);
    await(std::move(dropB));
    ASSERT_TRUE(f.loaded());
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::error);
    EXPECT_TRUE(f.shown[0].text.contains("refused"));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT id || ':' || IFNULL(folder_id, '-') FROM d_b_app_items ORDER BY id")),
              (QStringList{"a:" + folder.id, "b:-"}));
    EXPECT_EQ(raw.column(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    // The reload shows the stored state again: b outside the folder.
    ASSERT_TRUE(spinUntil([&] {
        const auto tree = appTreeOf(shell.sidebarState());
        return !tree.appsById.value("b").folderId && tree.appsById.value("a").folderId == folder.id;
    }));
    EXPECT_NE(shell.apps.value(), stored);
}

// What the sidebar reads of a tree: each folder's apps, then each kind's, in their order,
// and every app as the tree holds it.
QStringList treeReading(const AppTree &tree)
{
    QStringList out;
    const auto group = [&](const QString &name, const AppGroupKey &key) {
        QStringList ids;
        for (const TrackedApp &app : tree.groups.value(key))
            ids << app.id + "/" + QString::number(app.order);
        out << name + ": " + ids.join(' ');
    };
    for (const FolderRecord &folder : tree.folders)
        group(folder.name, AppGroupKey::ofFolder(folder.id));
    for (const EAppKind kind : {EAppKind::mine, EAppKind::competitor, EAppKind::idea})
        group(QString::number(int(kind)), AppGroupKey::ofKind(kind));
    QStringList ids = tree.appsById.keys();
    ids.sort();
    for (const QString &id : ids) {
        const TrackedApp &app = tree.appsById.value(id);
        out << id + " in " + app.folderId.value_or("-") + " kind " + QString::number(int(app.kind)) + " at " +
                QString::number(app.order);
    }
    return out;
}

// A drop's tree is made from the tree before it, only its groups worked out again: it reads
// as the tree filled from the apps at once, and a tree someone still holds stays as it was.
TEST(ShellController, ADroppedAppsTreeReadsAsOneFilledAnew)
{
    Fixture f;
    const auto first = await(f.folders.createFolder(QStringLiteral("F")));
    const auto second = await(f.folders.createFolder(QStringLiteral("G")));
    f.add(appAt("f1", 0, first.id));
    f.add(appAt("f2", 1, first.id));
    f.add(appAt("f3", 2, first.id));
    f.add(appAt("g1", 0, second.id));
    f.add(appAt("m1", 0));
    f.add(appAt("m2", 1));
    f.add(appAt("c1", 0, std::nullopt, EAppKind::competitor));
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    const auto appRow = [&](const QString &id) {
        const AppTree &tree = shell.appTree();
        const TrackedApp app = tree.appsById.value(id);
        const AppGroupKey key = tree.groupOf(app);
        const std::vector<TrackedApp> &group = tree.groups.value(key);
        const auto at = std::find_if(group.begin(), group.end(), [&](const TrackedApp &a) { return a.id == id; });
        return SidebarRow{AppRow{app, key, qsizetype(at - group.begin())}};
    };
    struct Case
    {
        const char *what;
        QString dragged;
        std::function<SidebarRow()> onto;
        bool lowerHalf;
        bool treeHeld; // someone reads the tree before the drop past it
    };
    const Case cases[] = {
        {"into another folder", "f2",
         [&] {
             return SidebarRow{FolderRow{second, 1}};
         },
         false, false},
        {"after an app of its own folder", "f1", [&] { return appRow("f3"); }, true, false},
        {"out of its folder into the own apps", "g1",
         [&] {
             return SidebarRow{GroupRow{EAppKind::mine, 2}};
         },
         false, false},
        {"a competitor among own apps", "c1", [&] { return appRow("m2"); }, true, false},
        {"the last app out of a folder", "f2",
         [&] {
             return SidebarRow{FolderRow{first, 2}};
         },
         false, false},
        {"into a folder, the tree held", "m2",
         [&] {
             return SidebarRow{FolderRow{first, 2}};
         },
         false, true},
    };
    // The groups whose apps differ between two trees.
    const auto differingGroups = [](const AppTree &a, const AppTree &b) {
        QSet<QString> keys;
        for (const AppTree *tree : {&a, &b})
            for (auto it = tree->groups.begin(); it != tree->groups.end(); ++it)
                if (a.groups.value(it.key()) != b.groups.value(it.key()))
                    keys.insert(it.key().folderId.value_or(QString::number(int(*it.key().kind))));
        return keys;
    };
    for (const Case &c : cases) {
        const QStringList readBefore = treeReading(shell.appTree());
        const AppTree treeBefore = shell.appTree();
        const quint64 revisionBefore = shell.appTreeRevision();
        const std::shared_ptr<const AppTree> held = c.treeHeld ? shell.sharedAppTree() : nullptr;
        const SidebarRow onto = c.onto();
        const TrackedApp dragged = shell.appTree().appsById.value(c.dragged);
        // Read as the drop shows it, before the save and the reload after it.
        auto dropping = shell.dropChangesOnRow(SidebarItem{dragged}, onto, c.lowerHalf);
        const QStringList now = treeReading(shell.appTree());
        EXPECT_EQ(now, treeReading(fillAppTree(shell.apps.value(), shell.folders.value()))) << c.what;
        EXPECT_NE(now, readBefore) << c.what << ": the drop moved nothing";
        if (held)
            EXPECT_EQ(treeReading(*held), readBefore) << c.what;
        // The groups the shell names as changed are those whose apps differ; a tree filled
        // anew names none.
        EXPECT_NE(shell.appTreeRevision(), revisionBefore) << c.what;
        const auto changed = shell.appGroupsChangedSince(revisionBefore);
        if (held) {
            EXPECT_FALSE(changed.has_value()) << c.what;
        } else {
            ASSERT_TRUE(changed.has_value()) << c.what;
            QSet<QString> named;
            for (const AppGroupKey &key : *changed)
                named.insert(key.folderId.value_or(QString::number(int(*key.kind))));
            EXPECT_EQ(named, differingGroups(treeBefore, shell.appTree())) << c.what;
        }
        const quint64 shownRevision = shell.appTreeRevision();
        const int folderReads = f.folderReads();
        await(std::move(dropping));
        // The save's events bring a reload: the store gives back the same apps in its own
        // order, and the tree they show stays.
        ASSERT_TRUE(spinUntil([&] { return f.folderReads() > folderReads && !shell.reloadPending(); })) << c.what;
        EXPECT_EQ(shell.appTreeRevision(), shownRevision) << c.what;
        EXPECT_EQ(treeReading(shell.appTree()), now) << c.what;
    }
}

// Two drops back to back: the first save's change events start a reload whose read of the
// apps goes before the second save. What it read is older than what the sidebar shows: from
// the second drop on, the sidebar shows that drop's order only.
TEST(ShellController, AReloadReadBeforeTheNextDropsSaveDoesNotBringBackTheOlderOrder)
{
    // Declared before the database: its thread may call the observer until it ends.
    std::atomic<bool> armed = false;
    std::atomic<bool> reloadReading = false;
    QSemaphore readGoesOn;
    int events = 0;
    std::vector<std::string> shown;
    Fixture f;
    const auto resume = qScopeGuard([&] { readGoesOn.release(); });
    const auto folder = await(f.folders.createFolder(QStringLiteral("F")));
    f.add(appAt("a", 0));
    f.add(appAt("b", 1));
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    // Once armed, the next read of the apps waits until the test lets it go on.
    f.db.setStatementObserver([&](const QString &sql) {
        if (sql.startsWith(QStringLiteral("SELECT")) && sql.contains(QStringLiteral("d_b_app_items")) &&
            armed.exchange(false)) {
            reloadReading = true;
            readGoesOn.acquire();
        }
    });
    QObject::connect(&f.apps, &AppsRepository::changed, [&] { ++events; });
    const auto order = [&] {
        return treeReading(fillAppTree(shell.apps.value(), shell.folders.value())).join(" | ").toStdString();
    };

    // a into the folder: saved and read back, its change events still queued.
    await(shell.dropChangesOnRow(SidebarItem{appAt("a", 0)}, FolderRow{folder, 0}, false));
    const std::string firstOrder = order();
    armed = true;
    // The events start a reload, which reads the apps as the first drop stored them.
    ASSERT_TRUE(spinUntil([&] { return reloadReading.load(); }));
    EXPECT_GT(events, 0);

    // a back after b while that read waits: the second save goes after it.
    QObject::connect(&shell.apps, &SharedValueBase::changed, [&] { shown.push_back(order()); });
    auto second =
        shell.dropChangesOnRow(SidebarItem{shell.appTree().appsById.value("a")}, GroupRow{EAppKind::mine, 1}, false);
    const std::string secondOrder = order();
    ASSERT_NE(secondOrder, firstOrder);
    events = 0;
    readGoesOn.release();
    await(std::move(second));
    // The second save's events, and the reload they start, read back.
    ASSERT_TRUE(spinUntil([&] { return events > 0 && !shell.reloadPending(); }));
    EXPECT_EQ(order(), secondOrder);
    ASSERT_FALSE(shown.empty());
    for (const std::string &each : shown)
        EXPECT_EQ(each, secondOrder) << "an older order was shown after the second drop";
}

// A change in the sidebar shows at once and is saved in a later turn, after the window's
// paint. A controller that goes before that turn still sends the save.
TEST(ShellController, ADropShownJustBeforeTheControllerGoesIsStored)
{
    Fixture f;
    const auto folder = await(f.folders.createFolder(QStringLiteral("F")));
    f.add(appAt("a", 0));
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    auto dropping = shell.dropChangesOnRow(SidebarItem{appAt("a", 0)}, FolderRow{folder, 0}, false);
    EXPECT_EQ(shell.appTree().appsById.value("a").folderId, folder.id) << "the drop was not shown at once";
    f.shell.reset();
    const auto storedFolder = [&] {
        std::optional<QString> stored;
        for (const TrackedApp &app : await(f.apps.loadAllApps()))
            if (app.id == "a")
                stored = app.folderId;
        return stored;
    };
    ASSERT_TRUE(spinUntil([&] { return storedFolder() == folder.id; })) << "the drop's save was lost";
    await(std::move(dropping));
}

TEST(ShellController, FinishedTasksGiveTheirNotice)
{
    struct Case
    {
        const char *name;
        ETaskKind kind;
        ETaskState state;
        int count;
        int issues;
        bool automatic;
        std::optional<NoticeKind> shown;
        bool longTime;
    };
    const Case cases[] = {
        {"scan with nothing", ETaskKind::scan, ETaskState::done, 0, 0, false, NoticeKind::plain, false},
        {"scan with results", ETaskKind::scan, ETaskState::done, 3, 0, false, NoticeKind::success, false},
        {"charts with nothing", ETaskKind::charts, ETaskState::done, 0, 0, false, NoticeKind::plain, false},
        {"draft", ETaskKind::draftListing, ETaskState::done, 0, 0, false, NoticeKind::success, false},
        {"stopped", ETaskKind::scan, ETaskState::stopped, 4, 0, false, std::nullopt, false},
        {"quiet", ETaskKind::numbers, ETaskState::done, 4, 0, true, std::nullopt, false},
        {"failed", ETaskKind::meanings, ETaskState::failed, 0, 0, false, NoticeKind::error, true},
        {"with issues", ETaskKind::checkKeywords, ETaskState::done, 2, 1, false, NoticeKind::error, true},
    };
    Fixture f;
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    for (const auto &c : cases) {
        f.shown.clear();
        TaskRecord task;
        task.kind = c.kind;
        task.state = c.state;
        task.count = c.count;
        task.issues = c.issues;
        task.issue = QStringLiteral("the store was slow");
        task.total = 5;
        task.automatic = c.automatic;
        task.app = QStringLiteral("Tally");
        task.markets = {QStringLiteral("us")};
        if (c.state == ETaskState::failed)
            task.error = QStringLiteral("no model");
        shell.showTaskNotice(task);
        if (!c.shown) {
            EXPECT_TRUE(f.shown.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(f.shown.size(), 1u) << c.name;
        EXPECT_EQ(f.shown[0].kind, *c.shown) << c.name;
        EXPECT_EQ(f.shown[0].length, c.longTime ? NoticeLength::longTime : NoticeLength::shortTime) << c.name;
        EXPECT_TRUE(f.shown[0].text.startsWith(QStringLiteral("Tally"))) << f.shown[0].text.toStdString();
        EXPECT_TRUE(f.shown[0].text.contains(QStringLiteral(": "))) << c.name;
    }

    // Through the real queue: a finished scan with three results.
    f.shown.clear();
    f.queue.enqueueTask(ETaskKind::meanings, appAt("a", 0), [](TaskHandle) -> QCoro::Task<TaskOutcome> {
        TaskOutcome outcome;
        outcome.count = 3;
        co_return outcome;
    });
    ASSERT_TRUE(spinUntil([&] { return !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].kind, NoticeKind::success);
    EXPECT_TRUE(f.shown[0].text.endsWith(QStringLiteral(": Meanings written: 3"))) << f.shown[0].text.toStdString();
    ASSERT_TRUE(spinUntil([&] { return !shell.tasks.value().isEmpty(); }));
    EXPECT_FALSE(shell.appHasRunningTask(QStringLiteral("a")));
}

TEST(ShellController, DisposingStopsTheReloads)
{
    Fixture f;
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    const int reads = f.folderReads();
    emit f.apps.changed(AppChangeEvent{ChangeKind::updated, appAt("x", 0)});
    shell.dispose();
    f.settle();
    EXPECT_EQ(f.folderReads(), reads);
    EXPECT_FALSE(shell.reloadPending());
}

TEST(ShellController, StoresWithSourcesAndTheUnreadCardNotice)
{
    SourceRouteTable routes;
    routes[EStore::ruStore][DataKind::results] = {QStringLiteral("m"), QStringLiteral("2026-01-01")};
    routes[EStore::appStore] = {};
    routes[EStore::googlePlay][DataKind::cards] = {QStringLiteral("m"), QStringLiteral("2026-01-01")};
    EXPECT_EQ(storesWithSources(routes), (std::vector<EStore>{EStore::googlePlay, EStore::ruStore}));
    EXPECT_TRUE(storesWithSources({}).empty());

    Fixture f;
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    shell.warnCardUnread(appAt("a", 0), std::nullopt);
    EXPECT_TRUE(f.shown.empty());
    shell.warnCardUnread(appAt("a", 0), QStringLiteral("the store did not answer"));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0],
              (Notice{NoticeKind::error,
                      QStringLiteral("\u201cApp a\u201d is kept without its developer and genre: its card could not be "
                                     "read \u2014 the store did not answer"),
                      NoticeLength::longTime}));
}

TEST(ShellController, TheAiGatewaysMessagesShowAsLongNotices)
{
    Fixture f;
    AiGateway gateway([] { return AppSettings(); }, nullptr);
    f.store = std::make_shared<PreferenceStore>(PreferenceStore::load(f.prefsPath));
    f.preferences = std::make_shared<PreferencesAccess>(f.store);
    ShellServices services{&f.apps, &f.folders, &f.queue, f.preferences.get(), &f.pending, &f.screen, &f.notices};
    services.aiGateway = &gateway;
    f.shell = std::make_unique<ShellController>(services);
    ASSERT_TRUE(f.loaded());
    emit gateway.notice(QStringLiteral("The AI answered without its tools"));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0],
              (Notice{NoticeKind::plain, QStringLiteral("The AI answered without its tools"), NoticeLength::longTime}));
    f.shell->dispose();
    emit gateway.notice(QStringLiteral("after"));
    EXPECT_EQ(f.shown.size(), 1u);
}

TEST(ShellController, AFolderDroppedAboveAnotherIsStoredInItsNewPlace)
{
    Fixture f;
    std::vector<FolderRecord> made;
    for (const char *name : {"A", "B", "C"})
        made.push_back(await(f.folders.createFolder(QString::fromLatin1(name))));
    auto &shell = f.start();
    ASSERT_TRUE(f.loaded());
    auto dropping = shell.dropChangesOnRow(SidebarItem{made[2]}, FolderRow{made[0], 0}, false);
    // Shown at once.
    EXPECT_EQ(appTreeOf(shell.sidebarState()).folders.front().id, made[2].id);
    await(std::move(dropping));
    RawDatabase raw(f.dbPath);
    EXPECT_EQ(raw.column(QStringLiteral("SELECT name FROM d_b_folder_items ORDER BY \"order\"")),
              (QStringList{"C", "A", "B"}));
    ASSERT_TRUE(f.loaded());
    EXPECT_TRUE(f.shown.empty());
    // Onto its own place: nothing to write.
    const auto before = raw.column(QStringLiteral("SELECT name || \"order\" FROM d_b_folder_items ORDER BY name"));
    auto again = shell.dropChangesOnRow(SidebarItem{appTreeOf(shell.sidebarState()).folders.front()},
                                        FolderRow{appTreeOf(shell.sidebarState()).folders.front(), 0}, true);
    await(std::move(again));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT name || \"order\" FROM d_b_folder_items ORDER BY name")), before);
}
