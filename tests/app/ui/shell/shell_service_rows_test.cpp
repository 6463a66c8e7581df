// The shell's rows of the container: each at its place, over the one store of each
// kind, and a shell rebuilt over the same home brings back what the user left.

#include "app/core/controllers/chat_controller.h"
#include "app/core/db/local_database.h"
#include "app/core/services/core_holders.h"
#include "app/core/services/registration_list.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_service_rows.h"
#include "app/ui/shell/shell_use_cases.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Starts the shell's services inside a ScopedHome and checks them from three sides: the
// registration list, the live objects, and the files on disk. Each test declares its home, has
// startServices build a container through registerServices, makes or resolves what it needs, and
// ends by awaiting disposeAll. Controllers come out of factories, so the tests that make them
// dispose of them before the container. Repositories and stores are shared, which is how a change
// made through one object shows up in another. State passes from one container to the next only
// through the home.
TrackedApp appAt(const QString &id, qint64 order)
{
    TrackedApp a;
    a.id = id;
    a.storeId = QStringLiteral("com.") + id;
    a.name = QStringLiteral("App ") + id;
    a.markets = {QStringLiteral("us")};
    a.since = QDateTime::fromSecsSinceEpoch(100);
    a.order = order;
    return a;
}

// Blocks until the registration task has finished, so callers can resolve at once. The seeds are
// built anew on each call and nothing is handed over from an earlier container. Callers create
// their ScopedHome first, as the services open their files in it.
std::shared_ptr<ServiceContainer> startServices()
{
    ServiceSeeds seeds;
    addShellRows(seeds);
    return awaitTask(registerServices(seeds));
}

} // namespace

TEST(ShellServiceRows, EachRowIsFilledAtItsPlace)
{
    ServiceSeeds seeds;
    addShellRows(seeds);
    const int rows[] = {18,  24,  25,  26,  27,  28,  29,  31,  32,  34,  35,  101, 173, 174,
                        175, 176, 177, 178, 185, 186, 187, 188, 189, 204, 240, 257, 294, 303};
    // Equal size together with the contains check on each listed position makes the match exact:
    // 28 distinct positions are listed, so one row too many in addShellRows fails here and one
    // missing fails in the loop.
    EXPECT_EQ(seeds.areaRows.size(), std::size(rows));
    for (const int row : rows) {
        EXPECT_TRUE(seeds.areaRows.contains(row)) << row;
        const auto &list = registrationList();
        // Looks the row up by its position field instead of indexing, so the order of the list
        // does not matter.
        const auto entry =
            std::find_if(list.begin(), list.end(), [row](const RegistrationRow &r) { return r.position == row; });
        // An ASSERT, since the next line dereferences the iterator and must not do so at the end
        // of the list.
        ASSERT_NE(entry, list.end());
        EXPECT_TRUE(entry->waitsFor) << row;
    }

    ScopedHome home;
    auto container = startServices();
    EXPECT_EQ(container->kindOf<ScreenContextHolder>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<FoldersRepository>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<ShellController>(), ServiceKind::factory);
    EXPECT_EQ(container->kindOf<ChatController>(), ServiceKind::factory);
    // Each frame gets its own shell, over the one store of each kind.
    const auto first = container->make<ShellController>();
    const auto second = container->make<ShellController>();
    EXPECT_NE(first.get(), second.get());
    // Compares addresses, not contents: a second repository over the same tables would hold equal
    // folders and still fail.
    EXPECT_EQ(first->services().folders, &container->resolve<FoldersRepository>());
    EXPECT_EQ(&container->make<RemoveFolderUseCase>()->apps, &container->resolve<AppsRepository>());
    // Both shells load after they are made, so the test spins until neither is loading before it
    // disposes of them.
    ASSERT_TRUE(spinUntil([&] { return !first->loading.value() && !second->loading.value(); }));
    first->dispose();
    second->dispose();
    awaitTask(container->disposeAll());
}

