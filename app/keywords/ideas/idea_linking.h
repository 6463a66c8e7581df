#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

// A store card as completed from the store, with why it could not be when it could not.
struct FullCard
{
    AppCard card;
    std::optional<QString> note;
};

// The app an idea became, with the note of a card that could not be read.
struct LinkedIdea
{
    TrackedApp app;
    std::optional<QString> note;
};

// What linking an idea needs besides the apps.
struct IdeaLinkServices
{
    AppsRepository &apps;
    // Completes the card found from the store; a store failure comes back as the note.
    // Empty: the card as found.
    std::function<QCoro::Task<FullCard>(AppCard card, QString marketCode)> readFullCard;
    // Reads the linked app's listing in the market, then those missing in its other
    // markets. Empty: none are read.
    std::function<QCoro::Task<void>(TrackedApp app, QString marketCode)> fetchListings;
};

// Turns the idea into the store app it became, under the same id: the card's store id,
// name, developer, icon, genre and link, the chosen kind (placed at the end of that
// kind's group); its markets, keywords, categories, folder, about and since stay, its
// idea reports go. None when an app of the store already has the card's store id, also
// when one got it while the card was being read (the caller offers the merge). Listing
// failures are ignored; a failed write leaves everything as it was and is thrown.
QCoro::Task<std::optional<LinkedIdea>> linkIdeaToStoreApp(IdeaLinkServices services, TrackedApp idea, AppCard card,
                                                          QString marketCode, EAppKind kind);

} // namespace quorvel
