/*
 * Checks the folders repository, and the app order writes it works with, on a real SQLite file.
 * Changes go through the repositories, while many checks read the rows back with the sqlite3
 * program and so see what was committed to the file. Change events are gathered in two lists by
 * the fixture; tests wait for the events of their setup, and often clear the lists, before the
 * step they examine. Failures are provoked by triggers that abort a chosen write.
 */
#include "app/core/db/folders_repository.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Without a folder the app belongs to the group of its kind, and order is its place within that
// group.
TrackedApp appAt(const QString &id, qint64 order, std::optional<QString> folder, EAppKind kind)
{
    TrackedApp a;
    a.id = id;
    a.storeId = QStringLiteral("store-") + id;
    a.store = EStore::appStore;
    a.name = id;
    a.kind = kind;
    a.folderId = folder;
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100);
    a.order = order;
    return a;
}

// Members are built in this order and destroyed in reverse: the path lies inside home, the
// database needs the path and both repositories need the database. The connected lambdas capture
// this, so a Fixture must stay where it was built.
struct Fixture
{
    ScopedHome home;
    QString path = home.filePath(QStringLiteral("db.sqlite"));
    LocalDatabase db{path};
    AppsRepository apps{db};
    FoldersRepository folders{db};
    std::vector<AppChangeEvent> appEvents;
    std::vector<FolderChangeEvent> folderEvents;

    Fixture()
    {
        QObject::connect(&apps, &AppsRepository::changed, [this](const AppChangeEvent &e) { appEvents.push_back(e); });
        QObject::connect(&folders, &FoldersRepository::changed,
                         [this](const FolderChangeEvent &e) { folderEvents.push_back(e); });
    }

    void add(const TrackedApp &app) { await(apps.addApp(app)); }

    // The rows as the sqlite3 program reads them: "id|folder|order" by id.
    QStringList placements()
    {
        // In SQL, || gives NULL as soon as one part is NULL, so an app without a folder needs
        // IFNULL to show up at all. Such an app of kind mine at order 2 reads "own|-|2|mine".
        return sqliteCli(QStringLiteral("SELECT id || '|' || IFNULL(folder_id, '-') || '|' || \"order\" || '|' || kind "
                                        "FROM d_b_app_items ORDER BY id"));
    }

    QStringList sqliteCli(const QString &sql)
    {
        // A separate process has its own connection and sees only committed rows. The sqlite3
        // program must be on the PATH.
        QProcess cli;
        cli.start(QStringLiteral("sqlite3"), {path, sql});
        EXPECT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        // Skipping empty parts drops the one after the final newline and turns a query without
        // rows into an empty list.
        return QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void settle()
    {
        // The condition never holds, so the event loop runs for the whole 50 ms. That gives an
        // unwanted event time to show up before a test asserts that none came.
        spinUntil([] { return false; }, std::chrono::milliseconds(50));
    }
};

} // namespace

TEST(FoldersRepository, CreatedFoldersComeLastWithTheirNameTrimmed)
{
    Fixture f;
    const auto first = await(f.folders.createFolder(QStringLiteral("  Games \n")));
    EXPECT_EQ(first.name, "Games");
    EXPECT_EQ(first.order, 0);
    EXPECT_FALSE(first.folded);
    const auto second = await(f.folders.createFolder(QStringLiteral("Tools")));
    EXPECT_EQ(second.order, 1);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(await(f.folders.loadFolders()), (std::vector<FolderRecord>{first, second}));
    // Events may arrive only once the event loop runs, so their number is waited for rather than
    // read at once.
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 2; }));
    EXPECT_EQ(f.folderEvents[0], (FolderChangeEvent{ChangeKind::added, {first}}));
}

TEST(FoldersRepository, AnyNameReadsBackByteForByte)
{
    Fixture f;
    QString name;
    // None of the pieces holds white space, so the trimming in createFolder leaves the name as it
    // is.
    const QStringList pieces = {QStringLiteral("&"), QStringLiteral("<b>"), QStringLiteral("\u05e9\u05dc\u05d5\u05dd"),
                                QStringLiteral("\U0001F600"), QStringLiteral("%_.*'\"")};
    while (name.size() < 10000)
        name += pieces[name.size() % pieces.size()];
    name = name.left(10000);
    // A cut through a surrogate pair would leave a lone high surrogate, which has no UTF-8 form
    // and could not read back the same.
    if (name.back().isHighSurrogate())
        name.back() = QLatin1Char('x');
    const auto folder = await(f.folders.createFolder(name));
    // SQLite's hex() writes upper case digits, hence toUpper(). Comparing hex keeps the name's own
    // characters out of the program's text output.
    EXPECT_EQ(f.sqliteCli(QStringLiteral("SELECT hex(name) FROM d_b_folder_items")),
              QStringList{QString::fromLatin1(name.toUtf8().toHex().toUpper())});
    EXPECT_EQ(await(f.folders.loadFolders()).front().name, name);
    EXPECT_EQ(folder.name, name);
}

