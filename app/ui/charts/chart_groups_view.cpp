/*
 * Shows where the open app stands, either as a list of chart groups that open and close or as a
 * grid of markets by charts. reload turns the controller's shared values into groups, ordered
 * markets and a flat run of lines with their tops and heights. Painting, size and mouse handling
 * read these, so a click lands on what was drawn. Clicks change no state here: they call the
 * controller, and a change of a watched value brings reload about again.
 */
#include "app/ui/charts/chart_groups_view.h"

#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_places_list.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/market_label.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int sidePadding = 18;
constexpr int numberColumn = 64;
constexpr int trailGap = 14;

QString placeText(std::optional<int> place)
{
    return place ? QStringLiteral("#%1").arg(*place) : QStringLiteral("—");
}

QColor changeColour(const QWidget *widget, const ChartStanding &row)
{
    const auto change = chartChangeSortValue(row);
    return !change || *change == 0 ? paletteMuted(widget)
        : *change > 0              ? paletteScoreHigh(widget)
                                   : paletteScoreLow(widget);
}

} // namespace

ChartGroupsView::ChartGroupsView(ChartsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("chartGroupsView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The values have different types, so they are reached through their common base. The sort,
    // the view and the selection are in the list too because painting reads them, and one handler
    // serves all.
    for (SharedValueBase *value : QList<SharedValueBase *>{&controller.rows, &controller.view, &controller.groupChoices,
                                                           &controller.outOfTopShown, &controller.gridColumn,
                                                           &controller.gridAscending, &controller.selectedChart})
        connect(value, &SharedValueBase::changed, this, [this] { reload(); });
    reload();
}

bool ChartGroupsView::grid() const
{
    return m_controller.view.value() == EStandingsView::grid;
}

// Builds the data of both views, whichever is shown. Without an open app the groups, markets and
// lines are all empty.
void ChartGroupsView::reload()
{
    const auto &app = m_controller.workspace().openApp.value();
    m_groups = app ? chartGroupsOfRows(*app, m_controller.rows.value()) : std::vector<ChartRowGroup>{};
    m_markets = app ? gridMarketOrder(app->markets, m_controller.rows.value(), m_controller.gridColumn.value(),
                                      m_controller.gridAscending.value())
                    : QStringList{};
    m_lines.clear();
    int top = headerHeight;
    // Tops pile up from below the column heads: with the first group closed, the second header
    // stands at headerHeight + groupHeight. paintGroups, mousePressEvent and sizeHint rely on
    // lines that follow one another without gaps or overlaps.
    const auto add = [&](Line line, int height) {
        line.top = top;
        line.height = height;
        top += height;
        m_lines.push_back(std::move(line));
    };
    for (const auto &[group, rows] : m_groups) {
        add({LineKind::groupHeader, group, std::nullopt, false}, groupHeight);
        if (!m_controller.isChartGroupOpen(group))
            continue;
        // The rows are sorted into three sets, each in the order given: those with a place, those
        // that left the chart, and the rest. The pointers lead into m_groups, which must not
        // change while they are in use.
        std::vector<const ChartStanding *> placed;
        std::vector<const ChartStanding *> fell;
        std::vector<const ChartStanding *> outOfTop;
        for (const ChartStanding &row : rows)
            (row.place ? placed : leftChart(row) ? fell : outOfTop).push_back(&row);
        for (const ChartStanding *row : placed)
            add({LineKind::row, group, *row, false}, rowHeight);
        for (const ChartStanding *row : fell)
            add({LineKind::row, group, *row, false}, rowHeight);
        // With 2 placed rows and 5 outside, the 5 appear once the footer is toggled. With none
        // placed or fallen and 5 outside, they are listed at once and get no footer, so an open
        // group is not left bare.
        const bool anyIn = !placed.empty() || !fell.empty();
        const bool listed = !anyIn || m_controller.outOfTopShown.value().count(group) > 0;
        if (listed)
            for (const ChartStanding *row : outOfTop)
                add({LineKind::row, group, *row, true}, rowHeight);
        if (anyIn && !outOfTop.empty())
            add({LineKind::footer, group, std::nullopt, false}, footerHeight);
    }
    // Comes after the loop because sizeHint reads m_lines and m_markets. An unchanged height would
    // trigger no repaint by itself, so update is called too.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

// The list ends where its last line ends; the grid adds up heads, markets and the totals row that
// paintGrid puts below them.
QSize ChartGroupsView::sizeHint() const
{
    if (grid())
        return QSize(600, headerHeight + gridRowHeight * int(m_markets.size()) + footerHeight);
    return QSize(600, m_lines.empty() ? headerHeight : m_lines.back().top + m_lines.back().height);
}

// Zero without groups avoids a division by zero. The division drops the remainder: 700 pixels over
// 3 columns give 233 each and leave 1 at the right.
int ChartGroupsView::columnWidth() const
{
    return m_groups.empty() ? 0 : (width() - 2 * sidePadding - gridLabelWidth) / int(m_groups.size());
}

// A negative column means the country column; the others count the groups from 0.
QRect ChartGroupsView::gridHeader(int column) const
{
    if (column < 0)
        return QRect(sidePadding, 0, gridLabelWidth, headerHeight);
    return QRect(sidePadding + gridLabelWidth + column * columnWidth(), 0, columnWidth(), headerHeight);
}

// The inset of 3 on each side leaves 6 pixels between neighbours, where a click selects nothing.
QRect ChartGroupsView::gridCell(int market, int column) const
{
    return QRect(sidePadding + gridLabelWidth + column * columnWidth(), headerHeight + market * gridRowHeight,
                 columnWidth(), gridRowHeight)
        .adjusted(3, 3, -3, -3);
}

// Null where the group has no standing for that market, which callers have to test. The pointer
// leads into m_groups and holds until the next reload. Both indexes must be in range, as nothing
// here checks them.
const ChartStanding *ChartGroupsView::cellRow(int market, int column) const
{
    const auto &rows = m_groups[size_t(column)].second;
    for (const ChartStanding &row : rows)
        if (row.ref.marketCode == m_markets[market])
            return &row;
    return nullptr;
}

void ChartGroupsView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The labels recorded are those of the latest paint, so after a partial repaint the lines
    // outside the exposed area are missing from them.
    m_drawn.clear();
    // Only what the scrolled page exposes: a few of many lines.
    if (grid())
        paintGrid(painter, event->rect());
    else
        paintGroups(painter, event->rect());
}

void ChartGroupsView::paintGroups(QPainter &painter, const QRect &exposed)
{
    const auto &translations = texts::currentTranslations();
    const auto &app = m_controller.workspace().openApp.value();
    const EStore store = app ? app->store : EStore::appStore;
    // The figures and the trail are anchored at the right edge and take 18 + 14 + 4 * 64 = 288
    // pixels plus trailColumn; the chart and country column gets the rest from x 42.
    const int numbersLeft = width() - sidePadding - trailColumn - trailGap - numberColumn * 4;
    painter.setFont(sizedFont(this, 11.5, 600));
    painter.setPen(paletteMuted(this));
    m_drawn.push_back(paintLabelLines(painter, QRect(42, 0, numbersLeft - 42, headerHeight),
                                      Qt::AlignVCenter | Qt::AlignLeft,
                                      translations.charts().standings().chartAndCountry(), 2));
    const auto &columns = translations.charts().columns();
    // This order has to match the cells drawn for each row below: 0 for place, 1 for change, 2 for
    // best, 3 for days.
    const QStringList heads = {columns.place(), columns.change(), columns.best(), columns.daysIn()};
    for (int i = 0; i < heads.size(); ++i)
        m_drawn.push_back(paintLabelLines(painter, QRect(numbersLeft + i * numberColumn, 0, numberColumn, headerHeight),
                                          Qt::AlignVCenter | Qt::AlignLeft, heads[i], 2));
    // The trail's head orders nothing.
    m_drawn.push_back(paintLabelLines(painter, trailRect(QRect(0, 0, width(), headerHeight)).toAlignedRect(),
                                      Qt::AlignVCenter | Qt::AlignLeft, columns.trail(), 2));
    const auto &selected = m_controller.selectedChart.value();
    // Keeps the dividing line off the first header, right below the column heads. Skipped lines
    // clear it too, or a partial repaint would lose the divider of the first header it reaches.
    bool first = true;
    for (const Line &line : m_lines) {
        const QRect box(0, line.top, width(), line.height);
        if (!box.intersects(exposed)) {
            first = false;
            continue;
        }
        if (line.kind == LineKind::groupHeader) {
            if (!first) {
                painter.setPen(QPen(paletteBorder(this), 1));
                painter.drawLine(0, line.top, width(), line.top);
            }
            first = false;
            const bool open = m_controller.isChartGroupOpen(line.group);
            painter.setPen(paletteTextSecondary(this));
            painter.setFont(sizedFont(this, 14, 600));
            painter.drawText(QRect(12, line.top, 22, line.height), Qt::AlignCenter,
                             open ? QStringLiteral("▾") : QStringLiteral("▸"));
            const QString title = chartCategoryLabel(store, line.group.category, translations) +
                QStringLiteral("  ·  ") + chartKindLabel(line.group.kind, translations);
            painter.setFont(sizedFont(this, 13, 600));
            painter.setPen(paletteText(this));
            // Title and summary split the space right of 42: at a width of 642 the title gets 300
            // and the summary 270, starting at 354.
            const int titleWidth = (width() - 42) / 2;
            m_drawn.push_back(paintLabelLines(painter, QRect(42, line.top, titleWidth, line.height),
                                              Qt::AlignVCenter | Qt::AlignLeft, title, 2));
            // The header lines and m_groups come from the same reload, so the search finds its
            // group and the result is used without a test for the end.
            const auto found = std::find_if(m_groups.begin(), m_groups.end(),
                                            [&](const ChartRowGroup &g) { return g.first == line.group; });
            // Places 12, 4 and 30 with a fourth market unplaced give 3 in the top out of 4, with 4
            // as the best. Of equal places the earlier row is kept, and its flag is the one shown.
            int inTop = 0;
            const ChartStanding *best = nullptr;
            for (const ChartStanding &row : found->second)
                if (row.place) {
                    ++inTop;
                    if (!best || *row.place < *best->place)
                        best = &row;
                }
            const QString summary = best
                ? translations.charts().standings().inTopIn({inTop, int(found->second.size())}) +
                    QStringLiteral(" · ") + translations.charts().standings().best() +
                    QStringLiteral(" #%1 ").arg(*best->place) + marketFlag(best->ref.marketCode)
                : translations.charts().standings().nowhere();
            painter.setFont(sizedFont(this, 12, 400));
            painter.setPen(paletteMuted(this));
            m_drawn.push_back(paintLabelLines(
                painter,
                QRect(42 + titleWidth + 12, line.top, width() - 42 - titleWidth - 12 - sidePadding, line.height),
                Qt::AlignVCenter | Qt::AlignLeft, summary, 2));
            continue;
        }
        if (line.kind == LineKind::footer) {
            // The label names what a click will do: hide when the rows are shown, show when they
            // are not.
            const bool shown = m_controller.outOfTopShown.value().count(line.group) > 0;
            painter.setFont(sizedFont(this, 12, 400));
            painter.setPen(paletteMuted(this));
            painter.drawText(QRect(42, line.top, 200, line.height), Qt::AlignVCenter | Qt::AlignLeft,
                             translations.charts().standings().outOfTop());
            painter.setPen(paletteTextSecondary(this));
            painter.drawText(
                QRect(width() - sidePadding - 80, line.top, 80, line.height), Qt::AlignVCenter | Qt::AlignRight,
                shown ? translations.charts().standings().hide() : translations.charts().standings().show());
            continue;
        }
        const ChartStanding &row = *line.row;
        const bool chosen = selected && *selected == row.ref;
        if (chosen)
            painter.fillRect(box.adjusted(6, 2, -6, -2), paletteSelectedFill(this));
        painter.setFont(sizedFont(this, 12.5, 500));
        // On the selection's fill the secondary ink reads too faintly in the light looks.
        painter.setPen(chosen ? paletteText(this) : line.muted ? paletteMuted(this) : paletteTextSecondary(this));
        m_drawn.push_back(paintLabelLines(
            painter, QRect(42, line.top, numbersLeft - 42 - 8, line.height), Qt::AlignVCenter | Qt::AlignLeft,
            marketFlag(row.ref.marketCode) + QStringLiteral("  ") + marketShortText(row.ref.marketCode) +
                QStringLiteral("   ") + countryDisplayName(row.ref.marketCode),
            2));
        const auto cell = [&](int i) {
            return QRect(numbersLeft + i * numberColumn, line.top, numberColumn, line.height);
        };
        painter.setFont(sizedFont(this, 14, 600));
        painter.setPen(rankColour(this, row.place));
        painter.drawText(cell(0), Qt::AlignVCenter | Qt::AlignLeft, placeText(row.place));
        painter.setFont(sizedFont(this, 12, 600));
        painter.setPen(changeColour(this, row));
        painter.drawText(cell(1), Qt::AlignVCenter | Qt::AlignLeft, chartChangeText(row));
        painter.setFont(sizedFont(this, 12.5, 500));
        painter.setPen(paletteTextSecondary(this));
        // A missing best leaves the cell blank, while a missing place is drawn as a dash.
        painter.drawText(cell(2), Qt::AlignVCenter | Qt::AlignLeft, row.best ? placeText(row.best) : QString());
        painter.drawText(cell(3), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("%1/%2").arg(row.daysIn).arg(row.daysRead));
        paintPlaceTrail(painter, trailRect(box), row.trail, paletteTarget(this));
    }
}

bool ChartGroupsView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    if (grid())
        for (int c = 0; c < int(m_groups.size()); ++c)
            if (gridHeader(c).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), gridHeaderHint(c), this);
                return true;
            }
    // Away from the grid's chart heads a hint still showing is taken down; returning true ends the
    // event here.
    QToolTip::hideText();
    return true;
}

