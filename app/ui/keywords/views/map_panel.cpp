/*
 * Builds the keyword map: a header with counts and zoom buttons, the scatter plot, and a legend
 * whose chips filter by verdict, or an empty state when there are no points. refresh() is the
 * centre: it drops the old header and legend, builds m_model from the workspace's groups, and
 * derives the other parts from that one model. Taps and hovers come back from the plot as indexes
 * into m_model, so model and plot have to be replaced together. A hover held long enough reads the
 * keyword's history, caches it by uid and refreshes, which draws the trail. The zoom lives in
 * m_viewport, outside the rebuilt widgets, and so outlasts a refresh.
 */
#include "app/ui/keywords/views/map_panel.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/keywords/views/map_difficulty_bars.h"
#include "app/keywords/views/map_zoom_steps.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_table_host.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/wrap_layout.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/hover_hint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

constexpr int controlSide = 26;
// Also enters the chip's left padding and the dot's vertical centring in buildLegend, so a change
// here moves text and dot together.
constexpr int dotSide = 8;

// The chip's dot in its verdicts' colour, over the pill's start.
class LegendDot : public QWidget
{
public:
    LegendDot(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour)
    {
        // The dot lies on top of the chip; without this a press on it would not reach the button
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(dotSide, dotSide);
    }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

// Compares without regard to order. The vectors are taken by value so that sorting leaves the
// caller's order alone. Duplicates count, and two empty lists are equal, which is why both callers
// test for an empty filter separately.
bool sameVerdictSet(std::vector<EStance> a, std::vector<EStance> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

} // namespace

// Translates the model into what the plot draws, one drawn point per model point and in the same
// order, so that an index reported by the plot can be looked up in the model. Colours are resolved
// through the look widget, so a new plot has to be made for them to change.
KeywordMapPlot keywordMapPlotOf(const KeywordMapModel &model, const QWidget *look)
{
    const auto &texts = texts::currentTranslations();
    KeywordMapPlot plot;
    for (const KeywordMapPoint &point : model.points) {
        MapPoint drawn;
        drawn.x = point.difficulty;
        drawn.y = point.volume;
        drawn.weight = point.sizeLevel;
        drawn.rankWeight = point.rankStrength;
        drawn.verdictPriority = point.weight;
        drawn.layer = point.layer;
        drawn.label = point.label;
        drawn.shortLabel = point.rankBadge;
        drawn.selected = point.selected;
        drawn.starred = point.favorite;
        drawn.inTargetZone = point.inZone;
        drawn.colour = verdictColour(look, point.verdict);
        drawn.tooltipTitle = point.title;
        drawn.summary = point.subtitle.isEmpty() ? point.title : point.title + QStringLiteral(" · ") + point.subtitle;
        drawn.linkKey = point.phrase;
        // Where the markets' bars differ, the pointer shows the point's own.
        if (!model.otherBars.empty() && !point.barLabel.isEmpty()) {
            drawn.ownReach = point.difficultyBar;
            drawn.ownReachText = point.barLabel;
        }
        plot.points.append(drawn);
    }
    plot.volumeBar = model.volumeBar;
    plot.reach = model.selectedBar;
    for (const int bar : model.otherBars)
        plot.otherReaches.append(bar);
    const auto &map = texts.keywords().map();
    plot.volumeBarLabelText = map.bar({qint64(model.volumeBar)});
    if (model.otherBars.empty()) {
        plot.reachLabelText = map.reach({qint64(model.selectedBar)});
    } else {
        // The branch guarantees at least one other bar, so both iterators can be dereferenced. The
        // selected market's bar is folded into the range: selected 40 with others 50 and 60 gives
        // 40 to 60, while selected 40 with others 25 and 55 gives 25 to 55.
        const auto [least, most] = std::minmax_element(model.otherBars.begin(), model.otherBars.end());
        plot.reachLabelText =
            map.reachRange({qint64(std::min(*least, model.selectedBar)), qint64(std::max(*most, model.selectedBar))});
    }
    plot.zoneLabelText = map.title();
    plot.xAxisText = texts.keywords().columns().difficulty();
    plot.yAxisText = texts.keywords().columns().volume();
    plot.xLeftHint = map.easier();
    plot.xRightHint = map.harder();
    return plot;
}

KeywordMapPanel::KeywordMapPanel(KeywordMapPanelInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_column(new QVBoxLayout(this))
    , m_hoverWait(new ClockWait(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    connect(&m_viewport, &SharedValueBase::changed, this, &KeywordMapPanel::updateZoomControls);
    connect(m_hoverWait, &ClockWait::elapsed, this, [this] {
        // Taking the row out with exchange leaves m_hoverRow empty before the read starts, so one
        // elapsed wait starts at most one read. If the hover was cancelled in between, there is
        // nothing to take.
        if (std::optional<KeywordRow> row = std::exchange(m_hoverRow, std::nullopt))
            readHoveredHistory(std::move(*row));
    });
    // The selected row's trail comes with its history.
    if (m_inputs.selectedHistory)
        connect(m_inputs.selectedHistory, &SharedValueBase::changed, this, &KeywordMapPanel::refresh);
    refresh();
}

KeywordMapPanel::~KeywordMapPanel() = default;

// Covers both stages of a hover read: the wait before it starts, and the time until the awaited
// history has come back and its uid has left m_reading.
bool KeywordMapPanel::isHoverReadPending() const
{
    return m_hoverWait->isActive() || !m_reading.isEmpty();
}

// Picks the market whose difficulty bar counts as the selected one. The workspace's chosen market
// wins, then the caller's current market, then the app's first market; with no markets at all the
// result is an empty string.
QString KeywordMapPanel::barMarket() const
{
    if (const std::optional<QString> &market = m_inputs.workspace->market())
        return *market;
    if (m_inputs.currentMarket)
        return m_inputs.currentMarket();
    const QStringList &markets = m_inputs.workspace->table().app.markets;
    return markets.isEmpty() ? QString() : markets.first();
}

// Collects the past readings behind the points. For the selected row the host's own history is
// preferred when it has days; otherwise the hover cache is used, and a row found in neither gives
// an empty trail.
QHash<int, QList<MapReading>> KeywordMapPanel::trailsOf(const KeywordMapModel &model) const
{
    const std::optional<QString> selected = m_inputs.host->selectedRowKey();
    const std::vector<KeywordHistoryDay> *selectedDays = nullptr;
    if (m_inputs.selectedHistory)
        if (const auto &days = m_inputs.selectedHistory->value(); days && !days->empty())
            selectedDays = &*days;
    const auto historyOf = [&](const KeywordRow &row) {
        const std::vector<KeywordHistoryDay> *days = nullptr;
        // With nothing selected the optional is empty and equals no uid, so each row falls through
        // to the hover cache.
        if (selectedDays && selected == row.keyword.uid)
            days = selectedDays;
        else if (const auto found = m_hoverHistories.constFind(row.keyword.uid); found != m_hoverHistories.constEnd())
            days = &found.value();
        std::vector<MapTrailDay> trail;
        if (days)
            for (const KeywordHistoryDay &day : *days)
                trail.push_back(
                    {day.day, day.volume ? std::optional<double>(*day.volume) : std::nullopt, day.difficulty});
        return trail;
    };
    QHash<int, QList<MapReading>> trails;
    for (const auto &[index, pairs] : mapTrails(model, m_inputs.workspace->groups(), historyOf)) {
        QList<MapReading> readings;
        // The order flips here: the pairs hold volume first, while a reading takes difficulty
        // first, matching the plot's x and y.
        for (const auto &[volume, difficulty] : pairs)
            readings.append({difficulty, volume});
        trails.insert(int(index), readings);
    }
    return trails;
}

// Removes the parts that are rebuilt on each refresh. The plot is left out on purpose, as
// refresh() hands it new data instead. Deletion is deferred because a refresh can start inside a
// widget's own event handler; hiding keeps the old part from showing until then, and the nulled
// pointer keeps it from being removed twice.
void KeywordMapPanel::clear()
{
    for (QPointer<QWidget> *part : {&m_header, &m_legend, &m_empty})
        if (*part) {
            m_column->removeWidget(*part);
            (*part)->hide();
            (*part)->deleteLater();
            *part = nullptr;
        }
    m_chips.clear();
}

// Rebuilds the panel from the current workspace state. The order matters: the header, the legend
// and the trails all read m_model, so the model comes first, and the zoom controls are updated
// last because their buttons have just been made anew.
void KeywordMapPanel::refresh()
{
    clear();
    const KeywordWorkspace &workspace = *m_inputs.workspace;
    KeywordMapInput input;
    input.rules = m_inputs.rules ? m_inputs.rules() : VerdictRules{};
    input.allMarketsView = m_inputs.host->isAllMarketsView();
    // Merging only has a meaning across markets, so the stored choice is ignored, not cleared,
    // while a single market is shown.
    input.merge = workspace.mapMergeMarkets() && input.allMarketsView;
    input.idea = m_inputs.host->isIdeaOpen();
    input.expandedPhrases = m_expanded;
    input.selectedUid = m_inputs.host->selectedRowKey();
    input.selectedMarket = barMarket();
    // The rules are copied into the callback but the table is held by reference, so the callback
    // must not be kept beyond the table's life.
    input.difficultyBarOf = [&table = workspace.table(), rules = input.rules](const QString &market) {
        return marketDifficultyBar(table, market, rules);
    };
    m_model = buildKeywordMapModel(input, workspace.groups());
    if (m_model.points.empty()) {
        if (m_map) {
            m_column->removeWidget(m_map);
            m_map->hide();
            m_map->deleteLater();
        }
        const auto &map = texts::currentTranslations().keywords().map();
        auto *empty = new EmptyState(AppIcon::scatterPlot, map.emptyTitle(), map.emptyNote(), nullptr, this);
        empty->setObjectName(QStringLiteral("mapEmpty"));
        m_empty = empty;
        m_column->addWidget(empty, 1);
        return;
    }
    buildHeader();
    KeywordMapPlot plot = keywordMapPlotOf(m_model, this);
    // The plot works on the panel's own viewport instead of a copy. Nothing in refresh() resets
    // it, so changing a filter or loading a trail keeps the zoom.
    plot.viewport = &m_viewport;
    // The callbacks hold a guarded pointer, which turns null when the panel is destroyed, so a
    // late tap or hover does nothing.
    QPointer<KeywordMapPanel> self(this);
    plot.onPointsTapped = [self](const QList<int> &points, QPointF position) {
        if (self)
            self->onTapped(points, position);
    };
    plot.onHoverChanged = [self](const std::optional<QList<int>> &points) {
        if (self)
            self->onHovered(points);
    };
    plot.history = trailsOf(m_model);
    if (!m_map) {
        m_map = buildKeywordMapPlot(std::move(plot), this);
        m_map->setObjectName(QStringLiteral("keywordMap"));
    } else {
        m_map->setPlot(std::move(plot));
    }
    // Index 1 puts the plot after the header at 0, and the legend is appended after it. A plot
    // kept from the last refresh is already in the column; Qt takes it out of its old place before
    // inserting it again, so it is not listed twice.
    m_column->insertWidget(1, m_map, 1);
    buildLegend();
    updateZoomControls();
}

void KeywordMapPanel::buildHeader()
{
    const auto &texts = texts::currentTranslations();
    const auto &map = texts.keywords().map();
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("mapHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *inZone = new LineLabel(
        map.inSpotKeys({qint64(m_model.placed), qint64(m_model.inZone)}), 12.5, 600,
        [](const QWidget *w) { return paletteTarget(w); }, header);
    inZone->setObjectName(QStringLiteral("inZone"));
    row->addWidget(inZone);
    if (!m_inputs.host->isIdeaOpen()) {
        auto *top = new LineLabel(
            map.inTop({qint64(m_model.inTopTen)}), 12.5, 600, [](const QWidget *w) { return paletteTextSecondary(w); },
            header);
        top->setObjectName(QStringLiteral("inTop"));
        row->addWidget(top);
    }
    if (m_model.withoutNumbers > 0) {
        auto *off = new LineLabel(
            map.offMap({qint64(m_model.withoutNumbers)}), 12.5, 600, [](const QWidget *w) { return paletteMuted(w); },
            header);
        off->setObjectName(QStringLiteral("offMap"));
        new HoverHint(off, map.offMapHint());
        row->addWidget(off);
    }
    row->addStretch();
    KeywordWorkspace *workspace = m_inputs.workspace;
    // The old button goes away with the old header, and a new one is made only in the all-markets
    // view without the hidden keywords, so the pointer must not keep its former value.
    m_merge = nullptr;
    if (m_inputs.host->isAllMarketsView() && !workspace->filters().showHidden) {
        const bool merged = workspace->mapMergeMarkets();
        const auto &view = texts.keywords().mapView();
        m_merge = new SquareIconButton(
            merged ? AppIcon::arrowsSplit : AppIcon::fold, merged ? view.split() : view.merge(),
            [workspace] { workspace->setMapMergeMarkets(!workspace->mapMergeMarkets()); }, controlSide, std::nullopt,
            header);
        m_merge->setObjectName(QStringLiteral("mergeToggle"));
        row->addWidget(m_merge);
        // 6 - 16 is -10, which against the row's spacing of 16 leaves 6 between the merge button
        // and the zoom group.
        row->addSpacing(6 - 16);
    }
    QPointer<KeywordMapPanel> self(this);
    m_zoomOut = new SquareIconButton(
        AppIcon::minus, map.zoomOut(),
        [self] {
            if (self)
                self->zoomOut();
        },
        controlSide, std::nullopt, header);
    m_zoomOut->setObjectName(QStringLiteral("zoomOut"));
    // The text is a placeholder; updateZoomControls() writes the real percentage at the end of the
    // refresh.
    m_zoomPercent = new PillButton(QStringLiteral("100%"), [self] {
        if (self)
            self->resetZoom();
    });
    m_zoomPercent->setParent(header);
    m_zoomPercent->setObjectName(QStringLiteral("zoomPercent"));
    new HoverHint(m_zoomPercent, map.zoomReset());
    m_zoomIn = new SquareIconButton(
        AppIcon::plus, map.zoomIn(),
        [self] {
            if (self)
                self->zoomIn();
        },
        controlSide, std::nullopt, header);
    m_zoomIn->setObjectName(QStringLiteral("zoomIn"));
    auto *zoom = new QHBoxLayout;
    zoom->setSpacing(4);
    zoom->addWidget(m_zoomOut);
    zoom->addWidget(m_zoomPercent);
    zoom->addWidget(m_zoomIn);
    row->addLayout(zoom);
    auto *help = new LineLabel(
        QStringLiteral("ⓘ"), 15, 400, [](const QWidget *w) { return paletteMuted(w); }, header);
    help->setObjectName(QStringLiteral("mapHelp"));
    new HoverHint(help, texts.keywords().mapView().help({qint64(m_model.volumeBar), qint64(m_model.hardBar)}));
    row->addWidget(help);
    m_header = header;
    m_column->insertWidget(0, header);
}

// Builds the chips by colour, not by verdict, since several verdicts can share one. If two
// verdicts with counts 3 and 2 have the same colour, they become a single chip that lists both
// labels, shows 5, and filters by both. The counts come from the model, so only verdicts it
// reports get a chip.
void KeywordMapPanel::buildLegend()
{
    const auto &map = texts::currentTranslations().keywords().map();
    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("mapLegend"));
    auto *wrap = new WrapLayout(8, 6, legend);
    // One chip per colour, its verdicts in the order each colour is first met.
    std::vector<std::pair<QRgb, std::vector<std::pair<EStance, int>>>> groups;
    for (const auto &[verdict, count] : m_model.verdictCounts) {
        const QRgb colour = verdictColour(this, verdict).rgba();
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == colour; });
        if (found == groups.end())
            groups.push_back({colour, {{verdict, count}}});
        else
            found->second.push_back({verdict, count});
    }
    const KeywordWorkspace &workspace = *m_inputs.workspace;
    QPointer<KeywordMapPanel> self(this);
    for (const auto &[colour, members] : groups) {
        std::vector<EStance> verdicts;
        QStringList labels;
        QStringList lines;
        int total = 0;
        for (const auto &[verdict, count] : members) {
            verdicts.push_back(verdict);
            labels << verdictIconAndLabel(verdict, m_inputs.host->isIdeaOpen()).label;
            lines << labels.last() + QStringLiteral(" · ") + QString::number(count);
            total += count;
        }
        // A chip is lit only when the filter holds exactly its verdicts. An empty filter means no
        // restriction and lights none.
        const bool active = !workspace.filters().showHidden && !workspace.filters().verdicts.empty() &&
            sameVerdictSet(workspace.filters().verdicts, verdicts);
        // The count per verdict is worth listing only when the chip's total combines several; the
        // last line says what a click will do.
        QStringList hint = members.size() > 1 ? lines : QStringList();
        hint << (active ? map.legendAll() : map.legendOnly());
        PillButtonOptions options;
        options.selected = active;
        options.hint = hint.join(QStringLiteral("\n"));
        // Makes room for the dot: 8 for its side plus a gap of 6 moves the label 14 further right.
        options.padding.setLeft(options.padding.left() + dotSide + 6);
        auto *chip = new PillButton(
            labels.join(QStringLiteral(", ")) + QStringLiteral("  ") + QString::number(total),
            [self, verdicts] {
                if (self)
                    self->applyLegendFilter(verdicts);
            },
            options, legend);
        // The name ends in the colour as hexadecimal with alpha first, so opaque pure red gives
        // legend/ffff0000. Grouping by colour keeps these names unique within the legend.
        chip->setObjectName(QStringLiteral("legend/") + QString::number(colour, 16));
        chip->setProperty("verdictCount", int(verdicts.size()));
        auto *dot = new LegendDot(QColor::fromRgba(colour), chip);
        dot->setObjectName(QStringLiteral("legendDot"));
        // The chip has not been laid out yet, so its size hint stands in for the height when
        // centring the dot.
        dot->move(12, (chip->sizeHint().height() - dotSide) / 2);
        wrap->addWidget(chip);
        m_chips.append(chip);
    }
    m_legend = legend;
    m_column->addWidget(legend);
}