TEST(FoldersRepository, SavingRenamesAndFoldsButKeepsTheOrder)
{
    Fixture f;
    await(f.folders.createFolder(QStringLiteral("A")));
    auto folder = await(f.folders.createFolder(QStringLiteral("B")));
    // Both creation events must be in first, or index 2 below would not be the event of the save.
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 2; }));
    auto changed = folder;
    changed.name = QStringLiteral("Renamed");
    changed.folded = true;
    // This order must be ignored: the row and the event keep 1, the place the folder got when it
    // was created.
    changed.order = 40;
    await(f.folders.saveFolderInRepository(changed));
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 3; }));
    const FolderRecord stored{folder.id, QStringLiteral("Renamed"), 1, true};
    EXPECT_EQ(f.folderEvents[2], (FolderChangeEvent{ChangeKind::updated, {stored}}));
    EXPECT_EQ(await(f.folders.loadFolders()).back(), stored);

    // A folder no longer stored: nothing written, nothing announced.
    await(f.folders.saveFolderInRepository({QStringLiteral("gone"), QStringLiteral("X"), 0, false}));
    f.settle();
    EXPECT_EQ(f.folderEvents.size(), 3u);
}

TEST(FoldersRepository, ReorderingWritesOnlyOrdersAndAnnouncesOnce)
{
    Fixture f;
    auto a = await(f.folders.createFolder(QStringLiteral("A")));
    auto b = await(f.folders.createFolder(QStringLiteral("B")));
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 2; }));
    a.order = 1;
    b.order = 0;
    // The changed name shows that only the order is written: the row still reads "B:0" afterwards.
    b.name = QStringLiteral("not written");
    await(f.folders.reorderFolders({a, b}));
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 3; }));
    EXPECT_EQ(f.folderEvents[2].kind, ChangeKind::updatedOrder);
    EXPECT_EQ(f.folderEvents[2].folders.size(), 2u);
    EXPECT_EQ(f.sqliteCli(QStringLiteral("SELECT name || ':' || \"order\" FROM d_b_folder_items ORDER BY \"order\"")),
              (QStringList{"B:0", "A:1"}));
    // An empty list changes no order, so it must not announce anything either.
    await(f.folders.reorderFolders({}));
    f.settle();
    EXPECT_EQ(f.folderEvents.size(), 3u);
}

TEST(FoldersRepository, DeletingMovesTheAppsOutFirst)
{
    Fixture f;
    const auto folder = await(f.folders.createFolder(QStringLiteral("F")));
    const auto empty = await(f.folders.createFolder(QStringLiteral("Empty")));
    // The three apps in the folder differ in kind, so each has to leave for a different group.
    // Outside the folder wait two apps of kind mine, five ideas and no competitor.
    f.add(appAt("idea", 0, folder.id, EAppKind::idea));
    f.add(appAt("own", 1, folder.id, EAppKind::mine));
    f.add(appAt("rival", 2, folder.id, EAppKind::competitor));
    f.add(appAt("m0", 0, std::nullopt, EAppKind::mine));
    f.add(appAt("m1", 1, std::nullopt, EAppKind::mine));
    for (int i = 0; i < 5; ++i)
        f.add(appAt(QStringLiteral("i%1").arg(i), i, std::nullopt, EAppKind::idea));
    ASSERT_TRUE(spinUntil([&] { return f.appEvents.size() == 10 && f.folderEvents.size() == 2; }));
    f.appEvents.clear();
    f.folderEvents.clear();

    await(f.folders.deleteFolder(folder, f.apps));
    // Only the folder event is waited for. The app events must be there by then, since the check
    // of their number does not wait.
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 1; }));
    EXPECT_EQ(f.folderEvents[0], (FolderChangeEvent{ChangeKind::deleted, {folder}}));
    ASSERT_EQ(f.appEvents.size(), 3u);
    for (const auto &e : f.appEvents)
        EXPECT_EQ(e.kind, ChangeKind::updatedOrder);
    const QStringList rows = f.placements();
    // Each app goes to the end of the group of its kind: own follows m0 and m1 at 2, rival opens
    // an empty group at 0 and idea follows i0 to i4 at 5.
    EXPECT_TRUE(rows.contains("own|-|2|mine"));
    EXPECT_TRUE(rows.contains("rival|-|0|competitor"));
    EXPECT_TRUE(rows.contains("idea|-|5|idea"));
    EXPECT_EQ(rows.size(), 10);
    EXPECT_EQ(f.sqliteCli(QStringLiteral("SELECT id FROM d_b_folder_items")), QStringList{empty.id});

    f.appEvents.clear();
    f.folderEvents.clear();
    // There are no apps to move, so the folder's own event is the only one.
    await(f.folders.deleteFolder(empty, f.apps));
    ASSERT_TRUE(spinUntil([&] { return f.folderEvents.size() == 1; }));
    EXPECT_TRUE(f.appEvents.empty());
    EXPECT_TRUE(f.sqliteCli(QStringLiteral("SELECT id FROM d_b_folder_items")).isEmpty());
}

