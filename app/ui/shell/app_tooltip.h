#pragma once
// The hint over an app in the sidebar and the rail: its name, then its store (for an idea
// "Idea · store") and how many countries it follows.
#include "app/core/records/domain_records.h"

#include <QString>

namespace quorvel {

namespace texts {
class Translations;
}

QString appTileTooltip(const texts::Translations &texts, const TrackedApp &app);
// The line under an app's name in the sidebar: the store's name; inside a folder a
// competitor or an idea says so before it.
QString appStoreLine(const texts::Translations &texts, const TrackedApp &app, bool inFolder);

} // namespace quorvel