// Works as a switch: if the filter already holds exactly these verdicts it is cleared, otherwise
// they replace it instead of being added. The rest of the filter is kept, except that showing
// hidden keywords is turned off. The change goes to the workspace only; this method does not
// refresh the panel.
void KeywordMapPanel::applyLegendFilter(const std::vector<EStance> &verdicts)
{
    KeywordWorkspace &workspace = *m_inputs.workspace;
    KeywordFilters filters = workspace.filters();
    filters.verdicts =
        sameVerdictSet(filters.verdicts, verdicts) && !filters.verdicts.empty() ? std::vector<EStance>() : verdicts;
    filters.showHidden = false;
    workspace.setFilters(std::move(filters));
}

// Runs on each viewport change as well as after a rebuild, so the buttons follow a zoom from
// whatever source. The percentage doubles as the reset button and is therefore enabled only while
// zooming out is possible.
void KeywordMapPanel::updateZoomControls()
{
    const double scale = m_viewport.value().zoom;
    if (m_zoomIn)
        m_zoomIn->setEnabled(canZoomMapIn(scale));
    if (m_zoomOut)
        m_zoomOut->setEnabled(canZoomMapOut(scale));
    if (m_zoomPercent) {
        m_zoomPercent->setText(QString::number(mapZoomPercent(scale)) + QStringLiteral("%"));
        m_zoomPercent->setEnabled(canZoomMapOut(scale));
    }
}

