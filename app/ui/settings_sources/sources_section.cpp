/*
 * Builds the data-sources section of the settings page. buildSourcesSection() returns a section
 * whose groups function reads the module setups from the services when it is called and makes the
 * groups for stores, shared settings, modules and trusted repositories. Each entry carries a
 * function that makes its widget later, so these functions hold copies of the data they show and
 * guarded pointers to the screen and the controller. The services are mostly held as a bare
 * pointer, which the add, trust and route actions test for null and disposal before use.
 */
#include "app/ui/settings_sources/sources_section.h"

#include "app/ai/actions/module_lookups.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"
#include "app/sources/catalog/module_github_state.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/route_choice.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/catalog/module_catalog_dialog.h"
#include "app/ui/catalog/module_catalog_actions.h"
#include "app/ui/catalog/trust_link_dialog.h"
#include "app/ui/shell/settings_opener.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/settings/module_folder_dialog.h"
#include "app/ui/settings/settings_changes.h"
#include "app/ui/settings_page/page_note.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/module_lines.h"
#include "app/ui/settings_sources/module_row.h"
#include "app/ui/settings_sources/module_setting_control.h"
#include "app/ui/settings_sources/source_marks.h"
#include "app/ui/settings_sources/store_table.h"

#include <QHBoxLayout>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The page's container as the checks hold it. The page is a layer beside the root that
// holds the container, so it is found from the page only where a scope stands above it;
// else it is held without owning it: the page never outlives its services.
std::shared_ptr<ServiceContainer> sharedServices(const SettingsPageContext &context)
{
    // The nearest scope may hold another container, so its address is compared with the page's own
    // before ownership is shared.
    if (context.screen)
        if (const ServiceScope *scope = ServiceScope::nearest(context.screen))
            if (scope->container().get() == context.services)
                return scope->container();
    if (!context.services)
        return nullptr;
    // The aliasing constructor with an empty owner: get() gives the container, but the pointer
    // counts no use and deletes nothing. Copies of it do not keep the container alive either.
    return std::shared_ptr<ServiceContainer>(std::shared_ptr<void>(), context.services);
}

void addFromFolder(QPointer<QWidget> screen, ServiceContainer *services)
{
    // The guarded screen turns null once its widget is destroyed, and it is tested first: after
    // that the bare services pointer is not touched.
    if (screen && services && !services->isDisposed())
        addModuleFromFolderDialog(screen, *services);
}

// Asks once more before a repository is trusted for an install the AI did not allow.
QCoro::Task<bool> confirmTrust(QWidget *context)
{
    const texts::Translations &texts = texts::currentTranslations();
    auto *body = new WrappedLabel(13, 400, PaletteRole::text, 1.45);
    // The label reads this as rich text, so the translation is escaped: a "<" in it shows as typed
    // and starts no tag.
    body->setRichText(texts.catalog().trustWarning().toHtmlEscaped());
    body->setObjectName(QStringLiteral("trustWarning"));
    const ConfirmRequestLabels labels{.title = texts.catalog().trustWarningTitle(),
                                      .confirmLabel = texts.catalog().trustAndInstall(),
                                      .cancelLabel = texts.common().cancel(),
                                      .width = 460};
    // The dialog's answer is the task's result. The labels live in the coroutine's frame, so they
    // last until the answer comes.
    co_return co_await askToConfirm(context, body, labels);
}

void openCatalog(QPointer<QWidget> screen, ServiceContainer *services)
{
    if (!screen || !services || services->isDisposed())
        return;
    ModuleCatalogHooks hooks;
    hooks.openUrl = [](const QUrl &url) { urlOpener()(url); };
    // The dialog keeps these hooks beyond this call, so each that needs the screen holds it
    // guarded and tests it when it runs.
    hooks.openAiSettings = [screen] {
        if (screen)
            openSettingsAt(screen, ESettingsSection::ai);
    };
    hooks.openModuleSettings = [screen](const QString &moduleId) {
        // The cast gives null both for a screen that is gone and for one that is no SettingsFrame,
        // so one test covers the two cases. The key must be built just as the module entries in
        // buildSourcesSection() build theirs: the module "abc" is found under
        // "sources/module/abc".
        if (auto *frame = qobject_cast<SettingsFrame *>(screen.data()))
            frame->revealEntry(ESettingsSection::sources, QStringLiteral("sources/module/") + moduleId, true);
    };
    hooks.confirmTrust = &confirmTrust;
    showModuleCatalogDialog(screen, moduleCatalogActionsOf(*services), std::move(hooks));
}

