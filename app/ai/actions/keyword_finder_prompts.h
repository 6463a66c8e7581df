#pragma once

#include "app/core/records/ai_json_request.h"
#include "app/core/records/domain_records.h"
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/keywords/notices/keyword_store_ops.h"
#include "app/sources/markets/market.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The two questions the keyword finder puts to the smart AI: phrases to propose for the
// app ("ideas"), and which of the store's suggestions are worth tracking ("choice").

// What both questions are asked from.
struct FinderPromptInput
{
    TrackedApp app;
    Market market;
    QStringList hiddenPhrases; // muted phrases, each with its note in brackets
    BrandKeep brands;
    QString hint; // the owner's steering text
    int count = 0; // phrases to propose, or the most to choose
    std::optional<StoreListing> listing;
    QString meaningLanguageName;
};

// The four brand rules of the store for what the owner allows.
QStringList brandRules(EStore store, const BrandKeep &brands);
// White space collapsed; over `limit` characters, the first `limit` and "…".
QString shortenText(const QString &text, int limit);
// The stored listing on one line, in the words of the store of its market.
QString listingPromptLine(const StoreListing &listing);
// A store app an idea is patterned on, on one line.
QString patternAppLine(const ListingTexts &pattern);
// An empty line and the owner's steer, or nothing for a blank one.
QStringList ownerSteeringLines(const QString &hint);

// "ideas": {"keywords": [{"phrase", "kind", "brand", "meaning"}]}.
AiJsonRequest buildKeywordIdeasPrompt(const FinderPromptInput &input, const QStringList &trackedPhrases,
                                      const std::optional<ListingTexts> &pattern);
// "choice": {"keywords": [{"phrase", "brand", "meaning"}]} out of the offered phrases.
AiJsonRequest buildHintChoicePrompt(const FinderPromptInput &input, const QStringList &offeredPhrases);

} // namespace quorvel
