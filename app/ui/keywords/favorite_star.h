#pragma once
// The star of a keyword (26 × 28): filled in the star colour when starred, outlined in the
// muted colour when not, half filled in the star colour when the keyword is starred in some
// of its countries only. Its hint says what a click does.
#include "app/ui/keywords/tap_target.h"

#include <optional>

namespace quorvel {

class FavoriteStar : public TapTarget
{
    Q_OBJECT
public:
    static constexpr int width = 26;
    static constexpr int height = 28;
    static constexpr double starSide = 16;

    // `state`: true starred, false not, none starred in some of its countries.
    FavoriteStar(std::optional<bool> state, std::function<void()> onTap, QWidget *parent = nullptr);

    std::optional<bool> state() const { return m_state; }
    void setState(std::optional<bool> state);
    QColor starColour() const;
    QRectF starRect() const;

    // The hint of a state, in the current language.
    static QString hintOf(std::optional<bool> state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<bool> m_state;
};

// A five-pointed star filling the box, its first point up.
QPainterPath starPath(const QRectF &box);

} // namespace quorvel
