/*
 * Builds the settings row of one module, runs its check against the stores and removes it when the
 * user confirms. A check passes through the controller: startModuleCheck marks the stores busy and
 * clears their old lines, runModuleCheck appends new lines as they arrive and then clears the
 * marks, and a row reads both values once, while it is constructed. Entries are keyed by module
 * and store through moduleCheckKey. Check times and folded boxes are kept in statics outside the
 * row, so a row built anew finds them again; they have no lock and belong to the interface thread.
 */
#include "app/ui/settings_sources/module_row.h"

#include "app/ai/actions/module_check.h"
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/clock.h"
#include "app/core/util/enum_names.h"
#include "app/core/util/operation_error.h"
#include "app/core/util/text_utils.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/routing/day_key.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/module_removal.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/section_heading.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/module_keys_dialog.h"
#include "app/ui/settings_sources/module_lines.h"
#include "app/ui/settings_sources/module_setting_control.h"
#include "app/ui/settings_sources/module_titles.h"
#include "app/ui/settings_sources/note_lines.h"
#include "app/ui/settings_sources/source_marks.h"
#include "app/ui/settings_sources/store_table.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// When the last check of each module started; it lives only in this run.
std::map<QString, QDateTime> &lastCheckTimes()
{
    // Kept outside the row because a row can be rebuilt while a check runs; startModuleCheck
    // overwrites the entry each time.
    static std::map<QString, QDateTime> times;
    return times;
}

// The modules whose check lines the user folded; a new check shows its lines again.
std::set<QString> &foldedChecks()
{
    static std::set<QString> folded;
    return folded;
}

// The box of a check's lines: corner radius 12, filled.
class CheckLinesBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint instead of being stored, so a repaint after a
        // theme change picks up the new one.
        painter.setBrush(paletteOf(this).colour(PaletteRole::fill));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

QString pauseSeconds(const ModulePauses &pauses, const texts::Translations &texts)
{
    // 1500000 microseconds become 1.5 seconds, and a text of "1.50" is cut to "1.5". A text of
    // zeros alone, such as "0", would be cut to nothing, so "0" is put back.
    QString seconds = formatDecimal(2, double(pauses.every.count()) / 1e6, texts);
    seconds.remove(QRegularExpression(QStringLiteral("[.,]?0+$")));
    return seconds.isEmpty() ? QStringLiteral("0") : seconds;
}

PaletteRole outcomeRole(const QString &outcome)
{
    // The outcomes arrive as the enum names runModuleCheck stored, so renaming an enum value there
    // means changing these words too. An unlisted outcome gets the neutral colour.
    if (outcome == QStringLiteral("answered"))
        return PaletteRole::scoreHigh;
    if (outcome == QStringLiteral("failed"))
        return PaletteRole::scoreLow;
    if (outcome == QStringLiteral("skipped"))
        return PaletteRole::scoreMid;
    return PaletteRole::textSecondary;
}

WrappedLabel *noteLine(const QString &text, PaletteRole role, QWidget *parent)
{
    // Drawn by the label itself at a plain label's line height: its words are shaped once
    // and it takes its colour when it paints. A text broken into lines of its own (a
    // module's output) is left to the label beneath, which breaks it where it says.
    auto *line = new WrappedLabel(12, 400, role, 1, parent);
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\t'))) {
        // Plain text is set explicitly because a QLabel otherwise guesses the format, and output
        // that looks like HTML would be rendered instead of shown as written.
        line->setTextFormat(Qt::PlainText);
        line->setText(text);
    } else {
        line->setPlainText(text);
    }
    // ModuleRow::lines() finds the labels by this name; callers that need another one set it
    // afterwards.
    line->setObjectName(QStringLiteral("moduleLine"));
    return line;
}

QString commandText(const QStringList &words)
{
    // Meant for reading, not for running: a word with a space gets quotes, so the words run and my
    // file show as run "my file", but quotes inside a word are not escaped.
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"') : word);
    return quoted.join(QLatin1Char(' '));
}

