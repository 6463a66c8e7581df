/*
 * Shows a running task as a pill with a label, a stop button, and either a progress ground or a
 * spinner. The row holds the state and computes rectangles in its own coordinates; the spinner,
 * label and button are children of a body widget, which the fill takes as its content. Layout
 * therefore places the fill first, then subtracts the body's offset from the other rectangles. A
 * resize or a new fraction runs the layout again, while a new label needs just a repaint.
 */
#include "app/ui/marks/task_progress_row.h"

#include "app/core/util/clock.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/control_fill.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/hover_hint.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

using namespace std::chrono_literals;

constexpr int spinnerSide = 14;
constexpr int leadingSide = 16;
constexpr int leadingGap = 9;
constexpr int startInsetPlain = 14;
constexpr int startInsetLeading = 12;
// Used as the gap beside the stop button and as the margin above and below the label.
constexpr int sideInset = 4;
constexpr int labelGap = 8;

const LogicalFont &labelFont()
{
    static const LogicalFont font(13, 600, tabularFontFamily);
    return font;
}

// Keeps no copy of the text: it asks the row at each paint, so the row can change the label and
// simply request an update.
class RowLabel : public QWidget
{
public:
    explicit RowLabel(TaskProgressRow *row) : QWidget(row), m_row(row) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const LogicalFont &font = labelFont();
        QString text = m_row->label();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The metrics are for the unscaled font, so the width is divided by the scale before the
        // text is cut.
        text = QFontMetricsF(font.font()).elidedText(text, Qt::ElideRight, width() / font.scale());
        painter.setPen(paletteText(this));
        font.drawText(painter, QPointF(0, (height() - font.height()) / 2 + font.ascent()), text);
    }

private:
    TaskProgressRow *m_row;
};

// The round stop button: the stop icon on the selected fill, its hint, its action.
class StopButton : public QWidget
{
public:
    // An empty action gives a button that is drawn the same but has the arrow cursor, takes no
    // focus and does nothing on a click or key.
    StopButton(const QString &hint, std::function<void()> action, QWidget *parent)
        : QWidget(parent)
        , m_action(std::move(action))
    {
        setFixedSize(TaskProgressRow::stopSide, TaskProgressRow::stopSide);
        setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
        // The hint also serves as the name for screen readers, since the button has no text of its
        // own.
        setAccessibleName(hint);
        if (!hint.isEmpty())
            new HoverHint(this, hint);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(this));
        painter.drawEllipse(QRectF(rect()));
        // Centres a 14 wide icon in the circle; a side of 26, for example, would give an inset of
        // 6.
        const double inset = (TaskProgressRow::stopSide - 14) / 2.0;
        paintIcon(painter, AppIcon::stop, QRectF(rect()).adjusted(inset, inset, -inset, -inset), paletteText(this));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and checks the position, so dragging off the button before letting go
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Other keys, and these two when there is no action, go to the base class, which leaves
        // them unhandled so that a parent can take them.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_action)
            m_action();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// The row's content over its pill ground: the progress fill, then the leading icon.
class TaskRowBody : public QWidget
{
public:
    explicit TaskRowBody(TaskProgressRow *row) : m_row(row) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The row's rectangles are in row coordinates, so the painter is shifted back by the
        // body's offset. With the body at (2, 0), row point (10, 5) is painted at body point (8,
        // 5).
        const QPoint origin = mapTo(m_row, QPoint(0, 0));
        painter.translate(-origin);
        if (const QRectF progress = m_row->progressRect(); !progress.isEmpty()) {
            const QPainterPath pill = SurfaceShape::pill().path(QRectF(m_row->rect()));
            // Intersecting the paths keeps the fill inside the pill's round ends, where a plain
            // rectangle would stick out at a small fraction, and the edge stays antialiased,
            // unlike that of a clip.
            QPainterPath filled;
            filled.addRect(progress);
            painter.fillPath(pill.intersected(filled), paletteSelectedFill(this));
        }
        if (m_row->m_icon)
            paintIcon(painter, *m_row->m_icon, QRectF(m_row->leadingRect()), paletteText(this));
    }

private:
    TaskProgressRow *m_row;
};

