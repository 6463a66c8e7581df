#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/table/keyword_table.h"
#include "app/sources/modules/module_manifest.h"

#include <QCoroTask>

#include <functional>
#include <list>
#include <memory>

namespace quorvel {

// What the table builder reads: the stores, and the settings, rules, modules and
// formula library in force at each call.
struct KeywordTableSources
{
    AppsRepository *apps = nullptr;
    KeywordsStore *keywords = nullptr;
    ListingsStore *listings = nullptr;
    NumbersStore *numbers = nullptr;
    SnapshotsStore *snapshots = nullptr;
    std::function<AppSettings()> settings;
    std::function<VerdictRules()> rules;
    std::function<std::vector<std::shared_ptr<const ModuleManifest>>()> numberModules;
    std::function<std::vector<NumberSource>()> numberSources;
    std::function<BuiltInFormula()> builtInFormula;
    FormulaRunner *runner = nullptr; // needed only when the settings hold formulas
    std::function<QDateTime()> now;
};

// Builds the keyword table of an app and remembers the default tables of the five
// apps built last, so an app opened again shows at once.
class KeywordTableBuilder
{
public:
    static constexpr size_t rememberedApps = 5;

    explicit KeywordTableBuilder(KeywordTableSources sources);

    // The rows of the app's keywords in the markets (the app's own when none are
    // given), plus an unsaved typed row for each extra phrase a market does not track.
    // An app that is not tracked fails with the "no longer in the list" text.
    QCoro::Task<KeywordTable> buildKeywordTable(QString appId, std::optional<QStringList> markets = std::nullopt,
                                                QStringList extraPhrases = QStringList());
    // Every row judged again with the chosen number sources and formulas.
    QCoro::Task<KeywordTable> applyNumberSources(KeywordTable table);
    // The last default table of the app, if it is among the remembered ones.
    std::optional<KeywordTable> rememberedTable(const QString &appId) const;

private:
    void remember(KeywordTable table);

    KeywordTableSources m_sources;
    std::list<KeywordTable> m_remembered; // oldest first
};

// Lets the tables go on a pool thread. Freeing the memory a pass built on its worker can
// take tens of milliseconds, which the main loop should not wait for.
void releaseKeywordTables(std::list<KeywordTable> tables);

// The unsaved keyword an extra phrase becomes in a market.
TrackedKeyword unsavedTypedKeyword(const QString &appId, const QString &marketCode, const QString &phrase,
                                   const QDateTime &now);

} // namespace quorvel
