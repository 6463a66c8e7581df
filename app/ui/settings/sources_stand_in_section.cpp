/*
 * Builds the data sources section as one group with a note and a button that adds a module from a
 * folder. The texts are read once, up front, and the callbacks carry copies of them. Widgets are
 * made only when an entry's row function is called with a parent, and the button looks at the page
 * and the services again at each click.
 */
#include "app/ui/settings/sources_stand_in_section.h"

#include "app/core/services/service_container.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/settings/module_folder_dialog.h"
#include "app/ui/settings_page/page_note.h"
#include "app/ui/settings_page/settings_entry_row.h"

#include <QPointer>

namespace quorvel {

SettingsSection sourcesStandInSection(const SettingsPageContext &context)
{
    // The context must carry texts, as they are read straight away.
    const texts::Translations &texts = *context.texts;
    const auto &sources = texts.settings().sources();
    SettingsSection section;
    section.id = ESettingsSection::sources;
    section.title = texts.settings().sections().sources();
    section.icon = settingsSectionIconName(ESettingsSection::sources);
    section.intro = texts.settings().intros().sources();
    // Taken as plain strings because the group callback can run after this function has returned
    // and must not lean on its local references.
    const QString note = sources.standInNote();
    const QString title = sources.addFromFolder();
    const QString description = sources.addFromFolderNote();
    const QString button = sources.fromFolder();
    const QString heading = sources.modules();
    // Turns null when the page's widget is deleted, so a callback that outlives the page can tell.
    QPointer<QWidget> screen(context.screen);
    ServiceContainer *services = context.services;
    section.groups = [=] {
        SettingsGroup group;
        group.heading = heading;
        SettingsEntry noteEntry;
        noteEntry.key = QStringLiteral("sources.standIn");
        noteEntry.row = [note](QWidget *parent) -> QWidget * {
            auto *piece = new PageNote(note, parent);
            piece->setObjectName(QStringLiteral("sourcesStandInNote"));
            return piece;
        };
        group.entries.push_back(std::move(noteEntry));
        SettingsEntry add;
        add.key = QStringLiteral("sources.fromFolder");
        add.title = title;
        add.description = description;
        add.row = [=](QWidget *parent) -> QWidget * {
            auto *pick = new PillButton(button, [screen, services] {
                // The null checks come first, so isDisposed is not called through a null pointer.
                if (screen && services && !services->isDisposed())
                    addModuleFromFolderDialog(screen, *services);
            });
            pick->setObjectName(QStringLiteral("addModuleFromFolder"));
            return new SettingsEntryRow(title, description, pick, false, parent);
        };
        group.entries.push_back(std::move(add));
        return std::vector<SettingsGroup>{std::move(group)};
    };
    return section;
}

} // namespace quorvel