void KeywordMapPanel::zoomIn()
{
    zoomViewportBy(m_viewport, MapZoomSteps::inFactor);
}

void KeywordMapPanel::zoomOut()
{
    zoomViewportBy(m_viewport, MapZoomSteps::outFactor);
}

void KeywordMapPanel::resetZoom()
{
    // Puts back the whole default state, not just the factor. At a zoom of 1 or less nothing is
    // set.
    if (m_viewport.value().zoom > 1)
        m_viewport.set(MapViewportState{});
}

// Acts on a point by what it stands for. A source without a row is a whole group, and picking it
// expands or folds its phrase; one with a row selects that row, or clears the selection if it is
// already the selected one. Indexes outside the model are ignored.
void KeywordMapPanel::pickPoint(int index)
{
    if (index < 0 || index >= int(m_model.sources.size()))
        return;
    const MapPointSource &source = m_model.sources[std::size_t(index)];
    const KeywordGroup &group = m_inputs.workspace->groups().at(source.group);
    if (!source.row) {
        // remove() returns true only if the phrase was in the set, so this one test both folds an
        // expanded group and detects one still to be expanded.
        if (!m_expanded.remove(group.phrase))
            m_expanded.insert(group.phrase);
        refresh();
        return;
    }
    const KeywordRow &row = group.rows[*source.row];
    if (m_inputs.host->selectedRowKey() == row.keyword.uid)
        m_inputs.host->selectRow(std::nullopt);
    else
        m_inputs.host->selectRow(row);
}

