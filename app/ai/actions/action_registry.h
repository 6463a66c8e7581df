#pragma once

#include "app/ai/actions/tool_arguments.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/app_settings.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

// What the handlers of one call work with: the service container the call started
// with, held until the call ends, so a rebuild in between never pulls it away.
class ActionRegistry
{
public:
    using SecretsReader = std::function<QStringList()>;

    // `secrets` gives the secret module settings and AI keys read in this run; every
    // text that leaves an action is masked over them.
    explicit ActionRegistry(std::shared_ptr<ServiceContainer> services, SecretsReader secrets = {});

    ServiceContainer &services() const { return *m_services; }
    const std::shared_ptr<ServiceContainer> &servicesHandle() const { return m_services; }

    // The user's settings as they stand now.
    AppSettings currentSettings() const;
    QStringList knownSecrets() const;

    // Every tracked app and idea, as the apps store gives them.
    QCoro::Task<std::vector<TrackedApp>> trackedApps() const;
    // The one tracked app that the argument names. Only that argument is kept for the
    // load: the call's other arguments may be large.
    QCoro::Task<TrackedApp> toolAppArg(const ToolArgs &args, AppArgRules rules = AppArgRules(),
                                       QString name = QStringLiteral("app")) const;

private:
    QCoro::Task<TrackedApp> resolveToolApp(ToolArgs argument, AppArgRules rules, QString name) const;

    std::shared_ptr<ServiceContainer> m_services;
    SecretsReader m_secrets;
};

} // namespace quorvel
