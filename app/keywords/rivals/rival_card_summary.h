#pragma once

#include "app/core/records/chart_records.h"
#include "app/core/util/enums.h"

#include <QDate>

#include <optional>
#include <vector>

namespace quorvel {

struct RivalChartPlaces;

// unasked: no market shown has an entry for the app; absent: entries exist, none names it.
enum class CardSummaryState { unasked, absent, known };

// What the stored cards of one app say over the markets shown.
struct RivalCardSummary
{
    CardSummaryState state = CardSummaryState::unasked;
    int missing = 0;
    std::optional<double> starsLow;
    std::optional<double> starsHigh;
    std::optional<double> starsAverage;
    // Google Play counts ratings for the world: the largest; the other stores per market: the sum.
    qint64 ratings = 0;
    std::optional<qint64> installs;
    std::optional<QDate> released;
    // Only with exactly one market shown.
    std::optional<double> price;

    bool operator==(const RivalCardSummary &) const = default;
};

// One entry per market shown, none where the market has no card entry for the app.
RivalCardSummary summariseCards(EStore store, const std::vector<std::optional<StoredAppCard>> &entries);
RivalCardSummary rivalCardSummary(EStore store, const RivalChartPlaces &places, const QString &storeId,
                                  const QStringList &markets);
// The rating compared between apps: the average times ten, rounded half away from zero.
std::optional<int> starsCompareNumber(const RivalCardSummary &summary);

} // namespace quorvel
