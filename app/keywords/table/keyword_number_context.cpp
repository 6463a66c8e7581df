/*
 * Hands the number source choices to the workspace once at the call, then again on each settings
 * change that touches leads, numbersShown, formulas or numberFiles. The workspace is the
 * connection's context object, so the slot stops with it and its reference is not used afterwards.
 */
#include "app/keywords/table/keyword_number_context.h"

namespace quorvel {

namespace {

// The settings the columns depend on: the sources offered and the user's choices.
bool columnSettingsDiffer(const AppSettings &a, const AppSettings &b)
{
    return a.leads != b.leads || a.numbersShown != b.numbersShown || a.formulas != b.formulas ||
        a.numberFiles != b.numberFiles;
}

void handOver(KeywordWorkspace &workspace, const AppSettings &settings, const NumberSourceChoicesUseCase &choices)
{
    workspace.setNumberColumnContext(choices(), settings.leads, settings.numbersShown);
}

} // namespace

QMetaObject::Connection watchNumberColumnContext(KeywordWorkspace &workspace, SettingsStore &settings,
                                                 std::shared_ptr<NumberSourceChoicesUseCase> choices)
{
    // Shared with the slot, which outlives this call. It holds the settings last handed over, so a
    // change to anything else sets off no new hand-over.
    auto last = std::make_shared<AppSettings>(settings.current());
    handOver(workspace, *last, *choices);
    return QObject::connect(&settings, &SettingsStore::settingsChanged, &workspace,
                            [&workspace, choices, last](const AppSettings &next) {
                                if (!columnSettingsDiffer(*last, next))
                                    return;
                                *last = next;
                                handOver(workspace, next, *choices);
                            });
}

} // namespace quorvel
