#pragma once

#include "app/sources/calls/answer_readers.h"
#include "app/sources/routing/source_routing.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

// One call per kind of store data, on whatever the routing gave: a source
// is asked; a missing or unusable one fails at once, without a request.

QCoro::Task<std::vector<AppCard>> findAppsFromSource(ResolvedSource source, QString term, QString marketCode,
                                                     int limit = 10, StopSignalPtr stop = nullptr);
// Asked in batches of the module's cards per request, one after the other.
QCoro::Task<CardsAnswer> cardsFromSource(ResolvedSource source, QStringList ids, QString marketCode,
                                         StopSignalPtr stop = nullptr);
QCoro::Task<ResultsAnswer> resultsFromSource(ResolvedSource source, QString phrase, QString marketCode,
                                             StopSignalPtr stop = nullptr);
// Page by page up to the module's chart pages, while a page says more follow;
// each kind's ranking keeps an id at its first place.
QCoro::Task<ChartAnswer> chartFromSource(ResolvedSource source, QString category, QString marketCode,
                                         QList<EChartKind> kinds, StopSignalPtr stop = nullptr);
QCoro::Task<QStringList> hintsFromSource(ResolvedSource source, QString term, QString marketCode,
                                         StopSignalPtr stop = nullptr);
QCoro::Task<std::optional<ListingAnswer>> listingFromSource(ResolvedSource source, QString appId, QString marketCode,
                                                            StopSignalPtr stop = nullptr);
QCoro::Task<QStringList> ideasFromSource(ResolvedSource source, nlohmann::ordered_json arguments, QString marketCode,
                                         StopSignalPtr stop = nullptr);

} // namespace quorvel
