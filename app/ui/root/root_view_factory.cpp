/*
 * Builds the window's content in two layers: an outer ServiceRoot that follows the desktop's look,
 * and an inner RootView made again for each service container. makeRootView passes makeAppRootView
 * on as a function, and ServiceRoot calls it when a new container is published. Within one root
 * view the container supplies the theme settings, the notices and the page.
 */
#include "app/ui/root/root_view_factory.h"

#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/core/desktop_look_binding.h"
#include "app/ui/root/app_frame.h"
#include "app/ui/root/root_view.h"
#include "app/ui/onboarding/first_run_stage_host.h"
#include "app/ui/root/first_run_gate.h"
#include "app/ui/root/service_root.h"
#include "app/ui/shell/add_app_flow.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/shell/shell_page.h"
#include "platform/desktop/desktop_look.h"
#include "platform/diagnostics/log.h"

#include <QDBusConnection>

namespace quorvel {

namespace {

// The root follows the desktop's dark or light choice and its reduced motion for as long
// as it lives; without a portal the desktop counts as light with motion on.
void followDesktop(ServiceRoot *root)
{
    auto *reader = new desktop::DesktopLookReader(QDBusConnection::sessionBus(), root);
    reader->read();
    followDesktopLook(reader, [root](bool dark) { root->setDesktopPrefersDark(dark); });
    // Copies the look that read() has left in the reader, so it has to come after that call; later
    // changes arrive through lookChanged.
    root->setDesktopReducedMotion(reader->look().reducedMotion);
    QObject::connect(reader, &desktop::DesktopLookReader::lookChanged, root,
                     [root](const desktop::DesktopLook &look) { root->setDesktopReducedMotion(look.reducedMotion); });
}

} // namespace

RootView *makeAppRootView(std::shared_ptr<ServiceContainer> services)
{
    RootParts parts;
    // The parameter is empty after this move, so everything below reads parts.container.
    parts.container = std::move(services);
    if (auto *settings = parts.container->find<SettingsController>()) {
        // These point into the settings controller rather than copying its values; parts carries
        // the container along with them.
        parts.themeMode = &settings->themeMode();
        parts.glassLook = &settings->glassLook();
    }
    parts.notices = parts.container->find<NoticeService>();
    // The route "/": the shell, under the onboarding while the first run is not done.
    auto shellRoute = makeShellRoute(*parts.container, [](QWidget *page) { addAppWithDialog(page); });
    OnboardingController *onboarding = parts.container->find<OnboardingController>();
    // With either one absent the page is whatever shellRoute holds, without a host or a gate.
    if (onboarding && shellRoute) {
        parts.gate = std::make_shared<OnboardingStageGate>(onboarding);
        // makePage runs later than this function, so it tests whether the controller still exists;
        // if not, the host gets null and no hand-off is connected.
        QPointer<OnboardingController> live(onboarding);
        parts.makePage = [shellRoute, live]() -> QWidget * {
            QWidget *shell = shellRoute();
            auto *host = new FirstRunStageHost(live, shell);
            // The shell acts on the guide's hand-off once the guide has faded out.
            if (live) {
                QPointer<QWidget> page(shell);
                // With the host as context the connection ends with the host, while the shell is
                // guarded separately by its own QPointer.
                QObject::connect(live, &OnboardingController::handoffStream, host, [page](EOnboardingHandoff handoff) {
                    if (!page)
                        return;
                    if (handoff == EOnboardingHandoff::addApp)
                        addAppWithDialog(page);
                    else
                        openSettingsAt(page, ESettingsSection::data);
                });
            }
            return host;
        };
    } else {
        parts.makePage = std::move(shellRoute);
    }
    return new RootView(std::move(parts));
}

QWidget *AppRootViewFactory::makeRootView()
{
    // A missing container is only logged: ServiceRoot shows its loading screen and swaps in a root
    // view on publication.
    if (!currentServices().value())
        logEvent("Root", "No service container yet: the root shows its loading screen");
    auto *root = new ServiceRoot(&makeAppRootView);
    followDesktop(root);
    return root;
}

std::shared_ptr<RootViewFactory> makeRootViewFactory()
{
    return std::make_shared<AppRootViewFactory>();
}

} // namespace quorvel