TEST(ShellServiceRows, RebuiltOverTheSameHomeTheShellBringsBackWhatWasLeft)
{
    // Declared outside the inner block so that the home outlives the first container and the
    // second one finds its files.
    ScopedHome home;
    {
        auto container = startServices();
        // One app goes in through the use case's repository and the other through the resolved
        // one; both must land in the same store for the shell to open either.
        awaitTask((*container->make<UpdateAppUseCase>()).apps.addApp(appAt("a", 0)));
        awaitTask(container->resolve<AppsRepository>().addApp(appAt("b", 1)));
        const auto folder = awaitTask((*container->make<CreateFolderUseCase>())(QStringLiteral("Work")));
        auto shell = container->make<ShellController>();
        auto chat = container->make<ChatController>();
        ASSERT_TRUE(spinUntil([&] { return !shell->loading.value(); }));
        // Nothing has been chosen yet, and the shell is expected on "a", the app with order 0, not
        // on "b" with order 1.
        EXPECT_EQ(shell->openAppId.value(), QStringLiteral("a"));
        shell->openTrackedApp(QStringLiteral("b"));
        // The shell and the chat are made separately and never handed to each other here; the name
        // reaches the chat through the shared context holder.
        EXPECT_EQ(container->resolve<ScreenContextHolder>().context().value().appName, QStringLiteral("App b"));
        EXPECT_EQ(chat->screenContext.value().appName, QStringLiteral("App b"));
        shell->setSidebarFolded(true);
        shell->setSidebarWidth(301.0);
        chat->setChatPanelOpen(true);
        chat->setChatPanelWidth(420.0);
        // Read before the shell is disposed of, so the width has to be stored when it is set and
        // not on closing.
        EXPECT_EQ(container->make<SidebarWidthPreference>()->read(), 301.0);
        shell->dispose();
        chat->dispose();
        EXPECT_EQ(awaitTask((*container->make<LoadFoldersUseCase>())()).front(), folder);
        // Awaited inside the block so that the first container has finished closing before another
        // one opens the same home.
        awaitTask(container->disposeAll());
    }
    auto container = startServices();
    auto shell = container->make<ShellController>();
    auto chat = container->make<ChatController>();
    // Checked before any waiting: the open app, the fold and both widths must be in place as soon
    // as the controllers are made. Only the folders are checked after loading.
    EXPECT_EQ(shell->openAppId.value(), QStringLiteral("b"));
    EXPECT_TRUE(shell->sidebarFolded.value());
    EXPECT_EQ(shell->sidebarWidth.value(), 301.0);
    EXPECT_TRUE(chat->panelOpen.value());
    EXPECT_EQ(chat->panelWidth.value(), 420.0);
    ASSERT_TRUE(spinUntil([&] { return !shell->loading.value(); }));
    // Checked again because the end of loading must not replace the restored "b" with the first
    // app, "a".
    EXPECT_EQ(shell->openAppId.value(), QStringLiteral("b"));
    EXPECT_EQ(shell->folders.value().size(), 1u);
    EXPECT_EQ(*container->make<OpenAppPreference>()->read(), QStringLiteral("b"));
    shell->dispose();
    chat->dispose();
    awaitTask(container->disposeAll());
}

