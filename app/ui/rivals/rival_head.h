#pragma once
// The head of an app's column in the tables that set the open app beside its competitors:
// the app's icon, 22 in a 28 square with rounded corners, ringed for the open app, with
// the order's arrow beside it while the column orders the lines.
#include "app/core/records/domain_records.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class RivalHead : public QWidget
{
    Q_OBJECT
public:
    static constexpr int square = 28;
    static constexpr int iconSide = 22;

    RivalHead(const AppCard &card, bool ringed, QWidget *parent = nullptr);

    const AppCard &card() const { return m_card; }
    bool isRinged() const { return m_ringed; }
    // Up, down, or none when the column does not order the lines.
    void setOrder(std::optional<bool> ascending);
    std::optional<bool> order() const { return m_order; }
    // The square in the head's coordinates.
    QRect squareRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppCard m_card;
    bool m_ringed;
    std::optional<bool> m_order;
};

// Draws a head's square and arrow into a box that a painted table lays out itself.
void paintRivalHead(QPainter &painter, const QRect &box, const AppCard &card, bool ringed,
                    std::optional<bool> ascending, const QWidget *themed);
// The square a head of that box draws.
QRect rivalHeadSquare(const QRect &box);

} // namespace quorvel
