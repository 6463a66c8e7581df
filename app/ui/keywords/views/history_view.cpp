/*
 * Shows the ranks of the workspace's keywords over time, either as a table with a column per day
 * or as a line chart above a slimmer table. The state lives outside the view, in the workspace,
 * the history and the shared view values, and refresh tears the body down and builds it again from
 * them. Switching the mode or the charted keywords goes through refresh, while enlarging a pane
 * just animates a number that placePanes turns into geometry. The tables ask for their headers and
 * cells through callbacks, which therefore check that the view still exists.
 */
#include "app/ui/keywords/views/history_view.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_sort_choice.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/keywords/views/history_days.h"
#include "app/keywords/views/history_panes.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_header_cell.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_host.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/plots/rank_history_chart.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// These periods feed both the choice in the header and the width of the period column. 0 stands
// for the change since the scan.
constexpr int periods[] = {0, 7, 30};
constexpr int chartDays = 30;
constexpr int pickDotWidth = 76;
// Stands for coming into the ranking, and its negative for falling out. It is far larger than an
// ordinary difference of ranks, so the two cannot be confused.
constexpr qint64 enteredChange = 1'000'000;
// The header holding the expand button and the blank cell under it in each row both take this
// width, which keeps the columns aligned.
constexpr int expandCellWidth = 34;
constexpr int leastTableHeight = 100;
constexpr std::chrono::milliseconds paneMoveDuration{220};

// Maps the enlarged pane to the animation's scale: 1 is the chart enlarged, -1 the table enlarged,
// 0 the split between them.
double paneTarget(std::optional<HistoryPane> pane)
{
    if (!pane)
        return 0;
    return *pane == HistoryPane::chart ? 1.0 : -1.0;
}

// The button that enlarges a pane or brings the split back: its icon and hint follow the
// workspace's enlarged pane, wherever the button stands (over the chart, in the table's header).
class PaneExpandButton : public QWidget
{
public:
    // The shared value is kept as a plain pointer and read on each build, so it has to outlive the
    // button.
    PaneExpandButton(HistoryPane pane, ReactiveValue<std::optional<HistoryPane>> *expanded, std::function<void()> click)
        : m_pane(pane)
        , m_expanded(expanded)
        , m_click(std::move(click))
    {
        setFixedSize(26, 26);
        connect(expanded, &SharedValueBase::changed, this, &PaneExpandButton::build);
        build();
    }
    // With no pane enlarged the optional is empty and equals neither pane, so both buttons offer
    // to enlarge.
    bool expanded() const { return m_expanded->value() == m_pane; }

private:
    void build()
    {
        // Built again from inside its own click: the old one goes once its event is done.
        if (m_button) {
            m_button->hide();
            m_button->deleteLater();
        }
        const auto &history = texts::currentTranslations().keywords().history();
        const bool isExpanded = expanded();
        const bool chart = m_pane == HistoryPane::chart;
        // For an enlarged pane the hint names the other pane, which the click brings back;
        // otherwise it names the pane the click enlarges.
        const QString hint = chart ? (isExpanded ? history.showKeywords() : history.expandChart())
                                   : (isExpanded ? history.showChart() : history.expandKeywords());
        m_button = new SquareIconButton(isExpanded ? AppIcon::closeFullscreen : AppIcon::openInFull, hint, m_click, 26,
                                        std::nullopt, this);
        m_button->setGeometry(rect());
        // A child created after its parent is already on screen stays hidden until it is shown,
        // which is the case on each rebuild.
        m_button->show();
        setProperty("expanded", isExpanded);
    }

    HistoryPane m_pane;
    ReactiveValue<std::optional<HistoryPane>> *m_expanded;
    std::function<void()> m_click;
    QPointer<SquareIconButton> m_button;
};

// The chart mode's body: the chart and the table placed by hand, each in a pane that clips
// it, so a shrinking pane cuts its content instead of laying it out again.
class ChartModeBody : public QWidget
{
public:
    // The place function runs after each resize and sets the panes' geometry, since this body has
    // no layout of its own.
    explicit ChartModeBody(std::function<void()> place, QWidget *parent) : QWidget(parent), m_place(std::move(place)) {}

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_place();
    }

private:
    std::function<void()> m_place;
};

QString shortMonth(const QString &day)
{
    const QStringList months = texts::currentTranslations().common().months();
    const int month = monthOfDay(day);
    // The list starts at index 0, so month 3 reads months[2]. A list too short for the month gives
    // an empty text instead of an index past its end.
    return month <= months.size() ? months[month - 1] : QString();
}

