#pragma once
// The popup menu open in a window, as a user reads it: its lines, and the line with a text.
#include "app/ui/controls/app_menu.h"

#include <QScrollArea>
#include <QStringList>

namespace quorvel::test {

inline QStringList openMenuLines(QWidget *window)
{
    QStringList lines;
    if (MenuLayer *menu = MenuLayer::openIn(window))
        for (MenuEntryRow *row : menu->body()->rows())
            lines << row->entry().text;
    return lines;
}

// The open menu's line with the text, scrolled into view, or null.
inline MenuEntryRow *openMenuLine(QWidget *window, const QString &text)
{
    MenuLayer *menu = MenuLayer::openIn(window);
    if (!menu)
        return nullptr;
    for (MenuEntryRow *row : menu->body()->rows())
        if (row->entry().text == text) {
            menu->body()->scrollArea()->ensureWidgetVisible(row, 0, 0);
            return row;
        }
    return nullptr;
}

} // namespace quorvel::test
