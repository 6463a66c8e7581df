#pragma once

// The plain records a settings section is described by: a section has groups, a
// group has entries, an entry has a search key and a row. The settings page renders
// them; each builder makes them afresh from the current state.

#include "app/core/settings/app_settings.h"
#include "app/core/settings/settings_sections.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class SettingsStore;

// A screen piece the page makes when it shows the record (none: nothing shown).
using ScreenPiece = std::function<QWidget *(QWidget *parent)>;

struct SettingsEntry
{
    QString key; // unique within the page: "ai/add", "dev.testDatabase", ...
    QString title; // what the page's search compares with; may be empty
    QString description;
    ScreenPiece row;
    bool iconDivider = false; // the row begins with a 30-wide icon: its divider is indented more
    bool noDivider = false;
};

struct SettingsGroup
{
    QString heading; // may be empty
    std::optional<QString> foot;
    ScreenPiece trailing; // at the right of the heading
    std::vector<SettingsEntry> entries;
};

struct SettingsSection
{
    ESettingsSection id = ESettingsSection::general;
    QString title;
    QString icon;
    QString intro;
    // Called each time the page builds the section, so the groups follow the state.
    std::function<std::vector<SettingsGroup>()> groups;
    ScreenPiece extra; // shown with the heading
};

// A heading row is drawn for a heading or a trailing piece.
bool drawsHeadingRow(const SettingsGroup &group);
// The left inset of the divider under the entry at the index, or none: the last entry
// and one that asks for none have no divider.
std::optional<int> dividerInset(const SettingsGroup &group, std::size_t index);
// The entries whose title or description holds the text, case folded, in page order.
std::vector<const SettingsEntry *> searchSettingsEntries(const std::vector<SettingsGroup> &groups, const QString &text);

// Saves a settings record for applySettingsChange and gives its future.
using SettingsSaver = std::function<QCoro::Task<void>(AppSettings)>;
SettingsSaver settingsSaverOf(SettingsStore &store);

} // namespace quorvel
