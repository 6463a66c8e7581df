#pragma once

// The picture of the demand bars of the verdicts: a bar from 0 to 100 cut into four bands
// at the three demand thresholds, on a square-root scale, with the numbers under it and
// each band's name (its range in the tooltip). It follows the width it is given.

#include "app/core/settings/app_settings.h"

#include <QWidget>

#include <array>

class QLabel;

namespace quorvel {

namespace texts {
class Translations;
}

class VerdictBandsScale : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bandCount = 4;
    static constexpr int bandGap = 2;
    static constexpr int barHeight = 8;

    VerdictBandsScale(const VerdictBars &bars, const texts::Translations &texts, QWidget *parent = nullptr);

    // 0, the three demand thresholds and 100, each clamped to 0..100.
    static std::array<int, bandCount + 1> boundsOf(const VerdictBars &bars);
    // The span of band `index` across the bar at the given width.
    static std::pair<double, double> bandSpan(const VerdictBars &bars, int index, int width);

    QLabel *nameLabel(int index) const { return m_names[index]; }
    QColor bandColour(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeNames();
    void colourNames();

    VerdictBars m_bars;
    std::array<QLabel *, bandCount> m_names{};
    std::array<QString, bandCount> m_nameTexts;
};

} // namespace quorvel
