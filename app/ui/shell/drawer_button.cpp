/*
 * A sidebar icon button that looks up its frame through its parents when pressed and opens that
 * frame's drawer.
 */
#include "app/ui/shell/drawer_button.h"

#include "app/texts/translations.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_frame.h"

namespace quorvel {

DrawerButton::DrawerButton(QWidget *parent)
    : SquareIconButton(
          AppIcon::sidebar, texts::uiTextsOf(parent).shell().openSidebar(), [this] { openNearestDrawer(); }, side,
          std::nullopt, parent)
{
    setObjectName(QStringLiteral("drawerButton"));
}

void DrawerButton::openNearestDrawer()
{
    // The nearest ShellFrame wins and the walk stops there; with none above the button, a press
    // does nothing.
    for (QWidget *at = parentWidget(); at; at = at->parentWidget()) {
        if (auto *frame = qobject_cast<ShellFrame *>(at)) {
            frame->openDrawer();
            return;
        }
    }
}

} // namespace quorvel
