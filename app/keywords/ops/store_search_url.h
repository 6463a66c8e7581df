#pragma once

#include <QString>

namespace quorvel {

// The address of the store's public search page for the phrase in the market: the
// App Store's web search of the storefront, Google Play's app search with the
// market's country and main language, or RuStore's catalogue search. A market the
// tables do not know still gets its store's page (the App Store's with the code as
// the storefront); every part taken from the arguments is percent-encoded, so none
// adds a path, a query or a fragment of its own.
QString storeSearchUrl(const QString &marketCode, const QString &phrase);

} // namespace quorvel
