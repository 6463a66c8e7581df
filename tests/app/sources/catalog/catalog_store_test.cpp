/*
 * Tests the catalog store and the use cases that fill and read it, against a fake GitHub server.
 * Searches, card reads and GitHub state reads write into one ModuleCatalogStore, which signals
 * each change; the tests then look at the store, at its signals and at the requests the server
 * logged. Installed modules and trusted repositories come from settings saved at the start of a
 * test. The last part, with a fixture of its own, checks which preference values are taken as the
 * REST address and which give way to the default.
 */
#include "app/sources/catalog/catalog_use_cases.h"
#include "app/sources/catalog/github_address.h"
#include "app/sources/catalog/module_catalog_store.h"
#include "app/sources/catalog/module_entry.h"
#include "app/sources/catalog/module_github_state.h"

#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/support/await_task.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {

namespace {

using test::awaitTask;

// Splits the full name at its first slash: "octo/dava-store" gives the owner "octo" and the name
// "dava-store".
CatalogRepo repoOf(qint64 id, const QString &fullName)
{
    CatalogRepo repo;
    repo.id = id;
    repo.fullName = fullName;
    repo.owner = fullName.section('/', 0, 0);
    repo.name = fullName.section('/', 1);
    return repo;
}

ModuleEntry entryOf(const CatalogRepo &repo)
{
    ModuleEntry entry;
    entry.repo = repo;
    return entry;
}

// A module record that came from GitHub. The path is only text here, no folder is made for it; the
// origin is what links the module to a repository.
InstalledModule installedFrom(const QString &id, qint64 repoId, const QString &repo)
{
    InstalledModule module;
    module.id = id;
    module.path = "/modules/" + id;
    GithubModuleSource origin;
    origin.repoId = repoId;
    origin.repo = repo;
    module.origin = origin;
    return module;
}

class CatalogStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isRunning());
        // The network manager hands a redirect back as a reply and follows none itself, so the
        // catalog gets to see it.
        network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    // Waits until the save has ended, so the steps that follow work with the new settings.
    void save(const AppSettings &next) { awaitTask(settings.saveSettings(next)); }

    // The order of these members matters: preferences load from the home folder, the catalog needs
    // the port of a fake that has started, and the store is built on the catalog. They are
    // destroyed the other way round.
    test::ScopedHome home;
    std::shared_ptr<PreferencesAccess> preferences =
        std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    NoticeService notices;
    SettingsStore settings{preferences, &notices};
    test::FakeGithub fake;
    QNetworkAccessManager network;
    ModuleCatalog catalog{network, fake.address()};
    ModuleCatalogStore store{catalog};
};

TEST_F(CatalogStore, KeepsEntriesByKeyInFirstOrderAndSignalsOnlyChanges)
{
    QSignalSpy changed(&store, &ModuleCatalogStore::entriesChanged);
    const ModuleEntry first = entryOf(repoOf(2, "o/b"));
    const ModuleEntry second = entryOf(repoOf(1, "o/a"));
    // Id 2 goes in before id 1, so an order by id would show below. The signal comes once for each
    // entry, not once for each call.
    store.putEntries({first, second});
    EXPECT_EQ(changed.size(), 2);

    ModuleEntry renamed = first;
    renamed.repo.fullName = "o/renamed";
    store.putEntry(renamed);
    store.putEntry(renamed); // the same again: no change
    ASSERT_EQ(changed.size(), 3);
    // The signal carries the key of the entry, not the entry itself.
    EXPECT_EQ(changed.last().at(0).toString(), catalogEntryKey(2));
    ASSERT_EQ(store.entries().size(), 2u);
    EXPECT_EQ(store.entries()[0].repo.fullName, "o/renamed") << "a replaced entry keeps its place";
    EXPECT_EQ(store.entry(catalogEntryKey(1)), second);
    EXPECT_EQ(store.entry("3"), std::nullopt);

    // The second removal finds nothing and is silent, so the count goes from three to four, not
    // five.
    store.removeEntry(catalogEntryKey(2));
    store.removeEntry(catalogEntryKey(2));
    EXPECT_EQ(changed.size(), 4);
    EXPECT_EQ(store.entries(), std::vector<ModuleEntry>{second});
}