// The repositories of the modules installed from GitHub, read once a run: what they say
// lands under each module's origin line.
void followGithubStates(QPointer<SettingsPageController> controller, ServiceContainer *services,
                        const AppSettings &settings)
{
    if (!controller || !services || services->isDisposed())
        return;
    // Only modules with an origin have a repository to read. Without one the catalog store is not
    // even looked up.
    if (std::none_of(settings.modules.begin(), settings.modules.end(),
                     [](const InstalledModule &module) { return module.origin.has_value(); }))
        return;
    ModuleCatalogStore *store = services->find<ModuleCatalogStore>();
    if (!store || store->isDisposed())
        return;
    QPointer<ModuleCatalogStore> guardedStore = store;
    // The lambda captures nothing and takes all it needs as parameters by value. Parameters are
    // copied into the coroutine's frame, while captures would die with the temporary lambda at the
    // end of this statement, long before the reading is done.
    [](QPointer<SettingsPageController> controller, QPointer<ModuleCatalogStore> store,
       AppSettings settings) -> QCoro::Task<void> {
        co_await readModuleGithubState(*store, settings, std::nullopt);
        // The page may have closed or the store been disposed of during the wait, so what was
        // tested before the call is tested again.
        if (!controller || !store || store->isDisposed())
            co_return;
        // The page is rebuilding now: its states change in the next turn.
        QMetaObject::invokeMethod(
            controller.data(),
            [controller, store, settings] {
                // Qt drops the queued call if the controller is destroyed first, as it is the
                // call's context object. The store has no such tie and may go between the queueing
                // and the run, so it is tested here. The lines are made for the settings as they
                // were when the groups were built.
                if (controller && store)
                    controller->moduleStates.set(
                        githubStateLines(settings, moduleGithubStates(*store), texts::currentTranslations()));
            },
            Qt::QueuedConnection);
    }(controller, guardedStore, settings);
}

void openTrustLink(QPointer<QWidget> screen, ServiceContainer *services)
{
    // The same guard as in addFromFolder(): the screen first, then the services.
    if (screen && services && !services->isDisposed())
        showTrustLinkDialog(screen, moduleCatalogActionsOf(*services));
}