// A tap can hit several overlapping points. A single one is picked at once; for more, a menu lists
// them, each entry carrying its point's index so that the choice ends in pickPoint() too.
void KeywordMapPanel::onTapped(const QList<int> &points, QPointF position)
{
    if (points.size() == 1) {
        pickPoint(points.first());
        return;
    }
    QList<MenuEntry> entries;
    for (const int index : points) {
        if (index < 0 || index >= int(m_model.points.size()))
            continue;
        const KeywordMapPoint &point = m_model.points[std::size_t(index)];
        MenuEntry entry;
        entry.text = point.subtitle.isEmpty() ? point.title : point.title + QStringLiteral(" · ") + point.subtitle;
        entry.value = index;
        entries.append(entry);
    }
    if (entries.isEmpty() || !m_map)
        return;
    QPointer<KeywordMapPanel> self(this);
    // The plot reports the position in its own coordinates, but the menu is anchored against the
    // window's size, so it is mapped to the window first and given a 1 by 1 rectangle.
    const QPoint at = m_map->mapTo(window(), position.toPoint());
    const MenuAnchor anchor = MenuAnchor::ofRect(QRect(at, QSize(1, 1)), window()->size());
    // This lambda is a coroutine and captures nothing on purpose. Captures would live in the
    // temporary lambda object, which is gone after this statement, while parameters are kept in
    // the coroutine's frame until the menu closes. The panel may be destroyed while the menu is
    // open, hence the check after the await.
    [](QPointer<KeywordMapPanel> panel, QList<MenuEntry> entries, MenuAnchor anchor) -> QCoro::Task<void> {
        const std::optional<QVariant> picked = co_await showMenuAt(panel, std::move(entries), anchor);
        if (panel && picked)
            panel->pickPoint(picked->toInt());
    }(self, std::move(entries), anchor);
}