TEST_F(CatalogStore, DisposedItSignalsNothingAndKeepsNothing)
{
    QSignalSpy changed(&store, &ModuleCatalogStore::entriesChanged);
    QSignalSpy states(&store, &ModuleCatalogStore::githubStatesChanged);
    int fed = 0;
    QObject receiver;
    const CatalogChangeFeedUseCase feed{store};
    // The feed answers true when it is connected; the last line of the test sees it answer false.
    EXPECT_TRUE(feed(&receiver, [&fed](const QString &) { ++fed; }));
    store.putEntry(entryOf(repoOf(1, "o/a")));
    EXPECT_EQ(fed, 1);

    store.dispose();
    EXPECT_TRUE(store.isDisposed());
    EXPECT_TRUE(store.entries().empty());
    // Both writes come after disposal and must leave no trace: the counts stay at the one entry
    // signalled before it.
    store.putEntry(entryOf(repoOf(2, "o/b")));
    store.putGithubState("m", ModuleGithubState{});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(states.size(), 0);
    EXPECT_EQ(fed, 1);
    EXPECT_TRUE(store.entries().empty());
    // The claim that starts a read of a module's GitHub state is refused as well.
    EXPECT_FALSE(store.claimGithubRead("m"));
    EXPECT_FALSE(feed(&receiver, [](const QString &) {})) << "no feed from a disposed store";
}

TEST_F(CatalogStore, SearchPutsEntriesWithTheirTrustAndInstalledRecord)
{
    AppSettings next = settings.current();
    // Repository 106 is trusted but not installed and 101 is installed but not trusted, so the
    // test can tell the two marks apart.
    next.trustedRepos = {{106, "trusted/hidden-dava"}};
    next.modules = {installedFrom("dava-store", 101, "octo/dava-store")};
    save(next);

    // Gives the installed module's display name, and an empty text for an id it does not know.
    const auto names = [](const QString &id) { return id == "dava-store" ? QStringLiteral("Dava store") : QString(); };
    const CatalogSearchUseCase search{catalog, store, settings, names};
    const auto result = awaitTask(search("store", 1));
    // The result holds keys only; the entries behind them are looked up in the store.
    EXPECT_EQ(result.keys, (std::vector<QString>{"106", "101", "102"}));
    EXPECT_FALSE(result.more);
    const auto trusted = store.entry("106");
    ASSERT_TRUE(trusted);
    EXPECT_TRUE(trusted->trusted);
    EXPECT_FALSE(trusted->second);
    const auto installed = store.entry("101");
    ASSERT_TRUE(installed);
    EXPECT_FALSE(installed->trusted);
    EXPECT_EQ(installed->second, (CatalogSecondRecord{"dava-store", "Dava store"}));
    EXPECT_EQ(moduleEntryName(*installed), "Dava store") << "named by the installed copy before its card is read";
    EXPECT_EQ(installed->kind, CatalogEntryKind::notModule) << "what it holds is known from its card";

    const CatalogCardUseCase card{catalog, store, settings, names};
    // The card read returns nothing here and leaves what it learnt in the store, so the entry is
    // fetched again. The earlier "installed" is a copy from before the read, which lets the two be
    // compared.
    awaitTask(card(installed->repo));
    const auto read = store.entry("101");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->kind, CatalogEntryKind::module);
    ASSERT_TRUE(read->manifest);
    EXPECT_EQ(moduleEntryId(*read), "dava-store");
    EXPECT_EQ(moduleEntryName(*read), "Dava store");
    EXPECT_EQ(storesOfModule(*read), (std::set<EStore>{EStore::appStore, EStore::googlePlay}));
    EXPECT_EQ(read->second, installed->second) << "the card keeps the installed record";

    // A second search keeps what the card read.
    awaitTask(search("dava", 1));
    // The search itself left the entry without a manifest the first time, so replacing the entry
    // whole would lose the one the card read. The count of three shows that repositories found
    // again take no second place.
    EXPECT_EQ(store.entry("101")->manifest, read->manifest);
    EXPECT_EQ(CatalogEntriesUseCase{store}().size(), 3u);
    EXPECT_EQ(CatalogLookupUseCase{store}("102")->repo.fullName, "octo/python-store");
}

