#pragma once
// A button that is only its text (and an optional icon after it): no fill until hovered or
// pressed, then the hover colour under a rounded box. Used where a line of a dialog offers
// an action beside its content rather than at the end of the dialog.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"

#include <optional>

namespace quorvel {

class TextButton : public PressableControl
{
    Q_OBJECT
public:
    TextButton(QString text, std::function<void()> action, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    std::optional<AppIcon> icon() const { return m_icon; }
    // The icon drawn after the text, 16 across; none draws none.
    void setIcon(std::optional<AppIcon> icon);
    QColor textColour() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(8); }
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<AppIcon> m_icon;
    LogicalFont m_font{13, 500};
};

} // namespace quorvel
