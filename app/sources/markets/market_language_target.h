#pragma once

#include "app/core/settings/settings_store.h"

namespace quorvel {

// The market tables as the settings store sees them: each load or save of the
// settings hands over the chosen main languages. Made once at start, it also
// gives the listing locales to the records' listing keys.
class MarketTablesTarget : public MarketLanguageTarget
{
public:
    MarketTablesTarget();
    void applyMarketLanguages(const std::map<QString, QString> &languages) override;
};

} // namespace quorvel
