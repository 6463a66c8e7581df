#pragma once
// The body of the phrase history dialog: a choice of the number (rank, volume,
// difficulty; no rank for an idea) over the large history chart of one keyword. Each load
// carries a generation; a result of an older load, or one for a closed panel, is dropped.
#include "app/ui/keywords/history_sparkline.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quorvel {

class SegmentedChoice;

// The numbers offered, in order: rank only when offered.
QList<HistoryMetric> offeredMetrics(bool rankOffered);
QString metricLabel(HistoryMetric metric);
// The metric a dialog opens on: the given one, else volume for an idea and rank otherwise.
HistoryMetric initialHistoryMetric(std::optional<HistoryMetric> given, bool idea);

class PhraseHistoryPanel : public QWidget
{
    Q_OBJECT
public:
    // Gives the keyword's points, or none when they could not be read.
    using Load = std::function<QCoro::Task<std::optional<std::vector<HistoryPoint>>>()>;

    PhraseHistoryPanel(bool idea, std::optional<HistoryMetric> metric, Load load, QWidget *parent = nullptr);

    HistoryMetric metric() const { return m_metric; }
    void setMetric(HistoryMetric metric);
    SegmentedChoice *choice() const { return m_choice; }
    // The chart shown, null while loading or after a failure.
    HistorySparkline *sparkline() const { return m_sparkline; }
    bool hasFailed() const { return m_failed; }
    std::optional<std::vector<HistoryPoint>> points() const { return m_points; }
    // Loads again (the keyword's row changed).
    void reload();

private:
    QCoro::Task<> runLoad(int generation);
    void showContent();

    bool m_idea;
    HistoryMetric m_metric;
    Load m_load;
    SegmentedChoice *m_choice;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    HistorySparkline *m_sparkline = nullptr;
    std::optional<std::vector<HistoryPoint>> m_points;
    bool m_failed = false;
    int m_generation = 0;
};

} // namespace quorvel
