/*
 * Turns the entries of the AI settings into widgets. aiSettingsSection finds the page object and
 * passes buildAiSection two kinds of factory, one for the rows and one for the mode switch;
 * widgets come into being only when a factory is called with a parent. entryRow then makes a note
 * or a tile, and builds a tile's body only if the entry is unfolded. Taps and mode changes go to
 * the settings state, reached through guarded pointers because the widgets may outlive it.
 */
#include "app/ui/settings/ai/ai_section.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/ai/settings/ai_section_entries.h"
#include "app/ai/settings/ai_settings_records.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/settings/ai/ai_connection_editor.h"
#include "app/ui/settings/ai/ai_provider_picker.h"
#include "app/ui/settings/ai/ai_role_editor.h"
#include "app/ui/settings/ai/ai_section_page.h"
#include "app/ui/settings/ai/ai_tile.h"
#include "app/ui/core/wrapped_label.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

AppIcon roleIcon(EAiRole role)
{
    // smart leaves the switch and takes the icon below it, as would a value outside the enum.
    switch (role) {
    case EAiRole::translation:
        return AppIcon::language;
    case EAiRole::fallback:
        return AppIcon::shield;
    case EAiRole::smart:
        break;
    }
    return AppIcon::sparkle;
}

AppIcon kindIcon(EAiService service)
{
    switch (aiKindOf(service)) {
    case EAiKind::agent:
        return AppIcon::bolt;
    case EAiKind::local:
        return AppIcon::puzzle;
    case EAiKind::service:
        break;
    }
    return AppIcon::globe;
}

std::optional<EAiRole> roleOfKey(const QString &key)
{
    // Compares the key with one built from each role's name instead of parsing it. A role missing
    // from this list is not recognised, and its key gives nullopt.
    for (const EAiRole role : {EAiRole::smart, EAiRole::translation, EAiRole::fallback})
        if (key == QStringLiteral("ai/role/") + enumName(role))
            return role;
    return std::nullopt;
}

// The row of one entry: a note, or a tile with its body when unfolded.
QWidget *entryRow(AiSectionPage &page, const AiSectionEntry &entry, QWidget *parent)
{
    // Notes return early, so the tile code below deals only with entries that can be tapped.
    if (entry.kind == AiSectionEntryKind::note) {
        auto *note = new WrappedLabel(13, 400, PaletteRole::textSecondary, 1.45, parent);
        note->setObjectName(QStringLiteral("aiNote"));
        note->setContentsMargins(18, 12, 18, 12);
        note->setRichText(entry.description.toHtmlEscaped());
        return note;
    }
    AiSettingsState &state = page.state();
    const AppSettings settings = state.currentSettings();
    QPointer<AiSettingsState> alive(&state);
    AiTileParts parts;
    parts.title = entry.title;
    parts.subtitle = entry.description;
    parts.badge = entry.badge;
    parts.trailing = entry.trailing;
    parts.unfolded = entry.unfolded;
    // Stays null for a folded entry; otherwise it is created without a parent and handed to the
    // tile.
    QWidget *body = nullptr;
    switch (entry.kind) {
    case AiSectionEntryKind::role: {
        // The result is dereferenced unchecked, so an entry of this kind must carry a key that
        // roleOfKey knows.
        const EAiRole role = *roleOfKey(entry.key);
        parts.icon = roleIcon(role);
        parts.onTap = [alive, role] {
            if (alive)
                toggleRoleTile(*alive, role);
        };
        if (entry.unfolded)
            body = new AiRoleEditor(page, role);
        break;
    }
    case AiSectionEntryKind::connection: {
        // Cuts off the 14 characters of the prefix: "ai/connection/c7" gives "c7". The prefix must
        // match the one used where the entry keys are made.
        const QString id = entry.key.mid(QStringLiteral("ai/connection/").size());
        const auto stored = findAiConnection(settings, id);
        const auto &draft = state.draftConnection.value();
        // A new connection is not in the settings yet, so its data comes from the draft. With
        // neither, a default connection stands in and the tile can still be built.
        const AiConnection connection = stored ? *stored : draft.value_or(AiConnection{});
        parts.icon = kindIcon(connection.service);
        parts.tag = entry.isNew ? aiText("settings.connections.newTag") : QString();
        parts.onTap = [alive, id] {
            if (alive)
                toggleConnectionTile(*alive, id);
        };
        if (entry.unfolded)
            body = new AiConnectionEditor(page, page.editorOf(connection, entry.isNew));
        // Only an unfolded entry asks the page for its editor state, and that state comes from the
        // page so that edits do not depend on this widget's lifetime.
        break;
    }
    case AiSectionEntryKind::add:
        parts.icon = AppIcon::plus;
        parts.onTap = [alive] {
            if (alive)
                toggleAddPanel(*alive);
        };
        if (entry.unfolded)
            body = new AiProviderPicker(state, settings);
        break;
    // Handled at the top; the case is here so that the switch names every kind.
    case AiSectionEntryKind::note:
        break;
    }
    auto *tile = new AiTile(std::move(parts), body, parent);
    tile->setObjectName(QStringLiteral("aiTile:") + entry.key);
    return tile;
}

} // namespace

SettingsSection aiSettingsSection(const SettingsPageContext &context)
{
    AiSectionPage *page = AiSectionPage::of(context.controller, context.services);
    // Without a page there is no state to show, so the section falls back to the placeholder.
    if (!page)
        return comingSettingsSection(*context.texts, ESettingsSection::ai);
    page->setScreen(context.screen);
    // What the folded tiles held goes; the unfolded ones keep their edits.
    page->dropFolded();
    QPointer<AiSectionPage> alive(page);
    // The entry is captured by value, as the returned factory runs after this call has ended. If
    // the page has gone by then, it yields null instead of a widget.
    const auto rowOf = [alive](const AiSectionEntry &entry) -> ScreenPiece {
        return
            [alive, entry](QWidget *parent) -> QWidget * { return alive ? entryRow(*alive, entry, parent) : nullptr; };
    };
    const EAiMode mode = context.settings.aiMode;
    ScreenPiece modeSwitch = [alive, mode](QWidget *parent) -> QWidget * {
        // The modes travel as ints inside a QVariant and are cast back in the callback, so both
        // directions must use the same enum.
        const QList<SegmentOption> modes{{int(EAiMode::manual), aiText("settings.ai.manual"), std::nullopt},
                                         {int(EAiMode::ai), aiText("settings.ai.withAi"), std::nullopt}};
        auto *choice = new SegmentedChoice(
            modes, QVariant(int(mode)),
            [alive](const QVariant &value) {
                if (alive)
                    setAiMode(alive->state(), EAiMode(value.toInt()));
            },
            true, parent);
        choice->setObjectName(QStringLiteral("aiModeChoice"));
        return choice;
    };
    return buildAiSection(page->state(), rowOf, std::move(modeSwitch));
}

} // namespace quorvel
