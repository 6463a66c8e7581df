#pragma once
// A stored search's leaders read in place into their cards, without building the JSON: a
// year of a heavy user's history is millions of searches of ten leaders each, and the full
// reader's document costs several times the cards it gives.
#include "app/core/records/domain_records.h"

#include <QByteArrayView>

#include <optional>
#include <vector>

namespace quorvel {

// The cards of leaders stored as `[{"id":"a","n":"Name","r":12}, …]` (valid UTF-8; flat
// objects of texts without escapes, numbers, true, false and null; each key once), the
// same cards appCardFromCompactJson makes of them. None for anything outside that shape or
// for a card that reader refuses, which the full JSON read then takes (or refuses).
std::optional<std::vector<AppCard>> plainLeaderCards(QByteArrayView json);

} // namespace quorvel
