/*
 * Shows a keyword's history in one body area that is torn down and rebuilt on each change instead
 * of being patched in place. The constructor lays out the header and an empty body, subscribes to
 * the two shared values and ends with buildBody(). After that a new history, a changed failure
 * flag or a newly chosen metric leads back to buildBody(), which picks the note, the placeholder
 * or the chart from the values of that moment. The shared values are held as plain pointers, so
 * they must stay valid for as long as the block lives.
 */
#include "app/ui/keywords/keyword_history_block.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/marks/placeholders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

HistoryMetric startingHistoryMetric(const KeywordRow &row, bool forApp)
{
    // A row without a day is not "searched and unranked", so for an app it still starts on the
    // rank; only a row with a day and no rank turns to the volume.
    const bool searchedUnranked = row.day().has_value() && !row.rank();
    return !forApp || searchedUnranked ? HistoryMetric::volume : HistoryMetric::rank;
}

KeywordHistoryBlock::KeywordHistoryBlock(const KeywordRow &row, bool forApp, HistoryMetric metric,
                                         KeywordHistoryInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    // An idea has no place to draw, whatever it was asked to start on.
    , m_metric(!forApp && metric == HistoryMetric::rank ? startingHistoryMetric(row, forApp) : metric)
{
    const auto &texts = texts::currentTranslations();
    const auto &columns = texts.keywords().columns();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *title = new LineLabel(
        texts.keywords().views().history(), 13, 600, [](const QWidget *w) { return paletteText(w); }, this);
    title->setObjectName(QStringLiteral("historyTitle"));
    header->addWidget(title, 1);
    QList<SegmentOption> metrics;
    // The segment ids are the enum's integers, which the callback casts back; without an app there
    // is no rank segment, which is why m_metric must not be rank then.
    if (forApp)
        metrics << SegmentOption{int(HistoryMetric::rank), columns.rank(), std::nullopt};
    metrics << SegmentOption{int(HistoryMetric::volume), columns.volume(), std::nullopt}
            << SegmentOption{int(HistoryMetric::difficulty), columns.difficulty(), std::nullopt};
    m_choice = new SegmentedChoice(
        metrics, int(m_metric), [this](const QVariant &value) { setMetric(HistoryMetric(value.toInt())); }, true, this);
    m_choice->setObjectName(QStringLiteral("metricChoice"));
    header->addWidget(m_choice);
    header->addSpacing(4);
    m_expand = new SquareIconButton(AppIcon::resizeRight, texts.keywords().history().expandChart(), {}, 26,
                                    std::nullopt, this);
    m_expand->setObjectName(QStringLiteral("expandHistory"));
    header->addWidget(m_expand);
    column->addLayout(header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("historyBody"));
    auto *box = new QVBoxLayout(m_body);
    box->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);

    if (m_inputs.history)
        m_watches << watchSharedValue(*m_inputs.history, this,
                                      [this](const std::optional<std::vector<HistoryPoint>> &) { buildBody(); });
    if (m_inputs.failed)
        m_watches << watchSharedValue(*m_inputs.failed, this, [this](bool) { buildBody(); });
    buildBody();
}

void KeywordHistoryBlock::setMetric(HistoryMetric metric)
{
    if (metric == m_metric)
        return;
    // Stored before setCurrent(), so that if the control reports the new value back, the check
    // above ends that second call.
    m_metric = metric;
    m_choice->setCurrent(int(metric));
    if (m_inputs.metricChosen)
        m_inputs.metricChosen(metric);
    buildBody();
}

void KeywordHistoryBlock::buildBody()
{
    QLayout *box = m_body->layout();
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden at once; otherwise it
            // would stay visible over its successor. Deleting the layout item does not delete the
            // widget.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_chart = nullptr;
    const bool failed = m_inputs.failed && m_inputs.failed->value();
    // Without a history source the block behaves as if still loading.
    const auto &points = m_inputs.history ? m_inputs.history->value() : std::nullopt;
    // Open in full only with a history to show.
    const auto openHistory = m_inputs.openHistory;
    // The action keeps the metric by value, so it has to be set again on each rebuild to open what
    // is now chosen.
    const HistoryMetric metric = m_metric;
    m_expand->setAction(points && !points->empty() ? std::function<void()>([openHistory, metric] {
        if (openHistory)
            openHistory(metric);
    })
                                                   : std::function<void()>());
    // The failure is tested first, so its note wins over a loaded history.
    if (failed) {
        auto *text = new QLabel(texts::currentTranslations().keywords().detail().historyFailed(), m_body);
        text->setObjectName(QStringLiteral("historyFailed"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        QFont font = text->font();
        font.setPixelSize(12);
        text->setFont(font);
        followTextColour(text, paletteMuted);
        box->addWidget(text);
        return;
    }
    if (!points) {
        auto *placeholder = new SkeletonBar(0, HistorySparkline::sheetHeight, m_body);
        placeholder->setObjectName(QStringLiteral("historyPlaceholder"));
        placeholder->setMinimumWidth(0);
        placeholder->setMaximumWidth(QWIDGETSIZE_MAX);
        placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        box->addWidget(placeholder);
        box->addWidget(new SkeletonBar(120, 10, m_body));
        return;
    }
    // A loaded but empty history also gets a chart, not the placeholder.
    m_chart = new HistorySparkline(*points, m_metric, false, m_body);
    m_chart->setObjectName(QStringLiteral("historyChart"));
    box->addWidget(m_chart);
}

} // namespace quorvel
