#pragma once

#include "app/sources/calls/numbers_answers.h"
#include "app/sources/runtime/module_source.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

// The numbers and formula operations of a source. The caller keeps the
// phrases within the module's perRequest and the markets within its
// marketsPerRequest; a failure comes as SourceError with secrets masked.

QCoro::Task<PhraseNumbersMap> numbersRequestOneMarket(ModuleSource &source, QStringList phrases, QString marketCode,
                                                      StopSignalPtr stop = nullptr);
// The request of a module that takes several markets at once (even when one
// is asked); one market's own failure fails only that market.
QCoro::Task<std::vector<std::pair<QString, MarketNumbers>>> numbersRequestManyMarkets(ModuleSource &source,
                                                                                      QStringList phrases,
                                                                                      QStringList marketCodes,
                                                                                      StopSignalPtr stop = nullptr);
QCoro::Task<ModuleFormulaAnswer> requestModuleFormula(ModuleSource &source, QString marketCode,
                                                      nlohmann::ordered_json arguments, StopSignalPtr stop = nullptr);

} // namespace quorvel