TEST_F(CatalogStore, GithubStatesAreReadOncePerModule)
{
    AppSettings next = settings.current();
    // Left without an origin on purpose: there is no repository to ask about.
    InstalledModule local;
    local.id = "local";
    local.path = "/modules/local";
    next.modules = {installedFrom("dava-store", 101, "octo/dava-store"),
                    installedFrom("formula-echo", 103, "octo/formula-echo"), installedFrom("gone", 999, "octo/gone"),
                    local};
    save(next);
    QSignalSpy changed(&store, &ModuleCatalogStore::githubStatesChanged);
    QStringList shown;
    // The last argument receives texts meant for the user; the test collects them to see that a
    // failure is told once.
    const ReadModuleGithubStateUseCase read{store, settings, [&shown](const QString &text) { shown.append(text); }};

    awaitTask(read(QStringLiteral("dava-store")));
    EXPECT_EQ(moduleGithubStates(store).size(), 1u);
    // Without an id the read goes over the installed modules. The state of dava-store is already
    // there and is not asked for again, as the request count further down confirms.
    awaitTask(read());
    const auto states = ModuleGithubStatesUseCase{store}();
    ASSERT_EQ(states.size(), 3u) << "a module from a folder has no GitHub state";
    const ModuleGithubState &dava = states.at("dava-store");
    ASSERT_TRUE(dava.repo);
    EXPECT_EQ(dava.repo->fullName, "octo/dava-store");
    EXPECT_EQ(dava.latestVersion, "v1.0");
    EXPECT_TRUE(dava.error.isEmpty());
    const ModuleGithubState &head = states.at("formula-echo");
    ASSERT_TRUE(head.version);
    // With no release the version is the head of a branch, known by its commit: a hash that starts
    // with 7cdf2f655b is shown as 7cdf2f6.
    EXPECT_FALSE(head.version->release);
    EXPECT_EQ(head.latestVersion, head.version->commit.left(7)) << "a branch head shows its short commit";
    const ModuleGithubState &gone = states.at("gone");
    EXPECT_FALSE(gone.repo);
    EXPECT_EQ(gone.error, texts::currentTranslations().catalog().repoGone());
    EXPECT_EQ(shown, QStringList{gone.error});
    // One signal for each of the three states, the failed one included.
    EXPECT_EQ(changed.size(), 3);

    // Read again, and by id: nothing more is asked of GitHub.
    const int asked = fake.requests().size();
    // A failure counts as read too: "gone" keeps its error and is not tried again until its state
    // is forgotten.
    awaitTask(read());
    awaitTask(read(QStringLiteral("gone")));
    EXPECT_EQ(fake.requests().size(), asked);
    EXPECT_EQ(fake.requestsTo("/repositories/101").size(), 1);

    // Forgotten (after an update), a module is read anew; a failure is its state's text.
    fake.setFaults({{"octo/dava-store", "limit429"}});
    // The fault is set before the state is dropped, so the new read is sure to meet it.
    store.forgetGithubState("dava-store");
    awaitTask(read(QStringLiteral("dava-store")));
    const auto limited = store.githubState("dava-store");
    ASSERT_TRUE(limited);
    EXPECT_FALSE(limited->error.isEmpty());
    // The v1.0 of the earlier read is not carried over into the failed state. The count of two
    // below is the first read and this one, so the refused request was not repeated.
    EXPECT_TRUE(limited->latestVersion.isEmpty());
    EXPECT_EQ(fake.requestsTo("/repositories/101").size(), 2);
}

struct AddressCase
{
    const char *preference; // null: not set
    const char *address;
};

// GoogleTest finds this by its name and prints the case with it. Null is replaced because
// streaming a null character pointer is undefined.
void PrintTo(const AddressCase &c, std::ostream *out)
{
    *out << (c.preference ? c.preference : "(none)");
}

class GithubAddress : public testing::TestWithParam<AddressCase>
{};

TEST_P(GithubAddress, IsThePreferenceWhenItIsSafe)
{
    test::ScopedHome home;
    PreferencesAccess preferences(std::make_shared<PreferenceStore>(
        PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)))));
    // Null leaves the preference unset while "" stores an empty text; these are two different
    // cases, and both end at the default address.
    if (GetParam().preference)
        preferences.setText(githubApiUrlKey, QString::fromLatin1(GetParam().preference));
    EXPECT_EQ(githubApiUrl(preferences), QUrl(QString::fromLatin1(GetParam().address)));
}

INSTANTIATE_TEST_SUITE_P(Cases, GithubAddress,
                         testing::Values(AddressCase{nullptr, "https://api.github.com"},
                                         AddressCase{"http://127.0.0.1:4567", "http://127.0.0.1:4567"},
                                         AddressCase{"https://ghe.example/api/v3", "https://ghe.example/api/v3"},
                                         AddressCase{"http://api.github.com", "https://api.github.com"},
                                         AddressCase{"javascript:alert(1)", "https://api.github.com"},
                                         AddressCase{"file:///tmp/github", "https://api.github.com"},
                                         AddressCase{"", "https://api.github.com"}));

} // namespace
} // namespace quorvel
