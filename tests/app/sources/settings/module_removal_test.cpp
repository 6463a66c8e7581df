// Removing a module: its routes pass to the next module of the store that does the kind
// (from today) or are cleared, its leads and columns go, both its keys leave the keyring,
// and only a folder inside the app's module folder is deleted, whatever the recorded
// path says with ".." or through a link.
#include "sources_settings_fixture.h"

#include "app/sources/settings/module_removal.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Gives each route the same old start date, so a route that passed to another module stands out by
// its new one, 2026-03-04. A pair of store and kind given twice keeps its last source.
SourceRouteTable routesOf(std::initializer_list<std::tuple<EStore, DataKind, QString>> routes)
{
    SourceRouteTable table;
    for (const auto &[store, kind, source] : routes)
        table[store][kind] = SourceRoute{source, QStringLiteral("2026-01-01")};
    return table;
}

// The json file is what the tests look for afterwards to see whether the folder was deleted. A
// failed ASSERT here leaves only this helper: the calling test runs on, marked as failed.
void makeFolder(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    QFile file(QDir(path).filePath(QStringLiteral("quorvel-module.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
}

class ModuleRemovalTest : public SourcesSettingsFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(KeyringSession::isReady()); }

    // The date is fixed so that expected routes can be written out. Without manifests no module
    // can take over a route, so routes of the removed one are cleared.
    ModuleRemovalContext context(ModuleManifests usable = {})
    {
        return {settings, credentials, std::move(usable), QStringLiteral("2026-03-04"), modulesFolder};
    }

    QString modulesFolder = QDir(home.path()).filePath(QStringLiteral("Modules"));
};

} // namespace

TEST(ModuleRoutes, ThePairsOfAModuleAndItsModesInTableOrder)
{
    // "astro/fast" is a mode of astro and counts as its route; "astronaut" merely starts with the
    // same letters and must not match, so a plain prefix test would fail here.
    const SourceRouteTable table = routesOf({{EStore::appStore, DataKind::results, "astro"},
                                             {EStore::appStore, DataKind::cards, "other"},
                                             {EStore::googlePlay, DataKind::cards, "astro/fast"},
                                             {EStore::ruStore, DataKind::findApps, "astronaut"}});
    EXPECT_EQ(moduleRoutesOf(table, "astro"),
              (std::vector<RoutePair>{{EStore::appStore, DataKind::results}, {EStore::googlePlay, DataKind::cards}}));
    EXPECT_TRUE(moduleRoutesOf(table, "missing").empty());
}

TEST(ModuleRoutes, EachRoutePassesToTheFirstOtherModuleOfItsStoreAndKindOrIsCleared)
{
    const SourceRouteTable table = routesOf({{EStore::appStore, DataKind::results, "gone"},
                                             {EStore::appStore, DataKind::cards, "gone"},
                                             {EStore::googlePlay, DataKind::hints, "kept"}});
    // The removed module is still among the usable ones and stands first, so it has to be skipped,
    // or its routes would pass back to it. For App Store cards gp fails on the store, and second
    // comes before third, so second wins.
    const ModuleManifests usable{manifestOf("gone", {EStore::appStore}, {DataKind::results, DataKind::cards}),
                                 manifestOf("gp", {EStore::googlePlay}, {DataKind::cards}),
                                 manifestOf("second", {EStore::appStore}, {DataKind::cards}),
                                 manifestOf("third", {EStore::appStore}, {DataKind::cards})};
    const SourceRouteTable next = rerouteForRemovedModule(table, "gone", usable, "2026-03-04");
    EXPECT_EQ(next.at(EStore::appStore).at(DataKind::cards), (SourceRoute{"second", "2026-03-04"}));
    EXPECT_FALSE(next.at(EStore::appStore).contains(DataKind::results)) << "nothing else reads App Store results";
    EXPECT_EQ(next.at(EStore::googlePlay), table.at(EStore::googlePlay)) << "another module's route stays";
}

