#include "app/ui/root/root_view_factory.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/root/root_view.h"
#include "platform/diagnostics/log.h"

namespace quorvel {

QWidget *AppRootViewFactory::makeRootView()
{
    RootParts parts;
    parts.container = currentServices().value();
    if (parts.container) {
        if (auto *settings = parts.container->find<SettingsController>()) {
            parts.themeMode = &settings->themeMode();
            parts.glassLook = &settings->glassLook();
        }
        parts.notices = parts.container->find<NoticeService>();
    } else {
        logEvent("Root", "No service container yet: the root shows the default theme and no notices");
    }
    m_root = new RootView(std::move(parts));
    return m_root;
}

std::shared_ptr<RootViewFactory> makeRootViewFactory()
{
    return std::make_shared<AppRootViewFactory>();
}

} // namespace quorvel
