#pragma once
// One app of the board: its place (or, fallen out, the place it held, struck through), the
// change, its icon in a box ringed in its accent, its name and subtitle, the grossing
// place when it has one and the days in the chart. The open app and the followed
// competitors are tinted in their accent. Painted; the texts are plain.
#include "app/keywords/charts/chart_view.h"
#include "app/ui/tasks/drawn_label.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace quorvel {

enum class BoardStanding { other, own, followed };

struct ChartBoardRowInputs
{
    ChartEntry entry;
    AppCard card; // the stored card, or a bare one named by the store id
    bool cardRead = false;
    BoardStanding standing = BoardStanding::other;
    int daysRead = 0;
};

class ChartBoardRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;
    static constexpr int placeWidth = 40;
    static constexpr int changeWidth = 84;
    static constexpr int iconBox = 36;
    static constexpr int iconSide = 30;

    explicit ChartBoardRow(ChartBoardRowInputs inputs, QWidget *parent = nullptr);

    const ChartBoardRowInputs &inputs() const { return m_inputs; }
    QString subtitle() const { return m_subtitle; }
    // What a hover shows: the whole name and subtitle, then the row's hints.
    QString hintText() const;
    // The accent of the standing; invalid for another app.
    QColor accent() const;
    QRect iconRect() const;
    QRect textRect() const;
    // The name and the subtitle as the last paint drew them.
    const std::vector<DrawnLabel> &drawnLabels() const { return m_drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect boxRect() const;
    QString daysText() const;
    QString grossingText() const;
    int grossingWidth() const;

    ChartBoardRowInputs m_inputs;
    QString m_subtitle;
    std::vector<DrawnLabel> m_drawn;
};

} // namespace quorvel
