// The install's rows resolved from the real container: a module with code refused
// without AI, its repository trusted by number, then installed and found again by the
// update's comparison; a formula repository added through the hook.
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/catalog/install/module_install_rows.h"
#include "app/sources/catalog/install/module_install_trust.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/module_removal.h"
#include "catalog_zips.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ModuleInstallRows, RefusedUntrustedThenTrustedByNumberAndInstalled)
{
    ScopedHome home;
    ClockScope clock;
    // The save hook holds a reference to this list, so it is declared before the container and
    // outlives it.
    std::vector<Formula> formulas;
    ServiceSeeds seeds;
    // The review hook below resolves AiGateway from the container, so the AI rows are seeded along
    // with the install's own.
    addAiRows(seeds);
    addModuleInstallRows(seeds,
                         {[](ServiceContainer &c) -> ModuleReviewAi {
                              // The callbacks keep a pointer to the container's gateway, and
                              // std::ref makes bind_front pass that same object on instead of
                              // copying it. The readiness is asked anew at each call.
                              AiGateway *gateway = &c.resolve<AiGateway>();
                              return {[gateway] { return isAiReadyFor(gateway->settings(), AiPurpose::smart); },
                                      std::bind_front(&askAiJson, std::ref(*gateway))};
                          },
                          [&formulas](ServiceContainer &) -> CatalogFormulaSave {
                              return [&formulas](Formula formula) -> QCoro::Task<void> {
                                  formulas.push_back(formula);
                                  co_return;
                              };
                          }});
    auto container = awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    SettingsStore &settings = container->resolve<SettingsStore>();

    const QString fixture = fixturePath(QStringLiteral("sources/modules/python-store"));
    ModuleEntry entry;
    entry.repo.id = 31337;
    entry.repo.fullName = QStringLiteral("owner/python-store");
    entry.repo.name = QStringLiteral("python-store");
    entry.kind = CatalogEntryKind::module;
    entry.manifest = readModuleFolder(fixture);
    const CatalogVersion version{"v1", "abc123", QUrl(), QDateTime(), true};
    const QByteArray zip = moduleZip(fixture);

    const auto installs = container->make<ModuleInstallUseCase>();
    auto run = [&](ModuleInstaller &installer) {
        // The task starts running at the call. Spinning the event loop lets its background steps
        // come back, and the phase is read only after it has ended.
        QCoro::Task<void> preparing = installer.prepare(entry, version, zip);
        EXPECT_TRUE(spinUntil([&] { return preparing.isReady(); }));
    };
    // No AI connection was ever saved here, so the readiness callback answers no, and code from an
    // unknown repository ends as refused with the note that says why.
    const auto refused = installs->installer();
    run(*refused);
    EXPECT_EQ(refused->phase(), InstallPhase::refused);
    EXPECT_EQ(refused->state().review.note, moduleText("catalog.uncheckedNoAi"));

    // Trust is stored as the repository's number together with its full name, and it is saved
    // before the next installer prepares.
    awaitTask(container->make<TrustRepositoryUseCase>()->trust(entry.repo));
    EXPECT_EQ(settings.current().trustedRepos, (std::vector<TrustedRepo>{{31337, "owner/python-store"}}));
    // A new installer goes over the same zip. There is still no AI, so only the saved trust turns
    // the refusal into a confirmation, with a text saying the code was not checked.
    const auto trusted = installs->installer();
    run(*trusted);
    ASSERT_EQ(trusted->phase(), InstallPhase::confirm) << trusted->state().error.toStdString();
    EXPECT_EQ(trusted->state().verdictText, moduleText("catalog.trustedUnchecked"));
    awaitTask(trusted->confirm());
    ASSERT_EQ(trusted->phase(), InstallPhase::done) << trusted->state().error.toStdString();
    const InstalledModule module = settings.current().modules.at(0);
    EXPECT_EQ(module.path, QDir(installedModulesFolder()).filePath("python-store"));
    // Exact equality works because ClockScope supplies the time the install records. The risk
    // below stays empty, since no review ever gave one.
    EXPECT_EQ(module.origin->installedAt, clock.clock().now());
    EXPECT_FALSE(module.origin->risk);

    // The installed module is looked up by the repository's number, 31337. The new zip is the same
    // fixture without store_module.py, so only the third list, the removed files, has an entry,
    // and its path does not include the top folder.
    const auto changes = awaitTask((*container->make<ModuleUpdateUseCase>())(
        entry.repo.id, moduleZip(fixture, "top", {}, {}, {"store_module.py"})));
    EXPECT_EQ(changes, (ModuleFileChanges{{}, {}, {"store_module.py"}}));

    ModuleEntry formula;
    formula.kind = CatalogEntryKind::formula;
    formula.formula = Formula{QString(), "Shared", true, QString(), QString(), "volume = 1"};
    // Goes through the save hook given at the start, so the formula lands in the local list and
    // the settings are not involved.
    awaitTask(installs->addFormula(formula));
    ASSERT_EQ(formulas.size(), 1u);
    EXPECT_EQ(formulas.front().code, QStringLiteral("volume = 1"));
    // The services are shut down while the list, the clock and the home folder they may still use
    // exist.
    awaitTask(container->disposeAll());
}