TEST(FoldersRepository, AFailureInsideThePlacementsWriteLeavesEveryRow)
{
    Fixture f;
    const auto folder = await(f.folders.createFolder(QStringLiteral("F")));
    f.add(appAt("a", 0, std::nullopt, EAppKind::mine));
    f.add(appAt("b", 1, std::nullopt, EAppKind::mine));
    f.add(appAt("c", 2, std::nullopt, EAppKind::mine));
    ASSERT_TRUE(spinUntil([&] { return f.appEvents.size() == 3; }));
    f.appEvents.clear();
    const QStringList before = f.placements();
    // Raises at the second of the three rows, after the first was written.
    f.sqliteCli(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items WHEN NEW.id = 'b' "
                               "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END"));
    const auto tree = fillAppTree(await(f.apps.loadAllApps()), await(f.folders.loadFolders()));
    std::vector<TrackedApp> moves;
    // All three moves are worked out on the same tree, which does not change between them.
    for (const auto &id : {"a", "b", "c"})
        moves.push_back(moveAppToGroupEnd(tree, tree.appsById.value(id), AppGroupKey::ofFolder(folder.id)).front());
    try {
        await(f.apps.saveAppOrder(moves));
        FAIL() << "the write went through";
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("refused by trigger")) << error.what();
    }
    // The row of a had already been updated when b was refused, so unchanged placements mean that
    // the whole write was rolled back.
    EXPECT_EQ(f.placements(), before);
    EXPECT_EQ(f.sqliteCli(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    f.settle();
    EXPECT_TRUE(f.appEvents.empty());
}

namespace quorvel {
namespace {

TEST(FoldersRepository, ARefusedDeleteOfTheFolderLeavesItsAppsInIt)
{
    // The apps leave and the folder goes together, or neither does: a refusal of either
    // write leaves the folder holding its apps.
    const char *triggers[] = {
        "CREATE TRIGGER refuse BEFORE DELETE ON d_b_folder_items BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END",
        "CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items WHEN NEW.id = 'rival' "
        "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END",
    };
    for (const char *trigger : triggers) {
        SCOPED_TRACE(trigger);
        // Each trigger gets a fresh database, as both carry the name refuse and the first would
        // still be in force during the second run.
        Fixture f;
        const auto folder = await(f.folders.createFolder(QStringLiteral("F")));
        f.add(appAt("own", 0, folder.id, EAppKind::mine));
        f.add(appAt("rival", 1, folder.id, EAppKind::competitor));
        f.add(appAt("m0", 0, std::nullopt, EAppKind::mine));
        ASSERT_TRUE(spinUntil([&] { return f.appEvents.size() == 3 && f.folderEvents.size() == 1; }));
        f.appEvents.clear();
        f.folderEvents.clear();
        const QStringList before = f.placements();
        // A trigger is stored in the database file, so one created by another process also acts on
        // the writes of the open connection.
        f.sqliteCli(QString::fromLatin1(trigger));
        try {
            await(f.folders.deleteFolder(folder, f.apps));
            FAIL() << "the delete went through";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("refused by trigger")) << error.what();
        }
        // App rows written before the refusal must be undone as well, whichever of the two writes
        // was refused.
        EXPECT_EQ(f.placements(), before);
        EXPECT_EQ(f.sqliteCli(QStringLiteral("SELECT id FROM d_b_folder_items")), QStringList{folder.id});
        EXPECT_EQ(f.sqliteCli(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        f.settle();
        // Nothing was committed, so neither apps nor folders may be announced as changed.
        EXPECT_TRUE(f.appEvents.empty());
        EXPECT_TRUE(f.folderEvents.empty());
        // The cache holds what the file holds.
        EXPECT_EQ(f.apps.cached(QStringLiteral("own"))->folderId, folder.id);
    }
}

} // namespace
} // namespace quorvel
