/*
 * Sizes and draws a pill-shaped button, and offers the same drawing as free functions for widgets
 * that paint pills themselves. State changes go through updateForm, which sets the target colours
 * and makes or removes the glass surface with the face widget above it. Without glass the button
 * paints box, halo and label in one pass; with glass it paints just the halo, and the face calls
 * back into paintFace for the rest. Sizes include the halo room around the box, while label
 * drawing counts from the box's own corner.
 */
#include "app/ui/controls/pill_button.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/focus_halo_border.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/marks/hover_hint.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
const LogicalFont &labelFont()
{
    static const LogicalFont font(13, 600);
    return font;
}

// The label's advance in the label font, kept with the other texts' advances.
double labelAdvance(const QString &text)
{
    const LogicalFont &font = labelFont();
    // The advance is looked up unscaled and multiplied by the font's scale afterwards.
    return keptTextAdvance(font.font(), text) * font.scale();
}
} // namespace

// The text and the hover layer, above the glass surface when there is one; input goes to
// the button beneath.
class PillFace : public QWidget
{
public:
    explicit PillFace(PillButton *button) : QWidget(button), m_button(button)
    {
        // The face covers the whole box, so without this it would take the hover and presses meant
        // for the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_button->paintFace(painter, QRectF(rect()));
    }

private:
    PillButton *m_button;
};

// Rounded up before the halo is added: a label 40.3 wide with padding of 12 at each side needs
// 64.3, so the box gets 65.
QSize pillButtonSize(const QString &text, const QMarginsF &padding)
{
    const LogicalFont &font = labelFont();
    const double width = padding.left() + labelAdvance(text) + padding.right();
    const double height = padding.top() + font.height() + padding.bottom();
    const int halo = PressableControl::haloMargin;
    return QSize(int(std::ceil(width)) + 2 * halo, int(std::ceil(height)) + 2 * halo);
}

// Uses just the width and height of the box, not its position: the caller must first move the
// painter's origin to the box's corner. It leaves the painter's pen changed.
void drawPillLabel(QPainter &painter, const QRectF &box, const QString &text, const QMarginsF &padding,
                   const QColor &colour)
{
    const LogicalFont &font = labelFont();
    painter.setPen(colour);
    const double textWidth = labelAdvance(text);
    // A box 100 wide with padding of 12 at each side and a label of 40 starts the label at 12 +
    // (76 - 40) / 2 = 30. A label too wide for the box starts at the left padding, never before
    // it.
    const double left =
        padding.left() + std::max(0.0, (box.width() - padding.left() - padding.right() - textWidth) / 2);
    const double middle = box.height() / 2;
    // The text is placed by its baseline, which lies one ascent below the top of a line centred on
    // the middle.
    font.drawText(painter, QPointF(left, middle + font.ascent() - font.height() / 2), text);
}

void drawBorderedPill(QPainter &painter, const QRect &rect, const QString &text, const QMarginsF &padding,
                      const DrawnPillLook &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const int halo = PressableControl::haloMargin;
    const QRectF box = QRectF(rect).adjusted(halo, halo, -halo, -halo);
    const SurfaceShape pill = SurfaceShape::pill();
    painter.strokePath(pill.path(box, -0.5), QPen(look.border, 1));
    if (look.showsHalo) {
        // Drawn before the origin moves, since the box is still in the coordinates of rect.
        const FocusHaloBorder border({look.halo.rgba(), 1, true}, std::min(pill.radius(), box.height() / 2));
        border.paint(painter, box);
    }
    const QRectF face(box.topLeft().toPoint(), box.size().toSize());
    painter.translate(face.topLeft());
    const QPainterPath shape = pill.path(QRectF(QPointF(), face.size()));
    if (look.hovered || look.pressed)
        painter.fillPath(shape, look.hover);
    if (look.pressed)
        painter.fillPath(shape, look.hover);
    drawPillLabel(painter, QRectF(QPointF(), face.size()), text, padding, look.text);
    painter.restore();
}