TEST(ModuleLeads, LeadsOfTheModuleGoBackToTheBuiltInNumbers)
{
    struct Case
    {
        const char *name;
        NumberLeadPair before;
        std::optional<NumberLeadPair> after; // none: the store leaves the map
    };
    // A pair holds the lead for volume, then the one for difficulty. Leads of astro turn into
    // ours; if both are then ours, the store leaves the map, as in the first two cases. In the
    // last, astronaut stays and only the difficulty changes, so the pair remains.
    const std::vector<Case> cases{
        {"volume of the module, difficulty built in", {NumberLead::source("astro"), NumberLead::ours()}, std::nullopt},
        {"both of the module, one falling back",
         {NumberLead::source("astro", true), NumberLead::source("astro")},
         std::nullopt},
        {"difficulty of a formula stays",
         {NumberLead::source("astro"), NumberLead::formula("f1")},
         NumberLeadPair{NumberLead::ours(), NumberLead::formula("f1")}},
        {"another module's lead stays",
         {NumberLead::source("astronaut"), NumberLead::source("astro")},
         NumberLeadPair{NumberLead::source("astronaut"), NumberLead::ours()}},
    };
    for (const Case &c : cases) {
        NumberLeads leads;
        leads.byStore[EStore::ruStore] = c.before;
        const NumberLeads next =
            resetLeadsOf(leads, [](const NumberLead &lead) { return isLeadOfModule(lead, QStringLiteral("astro")); });
        if (c.after)
            EXPECT_EQ(next.byStore.at(EStore::ruStore), *c.after) << c.name;
        else
            EXPECT_FALSE(next.byStore.contains(EStore::ruStore)) << c.name;
    }
}

TEST_F(ModuleRemovalTest, RemovalReroutesResetsLeadsDropsColumnsAndDeletesBothKeys)
{
    const QString id = freshId();
    AppSettings start = settings.current();
    // This folder lies beside the module folder, not in it, and no origin is recorded, so it
    // counts as the user's and must outlive the removal.
    start.modules = {InstalledModule{id, home.filePath("own"), {"apiKey", "token"}, std::nullopt},
                     InstalledModule{"second", home.filePath("second"), {}, std::nullopt}};
    start.sourceRoles = routesOf({{EStore::appStore, DataKind::results, id}, {EStore::appStore, DataKind::cards, id}});
    start.leads.byStore[EStore::appStore] = {NumberLead::source(id), NumberLead::ours()};
    start.leads.byStore[EStore::ruStore] = {NumberLead::source(id), NumberLead::formula("f1")};
    start.numbersShown[id][NumberKind::volume] = false;
    start.numbersShown["other"][NumberKind::volume] = true;
    save(start);
    awaitTask(credentials.storeSecret(moduleSecretName(id, "apiKey"), "secret-one"));
    awaitTask(credentials.storeSecret(moduleSecretName(id, "token"), "secret-two"));
    ASSERT_TRUE(keyringEntry(moduleSecretName(id, "token")));
    makeFolder(home.filePath("own"));

    // The module second does cards but not results: the cards route passes to it, the results
    // route is cleared.
    awaitTask(removeModule(context({manifestOf(id, {EStore::appStore}, {DataKind::results, DataKind::cards}),
                                    manifestOf("second", {EStore::appStore}, {DataKind::cards})}),
                           id));

    const AppSettings &now = settings.current();
    ASSERT_EQ(now.modules.size(), 1u);
    EXPECT_EQ(now.modules.front().id, "second");
    EXPECT_EQ(now.sourceRoles.at(EStore::appStore),
              (std::map<DataKind, SourceRoute>{{DataKind::cards, {"second", "2026-03-04"}}}));
    EXPECT_FALSE(now.leads.byStore.contains(EStore::appStore));
    EXPECT_EQ(now.leads.byStore.at(EStore::ruStore), (NumberLeadPair{NumberLead::ours(), NumberLead::formula("f1")}));
    EXPECT_EQ(now.numbersShown, (ShownNumbers{{"other", {{NumberKind::volume, true}}}}));
    EXPECT_FALSE(keyringEntry(moduleSecretName(id, "apiKey")));
    EXPECT_FALSE(keyringEntry(moduleSecretName(id, "token")));
    EXPECT_TRUE(QFileInfo::exists(home.filePath("own"))) << "a folder of the user's stays";
    // What was saved is what the file holds.
    SettingsStore reread(preferences, &notices);
    EXPECT_EQ(reread.current(), now);
}

