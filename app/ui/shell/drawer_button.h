#pragma once
// The narrow window's way to the sidebar: the sidebar icon with the sidebar button's
// tooltip; pressing it opens the drawer of the frame it lies in.
#include "app/ui/controls/square_icon_button.h"

namespace quorvel {

class DrawerButton : public SquareIconButton
{
    Q_OBJECT
public:
    static constexpr double side = 32;

    // The tooltip comes from the texts above the parent.
    explicit DrawerButton(QWidget *parent);

private:
    void openNearestDrawer();
};

} // namespace quorvel
