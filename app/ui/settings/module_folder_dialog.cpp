/*
 * Asks for a folder, has it added as a module and reports the result in a notice, all in one
 * coroutine that may outlast the page it was started from.
 */
#include "app/ui/settings/module_folder_dialog.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/module_folder_add.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <QWidget>

namespace quorvel {

// Uses context only to open the chooser, never after a wait.
QCoro::Task<void> addModuleFromFolderDialog(QWidget *context, ServiceContainer &services)
{
    // The container outlives every page; the page may close while the chooser is open.
    NoticeService &notices = services.resolve<NoticeService>();
    SettingsStore &settings = services.resolve<SettingsStore>();
    const texts::Translations &texts = texts::currentTranslations();
    const std::optional<QString> folder =
        co_await services.resolve<FileChooserService>().pickFolder(context, texts.settings().sources().pickFolder());
    if (!folder)
        co_return;
    try {
        // A failure arrives here as an exception, so the success notice is reached only with an
        // added module.
        const std::shared_ptr<const ModuleManifest> added = co_await addModuleFromFolder(settings, *folder);
        // The texts are fetched again, so the notice speaks the language that is current after the
        // waits.
        notices.showSuccessNotice(texts::currentTranslations().settings().sources().added({.name = added->name}), true);
    } catch (const ModuleLoadError &error) {
        notices.postNotice(error.message(), NoticeLength::longTime, NoticeKind::plain);
    } catch (const std::exception &error) {
        notices.showErrorNotice(QString::fromStdString(error.what()), true);
    }
}

} // namespace quorvel
