#include "app/keywords/apps/app_card_refresh.h"

#include "app/core/util/operation_error.h"

namespace quorvel {

QCoro::Task<std::optional<TrackedApp>> refreshAppCard(AppCardRefreshServices services, TrackedApp app)
{
    if (!app.storeId || app.storeId->isEmpty() || app.markets.isEmpty())
        throw OperationError(EActionFailure::invalid,
                             QStringLiteral("“%1” has no store card to read: it is not in a store yet.").arg(app.name));
    const QString market = app.markets.front();
    auto enriching = enrichFoundCard(services.cards, cardOfTrackedApp(app), market);
    const AppCard card = co_await enriching;

    // The user may have changed the app while the card was read: its facts go over
    // the app as it is stored now.
    auto finding = services.apps.findAppById(app.id);
    const std::optional<TrackedApp> current = co_await finding;
    if (!current)
        co_return std::nullopt;
    const TrackedApp refreshed = withCardFacts(*current, card, market);
    if (refreshed == *current)
        co_return current;
    auto updating = services.apps.updateApp(refreshed);
    co_await updating;
    co_return services.apps.cached(app.id).value_or(refreshed);
}

QCoro::Task<std::optional<TrackedApp>> RefreshAppCardUseCase::operator()(TrackedApp app) const
{
    return refreshAppCard(m_services, std::move(app));
}

} // namespace quorvel
