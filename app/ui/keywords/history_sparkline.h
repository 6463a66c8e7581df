#pragma once
// The small history chart of one number of a keyword: the line over its scanned days with
// a caption of the first and last day, or a message when there is nothing to draw.
#include "app/ui/core/count_texts.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

namespace quorvel {

class LineChart;

enum class HistoryMetric { rank, volume, difficulty };

// One scanned day of a keyword.
struct HistoryPoint
{
    QString day; // year-month-day
    std::optional<double> rank;
    std::optional<double> volume;
    std::optional<double> difficulty;
    bool operator==(const HistoryPoint &) const = default;
};

class HistorySparkline : public QWidget
{
    Q_OBJECT
public:
    static constexpr int sheetHeight = 120;
    static constexpr int captionGap = 4;

    // `expanded`: the large view, where the chart takes the height left above the caption.
    HistorySparkline(std::vector<HistoryPoint> points, HistoryMetric metric, bool expanded, QWidget *parent = nullptr);

    // The chart, or null when a message shows in its place.
    LineChart *chart() const { return m_chart; }
    // The message or the caption shown, empty when there is none.
    QString message() const;
    QString caption() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    std::vector<HistoryPoint> m_points;
    HistoryMetric m_metric;
    bool m_expanded;
    LineChart *m_chart = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace quorvel
