#pragma once

#include "platform/desktop/tray_icon.h"

#include <QPoint>

class QMenu;
class QWidget;

namespace quorvel::desktop {

// The popup menu of the entries: separators as separators, entries that are not
// selectable greyed, checked entries checked. Each action's data is its entry's index.
QMenu *buildTrayMenu(const QList<TrayMenuEntry> &entries, QWidget *parent = nullptr);

// Shows the menu at `position` and waits: the chosen entry's index, or none.
std::optional<int> execTrayMenu(const QList<TrayMenuEntry> &entries, const QPoint &position);

} // namespace quorvel::desktop