// The no-store panel: the bad mark, the note, and the two ways to add a module.
QWidget *noStorePanel(const texts::Translations &texts, std::function<void()> fromCatalog,
                      std::function<void()> fromFolder, QWidget *parent)
{
    const auto &sources = texts.settings().sources();
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("sourcesNone"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(6);
    layout->addWidget(new StateMark(sources.emptyTitle(), MarkState::bad, 14, panel));
    // Drawn by the label itself at a plain label's line height: its words are shaped once,
    // not again for each width the layout tries and once more to be drawn. A note broken
    // into lines of its own is left to the label beneath.
    auto *note = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1, panel);
    const QString noteText = sources.emptyNote();
    if (noteText.contains(QLatin1Char('\n')) || noteText.contains(QLatin1Char('\t'))) {
        note->setTextFormat(Qt::PlainText);
        note->setText(noteText);
    } else {
        note->setPlainText(noteText);
    }
    layout->addWidget(note);
    layout->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *catalog =
        new PillButton(sources.fromCatalog(), std::move(fromCatalog),
                       PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    catalog->setObjectName(QStringLiteral("fromCatalog"));
    auto *folder = new PillButton(sources.fromFolder(), std::move(fromFolder));
    folder->setObjectName(QStringLiteral("addModuleFromFolder"));
    buttons->addWidget(catalog);
    buttons->addWidget(folder);
    // Takes the room left over, so the buttons keep their own widths at the leading edge.
    buttons->addStretch(1);
    // The buttons were given no parent. Joining their layout to the panel's makes them the panel's
    // children, so they are shown in it and deleted with it.
    layout->addLayout(buttons);
    return panel;
}

SettingsEntry noteEntry(const QString &key, const QString &text)
{
    SettingsEntry entry;
    entry.key = key;
    // Runs after noteEntry() has returned, so the text and the key are held as copies. The key
    // serves twice, as the entry's key and as the widget's object name.
    entry.row = [text, key](QWidget *parent) -> QWidget * {
        auto *note = new PageNote(text, parent);
        note->setObjectName(key);
        return note;
    };
    return entry;
}

void chooseRoute(ServiceContainer *services, EStore store, DataKind kind, std::optional<QString> sourceId)
{
    if (!services || services->isDisposed())
        return;
    // As in followGithubStates(), the coroutine lambda captures nothing: its arguments live in the
    // frame until the route is saved.
    [](ServiceContainer *services, EStore store, DataKind kind, std::optional<QString> id) -> QCoro::Task<void> {
        // Nobody awaits this task, so an exception that left it would reach no one. It is caught
        // here and shown as a notice instead.
        try {
            SettingsStore &settings = services->resolve<SettingsStore>();
            // The day is worked out from the settings and the clock at the moment of the choice,
            // not when the table was built: a page left open past the change of day still passes
            // the right one.
            const QString today = dayKey(settings.current(), appClock().now());
            co_await setSourceRoute(settings, store, kind, id, today);
        } catch (const std::exception &error) {
            // The container may have been disposed of while the route was being saved. Then there
            // is no notice service to ask and the error is dropped.
            if (!services->isDisposed())
                services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
        }
    }(services, store, kind, std::move(sourceId));
}

// A trusted repository: its name, its page on GitHub and the way to stop trusting it.
QWidget *trustedRepoRow(const TrustedRepo &repo, const texts::Translations &texts,
                        std::function<void(std::function<void(AppSettings &)>)> change, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 8, 18, 8);
    layout->setSpacing(8);
    // An ElidedLine ignores its own width in the layout, so with the stretch it takes what the two
    // buttons leave. A long name is cut with an ellipsis and does not push them out of the row.
    layout->addWidget(new ElidedLine(repo.name, 13, 500, PaletteRole::text, row), 1);
    // The click handlers outlive this call, so they hold copies of the name and the id, not the
    // reference to the repository.
    const QString name = repo.name;
    auto *page = new PillButton(texts.catalog().onGitHub(),
                                [name] { urlOpener()(QUrl(QStringLiteral("https://github.com/") + name)); });
    page->setObjectName(QStringLiteral("trustedPage"));
    const qint64 id = repo.id;
    // Two steps: the click asks for a change, and the change edits the settings handed to it then,
    // not the copy this page was built from. The entry is matched by its id, and if it is already
    // gone nothing is erased.
    auto *distrust = new PillButton(texts.catalog().distrust(), [change, id] {
        change([id](AppSettings &next) {
            std::erase_if(next.trustedRepos, [id](const TrustedRepo &each) { return each.id == id; });
        });
    });
    distrust->setObjectName(QStringLiteral("trustedRemove"));
    layout->addWidget(page);
    layout->addWidget(distrust);
    return row;
}

} // namespace

std::vector<ModuleSetupView> moduleSetupViews(ServiceContainer &services, const AppSettings &settings)
{
    std::vector<ModuleSetupView> views;
    ModuleManager *modules = services.find<ModuleManager>();
    // Without a module manager the list is empty, which the page shows just as it shows that no
    // modules are installed.
    if (!modules)
        return views;
    // The braces fill the view by position, so the order here has to follow the order of its
    // fields.
    for (const ModuleSetup &setup : allModuleSetups(*modules, settings))
        views.push_back(
            {setup.installed, setup.manifest, setup.problem, setup.missing, setup.savedSecrets, setup.values});
    return views;
}

// Decides between the table of stores and the panel that says there are none. Either source of
// evidence is enough: a module with an enabled store, or a saved route. So a saved route keeps the
// table in place even when no module is left to serve it.
bool hasSources(const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups)
{
    // A module may have no manifest, so that is tested before the manifest is read.
    for (const ModuleSetupView &setup : setups)
        if (setup.manifest && !enabledStoresOf(*setup.manifest).empty())
            return true;
    // A store with an empty map of kinds does not count: with no modules and only such stores in
    // the table the answer is false.
    for (const auto &[store, kinds] : routes)
        if (!kinds.empty())
            return true;
    return false;
}

