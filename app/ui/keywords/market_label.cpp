/*
 * Turns market codes into flags, names and short texts, and draws a flag with its short text as a
 * label. The free functions look the code up in the market table and have a fallback for an
 * unknown one, such as no flag or the code itself as short text. MarketLabel derives its text,
 * hint and accessible name from the one stored code, so a change of code has to refresh them
 * together. Measuring and drawing both go through caches, because flags are slow to handle.
 */
#include "app/ui/keywords/market_label.h"

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/cached_paint.h"
#include "app/ui/marks/hover_hint.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

namespace quorvel {

namespace {
// The distance from 'A' (65) to the first regional indicator, U+1F1E6 (127462).
constexpr char32_t regionalIndicatorOffset = 127397;
constexpr double labelSize = 12.5;
} // namespace

// Upper case comes first because the offset fits only A to Z. For "de", D is 68 and gives U+1F1E9,
// E is 69 and gives U+1F1EA; both lie beyond 16 bits, hence the UTF-32 string.
QString countryFlag(const Market &market)
{
    const QString country = market.country.toUpper();
    std::u32string flag;
    for (const QChar letter : country)
        flag.push_back(char32_t(letter.unicode()) + regionalIndicatorOffset);
    return QString::fromStdU32String(flag);
}

QString marketFlag(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return {};
    const auto market = marketByCode(code);
    return market ? countryFlag(*market) : QString();
}

QString marketShortText(const QString &code)
{
    const auto market = marketByCode(code);
    return (market ? market->country : code.trimmed()).toUpper();
}

QString marketFlagAndName(const QString &code)
{
    const QString flag = marketFlag(code);
    const QString name = countryDisplayName(code);
    return flag.isEmpty() ? name : flag + QStringLiteral("  ") + name;
}

QString marketLanguageLabel(const QString &code)
{
    // The language without its region ("en" for an unknown code) in the interface
    // language; else the table's name of the market's language; else the code itself.
    const QString language = marketLanguage(code);
    // The language list is checked first, so mainLanguageOfMarket is not asked about a market
    // without languages.
    const auto market = marketByCode(code);
    const QString fallback =
        market && !market->languages.empty() ? mainLanguageOfMarket(*market).name : language.toUpper();
    return languageDisplayName(language, fallback);
}

QString marketFlagCountryLabel(const QString &code)
{
    return marketFlag(code) + QLatin1Char(' ') + countryDisplayName(code);
}

QString countryNamesText(const QStringList &codes)
{
    QStringList names;
    names.reserve(codes.size());
    for (const QString &code : codes)
        names.append(countryDisplayName(code));
    return names.join(QStringLiteral(", "));
}

MarketLabel::MarketLabel(const QString &code, QWidget *parent) : QWidget(parent), m_code(code)
{
    m_hint = new HoverHint(this, hintText());
    setAccessibleName(text());
}

void MarketLabel::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    m_hint->setText(hintText());
    setAccessibleName(text());
    update();
}

QString MarketLabel::text() const
{
    return marketFlag(m_code) + QStringLiteral("  ") + marketShortText(m_code);
}

QString MarketLabel::hintText() const
{
    return countryDisplayName(m_code);
}

QSize MarketLabel::sizeHint() const
{
    // A flag is costly to measure and every line of a market shows the same one.
    static QHash<QString, QSize> known;
    const LogicalFont font(labelSize, 500);
    const QString label = text();
    // Each part of the key can change the measured size; leaving one out could hand a label a
    // stale size. The map is shared by all labels.
    const QString key =
        label + QLatin1Char('|') + font.font().key() + QLatin1Char('|') + QString::number(logicalDpiX());
    auto found = known.constFind(key);
    // Rounded up plus one pixel: an advance of 40.2 asks for 42, so rounding does not bring on the
    // ellipsis.
    if (found == known.constEnd())
        found = known.insert(
            key, QSize(int(std::ceil(font.horizontalAdvance(label, this))) + 1, int(std::ceil(font.height(this)))));
    return *found;
}

void MarketLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LogicalFont font(labelSize, 500);
    const QColor colour = paletteTextSecondary(this);
    const QString label = text();
    // A flag's glyph is decoded anew each time it is drawn: each label is drawn once.
    const QString key = QStringLiteral("market-label|") + label + QLatin1Char('|') + font.font().key() +
        QLatin1Char('|') + QString::number(colour.rgba()) + QLatin1Char('|') + QString::number(logicalDpiX());
    paintCached(painter, QRectF(rect()), key, [&](QPainter &onto) {
        onto.setPen(colour);
        const QFontMetricsF metrics(font.font(), this);
        // The metrics measure the font before scaling, so the width is divided by the scale to
        // match.
        const QString shown = metrics.elidedText(label, Qt::ElideRight, width() / font.scale());
        // Centres the line: height 20, font height 15 and ascent 12 put the baseline at 2.5 + 12 =
        // 14.5.
        const double baseline = (height() - font.height(this)) / 2 + font.ascent(this);
        font.drawText(onto, QPointF(0, baseline), shown);
    });
}

} // namespace quorvel
