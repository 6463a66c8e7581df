#pragma once

// The keywords section: how keywords are shown and copied, the six bars every verdict is
// given by (with their picture), and the margin a listing variant with a new name must win.

#include "app/ui/controls/app_menu.h"
#include "app/ui/settings_page/settings_section_registry.h"

namespace quorvel {

SettingsSection keywordsSection(const SettingsPageContext &context);

// Whether a set of bars can give verdicts: the three demand bars rising within 0..100, the
// difficulty bar within 0..100 and the two places rising from 1.
bool verdictBarsValid(const VerdictBars &bars);

// The menu of a number row: the presets and the current value, each once, in ascending
// order, those the test accepts; the default's label says it is the default.
struct NumberChoice
{
    QList<int> presets;
    int defaultValue = 0;
    int current = 0;
    std::function<QString(int)> label;
    std::function<bool(int)> offered; // none: every value is offered
};
QList<MenuEntry> numberChoiceItems(const NumberChoice &choice, const texts::Translations &texts);

} // namespace quorvel
