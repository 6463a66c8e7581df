/*
 * Paints toolbar imitations with their top-left corner at the painter's origin and returns the
 * size they take, so a caller can place the next item. Widths come from measuring the translated
 * text, so the strip and the summary grow with the language, while the switch has fixed option
 * widths that its marker functions repeat as plain numbers. The label and run helpers split a
 * translated message into number and words, which lets the summary give the two different fonts
 * and colours.
 */
#include "app/ui/onboarding/intro/keywords_mockup_drawing.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/onboarding/intro/mockup_text.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

namespace {

constexpr double chipHeight = 28;
constexpr double chipPadding = 11;
constexpr double partGap = 6;

struct ChipPart
{
    QString text;
    MockupFont font;
    QColor colour;
};

// Gaps are counted as one fewer than the parts, so the list must not be empty: no parts would give
// -6. Two parts 20 and 30 wide give 20 + 30 + 6 = 56.
double partsWidth(const QList<ChipPart> &parts)
{
    double width = 0;
    for (const ChipPart &part : parts)
        width += mockupTextWidth(part.text, part.font);
    return width + partGap * (parts.size() - 1);
}

// A pill chip of text parts at x; gives its width.
double paintChip(QPainter &painter, const QWidget *look, double x, double height, const QList<ChipPart> &parts,
                 bool selected)
{
    const double width = partsWidth(parts) + 2 * chipPadding;
    const QRectF box(x, (height - chipHeight) / 2, width, chipHeight);
    painter.save();
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(look));
        painter.drawRoundedRect(box, chipHeight / 2, chipHeight / 2);
    } else {
        painter.setPen(QPen(paletteBorder(look), 1));
        painter.setBrush(Qt::NoBrush);
        // Moving the edge in by half a unit keeps the 1-wide pen inside the box, so outlined and
        // filled chips have the same outer size.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), chipHeight / 2, chipHeight / 2);
    }
    painter.restore();
    double left = box.left() + chipPadding;
    for (const ChipPart &part : parts) {
        const double partWidth = mockupTextWidth(part.text, part.font);
        // The extra unit widens only the box handed to the text; the step to the next part uses
        // the measured width, which keeps the chip in agreement with partsWidth.
        drawMockupText(painter, QRectF(left, box.top(), partWidth + 1, chipHeight), part.text, part.font, part.colour);
        left += partWidth + partGap;
    }
    return width;
}

struct SampleCountry
{
    const char *flag;
    const char *code;
    int count;
};

// These counts add up to the total painted on the first chip (48 + 36 + 31 + 25 = 140). Changing
// one here does not change that literal, so the two have to be edited together.
constexpr SampleCountry sampleCountries[] = {
    {"\U0001F1FA\U0001F1F8", "US", 48},
    {"\U0001F1EC\U0001F1E7", "GB", 36},
    {"\U0001F1E9\U0001F1EA", "DE", 31},
    {"\U0001F1EB\U0001F1F7", "FR", 25},
};

} // namespace

QSizeF paintMockCountryStrip(QPainter &painter, const QWidget *look)
{
    const MockupFont label{12.5, 600};
    const MockupFont count{12.5, 500, appFontFamily, true};
    const QColor text = paletteText(look);
    const QColor secondary = paletteTextSecondary(look);
    // The total is a sample literal, never summed.
    double x = paintChip(painter, look, 0, chipHeight,
                         {{texts::currentTranslations().common().allCountries(), label, text},
                          {QStringLiteral("140"), count, secondary}},
                         true);
    for (const SampleCountry &country : sampleCountries) {
        // The gap goes in before the chip, so the returned width ends at the last chip's edge with
        // no trailing gap.
        x += partGap;
        x += paintChip(painter, look, x, chipHeight,
                       {{QString::fromUtf8(country.flag), MockupFont{13, 400, QStringLiteral("NotoFlags")}, text},
                        {QString::fromLatin1(country.code), label, text},
                        {QString::number(country.count), count, secondary}},
                       false);
    }
    return QSizeF(x, chipHeight);
}

// Offset from the switch's inner left edge. 88 repeats listWidth in paintMockViewSwitch, so
// position 1 puts the marker exactly on the map option; 0.5 gives 44.
double mockViewMarkerLeft(double position)
{
    return 88 * position;
}

// Shrinks from the list option's 88 to the map option's 82 as the marker travels. At 0.5 it is 85
// wide and, starting at 44, ends at 129.
double mockViewMarkerWidth(double position)
{
    return 88 - 6 * position;
}

// Not simply the opposite of mockMapChosen: comparisons with NaN are false, so both functions
// answer false for it.
bool mockListChosen(double position)
{
    return position < 0.5;
}

bool mockMapChosen(double position)
{
    return position >= 0.5;
}

