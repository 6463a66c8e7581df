#pragma once

// What the AI section of the settings shows, as plain records the page draws: the
// roles group and the connections group with each entry's search key, texts and badge.

#include "app/ai/settings/ai_settings_state.h"
#include "app/ai/settings/settings_records.h"

#include <vector>

namespace quorvel {

enum class AiSectionEntryKind { note, role, connection, add };

struct AiSectionEntry
{
    AiSectionEntryKind kind = AiSectionEntryKind::note;
    QString key; // the page's search key: "ai/role/smart", "ai/connection/<id>", ...
    QString title;
    QString description;
    // A role's right-hand line: "None", "Same as Smart" or the connection's name · model.
    QString trailing;
    std::optional<ConnectionStatus> badge;
    bool isNew = false; // the draft
    bool unfolded = false;
    bool operator==(const AiSectionEntry &) const = default;
};

struct AiSectionGroup
{
    QString heading;
    std::optional<QString> foot;
    std::vector<AiSectionEntry> entries;
};

// The two groups, "roles" and "connections", for the current settings and checks.
std::vector<AiSectionGroup> aiSectionGroups(const AiSettingsState &state, const AppSettings &settings);

// The section "ai" of the settings page; the screens give the row of each entry and
// the mode switch. Its groups are built afresh at each call from the state.
SettingsSection buildAiSection(const AiSettingsState &state, std::function<ScreenPiece(const AiSectionEntry &)> rowOf,
                               ScreenPiece modeSwitch);

} // namespace quorvel
