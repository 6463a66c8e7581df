/*
 * Turns a keyword row into the short texts of its table cells. The row texts first test for a
 * searched day and give "···" without one, so the later steps can read a missing value as "–".
 * Both entry floor texts choose their app through floorApp and differ only in how long the wording
 * is.
 */
#include "app/ui/keywords/keyword_cell_texts.h"

#include "app/keywords/numbers/number_gaps.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/keywords/history_sparkline.h"

namespace quorvel {

namespace {

const QString notSearchedMark = QStringLiteral("···");
const QString noValueMark = QStringLiteral("–");
// Both the audience search and the total after the slash stop here: 25 leaders count as 10, 6
// leaders as 6.
constexpr size_t topApps = 10;

// The top app with the smallest audience, the one that sets the entry floor.
const AppCard *floorApp(const KeywordRow &row)
{
    const EStore store = storeOfMarketCode(row.keyword.marketCode);
    const AppCard *smallest = nullptr;
    std::optional<double> smallestSize;
    for (size_t i = 0; i < std::min(row.leaders().size(), topApps); ++i) {
        const std::optional<double> size = appAudienceSize(row.leaders()[i], store);
        // A NaN size is skipped because no later size would compare as smaller than it. The strict
        // comparison keeps the higher placed app when two sizes are equal.
        if (size && !std::isnan(*size) && (!smallestSize || *size < *smallestSize)) {
            smallestSize = size;
            smallest = &row.leaders()[i];
        }
    }
    // Null when none of the top apps has a known size. Otherwise the pointer leads into the row's
    // own leaders, so use it only while the row lives.
    return smallest;
}

} // namespace

QString rankText(const KeywordRow &row)
{
    if (!row.day())
        return notSearchedMark;
    return row.rank() ? QLatin1Char('#') + QString::number(*row.rank()) : noValueMark;
}

QString rankOfTotalText(const KeywordRow &row)
{
    if (!row.day())
        return notSearchedMark;
    return QString::number(inTitlesCount(row)) + QLatin1Char('/') +
        QString::number(std::min(row.leaders().size(), topApps));
}

QString entryFloorText(const KeywordRow &row)
{
    if (!row.day())
        return notSearchedMark;
    const auto &texts = texts::currentTranslations();
    // An app known only by an upper bound of installs is worded as that bound; this comes before
    // the plain count, which would show it as an exact number.
    if (const AppCard *app = floorApp(row); app && app->installsBelow)
        return installsBelowText(*app->installsBelow, texts);
    const std::optional<qint64> floor = entryFloorOf(row);
    if (!floor)
        return noValueMark;
    return formatCount(*floor, storeOfMarketCode(row.keyword.marketCode) != EStore::appStore, texts);
}

QString entryFloorShortText(const KeywordRow &row)
{
    if (!row.day())
        return notSearchedMark;
    const auto &texts = texts::currentTranslations();
    if (const AppCard *app = floorApp(row); app && app->installsBelow)
        return texts.units().under({compactCount(*app->installsBelow, texts)});
    const std::optional<qint64> floor = entryFloorOf(row);
    return floor ? compactCount(*floor, texts) : noValueMark;
}

std::optional<QString> sourceNumberTooltip(const KeywordRow &row, const QString &sourceId, NumberKind kind,
                                           const std::vector<NumberSourceChoice> &entries)
{
    // The reason for a gap comes first: a number stored earlier must not hide why the source has
    // none to show.
    if (std::optional<QString> gap = numberGapText(row, sourceId, kind, entries))
        return gap;
    const auto stored = row.numbersBySource.find(sourceId);
    if (stored == row.numbersBySource.end() || stored->second.day.isEmpty())
        return std::nullopt;
    return texts::currentTranslations().numbers().saidOn(
        {numberSourceName(entries, sourceId), dayAndMonthText(stored->second.day)});
}

} // namespace quorvel
