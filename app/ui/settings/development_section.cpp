#include "app/ui/settings/development_section.h"

#include "app/core/controllers/onboarding_controller.h"
#include "app/core/development/test_database_actions.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/notice_service.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/settings/development_actions.h"
#include "app/ui/settings/settings_page_use_cases.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include <QPointer>

namespace quorvel {

namespace {

// The page's services while they are the live ones; none once a rebuild took them.
ServiceContainer *liveServices(ServiceContainer *services)
{
    return services && !services->isDisposed() ? services : nullptr;
}

// After a rebuild the window holds a new root: the page opens again at this section over
// it, so the rows that follow the test database show.
void reopenDevelopmentIn(QWidget *window)
{
    auto *root = window ? window->findChild<texts::TranslationProvider *>(QStringLiteral("rootTexts")) : nullptr;
    if (root && root->content())
        openSettingsAt(root->content(), ESettingsSection::development);
}

// Runs a use case's task to its end, the use case kept until then; when it built the
// services anew, the page comes back in the window the button was in.
template <typename UseCase, typename Run>
void runDetached(QWidget *screen, std::shared_ptr<UseCase> useCase, Run run)
{
    [](QPointer<QWidget> window, std::shared_ptr<UseCase> held, Run step) -> QCoro::Task<void> {
        QCoro::Task<bool> running = step(*held);
        const bool rebuilt = co_await std::move(running);
        if (rebuilt)
            reopenDevelopmentIn(window);
    }(screen ? screen->window() : nullptr, std::move(useCase), std::move(run));
}

// "Show again": the page closes first, so that the intro comes over the app itself and
// holds the keyboard (a page left above it would take Escape and the arrows).
void closePageAndShowOnboarding(QWidget *screen, ServiceContainer *services)
{
    [](QPointer<QWidget> screen, ServiceContainer *services) -> QCoro::Task<void> {
        QPointer<SettingsPageLayer> layer;
        for (QWidget *up = screen; up && !layer; up = up->parentWidget())
            layer = qobject_cast<SettingsPageLayer *>(up);
        if (layer) {
            auto closing = layer->requestClose();
            co_await std::move(closing);
            if (layer && layer->isVisible())
                co_return; // the page stays: a piece on it asked to keep it
        }
        ServiceContainer *live = liveServices(services);
        if (!live)
            co_return;
        // With the onboarding running, it comes back over the app at once.
        if (auto *onboarding = live->find<OnboardingController>())
            onboarding->restartOnboarding();
        else
            showOnboardingAgain(*live->make<WritePagePreferenceUseCase>(), live->find<NoticeService>());
    }(screen, services);
}

QWidget *actionButton(const QString &text, const QString &name, std::function<void()> action)
{
    auto *button = new PillButton(text, std::move(action));
    button->setObjectName(name);
    return button;
}

} // namespace

SettingsSection developmentSection(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    const auto &dev = texts.settings().dev();
    ServiceContainer *services = context.services;
    QWidget *screen = context.screen;
    // Read once per build: the rows below follow it.
    bool testDatabase = false;
    if (ServiceContainer *live = liveServices(services))
        testDatabase = live->make<ReadPagePreferenceUseCase>()->operator()(testDatabaseKey).value_or(false);

    SettingsGroup group;
    group.entries.push_back(
        settingsEntryOf(QStringLiteral("dev.testDatabase"), dev.testDatabase(), dev.testDatabaseNote(),
                        [testDatabase, services, screen] {
                            auto *toggle = new ToggleSwitch(testDatabase, [services, screen](bool on) {
                                if (ServiceContainer *live = liveServices(services))
                                    runDetached(screen, live->make<SwitchTestDatabaseUseCase>(),
                                                [on](const SwitchTestDatabaseUseCase &useCase) { return useCase(on); });
                            });
                            toggle->setObjectName(QStringLiteral("testDatabaseToggle"));
                            return toggle;
                        }));
    group.entries.push_back(
        settingsEntryOf(QStringLiteral("dev.onboarding"), dev.onboarding(), dev.onboardingNote(),
                        [services, screen, text = dev.onboardingAction()] {
                            return actionButton(text, QStringLiteral("showOnboardingAgain"),
                                                [services, screen] { closePageAndShowOnboarding(screen, services); });
                        }));
    if (testDatabase) {
        group.entries.push_back(settingsEntryOf(
            QStringLiteral("dev.fill"), dev.fill(), dev.fillNote(), [services, screen, text = dev.fillAction()] {
                return actionButton(text, QStringLiteral("fillTestDatabase"), [services, screen] {
                    if (ServiceContainer *live = liveServices(services))
                        runDetached(screen, live->make<TestDatabaseDataUseCase>(),
                                    [](const TestDatabaseDataUseCase &useCase) { return useCase.fill(); });
                });
            }));
        group.entries.push_back(settingsEntryOf(
            QStringLiteral("dev.clear"), dev.clear(), dev.clearNote(), [services, screen, text = dev.clearAction()] {
                return actionButton(text, QStringLiteral("clearTestDatabase"), [services, screen] {
                    if (ServiceContainer *live = liveServices(services))
                        runDetached(screen, live->make<TestDatabaseDataUseCase>(),
                                    [](const TestDatabaseDataUseCase &useCase) { return useCase.clear(); });
                });
            }));
    }

    SettingsSection section;
    section.id = ESettingsSection::development;
    section.title = texts.settings().sections().development();
    section.icon = settingsSectionIconName(ESettingsSection::development);
    section.intro = texts.settings().intros().development();
    section.groups = [group] { return std::vector<SettingsGroup>{group}; };
    return section;
}

} // namespace quorvel
