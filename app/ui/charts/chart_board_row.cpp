/*
 * Paints a single board line by hand, with no child widgets. What it shows comes from the inputs
 * moved in at construction; the subtitle is worked out there once, while the other texts are made
 * on demand. Placement runs from left to right: boxRect gives the outer box, iconRect steps past
 * the place and change columns, and textRect takes what the figures at the right leave over.
 * paintEvent draws in those rectangles, so a font used for measuring has to match the one used for
 * drawing.
 */
#include "app/ui/charts/chart_board_row.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/charts/chart_board_panel.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int outerMarginX = 8;
constexpr int outerMarginY = 1;
constexpr int insetX = 10;
constexpr int gap = 10;
constexpr int grossingGap = 8;

// The row's font; its figures in the tabular family, whose digits line up.
QFont rowFont(const QWidget *widget, double pixels, int weight, bool tabular = false)
{
    QFont font = sizedFont(widget, pixels, weight);
    if (tabular)
        font.setFamily(tabularFontFamily);
    return font;
}

// A small tag: the text in its colour on a light fill of it.
void paintTag(QPainter &painter, const QRect &box, const QString &text, const QColor &colour)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 6, 6);
    painter.fillPath(path, withAlpha(colour, 0.14));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

// AlignCenter in paintTag splits the 12 spare pixels, 6 on each side of the text.
int tagWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text) + 12;
}

} // namespace

// The body reads m_inputs, since inputs has been moved from by then. No setter follows, so another
// card or standing needs another row.
ChartBoardRow::ChartBoardRow(ChartBoardRowInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("chartBoardRow"));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto &translations = texts::currentTranslations();
    m_subtitle =
        chartBoardSubtitle(m_inputs.cardRead ? &m_inputs.card : nullptr, m_inputs.standing == BoardStanding::own,
                           m_inputs.standing == BoardStanding::followed, translations);
    // The icon comes in once it is read.
    const QUrl address(m_inputs.card.iconUrl.value_or(QString()));
    // The signal carries an address, and the comparison keeps other apps' icons from repainting
    // this row. With this as the context object the connection ends with the row.
    connect(&app_images::AppIconStore::instance(), &app_images::AppIconStore::iconReady, this,
            [this, address](const QUrl &ready) {
                if (ready == address)
                    update();
            });
}

// The other standing leaves the switch for an invalid colour, which paintEvent tests with isValid
// to leave out both the tint and the ring.
QColor ChartBoardRow::accent() const
{
    switch (m_inputs.standing) {
    case BoardStanding::own:
        return paletteScoreHigh(this);
    case BoardStanding::followed:
        return paletteScoreMid(this);
    case BoardStanding::other:
        break;
    }
    return QColor();
}

QString ChartBoardRow::daysText() const
{
    return QStringLiteral("%1/%2").arg(m_inputs.entry.daysIn).arg(m_inputs.daysRead);
}

QString ChartBoardRow::grossingText() const
{
    // An empty text is the sign for no tag: grossingWidth then reserves nothing and paintEvent
    // draws nothing.
    return m_inputs.entry.grossingPlace ? QStringLiteral("$ #%1").arg(*m_inputs.entry.grossingPlace) : QString();
}

// Counts the gap in front of the tag too, so textRect subtracts one number: a tag 50 pixels wide
// takes 58, none takes 0.
int ChartBoardRow::grossingWidth() const
{
    const QString text = grossingText();
    return text.isEmpty() ? 0 : grossingGap + tagWidth(rowFont(this, 11, 600), text);
}

QString ChartBoardRow::hintText() const
{
    const auto &translations = texts::currentTranslations();
    QStringList lines{m_inputs.card.name};
    if (!m_subtitle.isEmpty())
        lines << m_subtitle;
    const ChartEntry &entry = m_inputs.entry;
    if (!entry.place)
        lines << translations.charts().board().was({entry.placeBefore.value_or(0)});
    if (entry.grossingPlace)
        lines << translations.charts().board().alsoGrossing({*entry.grossingPlace});
    lines << translations.charts().daysInHint({entry.daysIn, m_inputs.daysRead});
    return lines.join(QLatin1Char('\n'));
}

