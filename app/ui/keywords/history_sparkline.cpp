/*
 * Builds a keyword's history chart once, in the constructor: the scanned points become optional
 * values of the chosen metric, then the inputs of a LineChart with a caption under it. With no
 * points, or none holding a value of the metric, a muted label takes the chart's place and the
 * build ends early, so the chart and the caption stay null. In the large view a later resize hands
 * the chart its new height. New points need a new widget, as nothing here builds a second time.
 */
#include "app/ui/keywords/history_sparkline.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/plots/line_chart.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// A day scanned without this number gives nullopt, which is kept in the series rather than
// dropped, so that values, day titles and point labels share one index.
std::optional<double> valueOf(const HistoryPoint &point, HistoryMetric metric)
{
    switch (metric) {
    case HistoryMetric::rank:
        return point.rank;
    case HistoryMetric::volume:
        return point.volume;
    case HistoryMetric::difficulty:
        return point.difficulty;
    }
    return std::nullopt;
}

// The digits after the second "-", 0 when unreadable.
QString dayOfMonth(const QString &day)
{
    // A third part "07" becomes "7", as the number drops its leading zero; "xx", or a text of two
    // parts, becomes "0".
    const QStringList parts = day.split('-');
    bool ok = false;
    const int value = parts.size() >= 3 ? parts[2].toInt(&ok) : 0;
    return QString::number(ok ? value : 0);
}

QLabel *mutedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    followTextColour(label, paletteMuted);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    return label;
}

} // namespace

HistorySparkline::HistorySparkline(std::vector<HistoryPoint> points, HistoryMetric metric, bool expanded,
                                   QWidget *parent)
    : QWidget(parent)
    , m_points(std::move(points))
    , m_metric(metric)
    , m_expanded(expanded)
{
    build();
}

QString HistorySparkline::message() const
{
    return m_message ? m_message->text() : QString();
}

QString HistorySparkline::caption() const
{
    return m_caption ? m_caption->text() : QString();
}

void HistorySparkline::build()
{
    const auto &texts = texts::currentTranslations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(captionGap);

    if (m_points.empty()) {
        m_message = mutedLabel(texts.sheet().noScans(), this);
        if (m_expanded)
            m_message->setAlignment(Qt::AlignCenter);
        column->addWidget(m_message);
        return;
    }

    SeriesValues values;
    bool anyValue = false;
    for (const HistoryPoint &point : m_points) {
        values.append(valueOf(point, m_metric));
        anyValue = anyValue || values.back().has_value();
    }
    // There are scanned days, but none holds this metric. A missing rank has its own message,
    // apart from a missing volume or difficulty.
    if (!anyValue) {
        m_message = mutedLabel(
            m_metric == HistoryMetric::rank ? texts.sheet().noPlace() : texts.hints().nothingToJudge(), this);
        if (m_expanded)
            m_message->setAlignment(Qt::AlignCenter);
        column->addWidget(m_message);
        return;
    }

    const bool isRank = m_metric == HistoryMetric::rank;
    LineChartInputs inputs;
    inputs.values = values;
    // A smaller rank is the better one, so its line is drawn upside down.
    inputs.inverted = isRank;
    inputs.colour = isRank                  ? paletteScoreHigh(this)
        : m_metric == HistoryMetric::volume ? verdictColour(this, EStance::target)
                                            : paletteScoreMid(this);
    for (const HistoryPoint &point : m_points)
        inputs.dayTitles.append(dayAndMonthText(point.day));
    const auto &columns = texts.keywords().columns();
    inputs.seriesName = isRank              ? columns.rank()
        : m_metric == HistoryMetric::volume ? columns.volume()
                                            : columns.difficulty();
    inputs.missingText = isRank ? texts.keywords().history().out() : QStringLiteral("–");
    // The flag is captured by value because the chart keeps the formatter after this method ends.
    // A rank of 4.0 reads "#4", a volume of 4.0 reads "4".
    inputs.formatValue = [isRank](double value) {
        const QString number = QString::number(std::llround(value));
        return isRank ? '#' + number : number;
    };
    if (m_expanded) {
        QStringList ticks;
        for (const HistoryPoint &point : m_points)
            ticks.append(dayOfMonth(point.day));
        inputs.pointLabels = ticks;
    }
    // The large view has no laid-out height while the constructor runs, so this is a first value,
    // held at 1 or more, until resizeEvent sets the real one.
    inputs.height = m_expanded ? std::max(1, height() - 20) : sheetHeight;
    m_chart = new LineChart(this);
    m_chart->setInputs(inputs);
    column->addWidget(m_chart, m_expanded ? 1 : 0);

    const QString caption = m_points.size() == 1 ? m_points.front().day + QStringLiteral(" · ") + texts.sheet().oneDay()
                                                 : m_points.front().day + QStringLiteral(" — ") + m_points.back().day;
    m_caption = mutedLabel(caption, this);
    column->addWidget(m_caption);
}

void HistorySparkline::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_expanded || !m_chart)
        return;
    // The large view: the chart takes the height left above the caption.
    LineChartInputs inputs = m_chart->inputs();
    // A height of 300 with a caption of 16 leaves 300 - 4 - 16 = 280. A very low widget still
    // gives 1, never zero or less.
    const double left = std::max(1, height() - captionGap - (m_caption ? m_caption->sizeHint().height() : 0));
    // A resize of the width alone leaves the height equal, and the chart is not given its inputs
    // again.
    if (inputs.height != left) {
        inputs.height = left;
        m_chart->setInputs(inputs);
    }
}

} // namespace quorvel