// A day's heading: the day of the month over its month (or the sort arrow), clickable.
class DayHeaderCell : public QWidget
{
public:
    DayHeaderCell(QString day, bool last, bool monthShown, bool sorted, bool ascending, std::function<void()> click)
        : m_day(std::move(day))
        , m_last(last)
        , m_monthShown(monthShown)
        , m_sorted(sorted)
        , m_ascending(ascending)
        , m_click(std::move(click))
    {
        setFixedWidth(KeywordHistoryView::dayWidth);
        setCursor(Qt::PointingHandCursor);
        // The name carries the day, so one heading can be found among the others.
        setObjectName(QStringLiteral("day/") + m_day);
        new HoverHint(this, texts::currentTranslations().keywords().history().sortDay({dayAndMonthText(m_day)}));
    }
    QString secondLine() const
    {
        // The sort arrow takes the place of the month, so a sorted day shows no month even where
        // one is due.
        if (m_sorted)
            return m_ascending ? QStringLiteral("▴") : QStringLiteral("▾");
        return m_monthShown ? shortMonth(m_day) : QString();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_click)
            m_click();
    }
    // Accepting the press keeps it from travelling on to the parent widget.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont font(tabularFontFamily);
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(m_last || m_sorted ? paletteText(this) : paletteMuted(this));
        // The day number sits at the bottom of the upper half and the second line at the top of
        // the lower half, so the two meet around the middle whatever the height.
        const QRectF top(0, 4, width(), height() / 2.0 - 4);
        painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(dayOfMonth(m_day)));
        font.setPixelSize(m_sorted ? 12 : 9);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(m_sorted ? paletteText(this) : paletteMuted(this));
        painter.drawText(QRectF(0, height() / 2.0, width(), height() / 2.0 - 2), Qt::AlignHCenter | Qt::AlignTop,
                         secondLine());
    }

private:
    QString m_day;
    bool m_last;
    bool m_monthShown;
    bool m_sorted;
    bool m_ascending;
    std::function<void()> m_click;
};

} // namespace

// A keyword's rank on one day, with its move from the entry before in the change colour.
class DayRankCell : public QWidget
{
public:
    // The entry has two levels: an empty outer optional means the day has no entry, and an empty
    // inner one means there is an entry without a rank. `before` is the nearest earlier entry,
    // which need not belong to the previous column.
    DayRankCell(std::optional<std::optional<int>> entry, std::optional<HistoryEntry> before,
                const QString &previousColumnDay, bool first, bool last)
        : m_entry(entry)
        , m_last(last)
    {
        setFixedWidth(KeywordHistoryView::dayWidth);
        setObjectName(QStringLiteral("dayRank"));
        setProperty("rankText", rankText());
        // A change needs both ends. Without them the cell shows just its rank text, and the change
        // and hint properties stay unset.
        if (!entry || !before)
            return;
        m_change = dayToDayChange(before->rank, *entry);
        // Compared with an earlier day than the column before: the hint names it.
        if (first || before->day != previousColumnDay) {
            const auto &history = texts::currentTranslations().keywords().history();
            const QString day = dayAndMonthText(before->day);
            m_hint = before->rank ? history.before({day, qint64(*before->rank)}) : history.beforeOut({day});
            new HoverHint(this, m_hint);
        }
        setProperty("changeText", changeText());
        setProperty("hintText", m_hint);
    }
    QString rankText() const
    {
        // A dot marks a day without an entry, a dash an entry without a rank.
        if (!m_entry)
            return QStringLiteral("·");
        return *m_entry ? QString::number(**m_entry) : QStringLiteral("–");
    }
    QString changeText() const
    {
        if (!m_change)
            return {};
        const auto &history = texts::currentTranslations().keywords().history();
        switch (m_change->kind) {
        case DayRankChange::Kind::up:
            return QStringLiteral("↑%1").arg(m_change->places);
        case DayRankChange::Kind::down:
            return QStringLiteral("↓%1").arg(m_change->places);
        case DayRankChange::Kind::entered:
            return history.cameIn();
        case DayRankChange::Kind::droppedOut:
            return history.fellOut();
        }
        return {};
    }
    bool rising() const
    {
        // Coming in counts as a rise and takes the high colour; falling out is coloured like a
        // drop.
        return m_change &&
            (m_change->kind == DayRankChange::Kind::up || m_change->kind == DayRankChange::Kind::entered);
    }
    QColor changeColour() const { return rising() ? paletteScoreHigh(this) : paletteScoreLow(this); }
    // The background tint is kept for the last day column, and there just when the rank moved.
    bool tinted() const { return m_last && m_change.has_value(); }
    QString hintText() const { return m_hint; }
    QColor rankColour() const
    {
        if (!m_entry || !*m_entry)
            return paletteMuted(this);
        const int rank = **m_entry;
        // Both limits are inclusive: rank 10 still takes the high colour and rank 50 the normal
        // text colour, while 51 is secondary. The bold weight in paintEvent uses the same limit of
        // 10, so the two should change together.
        if (rank <= 10)
            return paletteScoreHigh(this);
        if (rank <= 50)
            return paletteText(this);
        return paletteTextSecondary(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (tinted()) {
            QColor tint = changeColour();
            tint.setAlphaF(0.12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 6, 6);
        }
        QFont font(tabularFontFamily);
        // A day without an entry draws its dot and stops here, so the code below may look inside
        // m_entry.
        if (!m_entry) {
            font.setPixelSize(13);
            painter.setFont(font);
            painter.setPen(paletteMuted(this));
            painter.drawText(rect(), Qt::AlignCenter, rankText());
            return;
        }
        const QString change = changeText();
        // The two boxes overlap by 3 px to pull the lines together. At a height of 40 the change
        // fills 0 to 21 and the rank starts at 18. Without a change the rank gets the whole cell
        // and is centred in it.
        const QRectF top(0, 0, width(), height() / 2.0 + 1);
        const QRectF bottom(0, change.isEmpty() ? 0 : height() / 2.0 - 2, width(),
                            change.isEmpty() ? height() : height() / 2.0);
        if (!change.isEmpty()) {
            font.setPixelSize(9);
            font.setWeight(QFont::DemiBold);
            painter.setFont(font);
            painter.setPen(changeColour());
            painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, change);
        }
        const bool bold = *m_entry && **m_entry <= 10;
        font.setPixelSize(12);
        font.setWeight(bold ? QFont::DemiBold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(rankColour());
        painter.drawText(bottom, change.isEmpty() ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignTop), rankText());
    }

private:
    std::optional<std::optional<int>> m_entry;
    std::optional<DayRankChange> m_change;
    bool m_last;
    QString m_hint;
};

