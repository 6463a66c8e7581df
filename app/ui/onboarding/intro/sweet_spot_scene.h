#pragma once

// The second picture of the intro: the list/map switch moves to Map and the keyword map
// fades in with fourteen sample keywords; after the positions picture, seven dots first
// fly from the table's rows to their places on the map. Once all has moved, the map opens
// the card of its first point.

#include "app/core/util/enums.h"
#include "app/ui/onboarding/intro/windowed_intro_scene.h"
#include "app/ui/plots/keyword_map_plot.h"

#include <optional>

namespace quorvel {

class KeywordMap;

struct SampleMapPoint
{
    int difficulty = 0;
    QString phrase;
    std::optional<int> rank;
    EStance verdict = EStance::unchecked;
    int volume = 0;
    int countries = 1;
};

QList<SampleMapPoint> sampleMapPoints();
MapPoint mapPointOfSample(const SampleMapPoint &point, const QWidget *look);
// The map's record: the fourteen points, the bar 20, the reach 45 and the page's labels;
// the first point pinned once the movement is over.
KeywordMapPlot sweetSpotMapData(bool movementOver, const QWidget *look);

class SweetSpotScene : public WindowedIntroScene
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sceneLength{2600};
    static constexpr QRectF mapPanel{0, 80, 724, 340};
    static constexpr double mapMargin = 12;

    explicit SweetSpotScene(bool followsTable, QWidget *parent = nullptr);

    bool followsTable() const { return m_followsTable; }
    bool movementOver() const;
    double mapOpacity() const;
    // Row j's flying dot: centre, diameter and opacity at the scene's time (none without a
    // matching point or once the dot has faded).
    struct FlyingDot
    {
        QPointF centre;
        double diameter = 0;
        double opacity = 0;
        QColor colour;
    };
    QList<std::optional<FlyingDot>> flyingDots();

protected:
    void paintContent(QPainter &painter) override;
    void piecesDropped() override;

private:
    bool m_followsTable;
    KeywordMap *m_map;
    struct Landing
    {
        QPointF end;
        QColor colour;
    };
    // The dots' end points by row, worked out once per start.
    std::optional<QList<std::optional<Landing>>> m_landing;
};

} // namespace quorvel
