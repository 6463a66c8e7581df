#pragma once
// A toolbar group: buttons in a row 32 high on one pill, a thin divider between
// neighbours. The inverted group lies on the inverted fill, and its buttons draw in the
// colour on that fill.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"

#include <optional>

namespace quorvel {

class ControlFill;
class HoverHint;
class InvertedGroupMarker;

struct GroupButtonOptions
{
    std::optional<AppIcon> icon;
    std::optional<QColor> iconColour;
    QString label;
    bool dropdown = false;
    bool selected = false;
    QString hint;
};

class GroupButton : public PressableControl
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;

    GroupButton(GroupButtonOptions options, std::function<void()> action, QWidget *parent = nullptr);

    bool isSelected() const { return m_options.selected; }
    void setSelected(bool selected);
    HoverHint *hint() const { return m_hint; }
    // Space before the content and after it.
    int leadingInset() const;
    int trailingInset() const;
    QColor foreground() const;
    QColor dropdownColour() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::pill(); }
    void paintEvent(QPaintEvent *event) override;

private:
    GroupButtonOptions m_options;
    HoverHint *m_hint = nullptr;
};

class ButtonGroup : public QWidget
{
    Q_OBJECT
public:
    ButtonGroup(QList<QWidget *> items, bool inverted = false, QWidget *parent = nullptr);

    bool isInverted() const { return m_inverted; }
    QList<QWidget *> items() const { return m_items; }
    QColor dividerColour() const;
    // Where the dividers run, in the group's coordinates.
    QList<QRectF> dividerRects() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutItems();
    void takeInsideTheme();

    QList<QWidget *> m_items;
    bool m_inverted;
    QWidget *m_row;
    ControlFill *m_fill = nullptr;
    InvertedGroupMarker *m_marker = nullptr;
    AnimatedColour m_invertedFill;
};

} // namespace quorvel
