#pragma once
// The board's chip for the open app when its chart lists it: a location mark and, when the
// app holds a place, "#" and the place. A press brings the app's line into view.
#include "app/ui/controls/pressable_control.h"

#include <optional>

namespace quorvel {

class HoverHint;

class OwnPlaceChip : public PressableControl
{
    Q_OBJECT
public:
    OwnPlaceChip(std::function<void()> action, QWidget *parent = nullptr);

    // The place shown; none draws the mark alone.
    void setPlace(std::optional<int> place);
    std::optional<int> place() const { return m_place; }
    QString text() const;
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> m_place;
    HoverHint *m_hint;
};

} // namespace quorvel
