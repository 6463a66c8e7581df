#pragma once

#include "app/core/db/apps_repository.h"
#include "app/keywords/apps/found_card_reading.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

// What refreshing an app's card goes through: the tracked apps and the cards source.
struct AppCardRefreshServices
{
    AppsRepository &apps;
    FoundCardSources cards;
};

// Completes the app from its card in its main market (one read within the settings'
// card days, else read from the market's cards source now) and writes what the card
// tells of it: name, developer, icon, store page and genre, over the app as stored by
// then. Nothing is written when the card tells nothing new. Gives the app as stored, or
// none when it is no longer tracked. An idea has no card: OperationError; a failure of
// the source passes on as SourceError, of the file as it came.
QCoro::Task<std::optional<TrackedApp>> refreshAppCard(AppCardRefreshServices services, TrackedApp app);

class RefreshAppCardUseCase
{
public:
    explicit RefreshAppCardUseCase(AppCardRefreshServices services) : m_services(std::move(services)) {}
    QCoro::Task<std::optional<TrackedApp>> operator()(TrackedApp app) const;

private:
    AppCardRefreshServices m_services;
};

} // namespace quorvel
