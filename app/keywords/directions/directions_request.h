#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/keywords/directions/directions_report.h"
#include "app/sources/markets/market.h"

#include <QStringList>

#include <vector>

namespace quorvel {

// The question that asks the AI for two to four narrower directions of the idea in the
// market, argued only from the evidence ("e1" …) and the apps at its tops ("c1" …);
// written in the named language (schema "directions").
AiJsonRequest directionsRequest(const TrackedApp &idea, const std::vector<DirectionCompetitor> &competitors,
                                const std::vector<EvidencePhrase> &evidence, const Market &market,
                                const QString &languageName, const QStringList &unmeasured);

} // namespace quorvel
