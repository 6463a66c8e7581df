#pragma once
// Small painted marks of a keyword's rank and of its phrase's place in the listing.
#include "app/core/util/enums.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

// A rank in tabular figures: "···" while never searched, "–" without a place, "#7", or a
// range of places "#3–7" with each end in its rank colour, a little smaller. Drawn scaled
// down when its width is less than it needs.
class RankBadge : public QWidget
{
    Q_OBJECT
public:
    struct Run
    {
        QString text;
        QColor colour;
    };

    RankBadge(std::optional<int> rank, std::optional<int> upper, bool searched, double fontSize,
              QWidget *parent = nullptr);
    void setRank(std::optional<int> rank, std::optional<int> upper, bool searched);
    // The pieces drawn, in order, and the size they are drawn at.
    QList<Run> runs() const;
    QString text() const;
    double textSize() const;
    // Draws the badge at the painter's origin, at the widget's size: a table of many
    // badges draws them all through one widget.
    void paint(QPainter &painter) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isRange() const;

    std::optional<int> m_rank;
    std::optional<int> m_upper;
    bool m_searched;
    double m_fontSize;
};

// Draws the dot of a listing place centred on the point: filled in `spotColour`, a muted
// ring for words apart, nothing where the phrase is not in the listing.
void paintSpotDot(QPainter &painter, const QPointF &centre, EListingSpot spot, const QWidget *widget);

// The dot alone, with the hint of where the phrase stands when asked for.
class SpotDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 14;
    SpotDot(EListingSpot spot, EStore store, bool tooltip, QWidget *parent = nullptr);
    EListingSpot spot() const { return m_spot; }
    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EListingSpot m_spot;
};

// Where the phrase stands in the listing, worded for the store.
QString listingSpotHintOfStore(EListingSpot spot, EStore store);

} // namespace quorvel
