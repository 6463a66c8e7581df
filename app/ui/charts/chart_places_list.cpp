/*
 * Shows the controller's chart standings as painted lines under a row of sortable headers. A
 * change of a watched controller value copies the rows, sets the widget's height from their number
 * and repaints. Painting, presses, hover and hints share the same geometry helpers, so a column or
 * line is hit where it is drawn. Presses only call the controller; the new order or selection
 * comes back through its shared values. The open app is read afresh at each paint and decides the
 * store's labels and whether the number columns appear.
 */
#include "app/ui/charts/chart_places_list.h"

#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/market_label.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace quorvel {

namespace {

constexpr int sidePadding = 18;
// The order here is the order on screen: headerRect takes a column's position from its index in
// this array.
constexpr std::array numberOrders{EChartOrder::place, EChartOrder::change, EChartOrder::best, EChartOrder::daysIn};

QString headerText(EChartOrder order)
{
    const auto &columns = texts::currentTranslations().charts().columns();
    switch (order) {
    case EChartOrder::chart:
        return columns.chart();
    case EChartOrder::place:
        return columns.place();
    case EChartOrder::change:
        return columns.change();
    case EChartOrder::best:
        return columns.best();
    case EChartOrder::daysIn:
        return columns.daysIn();
    }
    // Reached only by a value outside the listed orders, which gets an empty header.
    return {};
}

QString placeText(std::optional<int> place)
{
    return place ? QStringLiteral("#%1").arg(*place) : QStringLiteral("—");
}

} // namespace

// Scales the trail to its own worst place, so the same height in two trails can stand for
// different places. The path is drawn with the painter's current brush too: pass a painter without
// one, or the area under the line is filled.
void paintPlaceTrail(QPainter &painter, const QRectF &box, const std::vector<std::optional<int>> &trail,
                     const QColor &colour)
{
    int worst = 1;
    int placed = 0;
    for (const auto &place : trail)
        if (place) {
            worst = std::max(worst, *place);
            ++placed;
        }
    // Two places or more also mean at least two entries, so the step below never divides by zero.
    // Thirty entries over a width of 56 give a step of about 1.93.
    if (placed < 2 || trail.size() < 2)
        return;
    const double step = box.width() / double(trail.size() - 1);
    QPen pen(colour, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    QPainterPath path;
    bool drawing = false;
    for (size_t i = 0; i < trail.size(); ++i) {
        // A day without a place lifts the pen: the next place starts a new stretch with moveTo, so
        // no line crosses the days out.
        if (!trail[i]) {
            drawing = false;
            continue;
        }
        // Place 1 lies on the top edge and the worst place on the bottom one. In a box 14 high
        // with a worst place of 8, place 4 lies 14 * 3 / 7 = 6 below the top. If each place is 1,
        // the divisor would be zero, so the line runs through the middle.
        const double y = worst == 1 ? box.center().y() : box.top() + box.height() * (*trail[i] - 1) / double(worst - 1);
        const QPointF point(box.left() + step * double(i), y);
        if (drawing)
            path.lineTo(point);
        else
            path.moveTo(point);
        drawing = true;
    }
    painter.drawPath(path);
}

QString chartChangeText(const ChartStanding &standing)
{
    const auto &charts = texts::currentTranslations().charts();
    // Entering and leaving are tested before the number, so their words win over any computed
    // change.
    if (enteredChart(standing))
        return charts.entered();
    if (leftChart(standing))
        return charts.left();
    const auto change = chartChange(standing);
    // No known change and no movement both give an empty text, so a caller can't tell them apart
    // by it.
    if (!change || *change == 0)
        return {};
    return *change > 0 ? QStringLiteral("+%1").arg(*change) : QStringLiteral("−%1").arg(-*change);
}

// Keeps a reference to the controller, which must outlive the list.
ChartPlacesList::ChartPlacesList(ChartsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("chartPlacesList"));
    // Without tracking, move events come only while a button is held, and the hover fill would not
    // follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The selection and the order don't alter the list's size, but they do alter the fill and the
    // header's arrow, so they go through the same reload.
    for (SharedValueBase *value : QList<SharedValueBase *>{&controller.rows, &controller.selectedChart,
                                                           &controller.order, &controller.ascending})
        connect(value, &SharedValueBase::changed, this, [this] { reload(); });
    reload();
}