// Once an animation exists it holds the shown colour, and m_plain is then the colour it is heading
// for.
QRgb PillButton::BoxColour::current() const
{
    return m_moving ? m_moving->current() : m_plain;
}

// Both values are set, or a running animation would go on showing its old colour.
void PillButton::BoxColour::jumpTo(QRgb colour)
{
    m_plain = colour;
    if (m_moving)
        m_moving->jumpTo(colour);
}

void PillButton::BoxColour::animateTo(QRgb colour, PillButton *button)
{
    if (!m_moving) {
        // The box already has this colour, so no animation object is made for it.
        if (colour == m_plain)
            return;
        // Starts from the old m_plain, so this must come before m_plain takes the new colour.
        m_moving = new AnimatedColour(m_plain, std::chrono::milliseconds(200), button);
        QObject::connect(m_moving, &AnimatedColour::changed, button, qOverload<>(&QWidget::update));
    }
    m_plain = colour;
    m_moving->animateTo(colour);
}

PillButton::PillButton(QString text, std::function<void()> action, PillButtonOptions options, QWidget *parent)
    : PressableControl(std::move(action), parent)
    , m_text(std::move(text))
    , m_options(std::move(options))
{
    if (!m_options.hint.isEmpty())
        m_hint = new HoverHint(this, m_options.hint);
    setAccessibleName(m_text);
    setSizePolicy(m_options.shrinks ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // No animation here: the colours would otherwise fade in from the transparent start value 0.
    updateForm(false);
}

void PillButton::setSelected(bool selected)
{
    if (selected == m_options.selected)
        return;
    m_options.selected = selected;
    updateForm(true);
}

void PillButton::setFilled(bool filled)
{
    if (filled == m_options.filled)
        return;
    m_options.filled = filled;
    updateForm(true);
}

// The order of the tests decides: disabled wins over everything, and selected cancels the white of
// an accent button. The secondary colour is for a button that has an action but is neither
// selected nor filled; one without an action gets the full text colour.
QColor PillButton::textColour() const
{
    if (!isEnabled())
        return paletteMuted(this);
    if (m_options.accent && !m_options.selected)
        return QColor(Qt::white);
    if (hasAction() && !m_options.selected && !m_options.filled)
        return paletteTextSecondary(this);
    return paletteText(this);
}

// Selected goes before accent, and accent before filled; 0 is fully transparent.
QRgb PillButton::targetFill() const
{
    if (m_options.selected)
        return paletteSelectedFill(this).rgba();
    if (m_options.accent)
        return paletteTarget(this).rgba();
    if (m_options.filled)
        return paletteFill(this).rgba();
    return 0;
}

// A filled or accent button has no border until it is selected.
QRgb PillButton::targetBorder() const
{
    if ((m_options.filled || m_options.accent) && !m_options.selected)
        return 0;
    return paletteBorder(this).rgba();
}

// Brings colours and child widgets in line with the options and the theme. The box colours are
// kept up to date under glass too, so they are right at once when the glass goes away.
void PillButton::updateForm(bool animate)
{
    if (animate) {
        m_fill.animateTo(targetFill(), this);
        m_border.animateTo(targetBorder(), this);
    } else {
        m_fill.jumpTo(targetFill());
        m_border.jumpTo(targetBorder());
    }
    const bool glass = glassApplies(this);
    if (glass && !m_glassFill) {
        // The label above the glass surface needs a widget of its own over it.
        m_glassFill = new ControlFill(nullptr, SurfaceShape::pill(), m_options.selected, this);
        m_glassFill->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_glassFill->setGeometry(boxRect().toRect());
        m_glassFill->show();
        m_face = new PillFace(this);
        m_face->setGeometry(boxRect().toRect());
        m_face->show();
        // The face must stay above the glass surface, or the label would be covered.
        m_face->raise();
    } else if (!glass && m_glassFill) {
        delete m_glassFill;
        m_glassFill = nullptr;
        delete m_face;
        m_face = nullptr;
    }
    if (m_glassFill)
        m_glassFill->setOn(m_options.selected);
    update();
    if (m_face)
        m_face->update();
}

void PillButton::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
    if (m_face)
        m_face->update();
}