QString runLine(const ModuleManifest &manifest, const texts::Translations &texts)
{
    const auto &sources = texts.settings().sources();
    switch (manifest.run.kind) {
    case EModuleKind::dava:
        return manifest.addresses.isEmpty()
            ? sources.davaOffline()
            : sources.davaNote({.addresses = manifest.addresses.join(QStringLiteral(", "))});
    case EModuleKind::program:
        return sources.programNote({.command = commandText(manifest.run.command)});
    case EModuleKind::mcp:
        break;
    }
    // An MCP module is reached at an address or started by a command; the address wins when it is
    // set, and the note on secrets below is then left out.
    if (!manifest.run.address.isEmpty())
        return sources.mcpUrlNote({.address = manifest.run.address});
    QString line = sources.mcpCommandNote({.command = commandText(manifest.run.command)});
    // One secret setting is enough for the extra sentence, which is added once however many there
    // are.
    const bool secret =
        std::any_of(manifest.settings.begin(), manifest.settings.end(), [](const auto &s) { return s.secret; });
    if (secret)
        line += QLatin1Char(' ') + sources.mcpEnvNote();
    return line;
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first wait. The controller is a QPointer and is tested again
// after waits, since it can be destroyed during any of them.
QCoro::Task<void> runModuleCheck(QPointer<SettingsPageController> controller,
                                 std::shared_ptr<ServiceContainer> services, QString moduleId,
                                 std::vector<EStore> stores)
{
    // The check belongs to the controller: dropping it (the page closed for good) stops
    // the request under way, and the module's process with it.
    if (!controller)
        co_return;
    const StopSignalPtr stop = StopSignal::create();
    // The signal is also the context of this connection, so Qt drops the connection when the
    // signal is destroyed and the raw pointer in the lambda is not used after that.
    const QMetaObject::Connection dropped =
        QObject::connect(controller.data(), &QObject::destroyed, stop.get(), [signal = stop.get()] { signal->fire(); });
    // The stores are asked one after another, and a store that fails does not keep the next one
    // from being tried.
    for (EStore store : stores) {
        if (stop->isFired())
            co_return;
        const QString key = moduleCheckKey(moduleId, store);
        try {
            auto stream = checkModule(services, moduleId, store, stop);
            for (auto step = co_await stream.begin(); step != stream.end(); co_await ++step) {
                if (!controller)
                    co_return;
                ModuleCheckLine line;
                if ((*step).tool)
                    line.dataKind = enumName(*(*step).tool);
                line.outcome = enumName((*step).outcome);
                line.text = (*step).text;
                line.request = (*step).request;
                // The whole map is copied, extended and set again, so the change goes through the
                // controller's value. It is read anew for every line because checks of other
                // modules may have written to it during the wait; a copy kept from before the loop
                // would wipe out their lines.
                auto results = controller->moduleCheckResults.value();
                results[key].push_back(line);
                controller->moduleCheckResults.set(results);
            }
        } catch (const SourceStopped &) {
            // Leaves without clearing the busy marks: the signal made above is fired by the
            // controller's destruction, and the marks go with it.
            co_return;
        } catch (const std::exception &error) {
            // Services may have been disposed of during the wait, so this is tested before the
            // notice service is resolved. Lines already received stay in the results.
            if (!services->isDisposed())
                services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
        }
    }
    if (!controller)
        co_return;
    // The check is over, so the controller's destruction has nothing left to stop.
    QObject::disconnect(dropped);
    // Read again here and not carried over from the start: other modules may have begun or ended
    // checks meanwhile, and only this check's own marks may go.
    auto running = controller->modulesBusy.value();
    for (EStore store : stores)
        running.erase(moduleCheckKey(moduleId, store));
    controller->modulesBusy.set(running);
}

// The stores a check asks the module about: those it reads and those its numbers, ideas
// or formula serve, in the stores' order.
std::vector<EStore> checkedStoresOf(const ModuleManifest &manifest)
{
    // A set, so a store named by several parts of the manifest is asked once. A module that reads
    // ruStore and gives numbers for appStore yields appStore, then ruStore.
    std::set<EStore> named = manifest.readsStores;
    if (manifest.numbers)
        named.insert(manifest.numbers->scope.stores.begin(), manifest.numbers->scope.stores.end());
    for (const std::optional<StoreScope> &scope : {manifest.ideas, manifest.formula})
        if (scope)
            named.insert(scope->stores.begin(), scope->stores.end());
    std::vector<EStore> stores;
    // This list fixes the order and also filters: a store added to the enum is not checked until
    // it is added here.
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        if (named.contains(store))
            stores.push_back(store);
    return stores;
}

ModuleManifests usableManifests(const ModuleManager &modules, const AppSettings &settings)
{
    // A module counts as usable when it loaded with a manifest and at least one source; others are
    // passed over. The module about to be removed can still be among them, as its settings entry
    // exists at this point.
    ModuleManifests usable;
    for (const InstalledModule &installed : settings.modules)
        if (const LoadedModule *loaded = modules.module(installed.id))
            if (loaded->manifest && !loaded->sources.empty())
                usable.push_back(loaded->manifest);
    return usable;
}

QCoro::Task<void> removeModuleAction(QPointer<SettingsPageController> controller,
                                     std::shared_ptr<ServiceContainer> services, QString moduleId)
{
    const auto &texts = texts::currentTranslations();
    try {
        SettingsStore &settings = services->resolve<SettingsStore>();
        ModuleManifests usable;
        // The manager is looked up with find, so without one the removal goes on with an empty
        // list of usable modules.
        if (ModuleManager *modules = services->find<ModuleManager>())
            usable = usableManifests(*modules, settings.current());
        // The context is a local of this coroutine, so it stays alive in the frame while
        // removeModule is awaited.
        ModuleRemovalContext context{settings, services->resolve<CredentialStore>(), usable,
                                     dayKey(settings.current(), appClock().now()), installedModulesFolder()};
        co_await removeModule(context, moduleId);
    } catch (const FolderRemovalError &error) {
        services->resolve<NoticeService>().showErrorNotice(
            texts.errors().modules().folderNotDeleted({.error = error.message()}));
        co_return;
    } catch (const std::exception &error) {
        if (!services->isDisposed())
            services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
        co_return;
    }
    if (!controller)
        co_return;
    auto results = controller->moduleCheckResults.value();
    // Only a removal that raised no error gets here; after a failure the check lines stay. The
    // slash in the prefix matters: without it, removing "abc" would also drop the results of
    // "abcd".
    std::erase_if(results, [&](const auto &entry) { return entry.first.startsWith(moduleId + QLatin1Char('/')); });
    controller->moduleCheckResults.set(results);
}

} // namespace