QSizeF paintMockViewSwitch(QPainter &painter, const QWidget *look, double position)
{
    constexpr double inset = 3;
    constexpr double optionHeight = 26;
    constexpr double listWidth = 88;
    constexpr double mapWidth = 82;
    const QSizeF size(listWidth + mapWidth + 2 * inset, optionHeight + 2 * inset);
    const QRectF track(QPointF(0, 0), size);
    painter.save();
    painter.setPen(QPen(paletteBorder(look), 1));
    painter.setBrush(paletteFaintFill(look));
    painter.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), size.height() / 2, size.height() / 2);
    QPainterPath clip;
    clip.addRoundedRect(track, size.height() / 2, size.height() / 2);
    // A position beyond 0 to 1 pushes the marker past the track, and the clip cuts it off at the
    // rounded edge. At 1.05 the marker would end near 177 in a switch 176 wide. Intersecting keeps
    // a clip the caller has already set.
    painter.setClipPath(clip, Qt::IntersectClip);
    if (std::isfinite(position)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteSelectedFill(look));
        painter.drawRoundedRect(
            QRectF(inset + mockViewMarkerLeft(position), inset, mockViewMarkerWidth(position), optionHeight),
            optionHeight / 2, optionHeight / 2);
    }
    const auto &views = texts::currentTranslations().keywords().views();
    const auto option = [&](double left, double width, AppIcon icon, const QString &text, bool chosen) {
        const MockupFont font{12.5, 600};
        const QColor colour = chosen ? paletteText(look) : paletteTextSecondary(look);
        // Icon 14, gap 6 and the text are centred as one group; the 20 used below is that icon
        // plus gap.
        const double content = 14 + 6 + mockupTextWidth(text, font);
        const double x = left + (width - content) / 2;
        paintIconFromCache(painter, icon, QRectF(x, inset + (optionHeight - 14) / 2, 14, 14), colour);
        drawMockupText(painter, QRectF(x + 20, inset, content - 20 + 1, optionHeight), text, font, colour);
    };
    // Needed besides the two choice functions because an infinite position would still compare as
    // below or above 0.5 and highlight an option that has no marker.
    const bool number = std::isfinite(position);
    option(inset, listWidth, AppIcon::bulletList, views.list(), number && mockListChosen(position));
    option(inset + listWidth, mapWidth, AppIcon::scatterPlot, views.map(), number && mockMapChosen(position));
    painter.restore();
    return size;
}

// The empty check matters because indexOf finds an empty string at 0. With the message "Up 4" and
// the count "4", the removal leaves "Up " and trimming gives "Up". A message without the count is
// only trimmed.
QString mockMoveLabel(const QString &message, const QString &countText)
{
    QString label = message;
    const qsizetype at = label.indexOf(countText);
    if (at >= 0 && !countText.isEmpty())
        label.remove(at, countText.size());
    return label.trimmed();
}

// The space is part of the label's run, so the painter can set the second run directly after the
// first. "Up 4" becomes "Up " and "4"; with the number first, "2 targets" becomes "2" and "
// targets".
MockMoveRuns mockMoveRuns(const QString &message, int count, bool numberFirst)
{
    const QString number = QString::number(count);
    const QString label = mockMoveLabel(message, number);
    if (numberFirst)
        return {number, QLatin1Char(' ') + label, true};
    return {label + QLatin1Char(' '), number, false};
}

// Each count is written twice, once for the message and once for the split. They must match, or
// the number is not found in the message and stays in the label beside the separate one.
QList<MockMoveRuns> mockMovesOfSample()
{
    const auto &insights = texts::currentTranslations().keywords().insights();
    return {
        mockMoveRuns(insights.down({1}), 1, false),
        mockMoveRuns(insights.up({4}), 4, false),
        mockMoveRuns(insights.targets({2}), 2, true),
        mockMoveRuns(insights.hold({1}), 1, false),
    };
}

QSizeF paintMockMovesSummary(QPainter &painter, const QWidget *look)
{
    constexpr double height = 20;
    const MockupFont labelFont{12.5, 500};
    const MockupFont numberFont{12.5, 600, appFontFamily, true};
    const QList<MockMoveRuns> moves = mockMovesOfSample();
    // Icons and colours are matched to the moves by index, so their order and number must follow
    // mockMovesOfSample; a fifth move there would read past both arrays.
    const AppIcon icons[] = {AppIcon::arrowDownRight, AppIcon::arrowUpRight, AppIcon::target, AppIcon::shield};
    const QColor colours[] = {paletteScoreLow(look), paletteScoreHigh(look), paletteTarget(look),
                              paletteScoreHigh(look)};
    double x = 0;
    for (int i = 0; i < moves.size(); ++i) {
        if (i > 0)
            x += 16;
        paintIconFromCache(painter, icons[i], QRectF(x, (height - 14) / 2, 14, 14), colours[i]);
        x += 14 + 5;
        const MockMoveRuns &runs = moves[i];
        // Fonts and colours follow the role of the run, not its place: the number gets the
        // stronger weight and main text colour whether it comes first or second.
        const MockupFont &firstFont = runs.numberFirst ? numberFont : labelFont;
        const MockupFont &secondFont = runs.numberFirst ? labelFont : numberFont;
        const QColor firstColour = runs.numberFirst ? paletteText(look) : paletteTextSecondary(look);
        const QColor secondColour = runs.numberFirst ? paletteTextSecondary(look) : paletteText(look);
        const double firstWidth = mockupTextWidth(runs.first, firstFont);
        drawMockupText(painter, QRectF(x, 0, firstWidth + 1, height), runs.first, firstFont, firstColour);
        x += firstWidth;
        const double secondWidth = mockupTextWidth(runs.second, secondFont);
        drawMockupText(painter, QRectF(x, 0, secondWidth + 1, height), runs.second, secondFont, secondColour);
        x += secondWidth;
    }
    return QSizeF(x, height);
}

} // namespace quorvel