// The preference rows by key write the one preferences file the controllers read, as jq
// reads it; a refused write throws and leaves the file as it was.
TEST(ShellServiceRows, PreferenceRowsWriteTheOnePreferencesFile)
{
    ScopedHome home;
    auto container = startServices();
    const QString path = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    // Runs jq as a separate process so that the check sees the bytes on disk and not a value held
    // in memory. The -c option keeps an array on one line and trimmed() drops the final newline.
    // If jq cannot run, the text is empty and the comparisons below fail.
    const auto jq = [&path](const char *filter) {
        QProcess process;
        process.start(QStringLiteral("jq"), {QStringLiteral("-c"), QString::fromLatin1(filter), path});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    (*container->make<WriteBoolPreferenceUseCase>())(QStringLiteral("sidebarFolded"), true);
    (*container->make<WriteDoublePreferenceUseCase>())(QStringLiteral("chatWidth"), 412.0);
    (*container->make<WriteTextPreferenceUseCase>())(QStringLiteral("openApp"), QStringLiteral("a <b>&"));
    EXPECT_EQ(jq("[.sidebarFolded.value, .chatWidth.value, .openApp.value]"), QStringLiteral("[true,412,\"a <b>&\"]"));
    EXPECT_EQ((*container->make<ReadBoolPreferenceUseCase>())(QStringLiteral("sidebarFolded")), true);
    // Read as the controllers read it: a text is no flag, a missing key is none.
    EXPECT_FALSE((*container->make<ReadBoolPreferenceUseCase>())(QStringLiteral("openApp")));
    EXPECT_FALSE((*container->make<ReadBoolPreferenceUseCase>())(QStringLiteral("nothing")));
    EXPECT_EQ(container->make<ChatWidthPreference>()->read(), 412.0);

    (*container->make<RemovePreferenceUseCase>())(QStringLiteral("chatWidth"));
    (*container->make<RemovePreferenceUseCase>())(QStringLiteral("chatWidth")); // absent: no failure
    // Asks for the key itself, so an entry left behind with a null value would fail too.
    EXPECT_EQ(jq("has(\"chatWidth\")"), QStringLiteral("false"));
    auto chat = container->make<ChatController>();
    EXPECT_FALSE(chat->panelWidth.value());

    // Replaces the step that puts the bytes on disk; a returned text reports a failure. It stays
    // in place on the shared store, so the writes that must succeed come before it.
    container->resolve<PreferencesAccess>().store().setWriter(
        [](const QString &, const QByteArray &) { return std::optional<QString>(QStringLiteral("read-only home")); });
    EXPECT_THROW((*container->make<WriteBoolPreferenceUseCase>())(QStringLiteral("sidebarFolded"), false),
                 PreferenceError);
    EXPECT_EQ(jq(".sidebarFolded.value"), QStringLiteral("true"));
    chat->dispose();
    awaitTask(container->disposeAll());
}

// The removal of row 257 is row 204's, and tells what went: every row of the app in
// the five tables and its own; what others hold stays. Read back with sqlite3.
TEST(ShellServiceRows, AnAppsDataRemovalSaysHowManyRowsWentWithIt)
{
    ScopedHome home;
    auto container = startServices();
    AppsRepository &apps = container->resolve<AppsRepository>();
    awaitTask(apps.addApp(appAt("a", 0)));
    awaitTask(apps.addApp(appAt("b", 1)));
    LocalDatabase &database = container->resolve<LocalDatabase>();
    const QDateTime at = QDateTime::fromSecsSinceEpoch(300);
    std::vector<DBKeywordItem> keywords;
    // Three keywords for "a" and one for "b", so the removal has both something to count and
    // something to spare. The first pair sets the type that the braced ones are built as.
    for (const auto &[uid, app] : {std::pair{"k1", "a"}, {"k2", "a"}, {"k3", "a"}, {"k4", "b"}}) {
        DBKeywordItem keyword;
        keyword.uid = QString::fromLatin1(uid);
        keyword.appId = QString::fromLatin1(app);
        keyword.marketCode = QStringLiteral("us");
        keyword.phrase = keyword.uid;
        keyword.since = at;
        keywords.push_back(keyword);
    }
    // Waits for the write, as do the inserts below, so that every row is in place before the
    // removal counts them.
    database.upsertRows(keywords).waitForFinished();
    database
        .upsertRows(std::vector<DBListingItem>{{"a", "en-US", "A", "", "", std::nullopt, "", at},
                                               {"a", "ru", "A", "", "", std::nullopt, "", at}})
        .waitForFinished();
    // A rival of "a", and "a" as a rival of "b": only the first goes.
    DBRivalItem rival;
    rival.forAppId = QStringLiteral("a");
    rival.appId = QStringLiteral("1000");
    rival.since = at;
    DBRivalItem ofOther = rival;
    ofOther.forAppId = QStringLiteral("b");
    ofOther.appId = QStringLiteral("a");
    database.upsertRows(std::vector<DBRivalItem>{rival, ofOther}).waitForFinished();
    database.upsertRows(std::vector<DBProposalItem>{{"a", "en-US", "us", "{}", at}}).waitForFinished();
    database.upsertRows(std::vector<DBIdeaReportItem>{{"a", "us", "{}", at}, {"b", "us", "{}", at}}).waitForFinished();

    const auto removal = container->make<AppDataRemovalUseCase>();
    // Three keywords, two listings, then one rival, one proposal and one idea report; the flag is
    // for the app's own row.
    EXPECT_EQ(awaitTask((*removal)(appAt("a", 0))), (AppDataSummary{3, 2, 1, 1, 1, true}));
    const QString file = database.filePath();
    EXPECT_EQ(sqliteShell(file, "SELECT id FROM d_b_app_items"), "b");
    EXPECT_EQ(sqliteShell(file, "SELECT uid FROM d_b_keyword_items"), "k4");
    EXPECT_EQ(sqliteShell(file, "SELECT count(*) FROM d_b_listing_items"), "0");
    // Joins both columns to show which row stayed: "b/a" belongs to "b" and merely names "a" as
    // the rival, so rows go by for_app_id.
    EXPECT_EQ(sqliteShell(file, "SELECT for_app_id || '/' || app_id FROM d_b_rival_items"), "b/a");
    EXPECT_EQ(sqliteShell(file, "SELECT count(*) FROM d_b_proposal_items"), "0");
    EXPECT_EQ(sqliteShell(file, "SELECT app_id FROM d_b_idea_report_items"), "b");
    // The repository's memory must forget the app as well, not just the table.
    EXPECT_EQ(apps.cached("a"), std::nullopt);
    // Removing it again finds nothing left.
    EXPECT_EQ(awaitTask((*removal)(appAt("a", 0))), AppDataSummary{});
    awaitTask(container->disposeAll());
}
