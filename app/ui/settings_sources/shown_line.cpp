#include "app/ui/settings_sources/shown_line.h"

#include "app/ui/core/label_metrics.h"

#include <QFontMetrics>

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

std::vector<std::pair<QFont, LineMetrics>> &knownMetrics()
{
    thread_local std::vector<std::pair<QFont, LineMetrics>> known;
    return known;
}

// Whether the text fits the room even were each of its characters the font's widest
// letter: then it is not shaped to learn so. Only for the Latin and Cyrillic letters the
// font has; a letter drawn from another font may be wider.
bool surelyFits(const QString &text, int widest, int room)
{
    if (qsizetype(room) <= text.size() * qsizetype(widest))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.unicode() < 0x0530; });
}

} // namespace

LineMetrics lineMetricsOf(const QFont &font)
{
    std::vector<std::pair<QFont, LineMetrics>> &known = knownMetrics();
    for (const auto &[each, metrics] : known)
        if (each == font)
            return metrics;
    const QFontMetrics metrics(font);
    const LineMetrics line{metrics.lineSpacing() + 2, metrics.maxWidth(), metrics.height(), metrics.lineSpacing(),
                           metrics.averageCharWidth()};
    if (known.size() >= 16)
        known.clear();
    known.emplace_back(font, line);
    return line;
}

void forgetLineMetrics()
{
    knownMetrics().clear();
}

ShownLine shownLine(const QFont &font, const QString &text, int room, const QPaintDevice *device)
{
    if (text.isEmpty())
        return {};
    // A text that fits is not shaped again to learn so. One of several variants (split by
    // U+009C) is left to the metrics to choose.
    const bool fits = !text.contains(QChar(0x9C)) &&
        (surelyFits(text, lineMetricsOf(font).widest, room) || qRound(keptTextAdvance(font, text, device)) < room);
    if (fits)
        return {text, false};
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, room);
    return {shown, shown != text};
}

} // namespace quorvel
