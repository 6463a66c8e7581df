/*
 * Shows an app as a pill with an icon and text, wrapped in a card menu. One set of inputs feeds
 * both: the face gets the text and the hint, the menu the card, the follow callbacks and the same
 * hint as its tooltip. The face measures its text with the font and the limit of two lines that it
 * also paints with, so size hint and painting must change together.
 */
#include "app/ui/rivals/niche_app_chip.h"

#include "app/keywords/rivals/rival_columns.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/core/elided_lines.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

// Left, top, right, bottom: the text end gets 4 pixels more than the icon end.
constexpr QMargins facePadding{6, 4, 10, 4};
constexpr int iconGap = 6;

// A name "Maps" with the suffix "new" reads "Maps · new".
QString faceText(const NicheAppChipInputs &inputs)
{
    return inputs.suffix.isEmpty() ? inputs.card.name : inputs.card.name + QStringLiteral(" · ") + inputs.suffix;
}

// The detail line, under the face's text when that says more than the name.
QString chipHint(const NicheAppChipInputs &inputs)
{
    const QString detail = nicheAppDetailLine(inputs.card, inputs.marketCode, texts::currentTranslations());
    return inputs.suffix.isEmpty() ? detail : faceText(inputs) + QLatin1Char('\n') + detail;
}

AppCardMenuInputs menuInputs(const NicheAppChipInputs &inputs)
{
    AppCardMenuInputs menu;
    menu.card = inputs.card;
    menu.marketCode = inputs.marketCode;
    menu.isRival = inputs.followed;
    menu.setFollowing(inputs.follow, inputs.unfollow);
    menu.showName = inputs.nameHeading;
    menu.tooltip = chipHint(inputs);
    return menu;
}

} // namespace

QString nicheAppDetailLine(const AppCard &card, const QString &marketCode, const texts::Translations &texts)
{
    QStringList parts{card.name, appSizeText(card, texts)};
    if (card.stars)
        parts << ratingText(*card.stars, texts);
    // The mark depends on the store that the market code belongs to, not on the card alone.
    if (isLowRatedLeader(storeOfMarketCode(marketCode), card))
        parts << texts.rivals().unhappy();
    // Empty parts go before joining, or a card without a size text would show two separators in a
    // row.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

NicheAppFace::NicheAppFace(AppCard card, QString text, QString hint, int maxTextWidth, QWidget *parent)
    : QWidget(parent)
    , m_card(std::move(card))
    , m_text(std::move(text))
    , m_hint(std::move(hint))
    , m_maxTextWidth(maxTextWidth)
{
    setObjectName(QStringLiteral("nicheAppFace"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A card without an icon address gets an empty URL here.
    const QUrl address(m_card.iconUrl.value_or(QString()));
    // All faces share the one store, so each repaints only for its own address. Passing this as
    // the context ends the connection when the face is destroyed.
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this, address](const QUrl &ready) {
                if (ready == address)
                    update();
            });
}

QFont NicheAppFace::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(13); // 12.5 rounded to whole pixels
    return font;
}

int NicheAppFace::textWidth() const
{
    const QStringList lines = elidedLines(m_text, textFont(), m_maxTextWidth, 2);
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, QFontMetrics(textFont()).horizontalAdvance(line));
    // The widest line gets a spare pixel within the limit: 95 becomes 96, while 180 stays 180 at a
    // limit of 180.
    return std::min(widest + 1, m_maxTextWidth);
}

QSize NicheAppFace::sizeHint() const
{
    const int lines = int(elidedLines(m_text, textFont(), m_maxTextWidth, 2).size());
    // An empty text still counts as one line, so the height stays that of a line or the icon,
    // whichever is greater.
    const int textHeight = std::max(1, lines) * QFontMetrics(textFont()).height();
    return QSize(facePadding.left() + iconSide + iconGap + textWidth() + facePadding.right(),
                 facePadding.top() + std::max(iconSide, textHeight) + facePadding.bottom());
}

void NicheAppFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each paint adds its label again, so the list would grow with every repaint.
    m_drawn.clear();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath pill;
    // A face 26 high has a box of 25 and fully round ends of 12.5; taller ones, as with two lines,
    // stop at 14.
    const double radius = std::min(box.height() / 2, 14.0);
    pill.addRoundedRect(box, radius, radius);
    painter.fillPath(pill, paletteFill(this));
    const QRect content = rect().marginsRemoved(facePadding);
    // Stays empty without an address, and the store is then not asked.
    std::optional<QImage> image;
    if (m_card.iconUrl && !m_card.iconUrl->isEmpty())
        image = app_images::AppIconStore::instance().iconFor(QUrl(*m_card.iconUrl));
    app_images::paintAppIcon(
        painter, QRectF(content.left(), content.center().y() - iconSide / 2.0 + 0.5, iconSide, iconSide), image, this);
    painter.setFont(textFont());
    painter.setPen(paletteTextSecondary(this));
    // QRect::right() is one less than left plus width, hence the + 1. At its size hint with a text
    // width of 96 the face is 136 wide, the content runs from 6 to 125, and 96 pixels remain for
    // the text.
    const QRect text(content.left() + iconSide + iconGap, content.top(),
                     content.right() - content.left() - iconSide - iconGap + 1, content.height());
    m_drawn.push_back(paintLabelLines(painter, text, Qt::AlignVCenter | Qt::AlignLeft, m_text, 2, m_hint));
}

// The inputs are read several times within one argument list, whose order of evaluation is not
// fixed, so none of these reads may move from them. The cast relies on the menu's child being the
// face handed to it here.
NicheAppChip::NicheAppChip(NicheAppChipInputs inputs, QWidget *parent)
    : AppCardMenu(menuInputs(inputs), inputs.menus,
                  new NicheAppFace(inputs.card, faceText(inputs), chipHint(inputs), inputs.maxTextWidth), parent)
    , m_face(static_cast<NicheAppFace *>(child()))
{
    setObjectName(QStringLiteral("nicheAppChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace quorvel