QString historyPeriodLabel(int period)
{
    const auto &history = texts::currentTranslations().keywords().history();
    return period <= 0 ? history.sinceScan() : history.inDays({qint64(period)});
}

std::optional<int> periodRankChange(const KeywordRow &row, const std::map<QString, std::optional<int>> &baseRanks)
{
    // A keyword missing from the base ranks has nothing to compare with and gives no change at
    // all, which periodCell shows as a dash rather than 0.
    const auto found = baseRanks.find(row.keyword.uid);
    if (found == baseRanks.end())
        return std::nullopt;
    const std::optional<int> base = found->second;
    // This test also covers a keyword unranked at both ends. After it, at most one of the two
    // ranks is empty, so each of the next two tests has one meaning.
    if (base == row.rank())
        return 0;
    if (!base)
        return int(enteredChange);
    if (!row.rank())
        return int(-enteredChange);
    // A smaller rank is better, so the difference is turned round to make a rise positive: from 12
    // to 5 gives 7, from 5 to 12 gives -7.
    return *base - *row.rank();
}

// The animation starts at the target of the pane already enlarged, so a new view opens in that
// state without moving. Its first value is read from m_inputs, which therefore has to be declared
// before m_paneMotion.
KeywordHistoryView::KeywordHistoryView(HistoryViewInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_column(new QVBoxLayout(this))
    , m_paneMotion(new Animation(paneMoveDuration, CubicCurve{0.215, 0.61, 0.355, 1.0},
                                 paneTarget(m_inputs.values->expandedPane.value()), this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    // Both of these values change what the body contains, so they rebuild it. The enlarged pane is
    // connected separately below.
    HistoryViewValues *values = m_inputs.values;
    for (SharedValueBase *value : QList<SharedValueBase *>{&values->chartOn, &values->chartedKeywords})
        connect(value, &SharedValueBase::changed, this, &KeywordHistoryView::refresh);
    // The enlarged pane moves the split without building anything again.
    connect(&values->expandedPane, &SharedValueBase::changed, this,
            [this] { m_paneMotion->animateTo(paneTarget(m_inputs.values->expandedPane.value())); });
    // Each step of the animation places the panes anew, using its current value as the progress.
    connect(m_paneMotion, &Animation::valueChanged, this, &KeywordHistoryView::placePanes);
    refresh();
}

double KeywordHistoryView::paneProgress() const
{
    return m_paneMotion->value();
}

void KeywordHistoryView::togglePaneExpanded(HistoryPane pane)
{
    ReactiveValue<std::optional<HistoryPane>> &expanded = m_inputs.values->expandedPane;
    // Pressing the button of the enlarged pane clears the value and brings the split back.
    // Pressing the other pane's button goes straight to that pane, so the motion runs through 0
    // from 1 to -1 or the reverse.
    expanded.set(expanded.value() == pane ? std::nullopt : std::optional<HistoryPane>(pane));
}

QWidget *KeywordHistoryView::paneExpandButton(HistoryPane pane)
{
    // The button is made without a parent and belongs to whoever places it. It can be deleted
    // later than the view, so its click checks the guarded pointer first.
    QPointer<KeywordHistoryView> self(this);
    auto *button = new PaneExpandButton(pane, &m_inputs.values->expandedPane, [self, pane] {
        if (self)
            self->togglePaneExpanded(pane);
    });
    button->setObjectName(pane == HistoryPane::chart ? QStringLiteral("expandChart") : QStringLiteral("expandTable"));
    return button;
}

void KeywordHistoryView::placePanes()
{
    // In table mode there are no panes, and the table is sized by the column layout, so nothing is
    // placed.
    if (!m_body || !m_chartPane || !m_tablePane)
        return;
    const int height = m_body->height();
    const int width = m_body->width();
    const HistoryPaneHeights heights = historyPaneHeights(height, m_paneMotion->value());
    m_chartPane->setGeometry(0, 0, width, heights.chart);
    m_tablePane->setGeometry(0, heights.chart + heights.gap, width, heights.table);
    // Each pane's content keeps at least its resting size and is cut by its pane.
    const double progress = m_paneMotion->value();
    // The inset grows with the motion and applies just while the chart is the one enlarged:
    // halfway there, an inset of 40 puts 20 px under the chart. In the split, or with the table
    // enlarged, it is 0.
    const int inset = progress > 0 ? int(footerBarInset(this) * progress) : 0;
    if (m_chartPanel) {
        // The panel may be taller than its pane. While the table grows, the chart keeps its
        // resting height and the pane cuts off the rest, so the chart is not squeezed on each
        // step.
        m_chartPanel->setGeometry(0, 0, width, std::max(heights.chart, heights.restingChart));
        m_chartPanel->setContentsMargins(0, 0, 0, inset);
        // The button is in no layout, so it is looked up by the name paneExpandButton gave it and
        // moved by hand to 6 px from the right edge.
        if (auto *button =
                m_chartPanel->findChild<QWidget *>(QStringLiteral("expandChart"), Qt::FindDirectChildrenOnly))
            button->move(width - button->width() - 6, 4);
    }
    // The table never gets less than leastTableHeight, even when the enlarged chart leaves its
    // pane smaller than that.
    if (m_table)
        m_table->setGeometry(0, 0, width, std::max(heights.table, leastTableHeight));
}

int KeywordHistoryView::periodColumnWidth() const
{
    // The width is taken over the labels of all the periods, not just the chosen one, so switching
    // the period does not shift the columns.
    int widest = 0;
    for (const int period : periods)
        widest = std::max(widest, keywordColumnWidth(this, historyPeriodLabel(period), 68));
    return widest;
}

QString KeywordHistoryView::chartKey() const
{
    // Charted keywords are stored per market under this key; with no single market chosen they
    // share the empty key.
    return m_inputs.workspace->market().value_or(QString());
}

// Both buildChart and toggleCharted pick the charted keywords from these rows, so they work on the
// same set, without the muted ones.
std::vector<KeywordRow> KeywordHistoryView::visibleRows() const
{
    std::vector<KeywordRow> rows;
    for (KeywordRow &row : m_inputs.workspace->rowsInScope())
        if (!row.keyword.muted)
            rows.push_back(std::move(row));
    return rows;
}

int KeywordHistoryView::dayColumnsFor(int width) const
{
    const int keywordBlock = keywordNameColumnWidth(true, m_inputs.host->isAllMarketsView());
    return historyDayColumnCount(width, keywordBlock, periodColumnWidth());
}

void KeywordHistoryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The table is rebuilt just when another number of day columns fits, not on each pixel of a
    // resize. In chart mode the body places its panes itself, and without a table there is nothing
    // to fit.
    if (m_table && !m_inputs.values->chartOn.value() && dayColumnsFor(width()) != int(m_days.size()))
        refresh();
}

void KeywordHistoryView::clearBody()
{
    // Whatever was built goes out of the layout and out of sight at once, but is deleted later:
    // refresh can be reached from a click inside the header or the table, and the clicked widget
    // must survive its own event.
    for (QPointer<QWidget> *part : {&m_header, &m_body, &m_empty})
        if (*part) {
            m_column->removeWidget(*part);
            (*part)->hide();
            (*part)->deleteLater();
            *part = nullptr;
        }
    // These point into the body just scheduled for deletion, which still exists for a while.
    // Clearing them keeps placePanes and resizeEvent from working on the old widgets.
    m_table = nullptr;
    m_chart = nullptr;
    m_chartPane = nullptr;
    m_tablePane = nullptr;
    m_chartPanel = nullptr;
    m_days.clear();
    m_charted.clear();
}

void KeywordHistoryView::refresh()
{
    clearBody();
    // This return also protects buildTable and buildChart, which both take the last history day
    // without checking that there is one.
    if (m_inputs.workspace->historyDays().isEmpty()) {
        const auto &history = texts::currentTranslations().keywords().history();
        auto *empty = new EmptyState(AppIcon::calendar, history.emptyTitle(), history.emptyNote(), nullptr, this);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        m_empty = empty;
        m_column->addWidget(empty, 1);
        return;
    }
    buildHeader();
    if (m_inputs.values->chartOn.value())
        buildChart();
    else
        buildTable();
}

void KeywordHistoryView::buildHeader()
{
    const auto &history = texts::currentTranslations().keywords().history();
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("historyHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    HistoryViewValues *values = m_inputs.values;
    const QList<SegmentOption> modes{{false, history.grid(), AppIcon::table},
                                     {true, history.chart(), AppIcon::showChart}};
    // The choice just writes the shared value. Its change signal is connected to refresh, which
    // then builds the other mode.
    auto *mode = new SegmentedChoice(
        modes, QVariant(values->chartOn.value()),
        [values](const QVariant &value) { values->chartOn.set(value.toBool()); }, false, header);
    mode->setObjectName(QStringLiteral("historyMode"));
    row->addWidget(mode);
    QList<SegmentOption> options;
    for (const int period : periods)
        options.append({period, historyPeriodLabel(period), std::nullopt});
    KeywordWorkspace *workspace = m_inputs.workspace;
    QPointer<KeywordHistoryView> self(this);
    auto *period = new SegmentedChoice(
        options, QVariant(workspace->periodDays()),
        [workspace, self](const QVariant &value) {
            workspace->setPeriodDays(value.toInt());
            // The period column's numbers come with the next turn's rows.
            if (self)
                QMetaObject::invokeMethod(self, &KeywordHistoryView::refresh, Qt::QueuedConnection);
        },
        false, header);
    period->setObjectName(QStringLiteral("historyPeriod"));
    new HoverHint(period, history.periodHint());
    row->addWidget(period);
    row->addStretch();
    m_header = header;
    m_column->addWidget(header);
}

QList<QWidget *> KeywordHistoryView::dayHeaders() const
{
    QList<QWidget *> cells;
    const QList<bool> months = monthLabelsShown(m_days);
    KeywordWorkspace *workspace = m_inputs.workspace;
    // Used for the look of the headings at the time they are built. The click reads the sort
    // again, so it acts on the current one.
    const KeywordSort &sort = workspace->sort();
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const QString day = m_days[i];
        const bool sorted = sort.sortKey == KeywordColumn::day && sort.sortDay == day;
        cells << new DayHeaderCell(day, i == m_days.size() - 1, months[i], sorted, sort.sortAscending,
                                   [workspace, day] {
                                       KeywordSort next = workspace->sort();
                                       // A click on the day already sorted by turns the direction
                                       // round; a click on another day moves the sort there and
                                       // starts in the default direction for day columns. Every
                                       // other setting of the sort is kept, because the change is
                                       // made on a copy of it.
                                       if (next.sortKey == KeywordColumn::day && next.sortDay == day) {
                                           next.sortAscending = !next.sortAscending;
                                       } else {
                                           next.sortKey = KeywordColumn::day;
                                           next.sortDay = day;
                                           next.sortAscending = defaultSortAscending(KeywordColumn::day);
                                       }
                                       workspace->setSort(next);
                                   });
    }
    // The period comes after the days here and in dayCells. The two lists have to keep the same
    // order and widths, or the headings would stand over the wrong cells.
    cells << periodHeader();
    return cells;
}

// Used by both modes, so the period column has the same width, sorting and hint in the day table
// and in the slimmer one.
QWidget *KeywordHistoryView::periodHeader() const
{
    KeywordWorkspace *workspace = m_inputs.workspace;
    const KeywordSort &sort = workspace->sort();
    auto *header = new SortableHeader(
        historyPeriodLabel(workspace->periodDays()), sort.sortKey == KeywordColumn::period, sort.sortAscending,
        [workspace] { workspace->setKeywordSort(KeywordColumn::period); }, true);
    header->setFixedWidth(periodColumnWidth());
    header->setObjectName(QStringLiteral("periodHeader"));
    new HoverHint(header, texts::currentTranslations().keywords().history().periodHint());
    return header;
}

QWidget *KeywordHistoryView::periodCell(const KeywordRow &row) const
{
    // The base ranks are those held in the workspace's sort, so the cell shows its change against
    // the same ranks that the sort carries.
    const std::optional<int> change = periodRankChange(row, m_inputs.workspace->sort().periodBaseRanks);
    auto *cell = new QWidget;
    cell->setFixedWidth(periodColumnWidth());
    cell->setObjectName(QStringLiteral("periodChange"));
    auto *line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 8, 0);
    line->addStretch();
    // A move, including the large values for coming in and falling out, goes to the change cell.
    // No move is written as 0, and a missing comparison as a dash.
    if (change && *change != 0) {
        line->addWidget(new RankChangeCell(*change, 12.5, cell));
    } else {
        auto *text = new LineLabel(
            change ? QStringLiteral("0") : QStringLiteral("–"), 12.5, 400,
            [](const QWidget *w) { return paletteMuted(w); }, cell);
        text->setTabular(true);
        line->addWidget(text);
    }
    return cell;
}

