#pragma once
// The detail panel's history of the selected keyword: a title, the choice of the number
// drawn (the app's place, the volume or the difficulty), a button that opens the history
// in full, and the chart of the loaded days, a placeholder while they load, or a note
// when they could not be read.
#include "app/core/util/reactive_value.h"
#include "app/keywords/numbers/keyword_row.h"
#include "app/ui/keywords/history_sparkline.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class SegmentedChoice;
class SquareIconButton;

struct KeywordHistoryInputs
{
    // The selected row's day-by-day numbers (none until loaded) and whether loading failed
    // while none was shown.
    ReactiveValue<std::optional<std::vector<HistoryPoint>>> *history = nullptr;
    ReactiveValue<bool> *failed = nullptr;
    // Opens the history in full in the metric chosen.
    std::function<void(HistoryMetric)> openHistory;
    // Told of the user's choice, so a refreshed row can start on it again.
    std::function<void(HistoryMetric)> metricChosen;
};

// The metric a block starts on: the volume for an idea or a phrase searched and not
// ranked, else the app's place.
HistoryMetric startingHistoryMetric(const KeywordRow &row, bool forApp);

class KeywordHistoryBlock : public QWidget
{
    Q_OBJECT
public:
    // `forApp`: the open item is an app, so its place is one of the metrics.
    KeywordHistoryBlock(const KeywordRow &row, bool forApp, HistoryMetric metric, KeywordHistoryInputs inputs,
                        QWidget *parent = nullptr);

    HistoryMetric metric() const { return m_metric; }
    void setMetric(HistoryMetric metric);
    // The chart, or null while a placeholder or the failure's note shows.
    HistorySparkline *chart() const { return m_chart; }
    SquareIconButton *expandButton() const { return m_expand; }
    SegmentedChoice *metricChoice() const { return m_choice; }

private:
    void buildBody();

    KeywordHistoryInputs m_inputs;
    HistoryMetric m_metric;
    SegmentedChoice *m_choice = nullptr;
    SquareIconButton *m_expand = nullptr;
    QWidget *m_body = nullptr;
    HistorySparkline *m_chart = nullptr;
    QList<Subscription> m_watches;
};

} // namespace quorvel
