#pragma once
// A small rounded button with a text: selected (the selected fill and a border), filled (the
// plain fill) or neither (only a border); a glass control surface where glass applies. Fill
// and border move over 200 ms; hover and press lay the hover colour over the box.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"

#include <QMargins>

namespace quorvel {

class ControlFill;
class HoverHint;

struct PillButtonOptions
{
    bool selected = false;
    bool filled = false;
    QMarginsF padding{12, 6, 12, 6};
    QString hint;
};

// What a pill button with that label and padding asks for, the room for its focus halo
// around the box included.
QSize pillButtonSize(const QString &text, const QMarginsF &padding);
// Draws a pill button's label in its box as the button does: centred across within the
// padding, centred down.
void drawPillLabel(QPainter &painter, const QRectF &box, const QString &text, const QMarginsF &padding,
                   const QColor &colour);

class PillButton : public PressableControl
{
    Q_OBJECT
public:
    PillButton(QString text, std::function<void()> action, PillButtonOptions options = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // A new label (a count in it changed); the button asks its layout for the new width.
    void setText(const QString &text);
    bool isSelected() const { return m_options.selected; }
    void setSelected(bool selected);
    bool isFilled() const { return m_options.filled; }
    void setFilled(bool filled);
    HoverHint *hint() const { return m_hint; }
    // The glass control surface under the text while glass applies, else null.
    ControlFill *glassFill() const { return m_glassFill; }

    // The colours the rules give for the current state (the drawn ones move towards them).
    QColor textColour() const;
    QRgb targetFill() const;
    QRgb targetBorder() const;
    // What the plain box shows now.
    QRgb currentFill() const { return m_fill.current(); }
    QRgb currentBorder() const { return m_border.current(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class PillFace;
    void paintFace(QPainter &painter, const QRectF &box) const;
    void updateForm(bool animate);

    QString m_text;
    PillButtonOptions m_options;
    AnimatedColour m_fill;
    AnimatedColour m_border;
    QWidget *m_face;
    ControlFill *m_glassFill = nullptr;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel
