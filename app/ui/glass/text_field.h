#pragma once

// The app's text field: filled with the plain fill, corner radius 10 (a pill in the glass
// look's pill field), its outline by state: at rest the glass border (glass look) or none;
// focused, the strong border with a halo; with an error, the low-score colour, with the halo
// only while focused. The field keeps 3 pixels of room around its box for the halo.

#include "app/ui/core/focus_halo_border.h"

#include <QLineEdit>

namespace quorvel {

class TextField : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int haloRoom = 3;

    explicit TextField(QWidget *parent = nullptr);

    bool hasError() const { return m_error; }
    void setError(bool error);
    // The pill form of the glass look's pill field.
    void setPill(bool pill);
    bool isPill() const { return m_pill; }
    // Whether the field draws its own fill (a pill field on its own glass does not).
    void setFilled(bool filled);
    bool isFilled() const { return m_filled; }
    // At rest: no outline at all (a pill field on its own glass surface).
    void setRestingOutlineHidden(bool hidden);

    // The field's box inside the room kept for the halo.
    QRectF boxRect() const;
    // The border drawn now: the halo border when focused, else none.
    std::optional<FocusHaloBorder> focusedBorder() const;
    // The plain outline drawn now when there is no halo border.
    BorderSide restingSide() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    double cornerRadius() const { return m_pill ? 999 : 10; }
    void takeColours();

    bool m_error = false;
    bool m_pill = false;
    bool m_filled = true;
    bool m_restingHidden = false;
};

} // namespace quorvel
