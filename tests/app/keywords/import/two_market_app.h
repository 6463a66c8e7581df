#pragma once

// The app the keyword-import tests plan into: an App Store app tracked in the USA and
// Germany, so a file can name a market it has, one it lacks, or none.

#include "app/core/records/domain_records.h"

namespace quorvel::test {

inline TrackedApp twoMarketNotesApp()
{
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.name = QStringLiteral("Notes");
    app.store = EStore::appStore;
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    return app;
}

} // namespace quorvel::test
