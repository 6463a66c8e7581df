#pragma once
// The pick box of a row or of a whole table: a round 28 × 28 target around a check box of
// 5/6 the usual size, ticked, empty, or with the mixed mark while only some rows are picked.
// A click runs the action without a new value: the owner decides what it means.
#include "app/ui/keywords/tap_target.h"

#include <optional>

namespace quorvel {

class PickBox : public TapTarget
{
    Q_OBJECT
public:
    static constexpr int side = 28;
    // The usual check box is 18 px; the row's is 5/6 of it.
    static constexpr double boxSide = 18.0 * 5 / 6;

    // `value`: true ticked, false empty, none the mixed mark.
    PickBox(std::optional<bool> value, std::function<void()> onTap, QWidget *parent = nullptr);

    std::optional<bool> value() const { return m_value; }
    void setValue(std::optional<bool> value);
    QRectF checkRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<bool> m_value;
};

} // namespace quorvel
