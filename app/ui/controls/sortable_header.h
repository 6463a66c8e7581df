#pragma once
// A column header that sorts: the label (11, weight 600, one line, cut with "…"), and on the
// active column an arrow up (ascending) or down; clickable with a tap action. Its content
// sits at the left, or at the right for number columns.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/app_icons.h"

namespace quorvel {

class SortableHeader : public PressableControl
{
    Q_OBJECT
public:
    static constexpr double arrowSize = 14;
    static constexpr double arrowGap = 2;

    SortableHeader(QString label, bool active, bool ascending, std::function<void()> tapAction,
                   bool rightAligned = false, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    bool isAscending() const { return m_ascending; }
    // The sort state shown; the caller passes the new one after a tap.
    void setSort(bool active, bool ascending);

    QColor labelColour() const;
    // The label as it fits now.
    QString shownLabel() const;
    // The label's and the arrow's boxes (the arrow's empty when not active).
    QRectF labelRect() const;
    QRectF arrowRect() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(6); }
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF contentBox() const;
    double arrowRoom() const { return m_active ? arrowGap + arrowSize : 0; }

    QString m_label;
    bool m_active;
    bool m_ascending;
    bool m_rightAligned;
};

} // namespace quorvel
