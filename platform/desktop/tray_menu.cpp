/*
 * Turns a list of entries into a popup menu and the user's click back into an index, which each
 * action carries as its data.
 */
#include "platform/desktop/tray_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace quorvel::desktop {

QMenu *buildTrayMenu(const QList<TrayMenuEntry> &entries, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (int i = 0; i < entries.size(); ++i) {
        const TrayMenuEntry &entry = entries.at(i);
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.title);
        // Separators count too: in a title, a separator and a title, the last action carries 2.
        action->setData(i);
        action->setEnabled(entry.selectable());
        if (entry.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    return menu;
}

std::optional<int> execTrayMenu(const QList<TrayMenuEntry> &entries, const QPoint &position)
{
    QPointer<QMenu> menu = buildTrayMenu(entries);
    QAction *chosen = menu->exec(position);
    std::optional<int> index;
    if (chosen && chosen->isEnabled()) {
        bool ok = false;
        const int value = chosen->data().toInt(&ok);
        if (ok && value >= 0 && value < entries.size() && entries.at(value).selectable())
            index = value;
    }
    // The chosen action belongs to the menu, so its data has to be read before this.
    delete menu.data();
    return index;
}

} // namespace quorvel::desktop