QString moduleCheckKey(const QString &moduleId, EStore store)
{
    // The removal above relies on this form, the module's id followed by a slash, to find all
    // entries of one module.
    return moduleId + QLatin1Char('/') + enumName(store);
}

QString moduleStateText(ModuleState state, const texts::Translations &texts)
{
    const auto &states = texts.settings().sources().states();
    switch (state) {
    case ModuleState::broken:
        return states.broken();
    case ModuleState::needsKey:
        return states.needsKey();
    case ModuleState::needsSetting:
        return states.needsSetting();
    // Leaves the switch for the shared return, which also gives a value outside the enum a text.
    case ModuleState::works:
        break;
    }
    return states.works();
}

QString moduleKindLabel(EModuleKind kind, const texts::Translations &texts)
{
    const auto &kinds = texts.settings().sources().kinds();
    switch (kind) {
    case EModuleKind::dava:
        return kinds.dava();
    case EModuleKind::program:
        return kinds.program();
    case EModuleKind::mcp:
        break;
    }
    return kinds.mcp();
}

QString moduleDoesLine(const ModuleManifest &manifest, const texts::Translations &texts)
{
    const auto &sources = texts.settings().sources();
    QStringList items;
    // The stores are listed even when the module has no operations; the kinds, countries and
    // pauses are added only when it has some.
    for (EStore store : enabledStoresOf(manifest))
        items.append(storeDisplayName(store));
    if (!manifest.operations.empty()) {
        std::vector<DataKind> kinds;
        for (DataKind kind : tableKinds())
            if (manifest.operations.contains(kind))
                kinds.push_back(kind);
        // Two kinds are named, three or more are only counted, which keeps the line short. Kinds
        // absent from the table are neither named nor counted.
        if (kinds.size() >= 3) {
            items.append(sources.operationsCount({.count = int(kinds.size())}));
        } else {
            QStringList names;
            for (DataKind kind : kinds)
                names.append(operationName(texts, kind));
            items.append(names.join(QStringLiteral(", ")));
        }
        items.append(moduleCountriesText(manifest.readsMarkets, texts));
        for (const ModuleMode &mode : manifest.modes) {
            const QString seconds = pauseSeconds(mode.pauses, texts);
            // A single mode shows just its pause; several show one item each, with the mode's
            // title to tell them apart.
            items.append(manifest.modes.size() == 1 ? sources.pause({.seconds = seconds})
                                                    : sources.modePause({.mode = mode.title, .seconds = seconds}));
        }
    }
    return items.join(QStringLiteral(" · "));
}