QList<QWidget *> KeywordHistoryView::dayCells(const KeywordRow &row) const
{
    QList<QWidget *> cells;
    const KeywordHistory &history = m_inputs.history->value();
    // Stands in for a keyword without any history, so its row still gets a cell for each day, all
    // with the dot. It is static because the reference taken below must stay valid.
    static const DayPlaces none;
    const DayPlaces *found = history.placesOf(row.keyword.uid);
    const DayPlaces &entries = found ? *found : none;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const QString &day = m_days[i];
        const std::optional<std::optional<int>> entry = entries.on(day);
        // The earlier entry is searched among all the keyword's entries, not just the shown days,
        // so the first column can show a change too. The first cell gets an empty previous day
        // along with the flag that says it is first.
        cells << new DayRankCell(entry, previousEntryBefore(entries, day), i > 0 ? m_days[i - 1] : QString(), i == 0,
                                 i == m_days.size() - 1);
    }
    cells << periodCell(row);
    return cells;
}

void KeywordHistoryView::buildTable()
{
    // The last column is the newest history day, and the others run back from it for as many days
    // as fit the present width.
    m_days = daysEndingAt(m_inputs.workspace->historyDays().last(), dayColumnsFor(width()));
    KeywordTableOptions options;
    // The table keeps these callbacks and may call them after this function has returned, so they
    // hold a guarded pointer and answer with no cells once the view is gone.
    QPointer<const KeywordHistoryView> self(this);
    options.extraHeaders = [self] { return self ? self->dayHeaders() : QList<QWidget *>(); };
    options.cells = [self](const KeywordRow &row) { return self ? self->dayCells(row) : QList<QWidget *>(); };
    // Has to equal the widths that dayHeaders and dayCells give their widgets: one dayWidth per
    // day plus the period column. A new column must be added in all three places.
    options.extraWidth = int(m_days.size()) * dayWidth + periodColumnWidth();
    m_table = new KeywordTableView(m_inputs.host, m_inputs.workspace->shownRows().copied(), std::move(options), this);
    m_table->setObjectName(QStringLiteral("historyTable"));
    // In table mode the table is the body itself, so clearBody deletes it through m_body.
    m_body = m_table;
    m_column->addWidget(m_table, 1);
}