// Joins category and kind in full, since each may be cut short in its narrow column; paintGrid
// hands the same text to its labels. The column must be a real one: -1, which gridHeader accepts,
// would index outside m_groups.
QString ChartGroupsView::gridHeaderHint(int column) const
{
    const auto &translations = texts::currentTranslations();
    const auto &app = m_controller.workspace().openApp.value();
    const ChartGroupKey &key = m_groups[size_t(column)].first;
    return chartCategoryLabel(app ? app->store : EStore::appStore, key.category, translations) + QStringLiteral(" · ") +
        chartKindLabel(key.kind, translations);
}

// Just the vertical position comes from the line given; left edge and width come from the widget,
// which lines the trails up under their head. Half a pixel is added because QRect::center names a
// whole pixel, and its middle is wanted.
QRectF ChartGroupsView::trailRect(const QRect &line) const
{
    return QRectF(width() - sidePadding - trailColumn, line.center().y() - trailHeight / 2.0 + 0.5, trailColumn,
                  trailHeight);
}

void ChartGroupsView::paintGrid(QPainter &painter, const QRect &exposed)
{
    const auto &translations = texts::currentTranslations();
    const auto &app = m_controller.workspace().openApp.value();
    const EStore store = app ? app->store : EStore::appStore;
    // No column means the order is by country, and the country head then carries a fixed up arrow,
    // whatever gridAscending says.
    const auto &column = m_controller.gridColumn.value();
    const QString arrow = m_controller.gridAscending.value() ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    painter.setFont(sizedFont(this, 11.5, 600));
    painter.setPen(column ? paletteMuted(this) : paletteText(this));
    m_drawn.push_back(
        paintLabelLines(painter, gridHeader(-1), Qt::AlignVCenter | Qt::AlignLeft,
                        translations.charts().standings().country() + (column ? QString() : QStringLiteral(" ↑")), 2));
    for (int c = 0; c < int(m_groups.size()); ++c) {
        const ChartGroupKey &key = m_groups[size_t(c)].first;
        // An empty column equals no key, so no chart head is active while the country orders the
        // grid.
        const bool active = column == key;
        // The category over the kind, both short enough for a column.
        const QRect head = gridHeader(c).adjusted(6, 0, -6, 0);
        painter.setFont(sizedFont(this, 10.5, 600));
        painter.setPen(paletteMuted(this));
        const QString hint = gridHeaderHint(c);
        // The category sits at the bottom of the upper half and the kind at the top of the lower,
        // so the two meet in the middle.
        m_drawn.push_back(paintLabelLines(painter, head.adjusted(0, 1, 0, -head.height() / 2),
                                          Qt::AlignBottom | Qt::AlignLeft,
                                          chartCategoryLabel(store, key.category, translations), 1, hint));
        painter.setFont(sizedFont(this, 11.5, 600));
        painter.setPen(active ? paletteText(this) : paletteTextSecondary(this));
        m_drawn.push_back(
            paintLabelLines(painter, head.adjusted(0, head.height() / 2, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                            chartKindLabel(key.kind, translations) + (active ? arrow : QString()), 1, hint));
    }
    const auto &selected = m_controller.selectedChart.value();
    for (int m = 0; m < int(m_markets.size()); ++m) {
        const int top = headerHeight + m * gridRowHeight;
        if (top > exposed.bottom() || top + gridRowHeight < exposed.top())
            continue;
        bool anyPlace = false;
        for (int c = 0; c < int(m_groups.size()); ++c)
            if (const ChartStanding *row = cellRow(m, c); row && row->place)
                anyPlace = true;
        painter.setFont(sizedFont(this, 12.5, 500));
        painter.setPen(anyPlace ? paletteTextSecondary(this) : paletteMuted(this));
        m_drawn.push_back(paintLabelLines(
            painter, QRect(sidePadding, top, gridLabelWidth, gridRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
            marketFlag(m_markets[m]) + QStringLiteral("  ") + countryDisplayName(m_markets[m]), 2));
        for (int c = 0; c < int(m_groups.size()); ++c) {
            // No standing leaves the cell blank; a standing without a place goes on and gets the
            // dash.
            const ChartStanding *row = cellRow(m, c);
            if (!row)
                continue;
            const QRect cell = gridCell(m, c);
            if (selected && *selected == row->ref) {
                QPainterPath box;
                box.addRoundedRect(QRectF(cell), 10, 10);
                painter.fillPath(box, paletteSelectedFill(this));
                painter.setPen(QPen(paletteStrongBorder(this), 1));
                painter.drawPath(box);
            }
            painter.setFont(sizedFont(this, 14, 600));
            painter.setPen(row->place ? rankColour(this, row->place) : paletteMuted(this));
            painter.drawText(cell.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, placeText(row->place));
            painter.setFont(sizedFont(this, 11.5, 600));
            painter.setPen(changeColour(this, *row));
            painter.drawText(cell.adjusted(56, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, chartChangeText(*row));
        }
    }
    // The same sum as in sizeHint, so the totals fill the last footerHeight pixels of the widget.
    const int footTop = headerHeight + int(m_markets.size()) * gridRowHeight;
    painter.setPen(QPen(paletteBorder(this), 1));
    painter.drawLine(sidePadding, footTop, width() - sidePadding, footTop);
    painter.setFont(sizedFont(this, 12, 400));
    painter.setPen(paletteMuted(this));
    painter.drawText(QRect(sidePadding, footTop, gridLabelWidth, footerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     translations.charts().standings().inTop());
    for (int c = 0; c < int(m_groups.size()); ++c) {
        int placed = 0;
        for (const ChartStanding &row : m_groups[size_t(c)].second)
            if (row.place)
                ++placed;
        painter.drawText(QRect(gridHeader(c).left() + 14, footTop, columnWidth(), footerHeight),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         translations.charts().standings().ofTotal({placed, int(m_groups[size_t(c)].second.size())}));
    }
}

void ChartGroupsView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (grid()) {
        // A click on the heads sorts and selects nothing: the country head clears the sort column,
        // a chart head names its group. The direction is left to the controller.
        if (point.y() < headerHeight) {
            if (gridHeader(-1).contains(point))
                m_controller.setGridSort(std::nullopt);
            for (int c = 0; c < int(m_groups.size()); ++c)
                if (gridHeader(c).contains(point))
                    m_controller.setGridSort(m_groups[size_t(c)].first);
            return;
        }
        for (int m = 0; m < int(m_markets.size()); ++m)
            for (int c = 0; c < int(m_groups.size()); ++c)
                if (gridCell(m, c).contains(point))
                    if (const ChartStanding *row = cellRow(m, c))
                        m_controller.selectChart(row->ref);
        return;
    }
    for (const Line &line : m_lines) {
        // The top belongs to the line and the bottom edge to the next, so a point matches one line
        // at most. Points on the column heads match none.
        if (point.y() < line.top || point.y() >= line.top + line.height)
            continue;
        if (line.kind == LineKind::groupHeader)
            m_controller.toggleChartGroup(line.group);
        else if (line.kind == LineKind::footer)
            m_controller.toggleOutOfTopRows(line.group);
        else
            m_controller.selectChart(line.row->ref);
        // Must leave the loop here: the call may change a watched value, and reload then clears
        // the m_lines being walked.
        return;
    }
}

} // namespace quorvel
