/*
 * Paints a keyword's rank as coloured pieces of text and its listing place as a dot, and words the
 * hint for that place. The badge keeps only its numbers: runs() turns them into text and colours
 * on each call, and measuring and painting both read it, so the size asked for matches what is
 * drawn. The drawing itself sits outside the paint events, in paint() and paintSpotDot(), so other
 * painters can use it too.
 */
#include "app/ui/keywords/keyword_marks.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/hover_hint.h"

#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

constexpr double dotRadius = 3.5;
constexpr double ringWidth = 1.5;
constexpr double rangeShrink = 1.5;

} // namespace

RankBadge::RankBadge(std::optional<int> rank, std::optional<int> upper, bool searched, double fontSize, QWidget *parent)
    : QWidget(parent)
    , m_rank(rank)
    , m_upper(upper)
    , m_searched(searched)
    , m_fontSize(fontSize)
{
    // Presses and hovers go to the widget beneath, so the badge takes none of them itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RankBadge::setRank(std::optional<int> rank, std::optional<int> upper, bool searched)
{
    m_rank = rank;
    m_upper = upper;
    m_searched = searched;
    // A new rank can change the text's length and, between a range and a single place, the font
    // size, so the layout has to ask for the size hint again; update() alone would repaint in the
    // old box.
    updateGeometry();
    update();
}

bool RankBadge::isRange() const
{
    // Equal ends are one place: 5 and 5 shows "#5", not "#5–5".
    return m_searched && m_rank && m_upper && *m_rank != *m_upper;
}

QList<RankBadge::Run> RankBadge::runs() const
{
    // Tested first, so a rank still held is not shown while the phrase counts as unsearched.
    if (!m_searched)
        return {{QStringLiteral("···"), paletteMuted(this)}};
    if (isRange())
        return {{QLatin1Char('#') + QString::number(*m_rank), rankColour(this, m_rank)},
                {QStringLiteral("–") + QString::number(*m_upper), rankColour(this, m_upper)}};
    if (!m_rank)
        return {{QStringLiteral("–"), rankColour(this, std::nullopt)}};
    return {{QLatin1Char('#') + QString::number(*m_rank), rankColour(this, m_rank)}};
}

QString RankBadge::text() const
{
    QString joined;
    for (const Run &run : runs())
        joined += run.text;
    return joined;
}

double RankBadge::textSize() const
{
    return isRange() ? m_fontSize - rangeShrink : m_fontSize;
}

QSize RankBadge::sizeHint() const
{
    const LogicalFont font(textSize(), 600, tabularFontFamily);
    return QSize(int(std::ceil(font.horizontalAdvance(text(), this))) + 1, int(std::ceil(font.height(this))));
}

void RankBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter);
}

void RankBadge::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LogicalFont font(textSize(), 600, tabularFontFamily);
    const double needed = font.horizontalAdvance(text(), this);
    // Drawn at the end of its box, scaled down when the box is narrower than the text.
    const double scale = needed > width() && needed > 0 ? width() / needed : 1.0;
    // Text 40 wide in a box of 30 is scaled by 0.75 and starts at 0; in a box of 50 it keeps its
    // size and starts at 10, ending at the right edge.
    painter.translate(width() - needed * scale, height() / 2.0);
    painter.scale(scale, scale);
    double x = 0;
    // The origin is now at mid-height, so the line's box is centred on it: height 16 and ascent 12
    // put the baseline 4 below the middle.
    const double baseline = -font.height(this) / 2 + font.ascent(this);
    for (const Run &run : runs()) {
        painter.setPen(run.colour);
        font.drawText(painter, QPointF(x, baseline), run.text);
        x += font.horizontalAdvance(run.text, this);
    }
    painter.restore();
}

void paintSpotDot(QPainter &painter, const QPointF &centre, EListingSpot spot, const QWidget *widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (spot == EListingSpot::spread) {
        painter.setPen(QPen(paletteMuted(widget), ringWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the outline, so half its width comes off the radius: 2.75 plus 0.75
        // reaches 3.5, the filled dot's edge.
        painter.drawEllipse(centre, dotRadius - ringWidth / 2, dotRadius - ringWidth / 2);
    } else if (const std::optional<QColor> colour = spotColour(widget, spot)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*colour);
        painter.drawEllipse(centre, dotRadius, dotRadius);
    }
    painter.restore();
}

SpotDot::SpotDot(EListingSpot spot, EStore store, bool tooltip, QWidget *parent) : QWidget(parent), m_spot(spot)
{
    setFixedSize(side, side);
    if (tooltip)
        new HoverHint(this, listingSpotHintOfStore(spot, store));
}

void SpotDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSpotDot(painter, QRectF(rect()).center(), m_spot, this);
}

QString listingSpotHintOfStore(EListingSpot spot, EStore store)
{
    const auto &texts = texts::currentTranslations();
    const auto &spots = texts.spots();
    switch (spot) {
    case EListingSpot::name:
        return spots.dotWhole({store == EStore::googlePlay ? texts.fields().title() : texts.fields().name()});
    case EListingSpot::subtitle:
        return spots.dotWhole(
            {store == EStore::appStore ? texts.fields().subtitle() : texts.fields().shortDescription()});
    case EListingSpot::field:
        return store == EStore::appStore ? spots.dotKeywordField() : spots.dotDescription();
    case EListingSpot::spread:
        return spots.dotSpread();
    case EListingSpot::none:
        return spots.dotNone();
    }
    // Reached only by a value outside the enumerators above.
    return {};
}

} // namespace quorvel
