#pragma once

// The third picture of the intro: a top chart of five fitness apps in which the sample app
// climbs from fifth to second place, beside its place day by day.

#include "app/ui/onboarding/intro/sample_app_icon.h"
#include "app/ui/onboarding/intro/windowed_intro_scene.h"

namespace quorvel {

class RankHistoryChart;

struct SampleChartApp
{
    SampleAppIcon icon;
    QString name;
    QString rating;
    int placeBefore; // 1-based
    int placeAfter;
};

// The five apps in their starting order; the last is the sample app.
QList<SampleChartApp> sampleChartApps();

class ChartClimbScene : public WindowedIntroScene
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sceneLength{2600};
    static constexpr double rowLeft = 10;
    static constexpr QSizeF rowSize{320, 50};

    explicit ChartClimbScene(QWidget *parent = nullptr);

    // The top of row i (in content coordinates) at the scene's elapsed time.
    double rowTop(int index) const;
    // Whether the rows show their places after the climb.
    bool climbOver() const;

protected:
    void paintContent(QPainter &painter) override;

private:
    void paintRow(QPainter &painter, int index);
    void paintDayPanel(QPainter &painter);

    QList<SampleChartApp> m_apps;
    RankHistoryChart *m_chart;
};

} // namespace quorvel