SettingsSection buildSourcesSection(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    SettingsSection section;
    section.id = ESettingsSection::sources;
    section.title = texts.settings().sections().sources();
    section.icon = settingsSectionIconName(ESettingsSection::sources);
    section.intro = texts.settings().intros().sources();
    // A copy, as the groups function may run after the context it came from is gone. The groups
    // therefore show the settings of the moment this section was built.
    const AppSettings settings = context.settings;
    ServiceContainer *services = context.services;
    std::shared_ptr<ServiceContainer> shared = sharedServices(context);
    QPointer<QWidget> screen(context.screen);
    QPointer<SettingsPageController> controller(context.controller);
    const auto change = settingsChanger(context);
    // A pointer, because [=] would copy the whole Translations object if the lambda used the
    // reference `texts`. The translations must outlive the section and the widgets made from it.
    const texts::Translations *textsOf = context.texts;
    section.groups = [=]() {
        const texts::Translations &texts = *textsOf;
        const auto &sources = texts.settings().sources();
        // Read anew at each call, unlike the settings. With the services gone or disposed the list
        // is empty, and the page then falls back on the saved routes and the notes for empty
        // groups.
        const std::vector<ModuleSetupView> setups = services && !services->isDisposed()
            ? moduleSetupViews(*services, settings)
            : std::vector<ModuleSetupView>{};
        const bool connected = hasSources(settings.sourceRoles, setups);
        // Starts the reading and goes on without waiting. The result reaches the controller in a
        // later turn of the event loop, so it has no part in the groups returned here.
        followGithubStates(controller, services, settings);
        std::vector<SettingsGroup> groups;

        SettingsGroup stores;
        stores.heading = sources.stores();
        if (connected)
            stores.foot = sources.storesNote();
        SettingsEntry table;
        // The entry keeps its key and title whether it shows the table or the empty panel; only
        // the description and the row differ.
        table.key = QStringLiteral("sources/stores");
        table.title = sources.stores();
        if (connected) {
            QStringList titles;
            for (DataKind kind : tableKinds())
                titles.append(operationTitle(texts, kind));
            table.description = titles.join(QStringLiteral(", "));
            // Taken out by itself so that the row function holds the routes and not a copy of all
            // the settings.
            const SourceRouteTable routes = settings.sourceRoles;
            table.row = [routes, setups, services, textsOf](QWidget *parent) -> QWidget * {
                auto *widget = new StoreTable(
                    routes, setups,
                    [services](EStore store, DataKind kind, std::optional<QString> id) {
                        chooseRoute(services, store, kind, std::move(id));
                    },
                    *textsOf, parent);
                widget->setObjectName(QStringLiteral("storeTable"));
                return widget;
            };
        } else {
            table.description = sources.emptyTitle();
            table.row = [screen, services, textsOf](QWidget *parent) -> QWidget * {
                return noStorePanel(
                    *textsOf, [screen, services] { openCatalog(screen, services); },
                    [screen, services] { addFromFolder(screen, services); }, parent);
            };
        }
        stores.entries.push_back(std::move(table));
        // Only where the switch stands when it is made; a flip writes its own new value through
        // `change` and touches no other setting.
        const bool remind = settings.remindUnconnectedStores;
        stores.entries.push_back(
            settingsEntryOf(QStringLiteral("sources/remind"), sources.remindUnconnected(),
                            sources.remindUnconnectedNote(), [remind, change] {
                                auto *toggle = new ToggleSwitch(remind, [change](bool on) {
                                    change([on](AppSettings &next) { next.remindUnconnectedStores = on; });
                                });
                                toggle->setObjectName(QStringLiteral("remindToggle"));
                                return toggle;
                            }));
        groups.push_back(std::move(stores));

        const std::vector<SharedModuleSetting> sharedSettings = sharedModuleSettings(setups);
        // Handed to every module row below, so that a row can tell which of its settings already
        // have an entry in this group.
        const std::set<QString> sharedKeys = sharedSettingKeys(sharedSettings);
        if (!sharedSettings.empty()) {
            SettingsGroup group;
            group.heading = sources.sharedTitle();
            for (const SharedModuleSetting &entry : sharedSettings) {
                // One key made from the stored form of the setting, used in two places: for a key
                // "k" the entry is "sources/setting/k" and the control's property reads
                // "setting/k".
                const QString key = moduleSettingKey(toStoredSetting(entry.setting));
                QString description = sources.sharedBy({.modules = entry.moduleNames.join(QStringLiteral(", "))});
                // The hint follows the names: modules A and B with the hint H give the text for
                // "A, B", then " · H".
                if (entry.setting.hint)
                    description += QStringLiteral(" · ") + *entry.setting.hint;
                // `entry` refers into a list that dies when the groups function returns, so the
                // row function takes copies of the setting and its value.
                const ManifestSetting setting = entry.setting;
                const auto value = entry.value;
                group.entries.push_back(settingsEntryOf(
                    QStringLiteral("sources/setting/") + key, setting.title, description,
                    [setting, value, services, textsOf, key] {
                        QWidget *control =
                            moduleSettingControl(setting, value, storeInAppSettings(services, setting), *textsOf);
                        control->setProperty("settingKey", QStringLiteral("setting/") + key);
                        return control;
                    }));
            }
            groups.push_back(std::move(group));
        }

        SettingsGroup modules;
        modules.heading = sources.modules();
        modules.foot = sources.modulesNote();
        modules.trailing = [screen, services, textsOf](QWidget *parent) -> QWidget * {
            // Read again through the pointer, since the `sources` outside is a local of the groups
            // function and the button is made after that has returned.
            const auto &sources = textsOf->settings().sources();
            auto *label = new QLabel(sources.add() + QStringLiteral("  \u25BE"));
            auto *menu = new MenuButton(
                label,
                [textsOf] {
                    const auto &sources = textsOf->settings().sources();
                    return QList<MenuEntry>{
                        MenuEntry{.text = sources.fromCatalog(), .value = QStringLiteral("catalog")},
                        MenuEntry{.text = sources.fromFolder(), .value = QStringLiteral("folder")}};
                },
                [screen, services](const QVariant &item) {
                    // These words must match the values of the menu entries above; any other value
                    // does nothing.
                    if (item.toString() == QStringLiteral("folder"))
                        addFromFolder(screen, services);
                    else if (item.toString() == QStringLiteral("catalog"))
                        openCatalog(screen, services);
                },
                MenuOptions{}, QString(), parent);
            menu->setObjectName(QStringLiteral("addModule"));
            return menu;
        };
        for (const ModuleSetupView &setup : setups) {
            SettingsEntry entry;
            // openCatalog() reveals a module by this key, so the two prefixes have to change
            // together.
            entry.key = QStringLiteral("sources/module/") + setup.installed.id;
            entry.title = moduleDisplayName(setup);
            // Without a manifest there is no description to take, and it stays empty; the entry
            // still appears.
            entry.description = setup.manifest ? setup.manifest->description : QString();
            entry.iconDivider = true;
            // Holds the container through `shared`, which the row takes in place of the bare
            // pointer used elsewhere here.
            entry.row = [setup, sharedKeys, controller, shared, textsOf](QWidget *parent) -> QWidget * {
                auto *row = new ModuleRow(setup, sharedKeys, controller, shared, *textsOf, parent);
                row->setObjectName(QStringLiteral("module/") + setup.installed.id);
                return row;
            };
            modules.entries.push_back(std::move(entry));
        }
        // Also the case when the services or the module manager could not be had, as
        // moduleSetupViews() is then skipped or gives nothing.
        if (setups.empty())
            modules.entries.push_back(noteEntry(QStringLiteral("sources/noModules"), sources.noModules()));
        groups.push_back(std::move(modules));

        SettingsGroup trusted;
        trusted.heading = texts.catalog().trustedTitle();
        trusted.foot = texts.catalog().trustedNote();
        trusted.trailing = [textsOf, screen, services](QWidget *parent) -> QWidget * {
            auto *button = new PillButton(
                textsOf->catalog().trustByLink(), [screen, services] { openTrustLink(screen, services); }, {}, parent);
            button->setObjectName(QStringLiteral("trustByLink"));
            return button;
        };
        for (const TrustedRepo &repo : settings.trustedRepos) {
            SettingsEntry entry;
            // Keyed by the id, the same value the row's button removes by, so the key does not
            // depend on the name shown.
            entry.key = QStringLiteral("sources/trusted/") + QString::number(repo.id);
            entry.title = repo.name;
            entry.row = [repo, textsOf, change](QWidget *parent) -> QWidget * {
                return trustedRepoRow(repo, *textsOf, change, parent);
            };
            trusted.entries.push_back(std::move(entry));
        }
        // A group without repositories still gets one entry, the note, and keeps its button for
        // trusting one by link.
        if (settings.trustedRepos.empty())
            trusted.entries.push_back(noteEntry(QStringLiteral("sources/noTrusted"), texts.catalog().noTrusted()));
        // Groups stand in the order they are pushed: stores, shared settings if there are any,
        // modules, trusted repositories.
        groups.push_back(std::move(trusted));
        return groups;
    };
    return section;
}

} // namespace quorvel
