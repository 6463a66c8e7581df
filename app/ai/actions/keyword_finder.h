#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/services/service_container.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/candidates/phrase_candidates.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/finding/rival_record.h"
#include "app/keywords/notices/keyword_store_ops.h"
#include "app/sources/calls/stop_signal.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

class AiGateway;
class KeywordsStore;
class ListingsStore;
class ModuleManager;
class RivalsStore;
class ScanEngine;
class SettingsStore;
class SnapshotsStore;

// Which brand phrases may come in: the app's own, and other apps', companies' or products'.
using BrandAllowance = BrandKeep;
// The long stage a market run is in, for the task's running text.
using FinderStage = ESearchStep;

// How many phrases a run proposes, seeds, confirms, offers and keeps, by the app's kind.
struct FinderLimits
{
    int keep = 0; // most the AI may choose; ranked phrases taken when it does not choose
    int propose = 0; // phrases the AI is asked for; the limit of each ideas module
    int seedCandidates = 0; // AI and module candidates asked as hint seeds
    int confirm = 0; // unheard candidates asked in the confirming pass
    int offer = 0; // ranked phrases offered to the AI
};
const FinderLimits &finderLimitsOf(EAppKind kind);

// What one market run gives back.
struct MarketFindResult
{
    int added = 0; // keyword rows written
    std::optional<QString> aiTrouble; // the first AI failure's text
    std::optional<QString> moduleTrouble; // the first module failure, in the current language
    bool operator==(const MarketFindResult &) const = default;
};

// The options of a run beside the app, market, brands and token.
struct MarketFindOptions
{
    // With store hints, only phrases the hints gave may come in.
    bool confirmedOnly = true;
    QString hint; // what the owner looks for, for the AI
    QStringList moduleIds; // keyword-idea modules to ask
    std::function<void(FinderStage)> onStage;
    std::function<void()> onStep;
    std::optional<ListingTexts> patternListing;
    bool useAi = true;
};

// What a run reads and writes. The stores and the settings are needed; without the
// modules there are no sources at all, without the gateway no AI, without the scan
// engine no probe searches for rival cards.
struct FinderServices
{
    KeywordsStore *keywords = nullptr;
    ListingsStore *listings = nullptr;
    SnapshotsStore *snapshots = nullptr;
    RivalsStore *rivals = nullptr;
    ModuleManager *modules = nullptr;
    SettingsStore *settings = nullptr;
    AiGateway *ai = nullptr;
    ScanEngine *scans = nullptr;
};
FinderServices finderServicesOf(ServiceContainer &services);

// Finds new keywords of the app in one market and marks every keyword of the market
// with what the store's hints say of it. Never raises for a cancel; raises the hints'
// fatal failure (a bad key, an unusable source) after what was found is stored, and a
// hints failure when nothing at all could be added.
QCoro::Task<MarketFindResult> findKeywordsInMarket(FinderServices services, TrackedApp app, QString marketCode,
                                                   BrandAllowance brands, std::shared_ptr<CancelToken> cancel,
                                                   MarketFindOptions options = {});

// How a pass of hint requests ended: stopped early (a stop, a limit or a fatal failure),
// and the first failure met.
struct HintsPass
{
    bool stopped = false;
    std::optional<OperationError> error;
};
// Asks the market's hints for each seed, into the pool.
QCoro::Task<HintsPass> askHintsForSeeds(FinderServices services, QStringList seeds, QString marketCode,
                                        PhraseIdeaPool *pool, std::shared_ptr<CancelToken> cancel, StopSignalPtr stop);

// The leaders of the latest searches of the market's keywords (of the first three seeds
// searched now when none is stored), then the app's rivals that are not ignored.
QCoro::Task<std::vector<AppCard>> rivalCardsForMarket(FinderServices services, TrackedApp app, QString marketCode,
                                                      QStringList keywordPhrases, QStringList seeds,
                                                      std::shared_ptr<CancelToken> cancel);

// The app's rivals, oldest first.
QCoro::Task<std::vector<RivalRecord>> rivalsOfApp(RivalsStore &rivals, QString appId);

// Stores the proofs in one transaction and announces the app's keywords once; nothing
// for an empty map.
QCoro::Task<void> setKeywordProofs(KeywordsStore &keywords, QString appId, QHash<QString, EKeywordProof> proofs);

// The failure of a source or an AI call as an operation error; the stops give none.
std::optional<OperationError> operationFailureOf(std::exception_ptr failure);
// Whether the failure is a stop of the caller (a stop signal or a cancelled task).
bool isStopFailure(std::exception_ptr failure);
bool isFatalFailure(const OperationError &error);

} // namespace quorvel
