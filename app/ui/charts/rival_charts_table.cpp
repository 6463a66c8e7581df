/*
 * Turns the chart groups and competitors into a list of lines with cells, then paints that list
 * and answers clicks and tooltips from it. rebuild makes the lines, their top edges, the heads and
 * the footer chips; painting and hit testing only read them, so they must come from the same pass.
 * In a line with cells, cell 0 is the open app and cell i + 1 belongs to m_columns[i], while
 * window() tells which of these columns the current page shows. The competitors' heads and the
 * chips are child widgets, and the rest is painted. Clicks write to the shared state or workspace;
 * only the column offset is listened to here, so other changes show once the owner sets new inputs
 * or groups.
 */
#include "app/ui/charts/rival_charts_table.h"

#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/rivals/rival_card_summary.h"
#include "app/keywords/rivals/rival_charts_state.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/rivals/niche_app_chip.h"
#include "app/ui/rivals/rival_head.h"
#include "app/ui/rivals/rival_head_placement.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>

namespace quorvel {

namespace {

QString categoryLabel(EStore store, const QString &category)
{
    return chartCategoryLabel(store, category, texts::currentTranslations());
}

// Fills the place of a competitor without a value, so that the cells after it keep their column.
RivalChartsTable::Cell blankCell()
{
    RivalChartsTable::Cell cell;
    cell.blank = true;
    return cell;
}

// Makes a line without cells, for section titles and the quiet markets; painting and tooltips find
// no cell in it.
RivalChartsTable::Line textLine(RivalChartsTable::LineKind kind, const QString &text)
{
    RivalChartsTable::Line line;
    line.kind = kind;
    line.label = text;
    return line;
}

// Null means the table is not sorted by this app, and no arrow is added.
QString sortMark(std::optional<bool> ascending)
{
    if (!ascending)
        return QString();
    return *ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
}

} // namespace

RivalChartsTable::RivalChartsTable(WorkspaceController &workspace, RivalChartsState &state, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_state(state)
{
    setObjectName(QStringLiteral("rivalChartsTable"));
    // The height is not the layout's to choose: rebuild and resizeEvent set it from the lines and
    // the footer.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    // Turning the page needs a rebuild and not just a repaint, because the heads are widgets that
    // must move to other columns.
    connect(&workspace.rivalColumnOffset, &SharedValueBase::changed, this, [this] { rebuild(); });
}

// Makes a head with a menu for every column, also those on other pages; placeHeads then puts them
// in place for the current page. Needs m_lines, m_tops and m_columns of the same pass.
void RivalChartsTable::rebuildHeads()
{
    for (AppCardMenu *head : std::as_const(m_heads)) {
        // A head may be the sender of the change that rebuilt the table: it goes after the event.
        head->hide();
        head->deleteLater();
    }
    m_heads.clear();
    // Without an open app there is no header line and so no heads.
    if (m_lines.empty() || m_lines.front().kind != LineKind::header)
        return;
    const auto &translations = texts::currentTranslations();
    const Line &header = m_lines.front();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const AppCard card = m_columns[i].card;
        auto *face = new RivalHead(card, false);
        face->setOrder(m_state.sortDirectionFor(card.id));
        AppCardMenuInputs menu;
        menu.card = card;
        menu.marketCode = m_workspace.marketCode.value();
        menu.isRival = true;
        menu.setFollowing(m_inputs.follow, m_inputs.unfollow);
        menu.showName = true;
        // The header's cell 0 is the open app, so the competitor at i has its tooltip in cell i +
        // 1.
        menu.tooltip = i + 1 < header.cells.size() ? header.cells[i + 1].tooltip : card.name;
        menu.extraText = translations.rivals().sortByPlace();
        // Captures the state and not the table, since the toggle leads to the table being
        // replaced.
        menu.extraAction = [state = &m_state, id = card.id] { state->toggleChartSort(id); };
        auto *head = new AppCardMenu(std::move(menu), m_inputs.menus, face, this);
        head->setObjectName(QStringLiteral("rivalChartsHead"));
        m_heads.append(head);
    }
    placeHeads();
}

// Makes the chips new but neither places nor shows them; layOutFooter(true) does that. m_apart and
// m_apartLabels run in parallel, so index i must mean the same app in both.
void RivalChartsTable::rebuildApart()
{
    // Hidden at once and deleted later, for the same reason as the heads: a chip's menu may have
    // caused this rebuild.
    for (NicheAppChip *chip : std::as_const(m_apartChips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_apartChips.clear();
    for (size_t i = 0; i < m_apart.size(); ++i) {
        NicheAppChipInputs inputs;
        inputs.card = m_apart[i].card;
        inputs.marketCode = m_workspace.marketCode.value();
        inputs.followed = true;
        inputs.follow = m_inputs.follow;
        inputs.unfollow = m_inputs.unfollow;
        inputs.menus = m_inputs.menus;
        inputs.nameHeading = false;
        inputs.suffix = m_apartLabels[i];
        inputs.maxTextWidth = 220;
        auto *chip = new NicheAppChip(std::move(inputs), this);
        chip->setObjectName(QStringLiteral("rivalChartsApartChip"));
        m_apartChips.append(chip);
    }
}

// Measures the footer and, with place, also moves the chips, so that height and positions come
// from one calculation. Returns the height below the last line. With a caption 16 high and one row
// of chips 28 high that is 10 + 28 + 4 = 42; a second such row adds 6 + 28 and gives 76.
int RivalChartsTable::layOutFooter(bool place, QRect *caption)
{
    if (m_apart.empty())
        return 0;
    constexpr int gap = 6;
    const int top = m_tops.empty() ? 0 : m_tops.back();
    // Before the first layout the widget can be narrower than its hint; the larger width avoids
    // measuring needless rows then.
    const int right = std::max(width(), sizeHint().width()) - sidePadding;
    // Must be the font paintEvent uses for the caption, else the text does not fit its box.
    const QFontMetrics metrics(sizedFont(this, 12, 400));
    const QString text = texts::currentTranslations().charts().rivals().apart();
    const QRect captionBox(sidePadding, top + 10, std::min(metrics.horizontalAdvance(text) + 1, right - sidePadding),
                           metrics.height());
    if (caption)
        *caption = captionBox;
    // QRect's right() is the last pixel inside the box, hence the extra 1 before the gap.
    int x = captionBox.right() + 1 + gap;
    int y = top + 10;
    int lineHeight = captionBox.height();
    for (NicheAppChip *chip : std::as_const(m_apartChips)) {
        const QSize size = chip->sizeHint();
        // A chip that does not fit starts a new row, unless it is already the first in its row:
        // one wider than the whole footer would otherwise leave an empty row before it.
        if (x + size.width() > right && x > sidePadding) {
            x = sidePadding;
            y += lineHeight + gap;
            // The new row's height comes from its own chips, not from those above.
            lineHeight = 0;
        }
        if (place) {
            chip->setGeometry(QRect(QPoint(x, y), size));
            chip->show();
        }
        x += size.width() + gap;
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight + 4 - top;
}

void RivalChartsTable::placeHeads()
{
    if (m_heads.isEmpty())
        return;
    // The helper counts the page's competitors from 0, while cellRect has the open app at 0, hence
    // shown + 1. The margins equal those paintEvent uses for the open app's head, so that all
    // heads line up.
    placeRivalHeads(m_heads, window(), [this](int shown) { return cellRect(0, shown + 1).adjusted(3, 6, -3, -6); });
}

// Rebuilds at once, not queued, with the groups set before.
void RivalChartsTable::setInputs(RivalChartsInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// Expects the inputs to be set already, as the columns come from them.
void RivalChartsTable::setGroups(RivalChartGroups groups)
{
    m_groups = std::move(groups);
    rebuild();
}

int RivalChartsTable::minimumLabelWidth() const
{
    return m_inputs.labelColumnWidth.value_or(defaultLabelWidth);
}

// The label column takes the width the cells and the pager leave over, so the cells stay at the
// right edge. It never goes below the minimum. The + 1 is the open app's cell: with three
// competitors shown, four cells are subtracted.
int RivalChartsTable::labelWidth() const
{
    const RivalColumnWindow w = window();
    const int cells = (w.shown + 1) * rivalColumnWidth + (w.paged ? rivalPagerWidth : 0);
    return std::max(minimumLabelWidth(), width() - 2 * sidePadding - cells);
}

// Works out the page of competitors from the room left beside the label and the open app's cell.
// It must use the minimum label width: labelWidth() itself calls window(), and the two would call
// each other without end.
RivalColumnWindow RivalChartsTable::window() const
{
    const double room = width() - 2 * sidePadding - minimumLabelWidth() - rivalColumnWidth;
    return rivalColumnWindow(m_workspace.rivalColumnOffset.value(), int(m_columns.size()), room);
}

// Gives the ids of all columns, not just those on the current page.
QStringList RivalChartsTable::shownIds() const
{
    QStringList ids;
    for (const RivalRecord &rival : m_columns)
        ids.append(rival.card.id);
    return ids;
}

// Builds one app's cell in one chart: place, movement below it and tooltip. No entry for the app
// gives a blank cell, while an entry without a place gives a dash, so the two stay apart.
RivalChartsTable::Cell RivalChartsTable::chartCell(const RivalChartRow &row, const QString &id, bool own) const
{
    const auto &translations = texts::currentTranslations();
    Cell cell;
    cell.own = own;
    const auto found = row.standings.find(id);
    if (found == row.standings.end()) {
        cell.blank = true;
        return cell;
    }
    const ChartStanding &standing = found->second;
    if (!standing.place) {
        cell.text = QStringLiteral("–");
        cell.mutedValue = true;
    } else {
        cell.text = QStringLiteral("#%1").arg(*standing.place);
    }
    // Entering and leaving go before the number of places moved. A change of 0 shows nothing.
    if (enteredChart(standing)) {
        cell.second = translations.charts().entered();
        cell.secondTone = Tone::high;
    } else if (leftChart(standing)) {
        cell.second = translations.charts().left();
        cell.secondTone = Tone::low;
    } else if (const auto change = chartChange(standing); change && *change != 0) {
        // The arrow carries the sign and the number is absolute: a change of 3 gives "▲3" in the
        // high tone, -2 gives "▼2" in the low one.
        cell.second = (*change > 0 ? QStringLiteral("▲") : QStringLiteral("▼")) + QString::number(std::abs(*change));
        cell.secondTone = *change > 0 ? Tone::high : Tone::low;
    }
    // The tooltip's first line reads like "#4 · best #2", with the best place left out when there
    // is none; the second tells on how many of the days read the app was in the chart.
    QString first = standing.place ? QStringLiteral("#%1").arg(*standing.place) : translations.charts().out();
    if (standing.best)
        first +=
            QStringLiteral(" · ") + translations.charts().columns().best() + QStringLiteral(" #%1").arg(*standing.best);
    cell.tooltip = first + QLatin1Char('\n') + translations.charts().daysInHint({standing.daysIn, standing.daysRead});
    // A competitor is in front with a strictly smaller place, or with any place when the open app
    // has none. At #12 against an app that is out it is in front; at #12 against #12 it is not.
    if (!own && m_workspace.openApp.value() && m_workspace.openApp.value()->storeId) {
        const auto ownPlace = placeOfApp(row, *m_workspace.openApp.value()->storeId);
        cell.inFront = standing.place && (!ownPlace || *standing.place < *ownPlace);
    }
    return cell;
}

// Adds a line per row, sorted by the chosen app. Needs an open app with a store id, which rebuild
// has checked before it calls this.
void RivalChartsTable::addChartLines(const std::vector<RivalChartRow> &rows, int indent, bool marketLabels)
{
    const auto &app = *m_workspace.openApp.value();
    const QString ownId = *app.storeId;
    const auto sorted = sortRowsByApp(rows, m_state.sortColumn.value(), m_state.sortAscending.value());
    for (const RivalChartRow &row : sorted) {
        Line line;
        line.kind = LineKind::chart;
        line.indent = indent;
        line.chart = row.chart;
        // Under a group the kind is already in the group's line, so the market is the label; with
        // one market the kind is.
        if (marketLabels) {
            const QString flag = marketFlag(row.chart.marketCode);
            line.label =
                (flag.isEmpty() ? QString() : flag + QStringLiteral("  ")) + marketShortText(row.chart.marketCode);
            line.detail = countryDisplayName(row.chart.marketCode);
        } else {
            line.label = chartKindLabel(row.chart.kind, texts::currentTranslations());
        }
        // The open app's cell goes first and then one for each column, blank ones included, as
        // painting and clicks find a column by its index.
        line.cells.push_back(chartCell(row, ownId, true));
        for (const RivalRecord &rival : m_columns) {
            // A competitor set apart is among the columns only when a label width was given; its
            // cells then stay blank.
            const bool blank = std::find(m_apart.begin(), m_apart.end(), rival) != m_apart.end();
            Cell cell = blank ? blankCell() : chartCell(row, rival.card.id, false);
            line.cells.push_back(cell);
        }
        m_lines.push_back(std::move(line));
    }
}

// Adds the section about the apps themselves, one line for each fact. The summaries are worked out
// once per app and then read by every row.
void RivalChartsTable::addSummaryLines()
{
    const auto &translations = texts::currentTranslations();
    const auto &rivalTexts = translations.charts().rivals();
    const auto &app = *m_workspace.openApp.value();
    const RivalChartPlaces places = m_state.rivalChartStandings.value().value_or(RivalChartPlaces{});
    // The same choice of markets as for the charts above, so both parts of the table speak of the
    // same countries.
    const QStringList markets = m_inputs.allMarkets ? app.markets : QStringList{m_workspace.marketCode.value()};
    const RivalCardSummary own = rivalCardSummary(app.store, places, *app.storeId, markets);
    std::vector<std::optional<RivalCardSummary>> rivals;
    for (const RivalRecord &rival : m_columns) {
        // A competitor set apart gets no summary, which cellOf turns into a blank cell.
        const bool blank = std::find(m_apart.begin(), m_apart.end(), rival) != m_apart.end();
        rivals.push_back(blank ? std::nullopt
                               : std::optional(rivalCardSummary(app.store, places, rival.card.id, markets)));
    }
    // Tells whether some app with a known summary passes the test. The installs and price rows
    // appear only then, so they are not added for a column of dashes.
    const auto anyOf = [&](const std::function<bool(const RivalCardSummary &)> &test) {
        if (own.state == CardSummaryState::known && test(own))
            return true;
        return std::any_of(rivals.begin(), rivals.end(), [&](const auto &summary) {
            return summary && summary->state == CardSummaryState::known && test(*summary);
        });
    };
    m_lines.push_back(textLine(LineKind::section, rivalTexts.about().toUpper()));

    // How one fact is shown. No value gives a dash, no compare means that no competitor is marked
    // in front, and no tooltip leaves the cell without one. Several functions hold references to
    // locals of addSummaryLines, so rows must not outlive this call.
    struct Row
    {
        QString label;
        std::function<std::optional<QString>(const RivalCardSummary &)> value;
        std::function<std::optional<double>(const RivalCardSummary &)> compare;
        std::function<QString(const RivalCardSummary &)> tooltip;
    };
    std::vector<Row> rows;
    rows.push_back({rivalTexts.stars(),
                    [&](const RivalCardSummary &s) -> std::optional<QString> {
                        if (!s.starsLow || !s.starsHigh)
                            return std::nullopt;
                        const QString low = formatDecimal(1, *s.starsLow, translations);
                        const QString high = formatDecimal(1, *s.starsHigh, translations);
                        // Compared after rounding to one decimal: 4.52 and 4.54 both read 4.5 and
                        // show as one number, while 4.3 and 4.7 show as a range.
                        return low == high ? low : low + QStringLiteral("–") + high;
                    },
                    [](const RivalCardSummary &s) -> std::optional<double> {
                        const auto number = starsCompareNumber(s);
                        return number ? std::optional<double>(*number) : std::nullopt;
                    },
                    nullptr});
    const bool all = m_inputs.allMarkets;
    rows.push_back(
        {rivalTexts.ratings(),
         [&](const RivalCardSummary &s) { return std::optional(shortCount(s.ratings, translations)); },
         [](const RivalCardSummary &s) { return std::optional<double>(double(s.ratings)); },
         [all, &rivalTexts](const RivalCardSummary &) { return all ? rivalTexts.ratingsAllHint() : QString(); }});
    if (anyOf([](const RivalCardSummary &s) { return s.installs.has_value(); }))
        rows.push_back({rivalTexts.installs(),
                        [&](const RivalCardSummary &s) -> std::optional<QString> {
                            return s.installs ? std::optional(shortCount(*s.installs, translations)) : std::nullopt;
                        },
                        [](const RivalCardSummary &s) -> std::optional<double> {
                            return s.installs ? std::optional<double>(double(*s.installs)) : std::nullopt;
                        },
                        nullptr});
    // The cell has room for the year only; the tooltip adds the month. Without compare, neither
    // the older nor the newer app is marked.
    rows.push_back({rivalTexts.released(),
                    [](const RivalCardSummary &s) -> std::optional<QString> {
                        return s.released ? std::optional(QString::number(s.released->year())) : std::nullopt;
                    },
                    nullptr,
                    [&](const RivalCardSummary &s) {
                        if (!s.released)
                            return QString();
                        const QStringList months = translations.common().months();
                        // Months count from 1 and the list from 0, so March is entry 2.
                        return months.value(s.released->month() - 1) + QLatin1Char(' ') +
                            QString::number(s.released->year());
                    }});
    // With no known price above 0 the row is left out. Once one app costs something, those at 0
    // show the word for free and those of unknown price a dash.
    if (anyOf([](const RivalCardSummary &s) { return s.price && *s.price > 0; }))
        rows.push_back({rivalTexts.price(),
                        [&](const RivalCardSummary &s) -> std::optional<QString> {
                            if (!s.price)
                                return std::nullopt;
                            return *s.price > 0 ? formatDecimal(2, *s.price, translations) : rivalTexts.free();
                        },
                        nullptr, [&](const RivalCardSummary &) { return rivalTexts.priceHint(); }});

    for (const Row &row : rows) {
        Line line;
        line.kind = LineKind::summary;
        line.label = row.label;
        // Stays null when the row has no compare or the open app's summary or number is not known;
        // then no competitor in this row is marked.
        const std::optional<double> ownNumber =
            row.compare && own.state == CardSummaryState::known ? row.compare(own) : std::nullopt;
        const auto cellOf = [&](const std::optional<RivalCardSummary> &summary, bool isOwn) {
            Cell cell;
            cell.own = isOwn;
            if (!summary) {
                cell.blank = true;
                return cell;
            }
            // Only a known summary gets past this switch, so the row's functions never see an
            // unasked or absent one.
            switch (summary->state) {
            case CardSummaryState::unasked:
                cell.text = QStringLiteral("···");
                cell.mutedValue = true;
                cell.tooltip = rivalTexts.unasked();
                return cell;
            case CardSummaryState::absent:
                cell.text = QStringLiteral("–");
                cell.mutedValue = true;
                cell.tooltip = rivalTexts.notHereHint();
                return cell;
            case CardSummaryState::known:
                break;
            }
            const auto value = row.value(*summary);
            cell.text = value.value_or(QStringLiteral("–"));
            cell.mutedValue = !value;
            if (row.tooltip)
                cell.tooltip = row.tooltip(*summary);
            if (!isOwn && row.compare && ownNumber) {
                const auto number = row.compare(*summary);
                // Here the larger number is in front, the reverse of chart places, where the
                // smaller one is. Equal numbers mark nobody.
                cell.inFront = number && *number > *ownNumber;
            }
            return cell;
        };
        line.cells.push_back(cellOf(own, true));
        for (const auto &summary : rivals)
            line.cells.push_back(cellOf(summary, false));
        m_lines.push_back(std::move(line));
    }
}

// Builds everything the table shows, in an order that counts: columns first, then lines, since
// their cells follow the columns, then the top edges, and last the chips, the height and the
// heads, which are measured against those edges.
void RivalChartsTable::rebuild()
{
    m_lines.clear();
    m_tops.clear();
    m_columns.clear();
    m_apart.clear();
    m_apartLabels.clear();
    const auto &app = m_workspace.openApp.value();
    // The lists are already empty here, so painting and hit testing find no lines.
    if (!app || !app->storeId) {
        setFixedHeight(0);
        update();
        return;
    }
    const auto &translations = texts::currentTranslations();
    for (const RivalRecord &rival : m_inputs.rivals) {
        // A competitor set apart goes to the footer with its category. It normally has no column,
        // but with a label width given by the owner it keeps one with blank cells, so the columns
        // still match the inputs.
        if (isApartRival(rival.categories, app->categories, m_groups, rival.card.id)) {
            m_apart.push_back(rival);
            m_apartLabels.push_back(categoryLabel(app->store, rival.categories->value(0)));
            if (!m_inputs.labelColumnWidth)
                continue;
        }
        m_columns.push_back(rival);
    }
    const QString ownId = *app->storeId;

    // The header: the category when every group shares one, else "Chart".
    Line header;
    header.kind = LineKind::header;
    // Each category once, in the order in which the groups bring them.
    QStringList categories;
    for (const RivalChartGroup &group : m_groups.groups)
        if (!categories.contains(group.category))
            categories.append(group.category);
    header.label = categories.size() == 1 ? categoryLabel(app->store, categories.front())
                                          : translations.charts().columns().chart();
    Cell ownHeader;
    ownHeader.own = true;
    ownHeader.text = app->name + sortMark(m_state.sortDirectionFor(ownId));
    ownHeader.tooltip = app->name + QLatin1Char('\n') + translations.keywords().rivals().ownHint();
    header.cells.push_back(ownHeader);
    for (const RivalRecord &rival : m_columns) {
        Cell cell;
        cell.text = rival.card.name + sortMark(m_state.sortDirectionFor(rival.card.id));
        const RivalChartTally tally = rivalChartTally(m_groups, rival.card.id, ownId);
        // The tally reads like ahead in 3 of 5 charts. With nothing counted, a separate text
        // avoids "0 of 0".
        cell.tooltip = rival.card.name + QLatin1Char('\n') +
            (tally.counted > 0 ? translations.charts().rivals().columnHint({tally.rivalAhead, tally.counted})
                               : translations.charts().rivals().nowhere());
        header.cells.push_back(cell);
    }
    m_lines.push_back(std::move(header));

    const bool severalCategories = categories.size() > 1;
    // With one market the groups of a category are merged, so its kinds are sorted together as
    // plain rows. With all markets each group gets a line of its own that opens to its markets.
    if (!m_inputs.allMarkets) {
        for (const QString &category : categories) {
            // A single category already stands in the header, so it gets no section line.
            if (severalCategories)
                m_lines.push_back(textLine(LineKind::section, categoryLabel(app->store, category).toUpper()));
            std::vector<RivalChartRow> rows;
            for (const RivalChartGroup &group : m_groups.groups)
                if (group.category == category)
                    rows.insert(rows.end(), group.rows.begin(), group.rows.end());
            addChartLines(rows, 0, false);
        }
    } else {
        for (const RivalChartGroup &group : m_groups.groups) {
            Line line;
            line.kind = LineKind::group;
            line.group = group.key();
            // The open state lives in the shared state under the group's key and so outlasts this
            // table.
            line.open = m_state.expandedGroups.value().count(group.key()) > 0;
            line.label =
                (severalCategories ? categoryLabel(app->store, group.category) + QStringLiteral("  ·  ") : QString()) +
                chartKindLabel(group.kind, translations);
            // Markets where nobody has a place count too: 4 rows and 2 quiet markets make a total
            // of 6.
            const int total = int(group.rows.size() + group.quietMarkets.size());
            const auto groupCell = [&](const QString &id, bool own) {
                Cell cell;
                cell.own = own;
                // The pair holds the market and the place; the cell shows the place and the
                // tooltip names the market.
                const auto best = bestPlaceInGroup(group, id);
                if (!best) {
                    cell.text = QStringLiteral("–");
                    cell.mutedValue = true;
                    return cell;
                }
                cell.text = QStringLiteral("#%1").arg(best->second);
                AheadBehind counts;
                if (!own) {
                    counts = aheadBehindCounts(group, id, ownId);
                    // Decided by the number of markets, not by the best place: ahead in 4 and
                    // behind in 2 is in front, 3 against 3 is not. The tooltip then gives 4 of 6.
                    cell.inFront = counts.rivalAhead > counts.ownAhead;
                }
                cell.second = translations.charts().standings().ofTotal({marketsWithPlace(group, id), total});
                cell.secondTone = cell.inFront ? Tone::inFront : Tone::muted;
                cell.tooltip = countryDisplayName(best->first) + QStringLiteral(" #%1").arg(best->second);
                if (!own)
                    cell.tooltip += QLatin1Char('\n') +
                        translations.charts().rivals().aheadIn(
                            {counts.rivalAhead, counts.rivalAhead + counts.ownAhead});
                return cell;
            };
            line.cells.push_back(groupCell(ownId, true));
            for (const RivalRecord &rival : m_columns) {
                const bool blank = std::find(m_apart.begin(), m_apart.end(), rival) != m_apart.end();
                line.cells.push_back(blank ? blankCell() : groupCell(rival.card.id, false));
            }
            m_lines.push_back(std::move(line));
            // Reads the line from the list because the local one has just been moved from.
            if (!m_lines.back().open)
                continue;
            addChartLines(group.rows, groupIndent, true);
            // The quiet markets share one line at the end of the open group instead of a row of
            // dashes each.
            if (!group.quietMarkets.isEmpty()) {
                QStringList entries;
                for (const QString &market : group.quietMarkets) {
                    // A code missing from the market tables is shown as it is, so no market drops
                    // out.
                    const auto known = marketByCode(market);
                    entries.append(known ? countryFlag(*known) + QLatin1Char(' ') + known->country.toUpper() : market);
                }
                m_lines.push_back(textLine(
                    LineKind::quiet, translations.charts().rivals().nobodyIn({entries.join(QStringLiteral("  "))})));
            }
        }
    }
    addSummaryLines();

    // m_tops gets one entry more than there are lines. Line i runs from m_tops[i] to m_tops[i +
    // 1], and the last entry is where the footer starts.
    m_tops.clear();
    int top = 0;
    for (const Line &line : m_lines) {
        m_tops.push_back(top);
        switch (line.kind) {
        case LineKind::header:
            top += headerHeight;
            break;
        case LineKind::section:
            top += sectionHeight;
            break;
        case LineKind::quiet:
            top += quietHeight;
            break;
        default:
            top += rowHeight;
        }
    }
    m_tops.push_back(top);
    // The chips must exist before footerHeight measures them, and they are placed after the height
    // is set.
    rebuildApart();
    setFixedHeight(top + footerHeight());
    layOutFooter(true);
    rebuildHeads();
    updateGeometry();
    update();
}

// Gives the footer as plain text, with the same names and categories the chips show, or an empty
// string when nobody is set apart.
QString RivalChartsTable::apartText() const
{
    if (m_apart.empty())
        return QString();
    QStringList entries;
    for (size_t i = 0; i < m_apart.size(); ++i)
        entries.append(m_apart[i].card.name + QStringLiteral(" · ") + m_apartLabels[i]);
    return texts::currentTranslations().charts().rivals().apart() + QLatin1Char(' ') +
        entries.join(QStringLiteral("   "));
}

// The cast is sound because layOutFooter changes nothing without place.
int RivalChartsTable::footerHeight() const
{
    return const_cast<RivalChartsTable *>(this)->layOutFooter(false);
}

QRect RivalChartsTable::lineRect(int line) const
{
    // The last entry of m_tops is an end and not a line, so that index too gives an empty
    // rectangle.
    if (line < 0 || line + 1 >= int(m_tops.size()))
        return QRect();
    return QRect(0, m_tops[size_t(line)], width(), m_tops[size_t(line) + 1] - m_tops[size_t(line)]);
}

// shownColumn is a position on the page and not an index into m_columns: 0 is the open app, 1 the
// first competitor shown.
QRect RivalChartsTable::cellRect(int line, int shownColumn) const
{
    const QRect row = lineRect(line);
    return QRect(sidePadding + labelWidth() + shownColumn * rivalColumnWidth, row.top(), rivalColumnWidth,
                 row.height());
}

// The pager sits in the header's height, to the right of the last cell; labelWidth keeps that
// space free while there are several pages.
QRect RivalChartsTable::backRect() const
{
    const RivalColumnWindow w = window();
    const int left = sidePadding + labelWidth() + (w.shown + 1) * rivalColumnWidth;
    return QRect(left + 24, (headerHeight - 24) / 2, 19, 24);
}

QRect RivalChartsTable::nextRect() const
{
    // The button is 19 wide, so moving by 21 leaves a gap of 2.
    return backRect().translated(21, 0);
}

QSize RivalChartsTable::sizeHint() const
{
    // Asks for the label, the open app and two competitors; more columns are reached by paging.
    // The height is the one already set.
    return QSize(minimumLabelWidth() + 2 * sidePadding + rivalColumnWidth * 3, height());
}

// The lines do not depend on the width, but the page and the chips' rows do, so the heads and
// chips are placed again.
void RivalChartsTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHeads();
    const int footer = m_tops.empty() ? 0 : m_tops.back() + layOutFooter(true);
    // Sets the height only if it differs, as setting it can bring another resize event.
    if (footer != height() && !m_tops.empty())
        setFixedHeight(footer);
    update();
}

// The lower edge belongs to the next line, so a point hits at most one. The footer and the space
// below give -1.
int RivalChartsTable::lineAt(const QPoint &point) const
{
    for (int i = 0; i + 1 < int(m_tops.size()); ++i)
        if (point.y() >= m_tops[size_t(i)] && point.y() < m_tops[size_t(i) + 1])
            return i;
    return -1;
}

// Paints from the stored lines and works out positions anew from the current width. The
// competitors' heads and the chips paint themselves as widgets.
void RivalChartsTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Holds the labels of the latest paint only.
    m_drawn.clear();
    const RivalColumnWindow w = window();
    const int right = width() - sidePadding;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line &line = m_lines[size_t(i)];
        const QRect row = lineRect(i);
        // line.chart is tested first because two empty optionals are equal: with no chart
        // selected, every line without a chart would be filled.
        if (line.chart && m_inputs.selectedChart == line.chart)
            painter.fillRect(row, paletteSelectedFill(this));
        if (line.kind != LineKind::header) {
            painter.setPen(QPen(paletteBorder(this), 1));
            painter.drawLine(sidePadding, row.bottom(), right, row.bottom());
        }
        const QRect label(sidePadding + line.indent, row.top(), labelWidth() - line.indent - 6, row.height());
        switch (line.kind) {
        case LineKind::section:
            painter.setFont(sizedFont(this, 11, 600));
            painter.setPen(paletteMuted(this));
            m_drawn.push_back(paintLabelLines(painter, QRect(sidePadding, row.top(), right - sidePadding, row.height()),
                                              Qt::AlignVCenter | Qt::AlignLeft, line.label, 2));
            // Section and quiet lines use the whole width and skip the cells; group and other
            // lines go on to the loop below.
            continue;
        case LineKind::quiet: {
            painter.setFont(sizedFont(this, 12, 400));
            painter.setPen(paletteMuted(this));
            DrawnLabel drawn = paintLabelLines(painter, QRect(40, row.top(), right - 40, row.height()),
                                               Qt::AlignVCenter | Qt::AlignLeft, line.label, 1);
            // Only a text that was cut gets a tooltip.
            if (!showsWholeText(drawn.lines, drawn.text))
                drawn.tooltip = line.label;
            m_drawn.push_back(std::move(drawn));
            continue;
        }
        case LineKind::group: {
            painter.setFont(sizedFont(this, 13, 600));
            painter.setPen(paletteTextSecondary(this));
            painter.drawText(QRect(label.left(), row.top(), 22, row.height()), Qt::AlignCenter,
                             line.open ? QStringLiteral("▾") : QStringLiteral("▸"));
            painter.setPen(paletteText(this));
            // The label starts after the 22 pixels kept for the arrow, which shows whether the
            // group is open.
            m_drawn.push_back(
                paintLabelLines(painter, label.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, line.label, 2));
            break;
        }
        default: {
            const bool header = line.kind == LineKind::header;
            painter.setFont(sizedFont(this, header ? 11.5 : 13, header ? 600 : 400));
            painter.setPen(header ? paletteMuted(this) : paletteText(this));
            const QFontMetrics metrics(painter.font());
            if (line.detail.isEmpty()) {
                m_drawn.push_back(paintLabelLines(painter, label, Qt::AlignVCenter | Qt::AlignLeft, line.label, 2));
            } else {
                // A market's flag and code, then its country in what is left.
                const int labelWidth = std::min(metrics.horizontalAdvance(line.label), label.width());
                m_drawn.push_back(paintLabelLines(painter, QRect(label.left(), label.top(), labelWidth, label.height()),
                                                  Qt::AlignVCenter | Qt::AlignLeft, line.label, 1));
                painter.setFont(sizedFont(this, 12.5, 400));
                painter.setPen(paletteTextSecondary(this));
                m_drawn.push_back(paintLabelLines(painter, label.adjusted(labelWidth + 8, 0, 0, 0),
                                                  Qt::AlignVCenter | Qt::AlignLeft, line.detail, 2));
            }
        }
        }

        // The open app's cell, then the competitors' of the page.
        for (int shown = 0; shown <= w.shown && shown < int(line.cells.size()); ++shown) {
            // Turns the position on the page into an index into the cells: with w.first at 3, the
            // first competitor shown is cell 4, which is m_columns[3].
            const int index = shown == 0 ? 0 : w.first + shown;
            if (index >= int(line.cells.size()))
                break;
            const Cell &cell = line.cells[size_t(index)];
            const QRect box = cellRect(i, shown);
            if (cell.blank)
                continue;
            if (line.kind == LineKind::header) {
                // The open app's head; the competitors' are their menus' faces.
                if (shown == 0 && m_workspace.openApp.value()) {
                    AppCard own;
                    own.id = m_workspace.openApp.value()->storeId.value_or(QString());
                    own.name = m_workspace.openApp.value()->name;
                    own.iconUrl = m_workspace.openApp.value()->iconUrl;
                    paintRivalHead(painter, box.adjusted(3, 6, -3, -6), own, true, m_state.sortDirectionFor(own.id),
                                   this);
                }
                continue;
            }
            if (cell.inFront) {
                QPainterPath path;
                path.addRoundedRect(QRectF(box.adjusted(4, 4, -4, -4)), 8, 8);
                painter.fillPath(path, withAlpha(paletteScoreMid(this), 0.12));
            }
            const bool hasSecond = !cell.second.isEmpty();
            QFont valueFont = sizedFont(this, 12.5, cell.own || cell.inFront ? 600 : 500);
            const QColor valueColour = cell.mutedValue ? paletteMuted(this)
                : cell.inFront                         ? paletteScoreMid(this)
                : cell.own                             ? paletteText(this)
                                                       : paletteTextSecondary(this);
            QRect valueBox = box.adjusted(4, 4, -4, -4);
            // With a second text the value stands on the bottom of the upper half, ending 2 below
            // the centre, and the second text starts at 3, so the two do not overlap.
            if (hasSecond)
                valueBox.setBottom(box.center().y() + 2);
            QFontMetrics metrics(valueFont);
            // Summary values shrink to fit the cell.
            while (metrics.horizontalAdvance(cell.text) > valueBox.width() && valueFont.pixelSize() > 8) {
                valueFont.setPixelSize(valueFont.pixelSize() - 1);
                metrics = QFontMetrics(valueFont);
            }
            painter.setFont(valueFont);
            painter.setPen(valueColour);
            painter.drawText(valueBox, Qt::AlignHCenter | (hasSecond ? Qt::AlignBottom : Qt::AlignVCenter), cell.text);
            if (hasSecond) {
                // Muted stays for each tone not named below.
                QColor tone = paletteMuted(this);
                if (cell.secondTone == Tone::high)
                    tone = paletteScoreHigh(this);
                else if (cell.secondTone == Tone::low)
                    tone = paletteScoreLow(this);
                else if (cell.secondTone == Tone::inFront)
                    tone = withAlpha(paletteScoreMid(this), 0.8);
                painter.setFont(sizedFont(this, 10, 600));
                painter.setPen(tone);
                painter.drawText(QRect(box.left(), box.center().y() + 3, box.width(), 14),
                                 Qt::AlignHCenter | Qt::AlignTop, cell.second);
            }
        }
    }
    if (w.paged) {
        const bool canBack = w.first > 0;
        // With 7 columns, first at 3 and 3 shown, 6 is less than 7 and there is a next page; with
        // 6 columns there is none.
        const bool canNext = w.first + w.shown < int(m_columns.size());
        for (const auto &[rect, enabled, glyph] : {std::tuple{backRect(), canBack, QStringLiteral("‹")},
                                                   std::tuple{nextRect(), canNext, QStringLiteral("›")}}) {
            // At either end the arrow stays visible but muted and without its fill, so the pager
            // does not shift.
            if (enabled) {
                QPainterPath path;
                path.addRoundedRect(QRectF(rect), 6, 6);
                painter.fillPath(path, paletteFill(this));
            }
            painter.setPen(enabled ? paletteText(this) : paletteMuted(this));
            painter.setFont(sizedFont(this, 16, 600));
            painter.drawText(rect, Qt::AlignCenter, glyph);
        }
    }
    if (!m_apart.empty()) {
        // The caption; the chips after it are widgets.
        const int top = m_tops.back();
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.drawLine(0, top, width(), top);
        painter.setFont(sizedFont(this, 12, 400));
        painter.setPen(paletteMuted(this));
        QRect caption;
        // Asks the same layout that placed the chips, so the caption stands before the first of
        // them.
        layOutFooter(false, &caption);
        m_drawn.push_back(paintLabelLines(painter, caption, Qt::AlignVCenter | Qt::AlignLeft,
                                          texts::currentTranslations().charts().rivals().apart(), 1));
    }
}

// Tests the pager first, then the line under the point. What a click does depends on the line: the
// header sorts, a group folds, and a line with a chart selects it.
void RivalChartsTable::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const RivalColumnWindow w = window();
    if (w.paged && backRect().contains(point)) {
        // Moves by a whole page. At the first page the click is still used up here and does not
        // reach the header line.
        if (w.first > 0)
            m_workspace.setFirstRivalColumn(w.first - w.shown);
        return;
    }
    if (w.paged && nextRect().contains(point)) {
        if (w.first + w.shown < int(m_columns.size()))
            m_workspace.setFirstRivalColumn(w.first + w.shown);
        return;
    }
    const int index = lineAt(point);
    if (index < 0)
        return;
    const Line &line = m_lines[size_t(index)];
    if (line.kind == LineKind::header) {
        const auto &app = m_workspace.openApp.value();
        for (int shown = 0; shown <= w.shown; ++shown)
            if (cellRect(index, shown).contains(point) && app && app->storeId) {
                // Position 0 is the open app, which has no entry in m_columns, hence the - 1: with
                // w.first at 3, position 1 is m_columns[3].
                const QString id = shown == 0 ? *app->storeId : m_columns[size_t(w.first + shown - 1)].card.id;
                m_state.toggleChartSort(id);
                return;
            }
        return;
    }
    if (line.kind == LineKind::group && line.group) {
        m_state.toggleGroupExpanded(*line.group);
        return;
    }
    // Section, summary and quiet lines have no chart, so a click on them does nothing.
    if (line.chart && m_inputs.onSelectChart)
        m_inputs.onSelectChart(*line.chart);
}

// Shows the tooltip of the cell under the pointer. Cells are painted and are no widgets, so Qt
// cannot find their texts by itself.
bool RivalChartsTable::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = lineAt(help->pos());
        const RivalColumnWindow w = window();
        if (index >= 0)
            for (int shown = 0; shown <= w.shown; ++shown) {
                const int cell = shown == 0 ? 0 : w.first + shown;
                const auto &cells = m_lines[size_t(index)].cells;
                // A line can have fewer cells than the page has columns, none at all for a
                // section, so the index is checked before the cell is read.
                if (cell < int(cells.size()) && cellRect(index, shown).contains(help->pos()) &&
                    !cells[size_t(cell)].tooltip.isEmpty()) {
                    QToolTip::showText(help->globalPos(), cells[size_t(cell)].tooltip, this);
                    return true;
                }
            }
        // Over a place without a text, the tooltip of the cell just left must go. The event counts
        // as handled either way.
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace quorvel
