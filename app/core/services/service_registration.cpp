#include "app/core/services/service_registration.h"

#include "app/core/desktop/desktop_shell.h"
#include "app/core/desktop/idle_quit_watcher.h"
#include "app/core/desktop/quit_flow.h"
#include "app/core/prefs/preference_store.h"
#include "platform/desktop/support_folder.h"
#include "platform/diagnostics/log.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace {

struct LoadedPreferences
{
    std::optional<PreferenceStore> store;
    std::string failure;
};

QCoro::Task<std::shared_ptr<PreferenceStore>> loadPreferences()
{
    // The support folder and the file are read off the event loop.
    LoadedPreferences loaded = co_await QtConcurrent::run([]() {
        LoadedPreferences result;
        try {
            const QString folder = desktop::ensureSupportFolder();
            result.store = PreferenceStore::load(QDir(folder).filePath(QString::fromLatin1(PreferenceStore::fileName)));
        } catch (const std::exception &error) {
            result.failure = error.what();
        }
        return result;
    });
    if (!loaded.store)
        throw PreferenceError(loaded.failure);
    co_return std::make_shared<PreferenceStore>(std::move(*loaded.store));
}

template<typename T>
void addIfPresent(ServiceContainer &container, std::shared_ptr<T> service)
{
    if (service)
        container.add<T>(std::move(service));
}

} // namespace

void showErrorNotice(const QString &text)
{
    // The notice layer of the screens takes these over once it exists; a hidden run
    // only leaves the line in the diagnostics.
    logEvent("Notice", text.toStdString());
}

QCoro::Task<std::shared_ptr<ServiceContainer>> registerServices(ServiceSeeds seeds)
{
    auto container = std::make_shared<ServiceContainer>();

    // 1. The preferences, loaded once per run; everything after may read them.
    container->add<PreferenceStore>(co_await loadPreferences());

    // 2. The desktop shell of the process (owned by the start-up, not by the container).
    if (DesktopShell *shell = desktopShell())
        container->add<DesktopShell>(std::shared_ptr<DesktopShell>(shell, [](DesktopShell *) {}));

    // 3. The services of the other subsystems, each after what it takes.
    addIfPresent(*container, seeds.tasks);
    addIfPresent(*container, seeds.actionServer);
    addIfPresent(*container, seeds.dailyScan);
    addIfPresent(*container, seeds.rootView);

    // 4. The run-end watcher of background runs.
    std::weak_ptr<ServiceContainer> weakContainer = container;
    auto stopServices = [weakContainer]() -> QCoro::Task<void> {
        std::shared_ptr<ServiceContainer> container = weakContainer.lock();
        co_await shutdownApp(std::move(container));
    };
    std::unique_ptr<IdleTimer> timer = seeds.makeIdleTimer ? seeds.makeIdleTimer() : nullptr;
    auto watcher = std::make_shared<IdleQuitWatcher>(
        desktopShell(), container->find<TaskListSource>(), container->find<ActionServerHandle>(), std::move(timer),
        [stopServices]() { return quitSequence(stopServices, desktopShell()); }, &showErrorNotice);
    container->add<IdleQuitWatcher>(watcher, [](IdleQuitWatcher &w) { return w.dispose(); });

    co_return container;
}

} // namespace quorvel
