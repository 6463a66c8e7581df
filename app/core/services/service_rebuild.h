#pragma once

// Builds the app's services anew while the app runs: on another database file (the
// development section's test database) or after the data was replaced. The published
// container goes to none first, so the root drops every screen over the old services
// and shows its loading screen; the old container is disposed (its tasks stopped, its
// database closed) before the new one is built from the same recipe.

#include "app/core/services/service_container.h"
#include "app/core/util/reactive_value.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// How a container was built: registerServices keeps it in every container it makes, so
// a rebuild makes the next one the same way.
struct ServicesRecipe
{
    std::function<QCoro::Task<std::shared_ptr<ServiceContainer>>()> build;
};

// What the loading screen shows while no container is published.
struct ServicesRebuildState
{
    // The text the caller of the rebuild passed; none for the default one.
    ReactiveValue<std::optional<QString>> loadingText;
    // The text of the last failed build; none while a build runs or after a good one.
    ReactiveValue<std::optional<QString>> buildError;
};
ServicesRebuildState &servicesRebuildState();

// A step run on the new services before they are published ("Fill", "Clear").
using ServicesStep = std::function<QCoro::Task<void>(ServiceContainer &services)>;

struct RebuildOptions
{
    std::optional<QString> loadingText;
    ServicesStep onReady;
};

// What a rebuild came to: the new container (none when its build failed) and the texts
// of what failed on the way (the old services' disposal, the step, or the build).
struct RebuildOutcome
{
    std::shared_ptr<ServiceContainer> services;
    QStringList failures;
};

// Rebuilds the container published in currentServices(). It starts on a later turn of
// the event loop, so the screen that asked for it is out of its handler before the root
// drops it. The new services open their database before they are published: a file that
// cannot be opened counts as a failed build. The failures of the disposal and of the step are shown as error notices once
// the new container is published; a failed build is logged, published as the build error
// and leaves no container. Without a published container or recipe, or while another
// rebuild runs, it does nothing and its outcome says why.
QCoro::Task<RebuildOutcome> rebuildServices(RebuildOptions options = RebuildOptions());

} // namespace quorvel