void KeywordHistoryView::toggleCharted(const KeywordRow &row)
{
    // The toggle starts from the keywords that are really charted now, worked out just as in
    // buildChart. With no picks stored for this market, an empty optional is passed instead of an
    // empty set of picks.
    const ChartToggle toggle = toggleChartedKeyword(
        chartedKeywordRows(visibleRows(),
                           [&]() -> std::optional<ChartPicks> {
                               const ChartedKeywords &all = m_inputs.values->chartedKeywords.value();
                               const auto found = all.find(chartKey());
                               return found == all.end() ? std::nullopt : std::optional<ChartPicks>(found->second);
                           }()),
        row.keyword.uid);
    // A refused toggle leaves the stored picks untouched. The notice is optional, as the view can
    // be given no notice service.
    if (toggle.refused) {
        if (m_inputs.notices)
            m_inputs.notices->showNotice(texts::currentTranslations().keywords().history().chartFull());
        return;
    }
    // The whole map is copied, one market's picks are replaced and the map is set back, so the
    // picks of other markets stay and the change reaches refresh through the shared value.
    ChartedKeywords next = m_inputs.values->chartedKeywords.value();
    next[chartKey()] = toggle.picks;
    // Setting the value can lead into refresh, which clears m_charted. The row passed in may be a
    // reference into that list, so nothing may read it from here on.
    m_inputs.values->chartedKeywords.set(std::move(next));
}

