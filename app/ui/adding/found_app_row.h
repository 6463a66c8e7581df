#pragma once
// One app a store search found: its icon, its name and a line of developer, category and
// size, an "Added" badge when it is tracked already; the whole box is one click.
#include "app/core/records/domain_records.h"
#include "app/ui/controls/pressable_control.h"

#include <QImage>
#include <QUrl>

#include <optional>

namespace quorvel {

namespace texts {
class Translations;
}

class FoundAppRow : public PressableControl
{
    Q_OBJECT
public:
    static constexpr int iconSide = 40;
    static constexpr int radius = 10;

    FoundAppRow(AppCard card, EStore store, bool tracked, std::function<void()> pick, const texts::Translations &texts,
                QWidget *parent = nullptr);

    const AppCard &card() const { return m_card; }
    bool isTracked() const { return m_tracked; }
    QString nameText() const { return m_card.name; }
    // Developer, category and size joined by " · ", the parts that exist.
    QString sublineText() const { return m_subline; }
    QString badgeText() const { return m_badge; }
    // Where the parts are drawn, in the row's coordinates.
    QRectF fillRect() const { return boxRect(); }
    QRectF iconRect() const;
    QRectF badgeRect() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(radius); }
    void paintEvent(QPaintEvent *event) override;

private:
    void takeIcon();

    AppCard m_card;
    bool m_tracked;
    QString m_subline;
    QString m_badge;
    QUrl m_iconAddress;
    std::optional<QImage> m_icon;
};

// The row's subline for a card of the store.
QString foundAppSubline(const AppCard &card, EStore store, const texts::Translations &texts);

} // namespace quorvel