TaskProgressRow::TaskProgressRow(QString label, QString labelHint, std::optional<double> fraction,
                                 std::optional<AppIcon> leadingIcon, QString stopHint, std::function<void()> stopAction,
                                 QWidget *parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_fraction(fraction)
    , m_icon(leadingIcon)
{
    // The body comes first because the fill, the spinner and the button are all given it in their
    // constructors.
    m_body = new TaskRowBody(this);
    m_fill = new ControlFill(m_body, SurfaceShape::pill(), false, this);
    m_spinner = new BusySpinner(spinnerSide, m_body);
    m_labelBox = new RowLabel(this);
    // The label's constructor makes the row its parent. It has to move into the body, because
    // layOut() gives it a position relative to the body.
    m_labelBox->setParent(m_body);
    if (!labelHint.isEmpty())
        m_labelHint = new HoverHint(m_labelBox, labelHint);
    m_stop = new StopButton(stopHint, std::move(stopAction), m_body);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(rowHeight);
    // Must stay last, since it uses the fill, body, spinner, label and button pointers.
    layOut();
}

bool TaskProgressRow::hasLeading() const
{
    // False just when there is a usable fraction and no icon; the label then moves up to the plain
    // inset.
    return m_icon || showsSpinner();
}

bool TaskProgressRow::showsSpinner() const
{
    // An icon takes the spinner's place even when the progress is unknown.
    return !m_icon && !shownFraction();
}

std::optional<double> TaskProgressRow::shownFraction() const
{
    // NaN and infinities count as unknown progress, so they bring up the spinner instead of a
    // broken fill. Finite values are clamped: 1.4 shows as full.
    if (!m_fraction || !std::isfinite(*m_fraction))
        return std::nullopt;
    return std::clamp(*m_fraction, 0.0, 1.0);
}

void TaskProgressRow::setLabel(const QString &label)
{
    m_label = label;
    m_labelBox->update();
}

void TaskProgressRow::setFraction(std::optional<double> fraction)
{
    m_fraction = fraction;
    // Gaining or losing a fraction can hide or show the spinner, which shifts the label. Without
    // an icon, its start moves from 35 to 14 once the progress is known.
    layOut();
    m_body->update();
}

QRectF TaskProgressRow::progressRect() const
{
    const std::optional<double> fraction = shownFraction();
    // A known fraction of 0 draws no fill, yet it still counts as progress, so no spinner appears.
    if (!fraction || *fraction <= 0)
        return {};
    // A 280 wide row at 0.25 fills 70, starting at 0, or at 210 in a right-to-left layout.
    const double filled = width() * *fraction;
    if (layoutDirection() == Qt::RightToLeft)
        return QRectF(width() - filled, 0, filled, height());
    return QRectF(0, 0, filled, height());
}

QRect TaskProgressRow::leadingRect() const
{
    if (!hasLeading())
        return {};
    const int side = m_icon ? leadingSide : spinnerSide;
    // The rectangle is written for left-to-right and mirrored when needed: in a 280 wide row an
    // icon at 12 lands at 252.
    return QStyle::visualRect(layoutDirection(), rect(), QRect(startInsetLeading, (height() - side) / 2, side, side));
}

QRect TaskProgressRow::labelRect() const
{
    // The label starts at 14 with nothing before it, at 35 after the spinner and at 37 after an
    // icon.
    const int start =
        hasLeading() ? startInsetLeading + (m_icon ? leadingSide : spinnerSide) + leadingGap : startInsetPlain;
    const int end = width() - sideInset - stopSide - labelGap;
    // In a row too narrow for the label its width becomes 0 and not negative.
    return QStyle::visualRect(layoutDirection(), rect(),
                              QRect(start, sideInset, std::max(0, end - start), height() - 2 * sideInset));
}

QSize TaskProgressRow::sizeHint() const
{
    return QSize(280, rowHeight);
}

void TaskProgressRow::resizeEvent(QResizeEvent *)
{
    layOut();
}

void TaskProgressRow::layOut()
{
    // The body sits inside the fill, so the fill gets its geometry before the body's offset is
    // read.
    m_fill->setGeometry(rect());
    const QPoint bodyOrigin = m_body->mapTo(this, QPoint(0, 0));
    m_spinner->setVisible(showsSpinner());
    // Skipped while the spinner is hidden, as leadingRect() may then be empty or belong to the
    // icon.
    if (showsSpinner())
        m_spinner->move(leadingRect().topLeft() - bodyOrigin);
    m_labelBox->setGeometry(labelRect().translated(-bodyOrigin));
    const QRect stop =
        QStyle::visualRect(layoutDirection(), rect(),
                           QRect(width() - sideInset - stopSide, (height() - stopSide) / 2, stopSide, stopSide));
    // A move is enough, because the button fixed its own size when it was built.
    m_stop->move(stop.topLeft() - bodyOrigin);
}

} // namespace quorvel