void KeywordHistoryView::buildChart()
{
    const ChartedKeywords &all = m_inputs.values->chartedKeywords.value();
    const auto picks = all.find(chartKey());
    m_charted =
        chartedKeywordRows(visibleRows(), picks == all.end() ? std::nullopt : std::optional<ChartPicks>(picks->second));
    // The chart spans the window the history was read over, so each of its days has its
    // places; a scan since the read may have brought a later day.
    const QString &latest = m_inputs.workspace->historyDays().last();
    // The two days are compared as text, which picks the later one as long as day strings sort in
    // date order.
    const QString &through = m_inputs.history->value().through;
    const QStringList days = daysEndingAt(std::max(latest, through), chartDays);
    // A line's colour follows its slot, not its position in the list, and starts over after the
    // eighth: slot 8 gets the colour of slot 0.
    const QList<QColor> colours{paletteTarget(this),        paletteViolet(this),  paletteScoreMid(this),
                                paletteScoreHigh(this),     paletteDanger(this),  paletteStar(this),
                                paletteTextSecondary(this), paletteScoreLow(this)};
    RankHistoryChartInputs inputs;
    for (const QString &day : days) {
        inputs.plot.dayLabels << QString::number(dayOfMonth(day));
        inputs.plot.dayTitles << dayAndMonthText(day);
    }
    const KeywordHistory &history = m_inputs.history->value();
    const bool allMarkets = m_inputs.host->isAllMarketsView();
    for (const ChartedRow &entry : m_charted) {
        RankHistorySeries series;
        // With all markets in view the same phrase can occur in several of them, so the market
        // code goes in front to tell the lines apart.
        series.label = allMarkets
            ? entry.row.keyword.marketCode.toUpper() + QStringLiteral(" · ") + entry.row.keyword.phrase
            : entry.row.keyword.phrase;
        series.colour = colours[entry.slot % colours.size()];
        const DayPlaces *found = history.placesOf(entry.row.keyword.uid);
        for (const QString &day : days) {
            // Ranks and presence are filled side by side, one item per day, so both match the day
            // labels in length. Present without a rank means an entry outside the ranking; not
            // present means no entry for that day.
            const std::optional<std::optional<int>> at = found ? found->on(day) : std::nullopt;
            series.ranks << (at ? *at : std::nullopt);
            series.present << at.has_value();
        }
        inputs.plot.series << series;
    }
    inputs.plot.maxRank = 50;
    const auto &texts = texts::currentTranslations().keywords().history();
    inputs.emptyTitle = texts.emptyChartTitle();
    inputs.emptyText = texts.emptyChartNote();
    inputs.legendHint = texts.undraw();
    QPointer<KeywordHistoryView> self(this);
    KeywordTableHost *host = m_inputs.host;
    // The index is a position in the plotted series, which were added in the order of m_charted,
    // so it serves for both lists. The bounds are checked because m_charted is emptied whenever
    // the view is rebuilt.
    inputs.onSeriesTap = [self, host](int index) {
        if (self && index >= 0 && index < int(self->m_charted.size()))
            host->selectRow(self->m_charted[std::size_t(index)].row);
    };
    inputs.onLegendTap = [self](int index) {
        if (self && index >= 0 && index < int(self->m_charted.size()))
            self->toggleCharted(self->m_charted[std::size_t(index)].row);
    };
    auto *body = new ChartModeBody(
        [self] {
            if (self)
                self->placePanes();
        },
        this);
    body->setObjectName(QStringLiteral("historyChartMode"));
    // The panes are plain children without a layout. Qt clips a child to its parent, which is what
    // lets the panel and the table be larger than the pane showing them.
    m_chartPane = new QWidget(body);
    m_chartPane->setObjectName(QStringLiteral("chartPane"));
    m_tablePane = new QWidget(body);
    m_tablePane->setObjectName(QStringLiteral("tablePane"));
    auto *panel = new QWidget(m_chartPane);
    m_chartPanel = panel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_chart = new RankHistoryChart(panel);
    m_chart->setInputs(std::move(inputs));
    column->addWidget(m_chart, 1);
    QWidget *chartButton = paneExpandButton(HistoryPane::chart);
    // The button becomes a direct child of the panel but not part of its column, so it floats over
    // the chart. placePanes depends on this parent when it looks the button up, and raising it
    // keeps it above the chart.
    chartButton->setParent(panel);
    chartButton->raise();
    // The slimmer table: a dot per row adds its line or takes it off.
    std::map<QString, QColor> colourOf;
    // Uses the same slot rule as the series above, so a row's dot has the colour of its line.
    for (const ChartedRow &entry : m_charted)
        colourOf[entry.row.keyword.uid] = colours[entry.slot % colours.size()];
    KeywordTableOptions options;
    // Measured once and captured by both callbacks and the total width, so the rank heading and
    // its cells cannot differ.
    const int rankWidth = keywordColumnWidth(this, texts::currentTranslations().keywords().columns().rank(), 62);
    options.extraHeaders = [self, rankWidth] {
        QList<QWidget *> cells;
        if (!self)
            return cells;
        const auto &texts = texts::currentTranslations();
        // This heading has an empty click function and is never marked as sorted, since the
        // charted dots are no sort column.
        auto *onChart = new SortableHeader(texts.keywords().history().onChart(), false, false, {}, true);
        onChart->setFixedWidth(pickDotWidth);
        cells << onChart;
        cells << keywordHeaderCell(*self->m_inputs.workspace, texts.keywords().columns().rank(), KeywordColumn::rank,
                                   {}, true, rankWidth);
        cells << self->periodHeader();
        auto *expandCell = new QWidget;
        expandCell->setFixedWidth(expandCellWidth);
        auto *line = new QHBoxLayout(expandCell);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch();
        line->addWidget(self->paneExpandButton(HistoryPane::table));
        cells << expandCell;
        return cells;
    };
    // The colour map is a local and is captured by copy, because the table may ask for cells long
    // after this function has ended. A change of the charted keywords rebuilds the table, which
    // brings a new map.
    options.cells = [self, colourOf, rankWidth](const KeywordRow &row) {
        QList<QWidget *> cells;
        if (!self)
            return cells;
        const auto found = colourOf.find(row.keyword.uid);
        // A keyword without a line passes no colour, which makes its dot hollow and its hint offer
        // to draw it.
        const std::optional<QColor> colour =
            found == colourOf.end() ? std::nullopt : std::optional<QColor>(found->second);
        auto *dotCell = new QWidget;
        dotCell->setFixedWidth(pickDotWidth);
        auto *line = new QHBoxLayout(dotCell);
        line->setContentsMargins(0, 0, 12, 0);
        line->addStretch();
        auto *dot = new ChartPickDot(colour, [self, row] {
            if (self)
                self->toggleCharted(row);
        });
        line->addWidget(dot);
        cells << dotCell;
        auto *rankCell = new QWidget;
        rankCell->setFixedWidth(rankWidth);
        auto *rankLine = new QHBoxLayout(rankCell);
        rankLine->setContentsMargins(0, 0, 8, 0);
        rankLine->addStretch();
        rankLine->addWidget(new RankBadge(row.rank(), std::nullopt, row.day().has_value(), 13.5));
        cells << rankCell;
        cells << self->periodCell(row);
        // A blank cell under the expand button. Without it the row would have one cell fewer than
        // the header and the columns would not line up.
        auto *expandRoom = new QWidget;
        expandRoom->setFixedWidth(expandCellWidth);
        cells << expandRoom;
        return cells;
    };
    // The sum of the four fixed columns in the order they are built: dot, rank, period and expand
    // button.
    options.extraWidth = pickDotWidth + rankWidth + periodColumnWidth() + expandCellWidth;
    m_table =
        new KeywordTableView(m_inputs.host, m_inputs.workspace->shownRows().copied(), std::move(options), m_tablePane);
    m_table->setObjectName(QStringLiteral("historyChartTable"));
    m_body = body;
    m_column->addWidget(body, 1);
    // The panes have no layout to size them, so they are placed once here instead of waiting for
    // the body's first resize.
    placePanes();
}

ChartPickDot::ChartPickDot(std::optional<QColor> colour, std::function<void()> click, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
    , m_click(std::move(click))
{
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("chartPick"));
    const auto &history = texts::currentTranslations().keywords().history();
    // The colour decides the wording as well as the look: a dot with a colour offers to take the
    // line off, one without offers to add it.
    new HoverHint(this, colour ? history.undraw() : history.draw());
}

void ChartPickDot::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ChartPickDot::mouseReleaseEvent(QMouseEvent *event)
{
    // The click can rebuild the table this dot stands in. The dot outlives the handler because
    // clearBody delays the deletion.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_click)
        m_click();
}

void ChartPickDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dot(4, 4, 14, 14);
    if (m_colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_colour);
    } else {
        painter.setPen(QPen(paletteMuted(this), 1.5));
        painter.setBrush(Qt::NoBrush);
    }
    // The ring is drawn 0.75 px further in, half its 1.5 px pen, so its outer edge reaches the
    // same 14 px as the filled dot and the mark does not change size when toggled.
    painter.drawEllipse(m_colour ? dot : dot.adjusted(0.75, 0.75, -0.75, -0.75));
}

} // namespace quorvel
