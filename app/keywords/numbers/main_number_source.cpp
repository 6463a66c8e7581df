#include "app/keywords/numbers/main_number_source.h"

namespace quorvel {

QCoro::Task<void> chooseMainNumberSource(SettingsStore &settings, EStore store, NumberKind kind, NumberLead source)
{
    // A plain function handing back the store's task: the change owns its copies.
    return settings.applySettingsChange([store, kind, source](const AppSettings &current) {
        AppSettings next = current;
        NumberLeadPair pair = next.leads.of(store);
        (kind == NumberKind::volume ? pair.volume : pair.difficulty) = source;
        next.leads.byStore[store] = pair;
        return next;
    });
}

} // namespace quorvel
