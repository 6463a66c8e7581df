#pragma once

#include "app/core/settings/app_settings.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvel {

// Whether the smart role answers from a remote service: a connection is chosen for it,
// and neither it nor the fallback's connection (when one is set) runs on this machine.
// `kindOf` tells a service's kind; the AI area owns that table.
bool smartAiIsRemote(const AppSettings &settings, const std::function<EAiKind(EAiService)> &kindOf);

// How many markets a find works on at once: a local model serves one request at a time.
int findKeywordsParallelism(bool smartIsRemote);

// Runs `work` for each market, at most `parallelism` at once (never more than there
// are markets), in the markets' order. The first failure stops new markets from
// starting and reaches the caller once the running ones have ended.
QCoro::Task<void> runMarketsInParallel(QStringList markets, int parallelism,
                                       std::function<QCoro::Task<void>(QString market)> work);

} // namespace quorvel