void startModuleCheck(QPointer<SettingsPageController> controller, std::shared_ptr<ServiceContainer> services,
                      const QString &moduleId, std::vector<EStore> stores)
{
    if (!controller || !services || stores.empty())
        return;
    auto running = controller->modulesBusy.value();
    // One busy store is enough to refuse the whole request, so two checks never write lines under
    // the same key at the same time.
    for (EStore store : stores)
        if (running.contains(moduleCheckKey(moduleId, store)))
            return;
    // Time and fold are updated before the controller's values are set, so a row rebuilt in answer
    // to those changes already reads the new ones.
    lastCheckTimes()[moduleId] = QDateTime::currentDateTime();
    foldedChecks().erase(moduleId);
    for (EStore store : stores)
        running.insert(moduleCheckKey(moduleId, store));
    // The marks go in before the old lines are cleared and before the coroutine starts, so a
    // second click in between is turned away by the test above.
    controller->modulesBusy.set(running);
    auto results = controller->moduleCheckResults.value();
    for (EStore store : stores)
        results.erase(moduleCheckKey(moduleId, store));
    controller->moduleCheckResults.set(results);
    // QCoro runs a task at once up to its first wait and lets it finish although the returned task
    // is dropped here. The errors are therefore handled inside the coroutine; no one awaits it to
    // receive them.
    runModuleCheck(controller, std::move(services), moduleId, std::move(stores));
}

