/*
 * Draws one leading app as a 30-pixel box: its image in the middle, a ring for the open app or a
 * rival, and a corner dot when isLowRatedLeader says so. The constructor settles the standing, the
 * rating verdict and the hint once, so a change in any of them needs a new widget. The ring's and
 * the dot's colours are asked for at each paint and so follow the palette.
 */
#include "app/ui/keywords/views/top_app_icon.h"

#include "app/keywords/views/top_apps_layout.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr double ringWidth = 1.5;
constexpr double ringRadius = 9;
constexpr int dotReach = 3; // how far the dot stands out of the icon's box

// Painted over the app's image, so it is its own widget above it.
class LowRatingDot : public QWidget
{
public:
    explicit LowRatingDot(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(TopAppIcon::dotSide + 3, TopAppIcon::dotSide + 3);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the circle's edge, so half of its 1.5 pixels lies outside: the
        // painted circle runs from 0.75 to 10.25 and stays inside the 11-pixel widget.
        const QRectF dot(1.5, 1.5, TopAppIcon::dotSide, TopAppIcon::dotSide);
        painter.setPen(QPen(paletteSurface(this), ringWidth));
        painter.setBrush(paletteScoreMid(this));
        painter.drawEllipse(dot);
    }
};

} // namespace

QString topAppHintText(const AppCard &card, int position, TopAppStanding standing, bool lowRated)
{
    const auto &texts = texts::currentTranslations();
    const auto &view = texts.keywords().topAppsView();
    QStringList parts{QStringLiteral("#%1").arg(position), card.name};
    switch (standing) {
    case TopAppStanding::openApp:
        parts << view.yourApp();
        break;
    case TopAppStanding::rival:
        parts << view.rival();
        break;
    case TopAppStanding::other:
        parts << appSizeText(card, texts);
        break;
    }
    if (card.stars)
        parts << QStringLiteral("★ ") + formatDecimal(1, *card.stars, texts);
    if (lowRated)
        parts << view.lowRated();
    // An empty piece, such as a blank name, is dropped here so that the join leaves no doubled
    // separator.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

// The hint is built from m_lowRated, which must stay declared before m_hint in the class: members
// are initialised in the order of their declaration.
TopAppIcon::TopAppIcon(const AppCard &card, int position, const QString &marketCode, TopAppStanding standing,
                       QWidget *parent)
    : QWidget(parent)
    , m_standing(standing)
    , m_lowRated(isLowRatedLeader(card, marketCode))
    , m_hint(topAppHintText(card, position, standing, m_lowRated))
{
    setFixedSize(side, side);
    auto *icon = new app_images::AppIcon(card.iconUrl, iconSide, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // (30 - 24) / 2 leaves 3 pixels on each side for the ring; from it the dot's widget lands at
    // (21, -1).
    const int inset = (side - iconSide) / 2;
    icon->setGeometry(inset, inset, iconSide, iconSide);
    if (m_lowRated) {
        m_dot = new LowRatingDot(this);
        m_dot->setObjectName(QStringLiteral("lowRatingDot"));
        // On the top right corner, reaching beyond the icon's edges.
        m_dot->move(inset + iconSide - TopAppIcon::dotSide + dotReach - 1, inset - dotReach - 1);
        m_dot->raise();
    }
}

QColor TopAppIcon::ringColour() const
{
    switch (m_standing) {
    case TopAppStanding::openApp:
        return paletteScoreHigh(this);
    case TopAppStanding::rival:
        return paletteScoreMid(this);
    case TopAppStanding::other:
        break;
    }
    return Qt::transparent;
}

void TopAppIcon::paintEvent(QPaintEvent *)
{
    const QColor ring = ringColour();
    if (ring.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring, ringWidth));
    painter.setBrush(Qt::NoBrush);
    // The outline is drawn in by half the pen's width, 0.75, else the outer half of the stroke
    // would be cut off at the widget's edge.
    const double half = ringWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), ringRadius, ringRadius);
}

} // namespace quorvel