// The rows are copied first because sizeHint counts them: three rows give 34 + 3 * 52 = 190. The
// copy also keeps line indexes steady between reloads, since painting and hit tests both use
// m_rows.
void ChartPlacesList::reload()
{
    m_rows = m_controller.rows.value();
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize ChartPlacesList::sizeHint() const
{
    // The width is only a wish, as the horizontal policy lets the list expand; the height is the
    // one reload fixes.
    return QSize(480, headerHeight + rowHeight * int(m_rows.size()));
}

bool ChartPlacesList::marketShown() const
{
    return m_controller.showsSeveralMarkets();
}

int ChartPlacesList::labelLeft() const
{
    return sidePadding + (marketShown() ? marketColumn : 0);
}

QRect ChartPlacesList::rowRect(int index) const
{
    return QRect(0, headerHeight + index * rowHeight, width(), rowHeight);
}

// Lays the columns out from the right edge, and the chart column takes what is left. At a width of
// 480 the numbers start at 480 - 18 - 76 - 4 * 64 = 130, so the change column starts at 194 and
// the trail at 386. The chart column is then 112 wide, or 50 with the market column shown. In a
// narrow list it shrinks to zero instead of going negative.
QRect ChartPlacesList::headerRect(EChartOrder order) const
{
    const int numbersLeft = width() - sidePadding - trailColumn - numberColumn * int(numberOrders.size());
    if (order == EChartOrder::chart)
        return QRect(labelLeft(), 0, std::max(0, numbersLeft - labelLeft()), headerHeight);
    const auto at = std::find(numberOrders.begin(), numberOrders.end(), order) - numberOrders.begin();
    return QRect(numbersLeft + int(at) * numberColumn, 0, numberColumn, headerHeight);
}

int ChartPlacesList::rowAt(const QPoint &point) const
{
    // Tested before the division, which rounds towards zero: a point at y = 10 would otherwise
    // give -24 / 52 = 0 and hit the first line.
    if (point.y() < headerHeight)
        return -1;
    const int index = (point.y() - headerHeight) / rowHeight;
    // A point below the last line gives -1 too; callers must test for it before indexing m_rows.
    return index < int(m_rows.size()) ? index : -1;
}

void ChartPlacesList::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Started anew at each paint, so after a partial repaint it holds the headers and the labels
    // of the exposed lines only.
    m_drawn.clear();
    const auto &translations = texts::currentTranslations();
    const std::optional<TrackedApp> &app = m_controller.workspace().openApp.value();
    const EStore store = app ? app->store : EStore::appStore;
    // An app of this kind shows the chart names alone: the number headers, the trail header and
    // the cells of each line are left out.
    const bool idea = app && app->kind == EAppKind::idea;

    // Headers: the active order carries its direction.
    painter.setFont(sizedFont(this, 11.5, 600));
    const QList<EChartOrder> headers = idea
        ? QList<EChartOrder>{EChartOrder::chart}
        : QList<EChartOrder>{EChartOrder::chart, EChartOrder::place, EChartOrder::change, EChartOrder::best,
                             EChartOrder::daysIn};
    for (const EChartOrder order : headers) {
        QString text = headerText(order);
        const bool active = m_controller.order.value() == order;
        if (active)
            text += m_controller.ascending.value() ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
        painter.setPen(active ? paletteText(this) : paletteMuted(this));
        m_drawn.push_back(paintLabelLines(painter, headerRect(order), Qt::AlignVCenter | Qt::AlignLeft, text, 2));
    }
    if (!idea) {
        const int numbersLeft = width() - sidePadding - trailColumn;
        painter.setPen(paletteMuted(this));
        m_drawn.push_back(paintLabelLines(painter, QRect(numbersLeft, 0, trailColumn, headerHeight),
                                          Qt::AlignVCenter | Qt::AlignLeft, translations.charts().columns().trail(),
                                          2));
    }

    const std::optional<ChartRef> &selected = m_controller.selectedChart.value();
    // Only the lines in the part to paint: a scrolled list of many charts shows a few.
    const int first = std::max(0, (event->rect().top() - headerHeight) / rowHeight);
    const int last = std::min(int(m_rows.size()) - 1, (event->rect().bottom() - headerHeight) / rowHeight);
    for (int i = first; i <= last; ++i) {
        const ChartStanding &row = m_rows[size_t(i)];
        const QRect line = rowRect(i);
        // The selection wins over the hover, so a selected line keeps its fill under the pointer.
        if (selected && *selected == row.ref)
            painter.fillRect(line.adjusted(6, 2, -6, -2), paletteSelectedFill(this));
        else if (i == m_hovered)
            painter.fillRect(line.adjusted(6, 2, -6, -2), paletteHover(this));
        if (marketShown()) {
            painter.setFont(sizedFont(this, 12, 600));
            painter.setPen(paletteTextSecondary(this));
            painter.drawText(QRect(sidePadding, line.top(), marketColumn, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                             marketFlag(row.ref.marketCode) + QStringLiteral("  ") +
                                 marketShortText(row.ref.marketCode));
        }
        // Borrows the left edge and width of the chart header, less 8 at the right so that a long
        // name doesn't touch the place column. The two labels below set their own heights.
        const QRect label = headerRect(EChartOrder::chart).translated(0, line.top()).adjusted(0, 0, -8, 0);
        const QFont categoryFont = sizedFont(this, 13, 600);
        painter.setFont(categoryFont);
        painter.setPen(paletteText(this));
        const QString category = storeCategoryLabel(store, row.ref.category, translations);
        // A line cut short reads whole in the row's hint.
        const QString hint = rowHint(row);
        m_drawn.push_back(paintLabelLines(painter, QRect(label.left(), line.top() + 8, label.width(), 18),
                                          Qt::AlignLeft | Qt::AlignVCenter, category, 1, hint));
        const QFont kindFont = sizedFont(this, 11.5, 400);
        painter.setFont(kindFont);
        painter.setPen(paletteTextSecondary(this));
        m_drawn.push_back(paintLabelLines(painter, QRect(label.left(), line.top() + 27, label.width(), 16),
                                          Qt::AlignLeft | Qt::AlignVCenter, chartKindLabel(row.ref.kind, translations),
                                          1, hint));
        if (idea)
            continue;
        // Moves the header's box to the line and stretches it from 34 to 52 high, so the value
        // stands under its header and is centred in the whole line.
        const auto cell = [&](EChartOrder order) {
            return headerRect(order).translated(0, line.top()).adjusted(0, 0, 0, rowHeight - headerHeight);
        };
        painter.setFont(sizedFont(this, 14, 600));
        painter.setPen(rankColour(this, row.place));
        painter.drawText(cell(EChartOrder::place), Qt::AlignVCenter | Qt::AlignLeft, placeText(row.place));
        const auto change = chartChangeSortValue(row);
        painter.setFont(sizedFont(this, 12, 600));
        // The colour follows the sign of the sort value and not the text, which may be a word
        // instead of a number.
        painter.setPen(!change || *change == 0 ? paletteMuted(this)
                           : *change > 0       ? paletteScoreHigh(this)
                                               : paletteScoreLow(this));
        painter.drawText(cell(EChartOrder::change), Qt::AlignVCenter | Qt::AlignLeft, chartChangeText(row));
        painter.setFont(sizedFont(this, 12.5, 500));
        painter.setPen(paletteTextSecondary(this));
        // A missing best place leaves the cell blank, while a missing current place shows a dash.
        painter.drawText(cell(EChartOrder::best), Qt::AlignVCenter | Qt::AlignLeft,
                         row.best ? placeText(row.best) : QString());
        painter.drawText(cell(EChartOrder::daysIn), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("%1/%2").arg(row.daysIn).arg(row.daysRead));
        // The box is 56 wide in a column of 76, which leaves 20 free at its right.
        const QRectF trail(width() - sidePadding - trailColumn, line.center().y() - 7, 56, 14);
        paintPlaceTrail(painter, trail, row.trail, paletteTarget(this));
    }
}

void ChartPlacesList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint point = event->position().toPoint();
    if (point.y() < headerHeight) {
        for (const EChartOrder order :
             {EChartOrder::chart, EChartOrder::place, EChartOrder::change, EChartOrder::best, EChartOrder::daysIn})
            if (headerRect(order).contains(point)) {
                m_controller.setChartOrder(order);
                return;
            }
        // A press on the header row ends here even if it meets no sortable column, as over the
        // trail, so it can't select a line.
        return;
    }
    const int index = rowAt(point);
    if (index >= 0)
        m_controller.selectChart(m_rows[size_t(index)].ref);
}

void ChartPlacesList::mouseMoveEvent(QMouseEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    setCursor(index >= 0 || event->position().y() < headerHeight ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints only when the pointer reaches another line, not at each move within one.
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
}

void ChartPlacesList::leaveEvent(QEvent *)
{
    // No further move arrives once the pointer is outside, so the last hovered line would keep its
    // fill without this.
    m_hovered = -1;
    update();
}

// Serves both the labels cut short in the paint and the tooltip, so the two read the same.
QString ChartPlacesList::rowHint(const ChartStanding &row) const
{
    const auto &translations = texts::currentTranslations();
    const auto &app = m_controller.workspace().openApp.value();
    const EStore store = app ? app->store : EStore::appStore;
    return storeCategoryLabel(store, row.ref.category, translations) + QStringLiteral(" · ") +
        chartKindLabel(row.ref.kind, translations) + QLatin1Char('\n') +
        translations.charts().daysInHint({row.daysIn, row.daysRead});
}

// The lines are not widgets and can't carry tooltips of their own, so the line under the pointer
// is looked up at each request. Other events must reach the base class, which hands them on to the
// paint and mouse handlers.
bool ChartPlacesList::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = rowAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), rowHint(m_rows[size_t(index)]), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace quorvel