// Each hover change first cancels the wait in progress, so sweeping the pointer across the map
// starts no reads. A new wait begins only for exactly one point that stands for a single row;
// groups and overlapping points are passed over.
void KeywordMapPanel::onHovered(const std::optional<QList<int>> &points)
{
    m_hoverWait->stop();
    m_hoverRow.reset();
    if (!m_inputs.readHistory || !points || points->size() != 1)
        return;
    const int index = points->first();
    if (index < 0 || index >= int(m_model.sources.size()))
        return;
    const MapPointSource &source = m_model.sources[std::size_t(index)];
    if (!source.row)
        return;
    const KeywordRow &row = m_inputs.workspace->groups().at(source.group).rows[*source.row];
    // Never searched: there is no past to show. Read or being read: nothing to wait for.
    if (!row.day() || m_hoverHistories.contains(row.keyword.uid) || m_reading.contains(row.keyword.uid))
        return;
    // A copy, because the workspace's groups may be replaced before the wait is over.
    m_hoverRow = row;
    m_hoverWait->start(hoverWait);
}

// Reads one keyword's history and shows its trail. The row is taken by value since the coroutine
// outlives the call that started it. While the uid is in m_reading, onHovered() starts no second
// read for the same keyword.
QCoro::Task<void> KeywordMapPanel::readHoveredHistory(KeywordRow row)
{
    QPointer<KeywordMapPanel> self(this);
    // Copied before the row is moved into the read below; it is still needed once the read
    // returns.
    const QString uid = row.keyword.uid;
    m_reading.insert(uid);
    // Stays empty only if the read threw, which keeps a failure apart from a history without any
    // days.
    std::optional<std::vector<KeywordHistoryDay>> days;
    try {
        auto reading = m_inputs.readHistory(std::move(row));
        days = co_await reading;
    } catch (const std::exception &) {
        // Told below; what the map shows stays.
    }
    // The panel may have been destroyed during the await, so this must come before any member is
    // touched.
    if (!self)
        co_return;
    m_reading.remove(uid);
    if (!days) {
        if (m_inputs.notices)
            m_inputs.notices->showErrorNotice(texts::currentTranslations().keywords().detail().historyFailed());
        co_return;
    }
    // A result that arrives while the panel is hidden is dropped without being cached. As its uid
    // has left m_reading, a later hover can read it again.
    if (!isVisible())
        co_return;
    // Has to be stored before the refresh, as trailsOf() looks it up there. An empty history is
    // stored as well, so hovering that keyword again does not repeat the read.
    m_hoverHistories.insert(uid, std::move(*days));
    refresh();
}

} // namespace quorvel
