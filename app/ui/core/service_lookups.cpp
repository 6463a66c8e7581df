/*
 * Hangs a service container on a widget as a child QObject and finds it again by walking up the
 * parents. The lookups start from the widget that asks, so the nearest scope wins over ones
 * further up. Store codes are checked by turning them into EStore first.
 */
#include "app/ui/core/service_lookups.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/util/enum_names.h"
#include "app/core/util/enums.h"

#include <QWidget>

namespace quorvel {

ServiceScope::ServiceScope(QWidget *widget, std::shared_ptr<ServiceContainer> container)
    : QObject(widget)
    , m_container(std::move(container))
{
    setObjectName(QStringLiteral("quorvelServiceScope"));
}

ServiceScope *ServiceScope::install(QWidget *widget, std::shared_ptr<ServiceContainer> container)
{
    // Removed before the new one is made, so a widget has one scope; the old scope's share in its
    // container goes with it.
    if (auto *existing = widget->findChild<ServiceScope *>(QString(), Qt::FindDirectChildrenOnly))
        delete existing;
    return new ServiceScope(widget, std::move(container));
}

const ServiceScope *ServiceScope::nearest(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // Direct children only: a scope on a sibling or a deeper widget must not answer for this
        // one.
        if (auto *scope = at->findChild<ServiceScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

ServiceContainer &serviceContainerOf(const QWidget *widget)
{
    const ServiceScope *scope = ServiceScope::nearest(widget);
    if (!scope || !scope->container())
        throw NoRootAbove("serviceContainerOf: no root with a service container above this widget");
    return *scope->container();
}

SettingsController &settingsControllerOf(const QWidget *widget)
{
    return serviceContainerOf(widget).resolve<SettingsController>();
}

bool isKnownStore(const QString &code)
{
    return tryEnumFromName<EStore>(code).has_value();
}

bool isStoreEnabled(const AppSettings &settings, const QString &code)
{
    const std::optional<EStore> store = tryEnumFromName<EStore>(code);
    if (!store)
        return false;
    const auto entry = settings.sourceRoles.find(*store);
    return entry != settings.sourceRoles.end() && !entry->second.empty();
}

} // namespace quorvel