QSize PillButton::sizeHint() const
{
    return pillButtonSize(m_text, m_options.padding);
}

QSize PillButton::minimumSizeHint() const
{
    if (!m_options.shrinks)
        return sizeHint();
    // A shrinking button can go down to the width of the ellipsis alone, plus padding and halo.
    return pillButtonSize(QStringLiteral("\u2026"), m_options.padding);
}

QString PillButton::shownText() const
{
    // Both widths include the halo room, so they compare directly.
    if (!m_options.shrinks || width() >= sizeHint().width())
        return m_text;
    const LogicalFont &font = labelFont();
    const double room = boxRect().width() - m_options.padding.left() - m_options.padding.right();
    const QString ellipsis = QStringLiteral("\u2026");
    // The longest start of the label that fits with the ellipsis after it.
    qsizetype low = 0;
    qsizetype high = m_text.size();
    while (low < high) {
        // Rounding up is what ends the loop: with low 3 and high 4, rounding down would try 3 for
        // ever. For 8 characters of which 5 fit, it tries 4, 6 and 5 and stops with low at 5.
        const qsizetype middle = (low + high + 1) / 2;
        if (font.horizontalAdvance(m_text.left(middle).trimmed() + ellipsis) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    // Never leaves half of a surrogate pair at the cut.
    if (low > 0 && m_text.at(low - 1).isHighSurrogate())
        --low;
    // Trimmed so that no space stands before the ellipsis; when no character fits, the ellipsis
    // stands alone.
    return m_text.left(low).trimmed() + ellipsis;
}

void PillButton::resizeEvent(QResizeEvent *event)
{
    // Whether the label is cut depends on the width, so the tooltip is set on a resize and emptied
    // when the whole label fits.
    if (m_options.shrinks)
        setToolTip(shownText() == m_text ? QString() : m_text);
    if (m_face)
        m_face->setGeometry(boxRect().toRect());
    if (m_glassFill)
        m_glassFill->setGeometry(boxRect().toRect());
    PressableControl::resizeEvent(event);
}

void PillButton::showEvent(QShowEvent *event)
{
    updateForm(false);
    PressableControl::showEvent(event);
}

void PillButton::changeEvent(QEvent *event)
{
    // The colours and glassApplies are looked up through this widget, so a new parent can change
    // them as a new palette can.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateForm(false);
    PressableControl::changeEvent(event);
}

void PillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    if (!m_glassFill) {
        painter.fillPath(SurfaceShape::pill().path(box), QColor::fromRgba(m_fill.current()));
        if (qAlpha(m_border.current()) > 0)
            painter.strokePath(SurfaceShape::pill().path(box, -0.5), QPen(QColor::fromRgba(m_border.current()), 1));
    }
    // Painted in the button's own coordinates, hence before the painter moves to the box.
    paintFocusHalo(painter);
    if (m_face)
        return;
    // The label and hover layer over the box, as a widget there would draw them.
    const QRect face = box.toRect();
    // paintFace expects the box at the origin, as it is inside the face widget.
    painter.translate(face.topLeft());
    painter.setClipRect(QRect(QPoint(), face.size()));
    paintFace(painter, QRectF(QPointF(), face.size()));
}

void PillButton::paintFace(QPainter &painter, const QRectF &box) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Hover goes under the label, so the text keeps its full colour.
    paintHoverLayers(painter, SurfaceShape::pill().path(box));
    drawPillLabel(painter, box, shownText(), m_options.padding, textColour());
}

} // namespace quorvel