ModuleRow::ModuleRow(ModuleSetupView setup, std::set<QString> sharedKeys, QPointer<SettingsPageController> controller,
                     std::shared_ptr<ServiceContainer> services, const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
    , m_controller(controller)
    , m_services(std::move(services))
{
    const auto &sources = texts.settings().sources();
    // A raw pointer into m_setup, null when the module has no manifest. The menu keeps it too, so
    // m_setup must not be given another manifest while the row lives.
    const ModuleManifest *manifest = m_setup.manifest.get();
    const std::vector<EStore> stores = manifest ? checkedStoresOf(*manifest) : std::vector<EStore>{};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 10, 18, 10);
    layout->setSpacing(3);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    const ModuleKindIconLook look = moduleKindIconOf(manifest);
    auto *kindIcon = new KindIcon(look.icon, look.role, this);
    kindIcon->setObjectName(QStringLiteral("moduleKindIcon"));
    header->addWidget(kindIcon, 0, Qt::AlignTop);
    // Adds 2 to the layout's spacing of 12, for a gap of 14 after the icon. The body's left margin
    // counts the same 14, so change both together or the lines no longer start under the name.
    header->addSpacing(14 - 12);
    QString kind;
    if (manifest) {
        QStringList parts{moduleKindLabel(manifest->run.kind, texts)};
        if (!manifest->version.isEmpty())
            parts.append(manifest->version);
        if (!manifest->author.isEmpty())
            parts.append(manifest->author);
        kind = parts.join(QStringLiteral(" · "));
    }
    const ModuleState state = moduleStateOf(m_setup);
    // Only a broken module is marked bad; a missing key or setting is something the user can fill
    // in, so both get the warning mark.
    const MarkState mark = state == ModuleState::works ? MarkState::good
        : state == ModuleState::broken                 ? MarkState::bad
                                                       : MarkState::warn;
    m_titles = new ModuleTitles(moduleDisplayName(m_setup), kind, moduleStateText(state, texts), mark, this);
    m_titles->setObjectName(QStringLiteral("moduleTitles"));
    header->addWidget(m_titles, 1);

    const QString moduleId = m_setup.installed.id;
    // Without a manifest or a store to ask there is nothing to check, and m_check is not created.
    if (manifest && !stores.empty()) {
        bool running = false;
        // A check started from an earlier row may still run, so the button takes its state from
        // the controller. One busy store disables it, matching the refusal in startModuleCheck.
        if (m_controller)
            for (EStore store : stores)
                running = running || m_controller->modulesBusy.value().contains(moduleCheckKey(moduleId, store));
        m_check = new PillButton(running ? sources.checking() : sources.check(), [this, stores] {
            startModuleCheck(m_controller, m_services, m_setup.installed.id, stores);
        });
        m_check->setObjectName(QStringLiteral("moduleCheck"));
        m_check->setEnabled(!running);
        header->addWidget(m_check, 0, Qt::AlignTop);
    }
    const bool hasSecret = manifest &&
        std::any_of(manifest->settings.begin(), manifest->settings.end(), [](const auto &s) { return s.secret; });
    if (hasSecret) {
        m_keys = new PillButton(sources.keys(), [this] {
            // Tested at the click, not when the row is built, because the services can be disposed
            // of while the row is still on screen.
            if (m_services && !m_services->isDisposed())
                showModuleKeysDialog(this, *m_services, m_setup);
        });
        m_keys->setObjectName(QStringLiteral("moduleKeys"));
        header->addWidget(m_keys, 0, Qt::AlignTop);
    }
    // The translations are captured by reference, so they must outlive the row. The entries come
    // from a function because the first one depends on whether the details are showing, and
    // m_details does not exist until they are first opened.
    auto *menu = new MenuButton(
        nullptr,
        [this, &texts, manifest] {
            const auto &sources = texts.settings().sources();
            QList<MenuEntry> entries{
                MenuEntry{.text = m_details && m_details->isVisible() ? sources.less() : sources.more(),
                          .value = QStringLiteral("details")}};
            if (manifest && manifest->homepage)
                entries.append(MenuEntry{.text = sources.homepage(), .value = QStringLiteral("homepage")});
            if (m_setup.installed.origin)
                entries.append(MenuEntry{.text = texts.catalog().onGitHub(), .value = QStringLiteral("github")});
            entries.append(MenuEntry{.text = sources.showFolder(), .value = QStringLiteral("folder")});
            entries.append(
                MenuEntry{.text = sources.remove(), .value = QStringLiteral("remove"), .dividerBefore = true});
            return entries;
        },
        [this](const QVariant &item) { chooseMenuItem(item.toString()); });
    menu->setMark(QStringLiteral("\u22EF"));
    menu->setObjectName(QStringLiteral("moduleMenu"));
    header->addWidget(menu, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto *body = new QVBoxLayout;
    body->setSpacing(3);
    // What the module does and gives and what it lacks, in one piece that draws them.
    std::vector<std::pair<QString, PaletteRole>> notes;
    if (manifest) {
        // A module that gives only numbers, ideas or a formula has neither operations nor stores
        // it reads, so it skips this line and is described by the next ones.
        if (!manifest->operations.empty() || !manifest->readsStores.empty())
            notes.push_back({moduleDoesLine(*manifest, texts), PaletteRole::textSecondary});
        for (const QString &gives : moduleGivesLines(*manifest, texts))
            notes.push_back({gives, PaletteRole::textSecondary});
        if (manifest->spends)
            notes.push_back({sources.spends(), PaletteRole::scoreMid});
    }
    // A load problem hides the note about having no stores, which might merely follow from it.
    // Missing settings are reported separately and can appear beside either.
    if (m_setup.problem)
        notes.push_back({sources.notLoaded({.error = *m_setup.problem}), PaletteRole::scoreLow});
    else if (manifest && stores.empty())
        notes.push_back({sources.noStores(), PaletteRole::scoreLow});
    if (!m_setup.missing.empty()) {
        QStringList titlesMissing;
        for (const ManifestSetting &setting : m_setup.missing)
            titlesMissing.append(setting.title);
        notes.push_back(
            {sources.missing({.settings = titlesMissing.join(QStringLiteral(", "))}), PaletteRole::scoreLow});
    }
    // A note broken into lines of its own (a module's error) is left to a label that
    // breaks it where it says.
    if (std::all_of(notes.begin(), notes.end(), [](const auto &note) { return NoteLines::fits(note.first); })) {
        if (!notes.empty()) {
            auto *lines = new NoteLines(this);
            lines->setObjectName(QStringLiteral("moduleLines"));
            lines->setLines(notes);
            body->addWidget(lines);
        }
    } else {
        for (const auto &[text, role] : notes)
            body->addWidget(noteLine(text, role, this));
    }
    if (manifest) {
        for (const ManifestSetting &setting : manifest->settings) {
            // Secret settings are entered in the keys dialog, and those whose key is in sharedKeys
            // are left out by the caller's choice; the rest get a control here.
            if (setting.secret || sharedKeys.contains(moduleSettingKey(toStoredSetting(setting))))
                continue;
            auto *line = new QHBoxLayout;
            line->setContentsMargins(0, 9, 0, 0);
            line->setSpacing(14);
            SectionHeading::Options options;
            options.description = setting.hint.value_or(QString());
            line->addWidget(new SectionHeading(setting.title, options, this), 1);
            // Stays empty when nothing is stored for the setting, so the control can tell an unset
            // value from a stored one.
            std::optional<ModuleSettingValue> value;
            if (const ModuleSettingValue *found = m_setup.values.find(setting.key))
                value = *found;
            QWidget *control =
                moduleSettingControl(setting, value, storeInAppSettings(m_services.get(), setting), texts, this);
            control->setProperty("settingKey", setting.key);
            line->addWidget(control, 0, Qt::AlignVCenter);
            body->addLayout(line);
        }
    }
    // The lines of the last check of this module's stores.
    if (m_controller) {
        const auto &results = m_controller->moduleCheckResults.value();
        bool running = false;
        int tried = 0;
        int answered = 0;
        // Points into the results held by the reference above, so the controller's value must not
        // be set while this block uses the list.
        std::vector<std::pair<EStore, const std::vector<ModuleCheckLine> *>> shown;
        for (EStore store : stores) {
            const QString key = moduleCheckKey(moduleId, store);
            running = running || m_controller->modulesBusy.value().contains(key);
            auto found = results.find(key);
            if (found == results.end() || found->second.empty())
                continue;
            shown.push_back({store, &found->second});
            // Every request counts: a store tool's, and the numbers' and ideas' that name
            // no tool.
            for (const ModuleCheckLine &line : found->second)
                if (line.dataKind || line.request) {
                    ++tried;
                    answered += line.outcome == QStringLiteral("answered") ? 1 : 0;
                }
        }
        if (!shown.empty()) {
            auto time = lastCheckTimes().find(moduleId);
            // The time is left out while the check runs, and also when results exist but no start
            // was recorded in this run.
            const QString headline = running || time == lastCheckTimes().end()
                ? sources.checkedNow({.done = answered, .total = tried})
                : sources.checked({.done = answered, .total = tried, .time = timeOfDayText(time->second)});
            const bool folded = foldedChecks().contains(moduleId);
            // Made before the headline because the headline's action captures it; the order on
            // screen comes from the addWidget calls.
            auto *box = new CheckLinesBox(this);
            auto *head = new FoldLine(
                headline, folded,
                [box, moduleId](bool nowFolded) {
                    // The choice is stored outside the row as well as applied to the box, so a row
                    // rebuilt when the next line arrives keeps it folded.
                    if (nowFolded)
                        foldedChecks().insert(moduleId);
                    else
                        foldedChecks().erase(moduleId);
                    box->setVisible(!nowFolded);
                },
                this);
            head->setObjectName(QStringLiteral("checkFold"));
            // The control's halo margin is subtracted so that, with that margin counted in, the
            // gap comes to 8 here and to 6 below the headline.
            body->addSpacing(8 - PressableControl::haloMargin);
            body->addWidget(head);
            box->setObjectName(QStringLiteral("checkLines"));
            auto *boxLines = new QVBoxLayout(box);
            boxLines->setContentsMargins(12, 10, 12, 10);
            boxLines->setSpacing(3);
            box->setVisible(!folded);
            body->addSpacing(6 - PressableControl::haloMargin);
            body->addWidget(box);
            for (const auto &[store, lines] : shown) {
                // Goes by the stores checked, not by those that have lines: with two checked and
                // one answered so far, its name still tells whose lines these are.
                if (stores.size() > 1) {
                    auto *storeName = new WrappedLabel(12, 600, PaletteRole::text, 1, box);
                    storeName->setText(storeDisplayName(store));
                    boxLines->addWidget(storeName);
                }
                for (const ModuleCheckLine &line : *lines) {
                    QString text = line.text;
                    // Reverses the enumName call in runModuleCheck, so both ends must use the same
                    // names for the kinds.
                    if (line.dataKind)
                        text =
                            operationTitle(texts, enumFromName<DataKind>(*line.dataKind)) + QStringLiteral(": ") + text;
                    auto *shownLine = noteLine(text, outcomeRole(line.outcome), box);
                    shownLine->setObjectName(QStringLiteral("checkLine"));
                    boxLines->addWidget(shownLine);
                }
            }
        }
    }
    // The details are only made when first shown: folded, they cost no widgets or measures.
    if (manifest) {
        if (!manifest->description.isEmpty())
            m_detailLines.push_back({manifest->description, PaletteRole::textSecondary, QStringLiteral("moduleLine")});
        for (const QString &line : moduleDetailLines(*manifest, texts))
            m_detailLines.push_back({line, PaletteRole::textSecondary, QStringLiteral("moduleLine")});
        // A module run as a program or through MCP has its run line in the warning colour; the
        // dava kind keeps the plain one.
        const bool warn = manifest->run.kind != EModuleKind::dava;
        m_detailLines.push_back({runLine(*manifest, texts), warn ? PaletteRole::scoreMid : PaletteRole::textSecondary,
                                 QStringLiteral("moduleLine")});
    }
    QStringList originLines = moduleOriginLines(m_setup.installed, manifest, texts);
    // The repository's state is added only for a module with an origin and only when the
    // controller has a text for it. As it is read here, a state that arrives later does not change
    // this row.
    if (m_setup.installed.origin && m_controller) {
        const std::map<QString, QString> states = m_controller->moduleStates.value();
        if (const auto state = states.find(moduleId); state != states.end() && !state->second.isEmpty())
            originLines.append(state->second);
    }
    // The "origin/" prefix is what lines() looks for, so these labels are still found under a name
    // of their own.
    for (const QString &line : originLines)
        m_detailLines.push_back({line, PaletteRole::textSecondary, QStringLiteral("origin/") + moduleId});
    // Added with or without a manifest, so the details have at least this line even for a broken
    // module.
    m_detailLines.push_back(
        {sources.folder({.path = m_setup.installed.path}), PaletteRole::textSecondary, QStringLiteral("moduleLine")});
    // Kept so that makeDetails can append the details at the end of this layout later.
    m_body = body;
    // Under the name, past the kind's icon.
    body->setContentsMargins(30 + 14, 3, 0, 0);
    layout->addLayout(body);
}

QStringList ModuleRow::lines() const
{
    QStringList texts;
    // The search covers hidden children too, so the lines of a folded check are included. A
    // NoteLines piece holds several texts in one widget and is asked for all of them.
    for (QWidget *piece : findChildren<QWidget *>()) {
        if (auto *notes = qobject_cast<NoteLines *>(piece)) {
            texts.append(notes->texts());
            continue;
        }
        auto *label = qobject_cast<QLabel *>(piece);
        if (label &&
            (label->objectName() == QStringLiteral("moduleLine") ||
             label->objectName() == QStringLiteral("checkLine") ||
             label->objectName() == QStringLiteral("checkHeadline") ||
             label->objectName().startsWith(QStringLiteral("origin/"))))
            texts.append(label->text());
    }
    // Until the details are made, their texts come from the stored list; afterwards the loop above
    // finds them as labels. Without this test they would be missing before or listed twice after.
    if (!m_details)
        for (const DetailLine &line : m_detailLines)
            texts.append(line.text);
    return texts;
}

void ModuleRow::makeDetails()
{
    // Nothing here tests for details made before, so the caller must: a second call would add the
    // same lines again.
    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 6, 0, 0);
    details->setSpacing(3);
    for (const DetailLine &line : m_detailLines) {
        WrappedLabel *label = noteLine(line.text, line.role, m_details);
        // Replaces the name noteLine gave, so that origin lines keep theirs.
        label->setObjectName(line.objectName);
        details->addWidget(label);
    }
    // Hidden before entering the layout, which would otherwise show a new child of a visible row.
    // The caller's toggle then finds it hidden, and the first choice opens it.
    m_details->hide();
    m_body->addWidget(m_details);
}

