#pragma once
// A small rounded button with a text: selected (the selected fill and a border), filled (the
// plain fill) or neither (only a border); a glass control surface where glass applies. Fill
// and border move over 200 ms; hover and press lay the hover colour over the box.
// A page holds many of them: the button is one widget (its label a widget of its own only
// above a glass surface) and its colours animate only once they first move.
#include "app/ui/controls/pressable_control.h"

#include <QMargins>

namespace quorvel {

class AnimatedColour;
class ControlFill;
class HoverHint;

struct PillButtonOptions
{
    bool selected = false;
    bool filled = false;
    QMarginsF padding{12, 6, 12, 6};
    QString hint;
    // Filled with the accent colour: the one action a question leads to.
    bool accent = false;
    // Narrower than its label when its line is: the label cut with "…", the whole of it
    // in the tooltip.
    bool shrinks = false;
};

// What a pill button with that label and padding asks for, the room for its focus halo
// around the box included.
QSize pillButtonSize(const QString &text, const QMarginsF &padding);
// Draws a pill button's label in its box as the button does: centred across within the
// padding, centred down.
void drawPillLabel(QPainter &painter, const QRectF &box, const QString &text, const QMarginsF &padding,
                   const QColor &colour);

// A pill drawn by a widget that answers input for it itself (one of many on a line): only a
// border, as a button without fill with an action shows it.
struct DrawnPillLook
{
    QColor text;
    QColor border;
    QColor hover;
    QColor halo;
    bool hovered = false;
    bool pressed = false;
    bool showsHalo = false;
};
// Draws it in rect, the room for its focus halo around the box included, as the button
// draws itself: border, halo, the hover colour once when hovered and twice when pressed,
// the label.
void drawBorderedPill(QPainter &painter, const QRect &rect, const QString &text, const QMarginsF &padding,
                      const DrawnPillLook &look);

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
    // The widget that draws the label above the glass surface; null without glass, when
    // the button draws the label itself.
    QWidget *face() const { return m_face; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The label as drawn: cut to the box when the button shrinks below it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class PillFace;
    // A colour of the box: a plain value until it first moves, then its own animation.
    class BoxColour
    {
    public:
        QRgb current() const;
        void jumpTo(QRgb colour);
        void animateTo(QRgb colour, PillButton *button);

    private:
        QRgb m_plain = 0;
        AnimatedColour *m_moving = nullptr; // a child of the button once made
    };

    void paintFace(QPainter &painter, const QRectF &box) const;
    void updateForm(bool animate);

    QString m_text;
    PillButtonOptions m_options;
    BoxColour m_fill;
    BoxColour m_border;
    QWidget *m_face = nullptr;
    ControlFill *m_glassFill = nullptr;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel
