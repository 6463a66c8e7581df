#pragma once

#include "app/keywords/drafts/draft_records.h"

namespace quorvel::test {

// A measured phrase of a fixture draft.
PhrasePlanRow planPhrase(const QString &phrase, std::optional<int> volume, std::optional<int> difficulty = 40,
                         std::optional<int> rank = std::nullopt, std::optional<double> sizeRatio = std::nullopt);
// An AI variant of the goal with the texts given and nothing else.
DraftVariant variantOf(const QString &id, EDraftGoal goal, const QString &name, const QString &subtitle,
                       const QString &keywords = {});
// The fixture draft of the golden payload: every record and optional filled, an emoji,
// right-to-left text, a variant without description and review trouble.
ListingDraft goldenDraft();

} // namespace quorvel::test