QRect ChartBoardRow::boxRect() const
{
    return rect().adjusted(outerMarginX, outerMarginY, -outerMarginX, -outerMarginY);
}

QRect ChartBoardRow::iconRect() const
{
    const QRect box = boxRect();
    const int left = box.left() + insetX + placeWidth + changeWidth;
    // The box is 50 high from y 1, and QRect::center rounds its middle down to 25; the added 1
    // makes up for that. The icon box then runs from 8 to 43, with 7 pixels free above and below.
    return QRect(left, box.center().y() - iconBox / 2 + 1, iconBox, iconBox);
}

QRect ChartBoardRow::textRect() const
{
    const QRect box = boxRect();
    // right() is the last pixel inside the rectangle, hence the + 1: 177 + 1 + 10 puts the text at
    // 188.
    const int left = iconRect().right() + 1 + gap;
    const int daysWidth = QFontMetrics(rowFont(this, 11.5, 400, true)).horizontalAdvance(daysText());
    // In a row 400 wide the inset ends at 381; days text of 30 pixels and a tag of 50 bring the
    // right edge to 283, so the name gets 95.
    const int right = box.right() - insetX - daysWidth - gap - grossingWidth();
    // A row too narrow for its figures gets an empty width, not a negative one.
    return QRect(left, box.top() + 5, std::max(0, right - left), box.height() - 10);
}

QSize ChartBoardRow::sizeHint() const
{
    return QSize(2 * outerMarginX + 2 * insetX + placeWidth + changeWidth + iconBox + gap + 120, rowHeight);
}

void ChartBoardRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_drawn.clear();
    const auto &translations = texts::currentTranslations();
    const ChartEntry &entry = m_inputs.entry;
    const QRect box = boxRect();
    const QColor tone = accent();
    if (tone.isValid()) {
        QPainterPath tint;
        tint.addRoundedRect(QRectF(box), 10, 10);
        painter.fillPath(tint, withAlpha(tone, 0.14));
    }
    // From here on the painting is cut at the box, however long a tag's text is in the current
    // language.
    painter.setClipRect(box);

    // The place, or the one held before the app fell out, struck through.
    const QRect place(box.left() + insetX, box.top(), placeWidth, box.height());
    if (entry.place) {
        painter.setFont(rowFont(this, 13.5, 600, true));
        painter.setPen(rankColour(this, entry.place));
        painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("#%1").arg(*entry.place));
    } else {
        QFont struck = rowFont(this, 13, 500, true);
        struck.setStrikeOut(true);
        painter.setFont(struck);
        painter.setPen(paletteMuted(this));
        painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("#%1").arg(entry.placeBefore.value_or(0)));
    }

    // The change: "new", "out", or the climb since the day compared.
    const QRect change(place.right() + 1, box.top(), changeWidth, box.height());
    const QFont tagFont = rowFont(this, 11, 600);
    painter.setFont(tagFont);
    // New wins over out when both hold. An app whose earlier place is unknown or unchanged matches
    // neither branch and leaves the column blank.
    if (entry.entered || !entry.place) {
        const QString text = entry.entered ? translations.charts().entered() : translations.charts().left();
        const QColor colour = entry.entered ? paletteScoreHigh(this) : paletteScoreLow(this);
        paintTag(painter, QRect(change.left(), change.center().y() - 9, tagWidth(tagFont, text), 18), text, colour);
    } else if (entry.placeBefore && *entry.placeBefore != *entry.place) {
        // A smaller number is a better place: from 12 to 9 is a climb of 3, from 9 to 12 one of
        // -3, shown as 3 behind the down arrow.
        const int climb = *entry.placeBefore - *entry.place;
        painter.setFont(rowFont(this, 12, 600, true));
        painter.setPen(climb > 0 ? paletteScoreHigh(this) : paletteScoreLow(this));
        painter.drawText(change, Qt::AlignVCenter | Qt::AlignLeft,
                         (climb > 0 ? QStringLiteral("▲") : QStringLiteral("▼")) + QString::number(std::abs(climb)));
    }

    // The icon, in a box ringed in the accent.
    const QRect iconBoxRect = iconRect();
    // The pen is 2 wide and centred on the path, so pulling the path in by 1 keeps the ring inside
    // the box.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(iconBoxRect).adjusted(1, 1, -1, -1), 11, 11);
    if (tone.isValid()) {
        painter.setPen(QPen(tone, 2));
        painter.drawPath(ring);
    }
    const QRectF icon(iconBoxRect.center().x() - iconSide / 2.0 + 0.5, iconBoxRect.center().y() - iconSide / 2.0 + 0.5,
                      iconSide, iconSide);
    std::optional<QImage> image;
    if (m_inputs.card.iconUrl && !m_inputs.card.iconUrl->isEmpty())
        image = app_images::AppIconStore::instance().iconFor(QUrl(*m_inputs.card.iconUrl));
    app_images::paintAppIcon(painter, icon, image, this);

    // The name and the subtitle; a name without a subtitle may take two lines.
    const QRect text = textRect();
    const bool marked = m_inputs.standing != BoardStanding::other;
    const QFont nameFont = rowFont(this, 13, marked ? 600 : 500);
    const QFont subtitleFont = rowFont(this, 11.5, 400);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int subtitleHeight = m_subtitle.isEmpty() ? 0 : QFontMetrics(subtitleFont).height();
    const int nameLines = m_subtitle.isEmpty() ? 2 : 1;
    painter.setFont(nameFont);
    painter.setPen(paletteText(this));
    if (m_subtitle.isEmpty()) {
        m_drawn.push_back(paintLabelLines(painter, text, Qt::AlignVCenter | Qt::AlignLeft, m_inputs.card.name,
                                          nameLines, hintText()));
    } else {
        // Centres the two lines as one block: in a text box 40 high from y 6, heights of 18 and 16
        // leave 6 over, so the name starts at 9 and the subtitle at 27.
        const int top = text.top() + (text.height() - nameHeight - subtitleHeight) / 2;
        m_drawn.push_back(paintLabelLines(painter, QRect(text.left(), top, text.width(), nameHeight),
                                          Qt::AlignTop | Qt::AlignLeft, m_inputs.card.name, 1, hintText()));
        painter.setFont(subtitleFont);
        painter.setPen(paletteTextSecondary(this));
        m_drawn.push_back(paintLabelLines(painter, QRect(text.left(), top + nameHeight, text.width(), subtitleHeight),
                                          Qt::AlignTop | Qt::AlignLeft, m_subtitle, 1, hintText()));
    }

    // The grossing place, then the days in the chart.
    int right = box.right() - insetX;
    const QFont daysFont = rowFont(this, 11.5, 400, true);
    const int daysWidth = QFontMetrics(daysFont).horizontalAdvance(daysText());
    painter.setFont(daysFont);
    painter.setPen(paletteMuted(this));
    painter.drawText(QRect(right - daysWidth, box.top(), daysWidth, box.height()), Qt::AlignVCenter | Qt::AlignRight,
                     daysText());
    // Moves to the tag's right edge. textRect has reserved grossingGap beyond the tag's left edge,
    // which keeps it 8 pixels clear of the name.
    right -= daysWidth + gap;
    if (const QString grossing = grossingText(); !grossing.isEmpty()) {
        painter.setFont(tagFont);
        const int width = tagWidth(tagFont, grossing);
        paintTag(painter, QRect(right - width, box.center().y() - 9, width, 18), grossing, paletteScoreHigh(this));
    }
}

} // namespace quorvel
