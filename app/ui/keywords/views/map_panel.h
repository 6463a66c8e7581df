#pragma once
// The map view of the keywords tab: around the keyword map, a header with the counts, the
// merge toggle of the all-markets view, the zoom controls and the help, and under it the
// legend of the verdict colours, whose chips filter the keyword table by verdict. A tap on
// a point selects its row (again: clears it), on a merged point opens it into its markets,
// on a cluster opens a menu to pick one. Resting the pointer on a keyword's point reads
// that keyword's history once, after a short wait, and shows its earlier places as a trail.
#include "app/core/util/reactive_value.h"
#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/map/keyword_map_model.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/plots/keyword_map.h"
#include "app/ui/plots/map_viewport.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class ClockWait;
class KeywordTableHost;
class KeywordWorkspace;
class NoticeService;

struct KeywordMapPanelInputs
{
    KeywordTableHost *host = nullptr;
    KeywordWorkspace *workspace = nullptr;
    std::function<VerdictRules()> rules;
    // The market whose bar the all-markets map draws; the first of the app's when none.
    std::function<QString()> currentMarket;
    // Reads a row's day-by-day history for its trail (throws when it cannot); none: no trails.
    std::function<QCoro::Task<std::vector<KeywordHistoryDay>>(KeywordRow)> readHistory;
    // The selected row's history once read: its trail needs no read of its own.
    const ReactiveValue<std::optional<std::vector<KeywordHistoryDay>>> *selectedHistory = nullptr;
    NoticeService *notices = nullptr;
};

// The model's points as the plot draws them, in the model's order.
KeywordMapPlot keywordMapPlotOf(const KeywordMapModel &model, const QWidget *look);

class KeywordMapPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds hoverWait{300};

    explicit KeywordMapPanel(KeywordMapPanelInputs inputs, QWidget *parent = nullptr);
    ~KeywordMapPanel() override;

    // The rows, the filter or the selection changed: the model is built again.
    void refresh();

    const KeywordMapModel &model() const { return m_model; }
    MapViewport &viewport() { return m_viewport; }
    KeywordMap *map() const { return m_map; }
    SquareIconButton *zoomInButton() const { return m_zoomIn; }
    SquareIconButton *zoomOutButton() const { return m_zoomOut; }
    PillButton *zoomPercentButton() const { return m_zoomPercent; }
    SquareIconButton *mergeToggle() const { return m_merge; }
    QList<PillButton *> legendChips() const { return m_chips; }
    QWidget *emptyState() const { return m_empty; }
    const QSet<QString> &expandedPhrases() const { return m_expanded; }
    // The keywords whose history the hover has read, by keyword uid.
    const QHash<QString, std::vector<KeywordHistoryDay>> &hoverHistories() const { return m_hoverHistories; }
    // A history read waits for the pointer to rest, or runs.
    bool isHoverReadPending() const;

    void zoomIn();
    void zoomOut();
    void resetZoom();
    // What a tap on the point does: a row selects (or clears), a merged point opens.
    void pickPoint(int index);
    // Filters by the chip's verdicts, or clears a filter equal to them.
    void applyLegendFilter(const std::vector<EStance> &verdicts);

private:
    void clear();
    void buildHeader();
    void buildLegend();
    void updateZoomControls();
    void onTapped(const QList<int> &points, QPointF position);
    void onHovered(const std::optional<QList<int>> &points);
    QCoro::Task<void> readHoveredHistory(KeywordRow row);
    QHash<int, QList<MapReading>> trailsOf(const KeywordMapModel &model) const;
    QString barMarket() const;

    KeywordMapPanelInputs m_inputs;
    QVBoxLayout *m_column;
    MapViewport m_viewport;
    KeywordMapModel m_model;
    QSet<QString> m_expanded;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_legend;
    QPointer<QWidget> m_empty;
    QPointer<KeywordMap> m_map;
    QPointer<SquareIconButton> m_zoomIn;
    QPointer<SquareIconButton> m_zoomOut;
    QPointer<PillButton> m_zoomPercent;
    QPointer<SquareIconButton> m_merge;
    QList<PillButton *> m_chips;
    // The history read for each hovered keyword, kept while the view lives.
    QHash<QString, std::vector<KeywordHistoryDay>> m_hoverHistories;
    ClockWait *m_hoverWait;
    std::optional<KeywordRow> m_hoverRow; // the row the wait is for
    QSet<QString> m_reading; // keyword uids whose read runs
};

} // namespace quorvel
