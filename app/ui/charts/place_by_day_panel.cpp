/*
 * Draws the selected chart's places day by day, with a picker for the chart above and the names or
 * markets that never appeared in it below. Changed values and palette changes go through
 * scheduleRefresh() to refresh(), which sets the lead text, then rebuilds the title row, the
 * plot's inputs and the never row from the controller's present values. Choosing in the picker
 * only tells the controller; the panel changes when the controller's values do. The free functions
 * turn the day series and the chart groups into what the plot and the picker show.
 */
#include "app/ui/charts/place_by_day_panel.h"

#include "app/keywords/charts/chart_labels.h"
#include "app/keywords/charts/charts_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/charts/chart_market_chip.h"
#include "app/ui/charts/chart_series_colours.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/queued_once.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/wrap_layout.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/plots/rank_history_chart.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int neverIndent = 40;
// The widest a single name may get, in pixels, before it is cut.
constexpr int neverNameWidth = 240;

// Names are shown as written, since plain text keeps markup in them from being read as such.
// Adding 0.5 before the cut to int rounds the size: 11.5 becomes 12 and 12 stays 12.
QLabel *plainLabel(const QString &text, double pixels, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(int(pixels + 0.5));
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The info icon of the title row; its hint says how to read the chart.
class DayChartInfo : public QWidget
{
public:
    DayChartInfo(const QString &text, QWidget *parent) : QWidget(parent)
    {
        new HoverHint(this, text);
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, AppIcon::info, QRectF(rect()), paletteMuted(this));
    }
};

// Menu entries carry a plain string, so the group is packed as category, bar and kind name.
// groupOfValue() must be able to undo it.
QString groupValue(const ChartGroupKey &group)
{
    return group.category + QLatin1Char('|') + enumName(group.kind);
}

std::optional<ChartGroupKey> groupOfValue(const QString &value)
{
    // The last bar is the divider, so a category that has a bar of its own survives: "a|b|kind"
    // gives the category "a|b". A text without a bar or with an unknown kind gives no group, and
    // the picker then does nothing.
    const qsizetype bar = value.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    const auto kind = tryEnumFromName<EChartKind>(value.mid(bar + 1));
    if (!kind)
        return std::nullopt;
    return ChartGroupKey{value.left(bar), *kind};
}

} // namespace

// The lowest place of all lines picks the smallest step that holds it: 37 gives 50 and exactly 10
// gives 10. With no place at all the start value of 1 leads to 10, and anything beyond 200 stays
// at 200.
int dayChartScaleEnd(const std::vector<ChartDayLine> &lines)
{
    int largest = 1;
    for (const ChartDayLine &line : lines)
        for (const auto &place : line.places)
            if (place)
                largest = std::max(largest, *place);
    for (int end : {10, 25, 50, 100, 200})
        if (end >= largest)
            return end;
    return 200;
}

RankHistoryInputs dayChartInputs(const ChartDaySeries &series, const Palette &palette)
{
    RankHistoryInputs inputs;
    for (const QString &day : series.days) {
        bool read = false;
        // Takes what follows the first eight characters, so "2030-05-07" gives 7 without the
        // leading zero. A day that does not parse is labelled 0, which keeps one label for each
        // day.
        const int dayOfMonth = day.mid(8).toInt(&read);
        inputs.dayLabels.append(QString::number(read ? dayOfMonth : 0));
        inputs.dayTitles.append(dayAndMonthText(day));
    }
    for (const ChartDayLine &line : series.lines) {
        RankHistorySeries drawn;
        drawn.label = line.label;
        drawn.colour = chartSeriesColour(palette, line.colourIndex);
        // Ranks and read flags run side by side, one entry for each day. The flag tells a day on
        // which the chart was read without finding a place from a day without a reading; an empty
        // rank alone would look the same for both.
        drawn.ranks = QList<std::optional<int>>(line.places.begin(), line.places.end());
        drawn.present = QList<bool>(line.read.begin(), line.read.end());
        inputs.series.append(std::move(drawn));
    }
    // One scale for all lines, so that they can be compared.
    inputs.maxRank = dayChartScaleEnd(series.lines);
    inputs.unrankedText = texts::currentTranslations().charts().out();
    return inputs;
}

