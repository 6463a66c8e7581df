#pragma once

#include "app/core/db/app_cards_repository.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/source_routing.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

// Where the card of a found app is completed from: the market's routed cards source
// and the cards read from it lately.
struct FoundCardSources
{
    AppCardsRepository &cards;
    const SettingsStore &settings;
    // The cards source routed for a market (or why there is none).
    std::function<ResolvedSource(const QString &marketCode)> cardsSource;
};

// The found card completed from the app's fresh card: one stored from the market's cards
// source within the settings' card days, else one read from that source now (and stored).
// Unchanged when no cards source is routed or the source has no card of the app. A
// failure of the source passes on as SourceError.
QCoro::Task<AppCard> enrichFoundCard(FoundCardSources sources, AppCard card, QString marketCode);

// The enriched card and no note; when the cards source fails, the card as found and the
// source's message. Other failures (the file) pass on.
struct EnrichedCard
{
    AppCard card;
    std::optional<QString> note;
};
QCoro::Task<EnrichedCard> enrichFoundCardOrNote(FoundCardSources sources, AppCard card, QString marketCode);

// The app's card as tracking keeps it: what a store card is completed over.
AppCard cardOfTrackedApp(const TrackedApp &app);
// The app with what its card tells of it: name, developer, icon, genre, and its store
// page (the card's, else the page of the app's store id in the market).
TrackedApp withCardFacts(TrackedApp app, const AppCard &card, const QString &marketCode);

} // namespace quorvel
