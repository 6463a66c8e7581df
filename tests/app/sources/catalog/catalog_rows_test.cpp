/*
 * Builds the service container from the source and catalog seeds over a temporary home, and checks
 * that the catalog's services are registered as listed, share one store and end with the
 * container. The fixture first writes the fake server's address and one installed module to disk,
 * then registers the services. The tests reach the use cases through the container and compare
 * what they return with the requests the fake has logged. Two of them dispose the container
 * themselves to watch what is left of the store or of a read under way.
 */
#include "app/sources/catalog/catalog_service_rows.h"

#include "app/core/prefs/preference_store.h"
#include "app/core/services/registration_list.h"
#include "app/sources/catalog/catalog_use_cases.h"
#include "app/sources/catalog/github_address.h"
#include "app/sources/catalog/module_catalog.h"
#include "app/sources/catalog/module_github_state.h"
#include "app/core/settings/settings_json.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"

#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class CatalogRows : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isRunning());
        // The REST address is a preference of its own, outside the settings record.
        PreferenceStore preferences =
            PreferenceStore::load(home.filePath(QString::fromLatin1(PreferenceStore::fileName)));
        ASSERT_TRUE(preferences.setText(githubApiUrlKey, fake.address().toString()));
        // The fixture module, installed from its repository: the module manager loads it.
        const QString folder = test::fixtureModule("dava-store");
        // Repository id 101 is what ties this module to the fake's octo/dava-store: a search that
        // finds 101 gives its entry this installed record.
        InstalledModule installed{"dava-store", folder, {}, GithubModuleSource{}};
        installed.origin->repoId = 101;
        installed.origin->repo = "octo/dava-store";
        installed.origin->installedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        const AppSettings settings =
            settingsWithModule(AppSettings{}, installed, readModuleFolder(folder), QDateTime::currentDateTimeUtc());
        QFile file(home.filePath("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        // Closed here so that the buffered bytes are on disk before registerServices runs; the
        // destructor would close the file only at the end of SetUp.
        file.close();

        ServiceSeeds seeds;
        seeds.makeCredentialStore = [] { return test::emptyCredentialStore(); };
        addSourceSeeds(seeds);
        addCatalogRows(seeds);
        container = test::awaitTask(registerServices(seeds));
    }

    void TearDown() override
    {
        // The container is null when an assertion stopped SetUp early, since TearDown runs even
        // then, and it is already disposed after the tests that end it themselves.
        if (container && !container->isDisposed())
            test::awaitTask(container->disposeAll());
    }

    // Members go in reverse order: the container is released first, while the server and the home
    // folder it works with still exist.
    test::ScopedHome home;
    test::FakeGithub fake;
    std::shared_ptr<ServiceContainer> container;
};

TEST_F(CatalogRows, FillTheCatalogsRowsWithTheirKinds)
{
    const std::vector<RegistrationRow> &rows = registrationList();
    // Positions count from one, so position 43 reads rows[42].
    const auto kindOfRow = [&rows](int position) { return rows[size_t(position - 1)].kind; };
    EXPECT_EQ(container->kindOf<ReadModuleGithubStateUseCase>(), kindOfRow(43));
    EXPECT_EQ(container->kindOf<ModuleGithubStatesUseCase>(), kindOfRow(44));
    EXPECT_EQ(container->kindOf<CatalogLookupUseCase>(), kindOfRow(47));
    EXPECT_EQ(container->kindOf<ModuleCatalog>(), kindOfRow(53));
    EXPECT_EQ(container->kindOf<ModuleCatalogStore>(), kindOfRow(65));
    EXPECT_EQ(container->kindOf<CatalogCardUseCase>(), kindOfRow(94));
    EXPECT_EQ(container->kindOf<CatalogEntriesUseCase>(), kindOfRow(95));
    EXPECT_EQ(container->kindOf<CatalogChangeFeedUseCase>(), kindOfRow(96));
    EXPECT_EQ(container->kindOf<CatalogSearchUseCase>(), kindOfRow(102));
    // The same nine positions again, now for their label. EXPECT_STREQ compares the characters,
    // where == would compare two pointers.
    for (int position : {43, 44, 47, 53, 65, 94, 95, 96, 102})
        EXPECT_STREQ(rows[size_t(position - 1)].waitsFor, "module catalog") << position;

    // The address has come from the preference written in SetUp. The next check compares object
    // addresses, not values: the store must use the very catalog the container hands out, not a
    // second one.
    EXPECT_EQ(container->resolve<ModuleCatalog>().apiBase(), fake.address());
    EXPECT_EQ(&container->resolve<ModuleCatalogStore>().client(), &container->resolve<ModuleCatalog>());
}