QString chartGroupLabel(EStore store, const ChartGroupKey &group)
{
    const auto &translations = texts::currentTranslations();
    return chartCategoryLabel(store, group.category, translations) + QStringLiteral(" · ") +
        chartKindLabel(group.kind, translations);
}

QString chartPickerEntryText(EStore store, const ChartRowGroup &group, bool severalMarkets)
{
    const ChartStanding *best = nullptr;
    // Rows without a place are passed over, and only a strictly better one replaces the best, so a
    // tie goes to the earlier row. Places 12, none, 4 and 4 give #4 with the flag of the first 4;
    // if no row has a place the entry says that the app is out.
    for (const ChartStanding &row : group.second)
        if (row.place && (!best || *row.place < *best->place))
            best = &row;
    QString place;
    if (!best) {
        place = texts::currentTranslations().charts().out();
    } else {
        place = QStringLiteral("#%1").arg(*best->place);
        const QString flag = severalMarkets ? marketFlag(best->ref.marketCode) : QString();
        if (!flag.isEmpty())
            place += QLatin1Char(' ') + flag;
    }
    return chartGroupLabel(store, group.first) + QStringLiteral("   ") + place;
}

// Explains why the chart has no line and, if the controller knows a better chart, offers to switch
// to it. The message is a snapshot: it reads the controller once, and refresh() makes a new one
// when the values change.
NoLineMessage::NoLineMessage(ChartsController &controller, bool severalMarkets, bool competitorNever, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dayChartNoLine"));
    const auto &days = texts::currentTranslations().charts().days();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(8);
    // Several markets come first: the text about competitors is used only when a single market is
    // shown.
    const QString title = severalMarkets ? days.nobodyCountries()
        : competitorNever                ? days.nobodyRivals()
                                         : days.nobodyApp();
    m_title = plainLabel(title, 13, QFont::DemiBold, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    setTextColour(m_title, paletteText(this));
    column->addWidget(m_title);
    const std::optional<OtherChartStanding> other = controller.bestOtherChart();
    const auto &app = controller.workspace().openApp.value();
    // Without another chart, or without an open app whose store could name it, there is nothing to
    // switch to, so m_show stays null.
    if (!other || !app) {
        m_detail = plainLabel(days.nowhere(), 12, QFont::Normal, this);
        setTextColour(m_detail, paletteMuted(this));
    } else {
        const QString chart = chartGroupLabel(app->store, chartGroupKeyOf(other->chart));
        const QString market =
            marketFlag(other->chart.marketCode) + QLatin1Char(' ') + marketShortText(other->chart.marketCode);
        QString text;
        if (other->inTopNow)
            text = severalMarkets ? days.elsewhereNowIn({chart, QString::number(other->place), market})
                                  : days.elsewhereNow({chart, QString::number(other->place)});
        else
            text = severalMarkets ? days.elsewhereWasIn({chart, QString::number(other->place), market})
                                  : days.elsewhereWas({chart, QString::number(other->place)});
        m_detail = plainLabel(text, 12, QFont::Normal, this);
        setTextColour(m_detail, paletteTextSecondary(this));
        // Copied for the button's callback, which runs long after the local standing is gone. The
        // controller is captured by reference and must outlive the button.
        const ChartRef target = other->chart;
        m_show = new PillButton(
            texts::currentTranslations().common().show(), [&controller, target] { controller.selectChart(target); },
            PillButtonOptions{.padding = QMarginsF(8, 3, 8, 3)}, this);
        m_show->setObjectName(QStringLiteral("dayChartShowOther"));
    }
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    auto *wrap = new QWidget(this);
    // The button stands beside the sentence while there is room and drops below it when there is
    // not.
    auto *flow = new WrapLayout(10, 6, wrap);
    flow->setCentred(true);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(m_detail);
    if (m_show)
        flow->addWidget(m_show);
    column->addWidget(wrap);
}

QString NoLineMessage::title() const
{
    return m_title->text();
}

QString NoLineMessage::detail() const
{
    return m_detail->text();
}

PlaceByDayPanel::PlaceByDayPanel(ChartsController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("placeByDayPanel"));
    const auto &days = texts::currentTranslations().charts().days();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(18, 16, 18, 14);
    m_column->setSpacing(0);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(0);
    auto *title = plainLabel(days.title(), 14, QFont::DemiBold, this);
    m_titleRow->addWidget(title);
    m_titleRow->addSpacing(6);
    m_titleRow->addWidget(new DayChartInfo(days.hint(), this));
    m_titleRow->addSpacing(12);
    m_titleRow->addStretch(1);
    m_column->addLayout(m_titleRow);
    m_column->addSpacing(6);
    m_lead = plainLabel(QString(), 12, QFont::Normal, this);
    m_lead->setObjectName(QStringLiteral("dayChartLead"));
    m_lead->setWordWrap(true);
    m_column->addWidget(m_lead);
    m_column->addSpacing(12);
    m_chart = new RankHistoryChart(this);
    m_chart->setObjectName(QStringLiteral("dayChart"));
    m_chart->setFixedHeight(chartHeight);
    m_column->addWidget(m_chart);

    WorkspaceController &workspace = controller.workspace();
    // The rows feed the picker's places, and the all markets switch decides the lead text and
    // whether a market label is shown, so both are followed along with the series itself.
    for (SharedValueBase *value : QList<SharedValueBase *>{&controller.daySeries, &controller.selectedChart,
                                                           &controller.rows, &workspace.openApp, &workspace.allMarkets})
        connect(value, &SharedValueBase::changed, this, [this] { scheduleRefresh(); });
    refresh();
}

void PlaceByDayPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours are written into the labels and the plot's inputs during refresh(), so a new
    // palette shows only after another one.
    if (event->type() == QEvent::PaletteChange)
        scheduleRefresh();
}

void PlaceByDayPanel::scheduleRefresh()
{
    runOnceQueued(this, m_refreshScheduled, [this] { refresh(); });
}

// Empty both when nothing is listed and when markets are shown, since those are chips and not
// text.
QString PlaceByDayPanel::neverText() const
{
    return m_neverLabel ? m_neverLabel->text() : QString();
}

void PlaceByDayPanel::refresh()
{
    const auto &days = texts::currentTranslations().charts().days();
    const bool several = m_controller.showsSeveralMarkets();
    m_lead->setText(several ? days.leadCountries() : days.leadRivals());
    setTextColour(m_lead, paletteMuted(this));
    refreshTitleRow();

    const ChartDaySeries &series = m_controller.daySeries.value();
    // One competitor in the never list is enough to choose the title about competitors in
    // NoLineMessage.
    const bool competitorNever = std::any_of(series.never.begin(), series.never.end(),
                                             [](const NeverInChart &entry) { return entry.competitor; });
    RankHistoryChartInputs inputs;
    inputs.plot = dayChartInputs(series, paletteOf(this));
    inputs.emptyTitle = days.emptyTitle();
    inputs.emptyText = days.emptyNote();
    // The message stands in only if a chart is selected and days were read but nobody had a line.
    // With no days there is no reading to explain, and the plot's general empty texts serve
    // instead.
    if (m_controller.selectedChart.value() && !series.days.isEmpty() && series.lines.empty()) {
        m_noLine = new NoLineMessage(m_controller, several, competitorNever);
        inputs.emptyOverlay = m_noLine;
    } else {
        // The accessor must not keep pointing at the message of an earlier refresh.
        m_noLine = nullptr;
    }
    m_chart->setInputs(std::move(inputs));
    refreshNever();
}

