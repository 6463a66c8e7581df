/*
 * Loads the points of one keyword and shows them as a chart of the chosen number. The state is
 * m_points, m_failed and m_metric; showContent() builds the single widget under the choice from it
 * and is called again after each change. Picking another number redraws the points already loaded,
 * while reload() fetches them anew.
 */
#include "app/ui/keywords/phrase_history_panel.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

QList<HistoryMetric> offeredMetrics(bool rankOffered)
{
    if (rankOffered)
        return {HistoryMetric::rank, HistoryMetric::volume, HistoryMetric::difficulty};
    return {HistoryMetric::volume, HistoryMetric::difficulty};
}

QString metricLabel(HistoryMetric metric)
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    switch (metric) {
    case HistoryMetric::rank:
        return columns.rank();
    case HistoryMetric::volume:
        return columns.volume();
    case HistoryMetric::difficulty:
        return columns.difficulty();
    }
    return {};
}

// A rank given for an idea falls back instead of failing: rank with idea gives volume, difficulty
// with idea stays difficulty, and nothing given without idea gives rank.
HistoryMetric initialHistoryMetric(std::optional<HistoryMetric> given, bool idea)
{
    // An idea has no place in the store: its rank is never offered.
    if (given && !(idea && *given == HistoryMetric::rank))
        return *given;
    return idea ? HistoryMetric::volume : HistoryMetric::rank;
}

PhraseHistoryPanel::PhraseHistoryPanel(bool idea, std::optional<HistoryMetric> metric, Load load, QWidget *parent)
    : QWidget(parent)
    , m_idea(idea)
    , m_metric(initialHistoryMetric(metric, idea))
    , m_load(std::move(load))
{
    QList<SegmentOption> options;
    for (const HistoryMetric offered : offeredMetrics(!idea))
        options.append({QVariant::fromValue(int(offered)), metricLabel(offered), std::nullopt});
    m_choice = new SegmentedChoice(
        options, QVariant::fromValue(int(m_metric)),
        [this](const QVariant &value) { setMetric(HistoryMetric(value.toInt())); }, false, this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    m_column->addWidget(m_choice, 0, Qt::AlignLeft);
    // Puts the empty placeholder in the column first, so the panel has its content while the load
    // runs.
    showContent();
    reload();
}

void PhraseHistoryPanel::setMetric(HistoryMetric metric)
{
    if (m_idea && metric == HistoryMetric::rank)
        return;
    m_metric = metric;
    m_choice->setCurrent(QVariant::fromValue(int(metric)));
    showContent();
}

// Raising the generation makes loads still under way stale: if load 1 is running when load 2
// starts, the result of 1 no longer matches and is dropped. What is shown stays until the new
// result arrives.
void PhraseHistoryPanel::reload()
{
    runLoad(++m_generation);
}

QCoro::Task<> PhraseHistoryPanel::runLoad(int generation)
{
    // The panel may be destroyed during the wait. The pointer has to be tested before
    // m_generation, because reading a member of a destroyed panel would be invalid.
    QPointer<PhraseHistoryPanel> self = this;
    std::optional<std::vector<HistoryPoint>> loaded;
    try {
        loaded = co_await m_load();
    } catch (...) {
        // An exception counts the same as a load that gave no points.
        loaded.reset();
    }
    if (!self || generation != m_generation)
        co_return;
    if (loaded) {
        m_points = std::move(loaded);
        m_failed = false;
    } else if (!m_points) {
        m_failed = true; // a later failure keeps the points already shown
    }
    showContent();
}

void PhraseHistoryPanel::showContent()
{
    // Deleting the widget also takes it out of the layout. m_sparkline is cleared too, as it may
    // point to the same widget.
    delete m_content;
    m_content = nullptr;
    m_sparkline = nullptr;
    // m_failed is set only while there are no points and cleared by a success, so this test never
    // hides a loaded chart.
    if (m_failed) {
        auto *message = new QLabel(texts::currentTranslations().sheet().pastFailed(), this);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        followTextColour(message, paletteMuted);
        m_content = message;
    } else if (m_points) {
        m_content = m_sparkline = new HistorySparkline(*m_points, m_metric, true, this);
    } else {
        m_content = new QWidget(this); // the place the chart takes once loaded
    }
    m_column->addWidget(m_content, 1);
}

} // namespace quorvel
