#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/drafts/draft_queueing.h"
#include "app/keywords/drafts/description_run.h"
#include "app/keywords/drafts/variant_draft_run.h"

#include <functional>

namespace quorvel {

class ServiceContainer;

// The draft runs' way to the AI over the container's services: the AI's area makes it
// (the drafts know no AI client); the composition of the app hands it over.
using DraftAiOver = std::function<DraftAi(ServiceContainer &)>;

// What the composition gives the draft runs: the way to the AI and the stores' labels
// of an app's categories.
struct DraftRunHooks
{
    DraftAiOver ai;
    CategoryLabels categories;
};

// The services a draft run reads through, over the container.
DraftRunServices draftRunServicesOf(ServiceContainer &c);

// A listing draft for one market of an app, with its launch options.
struct ListingDraftUseCase
{
    DraftRunServices services;
    QCoro::Task<std::optional<ListingDraft>> operator()(TrackedApp app, QString marketCode,
                                                        ListingDraftOptions options) const
    {
        return runListingDraft(services, std::move(app), std::move(marketCode), std::move(options));
    }
};

struct DraftDescriptionUseCase
{
    DraftRunServices services;
    QCoro::Task<ListingDraft> operator()(DescriptionRequest request) const
    {
        return runDescription(services, std::move(request));
    }
};

struct StartDraftListingTaskUseCase
{
    TaskQueue *queue = nullptr;
    DraftRunServices services;
    std::optional<TaskRecord> operator()(const TrackedApp &app, const QStringList &markets,
                                         std::optional<DraftDirection> direction, std::optional<ChosenVariant> anchor,
                                         QString request) const
    {
        return enqueueDraftListing(*queue, services, app, markets, std::move(direction), std::move(anchor),
                                   std::move(request));
    }
};

struct StartDraftVariantTaskUseCase
{
    TaskQueue *queue = nullptr;
    DraftRunServices services;
    TaskRecord operator()(const TrackedApp &app, const ListingDraft &draft, EDraftGoal goal, QString instructions) const
    {
        return enqueueDraftVariant(*queue, services, app, draft, goal, std::move(instructions));
    }
};

struct StartDraftDescriptionTaskUseCase
{
    TaskQueue *queue = nullptr;
    DraftRunServices services;
    TaskRecord operator()(const TrackedApp &app, const ListingDraft &draft, QString variantId,
                          QString instructions) const
    {
        return enqueueDescription(*queue, services, app, draft, std::move(variantId), std::move(instructions));
    }
};

// Fills the rows of the draft runs: the AI runner, the runs and the queueing of their
// tasks. Without a way to the AI the rows stay empty.
void addDraftRunRows(ServiceSeeds &seeds, DraftRunHooks hooks);

} // namespace quorvel