void PlaceByDayPanel::refreshTitleRow()
{
    // The picker and the market label sit after the title, the info icon and a gap.
    constexpr int fixedItems = 4;
    // The count has to match what the constructor puts in front: title, gap, icon, gap. Everything
    // from the fifth item on goes, including the stretch the constructor added, which is why one
    // is added again at the end. Taking an item out does not delete its widget, which still
    // belongs to the panel and is deleted separately; gaps and stretches have no widget.
    while (m_titleRow->count() > fixedItems) {
        QLayoutItem *item = m_titleRow->takeAt(fixedItems);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_picker = nullptr;
    m_market = nullptr;
    const auto &app = m_controller.workspace().openApp.value();
    const std::optional<ChartRef> &chart = m_controller.selectedChart.value();
    // Without an app or a selected chart the row keeps only its title and icon.
    if (app && chart) {
        const bool several = m_controller.showsSeveralMarkets();
        const ChartGroupKey selected = chartGroupKeyOf(*chart);
        QList<MenuEntry> entries;
        std::optional<QString> previousCategory;
        for (const ChartRowGroup &group : chartGroupsOfRows(*app, m_controller.rows.value())) {
            MenuEntry entry;
            entry.text = chartPickerEntryText(app->store, group, several);
            entry.value = groupValue(group.first);
            entry.tick = group.first == selected;
            // A divider goes wherever the category changes, but not above the first entry:
            // categories A, A, B get one before B. This relies on the groups arriving sorted by
            // category.
            entry.dividerBefore = previousCategory && *previousCategory != group.first.category;
            previousCategory = group.first.category;
            entries.append(entry);
        }
        m_picker = new DropdownPill(
            chartGroupLabel(app->store, selected), groupValue(selected), entries,
            [this](const QVariant &value) {
                if (const auto group = groupOfValue(value.toString()))
                    m_controller.selectChartByKind(*group);
            },
            texts::currentTranslations().charts().days().chartHint(), 360, this);
        m_picker->setObjectName(QStringLiteral("dayChartPicker"));
        m_titleRow->addWidget(m_picker);
        // With several markets a single label would be wrong, and the flags in the picker's
        // entries name the market of the best place instead.
        if (!several) {
            m_titleRow->addSpacing(12);
            m_market = new MarketLabel(chart->marketCode, this);
            m_titleRow->addWidget(m_market);
        }
    }
    m_titleRow->addStretch(1);
}

// Replaces the row under the plot. It is made anew each time because its two forms, market chips
// and a line of names, share no widgets.
void PlaceByDayPanel::refreshNever()
{
    if (m_never) {
        m_column->removeWidget(m_never);
        m_never->deleteLater();
    }
    m_never = nullptr;
    m_neverLabel = nullptr;
    const std::vector<NeverInChart> &never = m_controller.daySeries.value().never;
    if (never.empty())
        return;
    const QString heading = texts::currentTranslations().charts().days().never();
    m_never = new QWidget(this);
    m_never->setObjectName(QStringLiteral("dayChartNever"));
    // One entry with a market code turns the whole row into chips, and entries without a code are
    // then left out.
    const bool markets =
        std::any_of(never.begin(), never.end(), [](const NeverInChart &entry) { return entry.marketCode.has_value(); });
    if (markets) {
        auto *row = new QHBoxLayout(m_never);
        row->setContentsMargins(neverIndent, 8, 0, 0);
        row->setSpacing(8);
        auto *label = plainLabel(heading, 12, QFont::Normal, m_never);
        label->setContentsMargins(0, 1, 0, 0);
        setTextColour(label, paletteMuted(this));
        row->addWidget(label, 0, Qt::AlignTop);
        auto *chips = new QWidget(m_never);
        auto *flow = new WrapLayout(6, 4, chips);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const NeverInChart &entry : never)
            if (entry.marketCode)
                flow->addWidget(new ChartMarketChip(*entry.marketCode, chips));
        row->addWidget(chips, 1);
    } else {
        auto *row = new QHBoxLayout(m_never);
        row->setContentsMargins(neverIndent, 8, 0, 0);
        m_neverLabel = plainLabel(QString(), 12, QFont::Normal, m_never);
        // A name of any length is cut, so that one word never widens the panel.
        const QFontMetrics metrics(m_neverLabel->font());
        // Two lists from the same entries: the cut names for the label and the full ones for its
        // hint. The cut uses the label's own font, so the metrics are taken after plainLabel() has
        // set its size.
        QStringList labels;
        QStringList whole;
        for (const NeverInChart &entry : never) {
            labels.append(metrics.elidedText(entry.label, Qt::ElideRight, neverNameWidth));
            whole.append(entry.label);
        }
        const QString joined = whole.join(QStringLiteral(", "));
        m_neverLabel->setText(heading + QLatin1Char(' ') + labels.join(QStringLiteral(", ")));
        // Lets the layout make the label narrower than its longest word, which would otherwise
        // hold the panel open.
        m_neverLabel->setMinimumWidth(1);
        m_neverLabel->setWordWrap(true);
        // Four lines at most: the hint holds the whole list.
        m_neverLabel->setMaximumHeight(QFontMetrics(m_neverLabel->font()).lineSpacing() * 4);
        new HoverHint(m_neverLabel, joined);
        setTextColour(m_neverLabel, paletteMuted(this));
        row->addWidget(m_neverLabel);
    }
    m_column->addWidget(m_never);
}

} // namespace quorvel