void ModuleRow::chooseMenuItem(const QString &item)
{
    // These words must match the values of the menu entries built in the constructor; an unknown
    // one does nothing.
    if (item == QStringLiteral("details")) {
        if (!m_details)
            makeDetails();
        m_details->setVisible(!m_details->isVisible());
    } else if (item == QStringLiteral("homepage") && m_setup.manifest && m_setup.manifest->homepage) {
        urlOpener()(QUrl(*m_setup.manifest->homepage));
    } else if (item == QStringLiteral("github") && m_setup.installed.origin) {
        urlOpener()(githubPageOf(*m_setup.installed.origin));
    } else if (item == QStringLiteral("folder")) {
        // fromLocalFile builds a file URL from the path; parsed as a plain URL, a Windows path
        // would have its drive letter taken for the scheme.
        urlOpener()(QUrl::fromLocalFile(m_setup.installed.path));
    } else if (item == QStringLiteral("remove")) {
        confirmRemoval();
    }
}

void ModuleRow::confirmRemoval()
{
    const auto &texts = texts::currentTranslations();
    const auto &sources = texts.settings().sources();
    if (!m_services || m_services->isDisposed())
        return;
    const AppSettings &settings = m_services->resolve<SettingsStore>().current();
    // Routes that still use the module are listed, so the user sees before agreeing which
    // operations lose it; with none, that paragraph is left out.
    const std::vector<RoutePair> pairs = moduleRoutesOf(settings.sourceRoles, m_setup.installed.id);
    QStringList paragraphs;
    if (!pairs.empty()) {
        QStringList list;
        for (const RoutePair &pair : pairs)
            list.append(storeDisplayName(pair.store) + QStringLiteral(" — ") + operationName(texts, pair.kind));
        paragraphs.append(
            sources.removeChosen({.count = int(pairs.size()), .operations = list.join(QStringLiteral(", "))}));
    }
    paragraphs.append(m_setup.installed.origin ? texts.catalog().removeBodyInstalled() : sources.removeBody());
    auto *body = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45);
    // Names in the text come from modules and settings, so the label must not read them as markup.
    body->setTextFormat(Qt::PlainText);
    body->setText(paragraphs.join(QStringLiteral("\n\n")));
    body->setObjectName(QStringLiteral("removeBody"));
    ConfirmRequestLabels labels{sources.removeTitle({.name = moduleDisplayName(m_setup)}), texts.common().remove(),
                                texts.common().cancel(), 480};
    // The lambda captures nothing on purpose: the lambda object is gone once this statement ends,
    // while the coroutine waits for the answer. Parameters are copied into the coroutine's frame
    // and last as long as it does.
    [](QPointer<ModuleRow> row, QWidget *body, ConfirmRequestLabels labels, QPointer<SettingsPageController> controller,
       std::shared_ptr<ServiceContainer> services, QString moduleId) -> QCoro::Task<void> {
        if (!row)
            co_return;
        const bool yes = co_await askToConfirm(row, body, labels);
        // The row is not touched after the answer, so the removal still works if the row was
        // rebuilt while the dialog was open; it needs just the controller, the services and the
        // id.
        if (yes)
            co_await removeModuleAction(controller, services, moduleId);
    }(this, body, labels, m_controller, m_services, m_setup.installed.id);
}

} // namespace quorvel
