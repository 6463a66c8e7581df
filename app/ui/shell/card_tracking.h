#pragma once
// The app card menu's track entry: the found card offered in the add-app dialog as a
// competitor, then tracked and opened by the window's add flow.
#include "app/core/records/domain_records.h"

#include <functional>

class QWidget;

namespace quorvel {

// Opens the add-app dialog over the context on the card's market, the card searched at
// once, the kind asked (competitor first) and the store fixed; the chosen app is tracked,
// opened and offered its first work as the window's add does.
void trackCardFromWindow(QWidget *context, const AppCard &card, const QString &marketCode);

// The card menu's `trackApp` for menus shown in the context; does nothing once the
// context is gone.
std::function<void(const AppCard &card, const QString &marketCode)> cardTracker(QWidget *context);

} // namespace quorvel
