#pragma once

#include "app/sources/calls/answer_readers.h"
#include "app/sources/calls/numbers_answers.h"
#include "app/sources/modules/module_manifest.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace quorvel {

// The pieces a module trial is made of: where it asks, with what, and the
// line it writes for each answer, ending in the step's seconds ("1.4 s").

// The store's default market ("us", "gp-us", "rs-ru") when the module reads
// it, else the first market of its reads of that store, else nothing.
std::optional<QString> trialMarketForReads(const ModuleManifest &manifest, EStore store);
// The same for a numbers, ideas or formula scope: the default market when
// the scope serves it, else the first of the store's table the scope holds.
std::optional<QString> trialMarketForScope(const StoreScope &scope, EStore store);
// "шагомер" for a market whose main language is Russian, else "step counter".
QString trialSamplePhrase(const QString &marketCode);

// One decimal: 1.4.
QString trialSeconds(std::chrono::milliseconds took);

QString trialResultsLine(const QString &phrase, const QString &marketCode, const ResultsAnswer &answer,
                         std::chrono::milliseconds took);
QString trialCardsLine(const CardsAnswer &answer, int asked, std::chrono::milliseconds took);
QString trialListingLine(const QString &appName, const std::optional<ListingAnswer> &listing, EStore store,
                         std::chrono::milliseconds took);
QString trialChartLine(const QString &categoryName, EChartKind kind, const ChartAnswer &answer,
                       std::chrono::milliseconds took);
QString trialHintsLine(const QString &term, const QStringList &hints, std::chrono::milliseconds took);
QString trialFindAppsLine(const QString &phrase, qsizetype found, std::chrono::milliseconds took);
QString trialNumbersLine(const QString &phrase, const QString &marketCode,
                         const std::optional<ScaledPhraseNumbers> &numbers, std::chrono::milliseconds took);
QString trialIdeasLine(const QString &phrase, const QStringList &ideas, std::chrono::milliseconds took);
QString trialFormulaLine(const QString &phrase, const QString &marketCode, const QDate &searched,
                         const ModuleFormulaAnswer &answer, std::chrono::milliseconds took);

} // namespace quorvel
