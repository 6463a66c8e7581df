/*
 * Stacks rows in a column and paints the ground and dividers behind them. Each divider is a spacer
 * in the layout plus a record of its row and indent; the layout decides where the spacer lies, and
 * paintEvent reads that place back. Showing or hiding a divider resizes its spacer, so the rows
 * move with it.
 */
#include "app/ui/settings_page/rows_panel.h"

#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {
QSize gapSize(int indent, bool shown)
{
    // As wide as the line's ends ask, so a narrow panel still shows a piece of it.
    return shown ? QSize(indent + RowsPanel::dividerRightInset, 1) : QSize(0, 0);
}
} // namespace

RowsPanel::RowsPanel(const QList<QWidget *> &rows, const QList<int> &dividerIndents, QWidget *parent)
    : QWidget(parent)
    , m_rows(rows)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Entry 0 of dividerIndents belongs to row 1; the first row has no divider, and a list
        // that is too short reads as noDivider.
        const int indent = i > 0 ? dividerIndents.value(i - 1, noDivider) : noDivider;
        if (indent != noDivider) {
            const QSize size = gapSize(indent, true);
            auto *gap = new QSpacerItem(size.width(), size.height(), QSizePolicy::Expanding, QSizePolicy::Fixed);
            m_column->addItem(gap);
            // The layout owns the spacer, and the record only points to it.
            m_dividers.append(Divider{i, indent, gap, true});
        }
        m_column->addWidget(rows.at(i));
    }
}

void RowsPanel::setDividerShown(int row, bool shown)
{
    for (Divider &divider : m_dividers) {
        if (divider.row != row || divider.shown == shown)
            continue;
        divider.shown = shown;
        const QSize size = gapSize(divider.indent, shown);
        divider.gap->changeSize(size.width(), size.height(), QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A spacer does not tell its layout that its size changed; without this the rows would
        // keep their old places.
        m_column->invalidate();
        update();
    }
}

void RowsPanel::paintEvent(QPaintEvent *event)
{
    if (rect().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFaintFill(this));
    // A tall panel's ground filled at once would be shared out among the engine's threads.
    const QRectF ground(rect());
    // Half the shorter side is the limit: a panel 20 high gets a radius of 10 instead of 16.
    const double radius = std::min(cornerRadius, std::min(ground.width(), ground.height()) / 2);
    drawRoundedRectOnPaintingThread(painter, ground, radius);

    // The one-pixel lines are filled without smoothing, so that they stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor line = paletteBorder(this);
    for (const Divider &divider : std::as_const(m_dividers)) {
        if (!divider.shown)
            continue;
        const QRect gap = divider.gap->geometry();
        // Only the vertical place comes from the spacer; the ends are worked out from the panel's
        // width, and a panel too narrow gives an empty line.
        const QRect stroke(divider.indent, gap.top(), std::max(0, width() - divider.indent - dividerRightInset), 1);
        if (stroke.intersects(event->rect()))
            painter.fillRect(stroke, line);
    }
}

} // namespace quorvel
