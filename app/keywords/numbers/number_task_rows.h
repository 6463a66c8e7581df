#pragma once

#include "app/core/services/service_registration.h"
#include "app/sources/runtime/module_numbers.h"

namespace quorvel {

class ModuleManager;

// A module's numbers for a batch of phrases and markets, asked by the module's id.
class PhraseNumberRequest
{
public:
    explicit PhraseNumberRequest(const ModuleManager *modules) : m_modules(modules) {}
    // Throws SourceError (unusable) when no loaded module has the id.
    QCoro::Task<std::vector<MarketPhraseNumbers>>
    operator()(QString moduleId, QStringList phrases, QStringList marketCodes, StopSignalPtr stop = nullptr) const;

private:
    const ModuleManager *m_modules;
};

// Fills the rows of the numbers tasks: the numbers request, the phrases-added feed,
// the task queueing and the starter of the new phrases' numbers (made at start-up so
// it listens from the first scan on).
void addNumberTaskRows(ServiceSeeds &seeds);

} // namespace quorvel
