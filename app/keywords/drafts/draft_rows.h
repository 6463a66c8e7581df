#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/drafts/draft_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel {

class DraftStore;
class ListingsStore;
class DraftEvaluator;

// The stored draft of the app for the market's listing language; an unknown market
// fails with "Unsupported market: " and its code.
struct ReadSavedDraftUseCase
{
    DraftStore *store = nullptr;
    QCoro::Task<std::optional<ListingDraft>> operator()(QString appId, QString marketCode) const;
};

// Where each saved draft is announced (`DraftStore::draftSaved`).
struct SavedDraftsUseCase
{
    DraftStore *store = nullptr;
};

struct DraftRowsOfAppUseCase
{
    DraftStore *store = nullptr;
    QCoro::Task<std::vector<DBProposalItem>> operator()(QString appId) const;
};

// Every stored draft of the app by listing key; one row that does not read fails all.
struct AppDraftsUseCase
{
    DraftStore *store = nullptr;
    QCoro::Task<std::map<QString, ListingDraft>> operator()(QString appId) const;
};

struct ApplyFixUseCase
{
    DraftStore *store = nullptr;
    ListingsStore *listings = nullptr;
    std::shared_ptr<DraftEvaluator> evaluate;
    QCoro::Task<ListingDraft> operator()(TrackedApp app, ListingDraft seen, QString variantId, int fixIndex,
                                         bool apply) const;
};

struct ChooseVariantUseCase
{
    DraftStore *store = nullptr;
    QCoro::Task<ListingDraft> operator()(ListingDraft seen, std::optional<QString> id) const;
};

struct SaveEditedVariantUseCase
{
    DraftStore *store = nullptr;
    QCoro::Task<ListingDraft> operator()(ListingDraft seen, DraftVariant edited) const;
};

struct RemoveOwnVariantUseCase
{
    DraftStore *store = nullptr;
    QCoro::Task<ListingDraft> operator()(ListingDraft seen, QString id) const;
};

// Appends the user's own variant made from the stored listing; gives the draft and its id.
struct AddOwnVariantFromListingUseCase
{
    DraftStore *store = nullptr;
    ListingsStore *listings = nullptr;
    QCoro::Task<std::pair<ListingDraft, QString>> operator()(TrackedApp app, ListingDraft draft) const;
};

// Fills the listing drafts' rows in the seeds: the store, its use cases, the evaluator
// under the settings in force and the drafts page's controller.
void addDraftRows(ServiceSeeds &seeds);

} // namespace quorvel
