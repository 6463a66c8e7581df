#pragma once
// A small icon of the drafting dialogs in a colour of the theme in force.
#include "app/ui/core/app_icons.h"
#include "app/ui/core/palette.h"

#include <QWidget>

namespace quorvel {

class DraftGlyph : public QWidget
{
    Q_OBJECT
public:
    DraftGlyph(AppIcon icon, int side, PaletteRole role, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    PaletteRole m_role;
};

} // namespace quorvel
