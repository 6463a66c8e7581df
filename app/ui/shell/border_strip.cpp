/*
 * Three flags, hovered, rested and dragging, decide whether the line is wanted, and the mouse
 * handlers and the rest clock change them. updateLine turns the answer into a fade, and each step
 * of the fade repaints the strip. A press also pushes an application-wide override cursor, which
 * has to be popped once for that press: endDrag does it for a release, a lost focus or a hide, and
 * the destructor for a strip deleted in mid-drag.
 */
#include "app/ui/shell/border_strip.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace quorvel {

namespace {

// A resize pointer that points one way, from the kit's arrow-to-bar icons: dark with a
// light halo so it reads on every ground.
QCursor oneWayCursor(bool left)
{
    // The 20-wide icon sits 2 pixels in from each edge of the 24-wide pixmap, which leaves room
    // for a halo shifted by one pixel. The hot spot is the middle, at 12, 12.
    const int side = 24;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const AppIcon icon = left ? AppIcon::resizeLeft : AppIcon::resizeRight;
    // Four white copies, each one pixel off in one direction, go down first; the black icon
    // painted over them leaves a white outline.
    for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        paintIcon(painter, icon, QRectF(QPointF(2, 2) + offset, QSizeF(20, 20)), Qt::white);
    paintIcon(painter, icon, QRectF(2, 2, 20, 20), Qt::black);
    // Painting is finished before the pixmap is handed to the cursor.
    painter.end();
    return QCursor(pixmap, side / 2, side / 2);
}

} // namespace

BorderStrip::BorderStrip(int lineOffset, QWidget *parent)
    : QWidget(parent)
    , m_lineOffset(lineOffset)
    , m_rest(new ClockWait(this))
    , m_line(new Animation(std::chrono::milliseconds(lineFade), CubicCurve::linear(), 0, this))
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setCursor(cursorFor(m_directions));
    connect(m_rest, &ClockWait::elapsed, this, [this] {
        m_rested = true;
        updateLine();
    });
    // update() has several overloads, so the one without arguments is picked explicitly.
    connect(m_line, &Animation::valueChanged, this, qOverload<>(&QWidget::update));
}

// Without this the whole application would keep the resize pointer. No dragEnded is sent from
// here.
BorderStrip::~BorderStrip()
{
    if (m_dragging)
        QGuiApplication::restoreOverrideCursor();
}

QCursor BorderStrip::cursorFor(BorderDirections directions)
{
    if (directions.left && directions.right)
        return QCursor(Qt::SplitHCursor);
    if (directions.left)
        return oneWayCursor(true);
    if (directions.right)
        return oneWayCursor(false);
    return QCursor(Qt::ArrowCursor);
}

void BorderStrip::setDirections(BorderDirections directions)
{
    if (m_directions == directions)
        return;
    m_directions = directions;
    setCursor(cursorFor(directions));
    // Swaps the shape of the override already pushed and adds none, so the single restore at the
    // drag's end still balances.
    if (m_dragging)
        QGuiApplication::changeOverrideCursor(cursorFor(directions));
}

double BorderStrip::lineOpacity() const
{
    return m_line->value();
}

bool BorderStrip::lineWanted() const
{
    return m_dragging || (m_hovered && m_rested);
}

void BorderStrip::updateLine()
{
    const double target = lineWanted() ? 1 : 0;
    // A fade already heading for the target is left to run: at 0.4 on its way to 1, another call
    // changes nothing. The second half restarts a fade that stopped short of its target.
    if (m_line->target() != target || (!m_line->isRunning() && m_line->value() != target))
        m_line->animateTo(target);
}

void BorderStrip::paintEvent(QPaintEvent *)
{
    const double opacity = m_line->value();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    QColor colour = paletteStrongBorder(this);
    // Scales the palette colour's own alpha: a colour of alpha 0.8 is drawn at 0.4 half way
    // through the fade.
    colour.setAlphaF(colour.alphaF() * opacity);
    painter.fillRect(QRect(m_lineOffset, 0, lineWidth, height()), colour);
}

void BorderStrip::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    if (!m_dragging)
        m_rest->start(std::chrono::milliseconds(restBeforeLine));
}

void BorderStrip::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    // Coming back to the strip has to earn the line again with a full rest.
    m_rested = false;
    m_rest->stop();
    updateLine();
}

void BorderStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_rest->stop();
    m_dragging = true;
    // Kept in global coordinates, so the distance stays right even if the strip itself moves with
    // the border. Pressed at 300 with the pointer now at 340, dragMoved reports 40, the whole way
    // and not the last step.
    m_pressX = event->globalPosition().x();
    QGuiApplication::setOverrideCursor(cursorFor(m_directions));
    updateLine();
    emit dragStarted();
}

void BorderStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    emit dragMoved(event->globalPosition().x() - m_pressX);
}

void BorderStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Worked out from where the button came up, and set before endDrag, whose updateLine reads
    // both flags.
    m_hovered = rect().contains(event->position().toPoint());
    m_rested = m_hovered; // a drag that ends on the strip leaves the line shown
    endDrag();
}

// The base handler would pass this on to mousePressEvent. Leaving it out means the second press
// starts no drag; the first click has already sent its own dragStarted and dragEnded.
void BorderStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit resetRequested();
}

void BorderStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The window losing the focus ends the drag: no release will come to us.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_dragging)
        endDrag();
}

void BorderStrip::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closes the drag for listeners as well, since a hidden strip can no longer be released on.
    if (m_dragging)
        endDrag();
    m_hovered = false;
    m_rested = false;
    m_rest->stop();
}

// Called only while a drag runs, so it pops exactly the cursor that the press pushed. The flag is
// cleared first, so that updateLine and the receivers of dragEnded see the drag as over.
void BorderStrip::endDrag()
{
    m_dragging = false;
    QGuiApplication::restoreOverrideCursor();
    updateLine();
    emit dragEnded();
}

} // namespace quorvel
