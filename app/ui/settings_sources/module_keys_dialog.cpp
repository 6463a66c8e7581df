/*
 * Asks for a module's secret keys in a dialog and saves or deletes them through coroutines. The
 * body widget makes one block per secret setting and tracks which keys are already saved, what is
 * typed and whether work is under way. It reports every such change through one signal, from which
 * the dialog sets its save button anew. Saving and deleting both go through saveKeys, which turns
 * a failure into a notice and a false result. The dialog or its body may be gone by the time a
 * save ends, so the coroutines hold guarded pointers and check them after each wait.
 */
#include "app/ui/settings_sources/module_keys_dialog.h"

#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/settings/module_keys.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/source_marks.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

QString errorText(const std::exception &error)
{
    return toOperationError(error).message();
}

// The id and the map come by value because a coroutine's frame keeps reference parameters as
// references, which could dangle once it suspends. Standard exceptions end here as false, so
// callers need only test the result.
QCoro::Task<bool> saveKeys(ServiceContainer *services, QString moduleId, std::map<QString, QString> typed)
{
    try {
        ModuleKeysContext context{services->resolve<SettingsStore>(), services->resolve<CredentialStore>(), {}};
        // The reload hook is set only when a module manager is registered; otherwise the context
        // goes on with an empty one.
        if (ModuleManager *modules = services->find<ModuleManager>())
            context.reloadModule = [modules](QString id) { return modules->reloadModule(id); };
        co_await saveModuleKeys(context, moduleId, std::move(typed));
        co_return true;
    } catch (const std::exception &error) {
        // The wait may have outlasted the container's services, so the notice service is resolved
        // only while the container isn't disposed.
        if (!services->isDisposed())
            services->resolve<NoticeService>().showErrorNotice(errorText(error));
    }
    co_return false;
}

} // namespace

QString moduleKeysNote(const ModuleManifest &manifest, const texts::Translations &texts)
{
    const auto &sources = texts.settings().sources();
    const QString place = texts.system().credentialsIn();
    // Three cases: an mcp module with an address names that address and where credentials are
    // kept, an mcp module without one gets the environment note, and every other kind gets the
    // request note.
    if (manifest.run.kind == EModuleKind::mcp && !manifest.run.address.isEmpty())
        return sources.keysToAddress({.place = place, .address = manifest.run.address});
    if (manifest.run.kind == EModuleKind::mcp)
        return sources.mcpEnvNote();
    return sources.keysInRequest({.place = place});
}