TEST_F(ModuleRemovalTest, AnInstalledModulesFolderGoesOnlyWhenItReallyLiesInsideTheModuleFolder)
{
    struct Case
    {
        const char *name;
        QString folder; // where the files are
        // Differs from folder where the path goes through ".." or a link; the removal is given
        // only this one.
        QString recorded; // the path the settings hold
        bool deleted;
    };
    const QString outside = home.filePath("mine");
    ASSERT_TRUE(QDir().mkpath(modulesFolder));
    // The link is made before its target exists, which a symbolic link allows; makeFolder creates
    // the target in the cases that follow.
    ASSERT_TRUE(QFile::link(outside, QDir(modulesFolder).filePath("linked")));
    // "../mine" and "linked" both start with the module folder as text but resolve to "mine"
    // beside it, so a comparison of strings would delete the user's files. The module folder
    // itself must stay as well: it can hold other modules.
    const std::vector<Case> cases{
        {"inside", QDir(modulesFolder).filePath("astro"), QDir(modulesFolder).filePath("astro"), true},
        {"outside", outside, outside, false},
        {"dot-dot out of the folder", outside, QDir(modulesFolder).filePath("../mine"), false},
        {"a link inside that leads out", outside, QDir(modulesFolder).filePath("linked"), false},
        {"the module folder itself", modulesFolder, modulesFolder, false},
    };
    for (const Case &c : cases) {
        const QString id = freshId();
        makeFolder(c.folder);
        AppSettings start = settings.current();
        // With an origin recorded, the module counts as installed from GitHub, so where its folder
        // really lies is what decides the cases.
        GithubModuleSource origin;
        origin.repoId = 7;
        origin.repo = "someone/astro";
        start.modules = {InstalledModule{id, c.recorded, {}, origin}};
        save(start);
        awaitTask(removeModule(context(), id));
        EXPECT_TRUE(settings.current().modules.empty()) << c.name;
        // The file made by makeFolder stands for the folder: gone means deleted. It is looked up
        // under the real folder, so a deletion through the link would show too.
        EXPECT_EQ(!QFileInfo::exists(QDir(c.folder).filePath("quorvel-module.json")), c.deleted) << c.name;
    }
    EXPECT_TRUE(QFileInfo(QDir(modulesFolder).filePath("linked")).isSymLink());
}

TEST_F(ModuleRemovalTest, AFolderThatCannotBeDeletedFailsAfterTheSettingsAreSaved)
{
    const QString id = freshId();
    const QString folder = QDir(modulesFolder).filePath("locked");
    makeFolder(folder);
    // Made undeletable as the tests' user may be root, for whom modes are no bar.
    ASSERT_EQ(QProcess::execute("chattr", {"+i", folder}), 0);
    AppSettings start = settings.current();
    start.modules = {InstalledModule{id, folder, {}, GithubModuleSource{}}};
    save(start);
    // The removal saves the settings first and deletes the folder after that. An error in the
    // second step is thrown to the caller but undoes nothing, so the module is off the list while
    // its files remain.
    EXPECT_THROW(awaitTask(removeModule(context(), id)), FolderRemovalError);
    EXPECT_TRUE(settings.current().modules.empty()) << "the saved settings stay";
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("quorvel-module.json")));
    // Clears the flag again, or the folder could not be deleted afterwards. EXPECT checks, unlike
    // ASSERT, let the test run on to this line when they fail.
    QProcess::execute("chattr", {"-i", folder});
}

TEST_F(ModuleRemovalTest, AModuleAlreadyGoneStillHasItsRoutesAndLeadsCleaned)
{
    AppSettings start = settings.current();
    start.sourceRoles = routesOf({{EStore::googlePlay, DataKind::hints, "vanished"}});
    start.leads.byStore[EStore::googlePlay] = {NumberLead::ours(), NumberLead::source("vanished")};
    // No module called vanished is added here; just a route and a lead still name it. The removal
    // must not stop at the missing entry. Once the lead is reset, both of the pair are ours and
    // the store leaves the map.
    save(start);
    awaitTask(removeModule(context(), "vanished"));
    // Passes whether the whole store leaves the table or just its hints route.
    EXPECT_FALSE(settings.current().sourceRoles.contains(EStore::googlePlay) &&
                 settings.current().sourceRoles.at(EStore::googlePlay).contains(DataKind::hints));
    EXPECT_TRUE(settings.current().leads.byStore.empty());
}