TEST_F(CatalogRows, SearchThroughTheContainerFillsTheSharedStoreAndDisposeClosesIt)
{
    const auto search = container->make<CatalogSearchUseCase>();
    const auto result = test::awaitTask((*search)("store", 1));
    // The catalog store test gets 106 as well for this search, but with that repository trusted in
    // its settings.
    EXPECT_EQ(result.keys, (std::vector<QString>{"101", "102"}));
    const auto installed = container->make<CatalogLookupUseCase>()->operator()("101");
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->second, (CatalogSecondRecord{"dava-store", "Dava store"}))
        << "named by the manifest the module manager loaded";
    EXPECT_EQ(container->make<CatalogEntriesUseCase>()->operator()().size(), 2u);
    // The lookup and the list of entries were answered from the shared store, so the search is
    // still the only request of its kind.
    EXPECT_EQ(fake.requestsTo("/search/repositories").size(), 1);

    // A QPointer turns null when its object is deleted, so the last check can be made whether
    // disposal deletes the store or only closes it.
    QPointer<ModuleCatalogStore> store(&container->resolve<ModuleCatalogStore>());
    int fed = 0;
    QObject receiver;
    container->make<CatalogChangeFeedUseCase>()->operator()(&receiver, [&fed](const QString &) { ++fed; });
    test::awaitTask((*search)("dava", 1));
    EXPECT_EQ(fed, 0) << "the entries found again are unchanged";
    // The removal shows that the feed was connected all along, so the zero above means "no change"
    // and not "no feed".
    store->removeEntry("101");
    EXPECT_EQ(fed, 1);
    test::awaitTask(container->disposeAll());
    EXPECT_TRUE(store.isNull() || store->isDisposed());
}

// A read a closed dialog started may hold the catalog past the services' end, when the
// network manager goes and takes its unfinished replies with it: the read must end with
// the services, not wait for ever.
TEST_F(CatalogRows, TheServicesEndEndsAReadStillAwaited)
{
    fake.setFaults({{"octo/dava-store", "hang"}});
    bool aborted = false;
    bool ended = false;
    // The catalog is a parameter because a coroutine keeps its parameters in its own frame: the
    // read holds a share of the catalog after the container has let go. The two flags are
    // references and must outlive the task.
    const auto read = [](std::shared_ptr<ModuleCatalog> held, bool &aborted, bool &ended) -> QCoro::Task<void> {
        const RepoName name{"octo", "dava-store"};
        try {
            QCoro::Task<CatalogRepo> asked = held->repoByName(name);
            co_await std::move(asked);
        } catch (const CatalogAborted &) {
            aborted = true;
        }
        ended = true;
    };
    QCoro::Task<void> reading = read(container->make<ModuleCatalog>(), aborted, ended);
    // Disposal must meet a read under way, so the test waits until the fake has logged the request
    // it will not answer.
    ASSERT_TRUE(test::spinUntil([&] { return !fake.requestsTo("/repos/octo/dava-store").isEmpty(); }));
    test::awaitTask(container->disposeAll());
    // The flag "ended" is set after a normal answer too, so "aborted" is needed to tell that
    // CatalogAborted ended the read. An exception of another type would leave both false.
    EXPECT_TRUE(test::spinUntil([&] { return ended; }, std::chrono::seconds(5)));
    EXPECT_TRUE(aborted);
}

} // namespace
} // namespace quorvel
