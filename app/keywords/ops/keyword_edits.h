#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/records/domain_records.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace quorvel {

// The keywords may belong to several apps: each app's rows change in a transaction of
// their own, apps in the order of their first keyword, and each app is announced once.
// A failure leaves that app's rows as they were; the apps before it keep their change.

// Stars the keywords, or takes the star away.
QCoro::Task<void> starKeywords(KeywordsStore &store, std::vector<TrackedKeyword> keywords, bool starred);
// Hides the keywords from the lists and the scans, or shows them again. A given note
// (trimmed; blank clears) becomes the note of each; none keeps their notes.
QCoro::Task<void> hideKeywords(KeywordsStore &store, std::vector<TrackedKeyword> keywords, bool hidden,
                               std::optional<QString> note);
// Deletes the keywords.
QCoro::Task<void> removeKeywords(KeywordsStore &store, std::vector<TrackedKeyword> keywords);

// Gives the keyword the text as its phrase (normalised). True when the keyword now has
// it, written or not (blank text and its own phrase write nothing); false when another
// keyword of its app and market tracks that phrase already, or its row is gone.
QCoro::Task<bool> rephraseKeyword(KeywordsStore &store, TrackedKeyword keyword, QString text);

} // namespace quorvel