ModuleKeysBody::ModuleKeysBody(const ModuleSetupView &setup, const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_saved(setup.savedSecrets)
{
    const auto &sources = texts.settings().sources();
    const auto &connections = texts.settings().connections();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The same test that picks the environment note in moduleKeysNote, here giving that note its
    // own colour. Change both together.
    const bool environment = setup.manifest->run.kind == EModuleKind::mcp && setup.manifest->run.address.isEmpty();
    auto *note = new WrappedLabel(12, 400, environment ? PaletteRole::scoreMid : PaletteRole::textSecondary, 1.4, this);
    note->setText(moduleKeysNote(*setup.manifest, texts));
    note->setObjectName(QStringLiteral("keysNote"));
    layout->addWidget(note);
    for (const ManifestSetting &setting : setup.manifest->settings) {
        if (!setting.secret)
            continue;
        // Copied, so canSave() doesn't need the manifest after construction. Each entry gets its
        // field in this same pass, which is what lets canSave() use at() without a check.
        m_secrets.push_back(setting);
        auto *block = new QWidget(this);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto *label = new ElidedLine(setting.required ? setting.title : sources.optional({.title = setting.title}), 12,
                                     500, PaletteRole::text, block);
        column->addWidget(label);
        auto *field = new TextField(block);
        field->setObjectName(QStringLiteral("key/") + setting.key);
        field->setEchoMode(QLineEdit::Password);
        field->setFont(LogicalFont(13).font());
        // A saved key shows only as a placeholder; its value is never put in the field, so an
        // empty field can mean "saved and unchanged".
        if (m_saved.contains(setting.key))
            field->setPlaceholderText(connections.keySavedHint());
        connect(field, &QLineEdit::textChanged, this, &ModuleKeysBody::changed);
        column->addWidget(field);
        m_fields[setting.key] = field;
        if (setting.hint) {
            auto *hint = new WrappedLabel(11.5, 400, PaletteRole::textSecondary, 1.3, block);
            hint->setText(*setting.hint);
            column->addWidget(hint);
        }
        if (m_saved.contains(setting.key)) {
            // Copied for the button's closure, which outlives the loop's reference.
            const QString key = setting.key;
            auto *remove = new PillButton(
                connections.deleteKey(), [this, key] { emit deleteAsked(key); }, {}, block);
            remove->setObjectName(QStringLiteral("deleteKey/") + key);
            column->addSpacing(4);
            column->addWidget(remove, 0, Qt::AlignLeft);
            m_deletes[key] = remove;
        }
        layout->addWidget(block);
    }
}

std::map<QString, QString> ModuleKeysBody::typedKeys() const
{
    std::map<QString, QString> typed;
    // Blank fields are left out, so saving never passes an empty value for an untouched key; an
    // empty value is what the delete path sends. A typed " abc " comes back as "abc".
    for (const auto &[key, field] : m_fields)
        if (!field->text().trimmed().isEmpty())
            typed[key] = field->text().trimmed();
    return typed;
}

bool ModuleKeysBody::canSave() const
{
    if (m_busy)
        return false;
    // Only required keys hold saving back, and a saved one counts as filled. With a required key
    // saved and its field empty the answer is true; once that key is forgotten it is false until
    // something is typed.
    for (const ManifestSetting &setting : m_secrets)
        if (setting.required && !m_saved.contains(setting.key) && m_fields.at(setting.key)->text().trimmed().isEmpty())
            return false;
    return true;
}

void ModuleKeysBody::forget(const QString &key)
{
    m_saved.erase(key);
    if (auto field = m_fields.find(key); field != m_fields.end())
        field->second->setPlaceholderText(QString());
    if (auto remove = m_deletes.find(key); remove != m_deletes.end()) {
        // Hidden at once but deleted later, from the event loop, so the button isn't destroyed
        // while one of its own handlers may still be running. Erasing it from the map keeps
        // setBusy() from touching it afterwards.
        remove->second->hide();
        remove->second->deleteLater();
        m_deletes.erase(remove);
    }
    emit changed();
}

TextField *ModuleKeysBody::field(const QString &key) const
{
    auto found = m_fields.find(key);
    return found == m_fields.end() ? nullptr : found->second;
}

PillButton *ModuleKeysBody::deleteButton(const QString &key) const
{
    auto found = m_deletes.find(key);
    return found == m_deletes.end() ? nullptr : found->second;
}

void ModuleKeysBody::setBusy(bool busy)
{
    // Set before the signal, because the dialog's handler calls canSave(), which reads it.
    m_busy = busy;
    for (const auto &[key, remove] : m_deletes)
        remove->setEnabled(!busy);
    emit changed();
}

DialogLayer *showModuleKeysDialog(QWidget *context, ServiceContainer &services, const ModuleSetupView &setup)
{
    // The body dereferences the manifest without a check, so a setup lacking one stops here and
    // the caller gets null.
    if (!setup.manifest)
        return nullptr;
    const texts::Translations &texts = texts::currentTranslations();
    // A temporary parent carrying the context's theme, so the body's pieces find that theme while
    // they are being built. It destroys any children it still has on return, so the body has to be
    // under another parent by then.
    QWidget themed;
    ThemeScope::install(&themed, themeOf(context));
    auto *body = new ModuleKeysBody(setup, texts, &themed);
    auto *dialog = new AppDialog(texts.settings().sources().keysTitle({.name = moduleDisplayName(setup)}), body, 520);
    auto *layer = new DialogLayer(context, dialog);
    QPointer<DialogLayer> guardedLayer = layer;
    QPointer<ModuleKeysBody> guardedBody = body;
    ServiceContainer *container = &services;
    const QString moduleId = setup.installed.id;
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new PillButton(
        texts.common().save(),
        [guardedLayer, guardedBody, container, moduleId] {
            // Asked again at the click, since the body may be gone or already busy. Setting busy
            // next makes canSave() false, so a second click can't start another save.
            if (!guardedBody || !guardedBody->canSave())
                return;
            guardedBody->setBusy(true);
            // The lambda captures nothing and takes its values as parameters: those are copied
            // into the coroutine's frame, while captures would die with the temporary closure at
            // the first suspension.
            [](QPointer<DialogLayer> layer, QPointer<ModuleKeysBody> body, ServiceContainer *services,
               QString id) -> QCoro::Task<void> {
                std::map<QString, QString> typed = body->typedKeys();
                const bool saved = co_await saveKeys(services, id, std::move(typed));
                if (!layer || !body)
                    co_return;
                // Success closes the dialog with true, where cancel gives no value, and the body
                // stays busy to the end. Failure frees it with the typed text still in place for
                // another try.
                if (saved)
                    layer->finish(true);
                else
                    body->setBusy(false);
            }(guardedLayer, guardedBody, container, moduleId);
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    save->setObjectName(QStringLiteral("saveButton"));
    dialog->addAction(cancel);
    dialog->addAction(save);
    // Set once by hand, as the body's signal wasn't connected while it was being built.
    save->setEnabled(body->canSave());
    QObject::connect(body, &ModuleKeysBody::changed, layer, [body, save] { save->setEnabled(body->canSave()); });
    QObject::connect(body, &ModuleKeysBody::deleteAsked, layer, [guardedBody, container, moduleId](const QString &key) {
        if (!guardedBody)
            return;
        guardedBody->setBusy(true);
        [](QPointer<ModuleKeysBody> body, ServiceContainer *services, QString id, QString key) -> QCoro::Task<void> {
            std::map<QString, QString> emptied;
            // An empty value under the key asks for its removal. Only this key is passed, so text
            // typed in other fields isn't saved along with it.
            emptied[key] = QString();
            const bool deleted = co_await saveKeys(services, id, emptied);
            if (!body)
                co_return;
            // Busy ends whether or not the deletion worked; the key is forgotten only on success.
            // forget() signals again, so the save button is judged anew without the key: deleting
            // a required one disables it while its field is blank.
            body->setBusy(false);
            if (deleted)
                body->forget(key);
        }(guardedBody, container, moduleId, key);
    });
    layer->show();
    layer->relayout();
    return layer;
}

} // namespace quorvel
