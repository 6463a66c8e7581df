#pragma once

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/table/keyword_table.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/keywords/table/keyword_table_writes.h"
#include "app/sources/modules/module_manifest.h"

#include <QCoroTask>

#include <functional>
#include <list>
#include <memory>

namespace quorvel {

// Two readings of it differ after any write to the database in between.
struct DatabaseStamp
{
    qint64 ownChanges = 0; // rows the app's connection changed
    qint64 othersVersion = 0; // moves when another connection writes
    qint64 writesTold = 0; // the connection's write journal's mark
    bool operator==(const DatabaseStamp &) const = default;
};

// The stamp of the database now, on its worker's session.
DatabaseStamp readDatabaseStamp(SqliteSession &s);

// What the table builder reads: the stores, and the settings, rules, modules and
// formula library in force at each call.
struct KeywordTableSources
{
    AppsRepository *apps = nullptr;
    KeywordsStore *keywords = nullptr;
    NumbersStore *numbers = nullptr;
    SnapshotsStore *snapshots = nullptr;
    std::function<AppSettings()> settings;
    std::function<VerdictRules()> rules;
    std::function<std::vector<std::shared_ptr<const ModuleManifest>>()> numberModules;
    std::function<std::vector<NumberSource>()> numberSources;
    std::function<BuiltInFormula()> builtInFormula;
    FormulaRunner *runner = nullptr; // needed only when the settings hold formulas
    std::function<QDateTime()> now;
    // Tells whether the database changed, by this app or anyone else; without it no table
    // is served again from memory.
    std::function<QCoro::Task<DatabaseStamp>()> databaseStamp;
    // The rows the app's connection wrote since a journal mark: with it, a table made stale
    // by the app's own writes is brought up to date row by row (by the keywords' row ids,
    // read with the table) instead of being built anew.
    std::function<QCoro::Task<KeywordTableWrites>(qint64 mark)> writesSince;
};

// Builds the keyword table of an app and remembers the default tables of the five
// apps built last, so an app opened again shows at once.
class KeywordTableBuilder
{
public:
    static constexpr size_t rememberedApps = 5;
    // Tables of more keywords are built whole after a write instead of brought up to date.
    static constexpr qsizetype keptInputsKeywordLimit = 100'000;

    explicit KeywordTableBuilder(KeywordTableSources sources);

    // The rows of the app's keywords in the markets (the app's own when none are
    // given), plus an unsaved typed row for each extra phrase a market does not track.
    // An app that is not tracked fails with the "no longer in the list" text.
    QCoro::Task<KeywordTable> buildKeywordTable(QString appId, std::optional<QStringList> markets = std::nullopt,
                                                QStringList extraPhrases = QStringList());
    // The app's table of all its markets, as buildKeywordTable makes it, shared with the
    // builder's memory of it instead of copied for it: a huge import's table is held once.
    QCoro::Task<std::shared_ptr<const KeywordTable>> buildSharedKeywordTable(QString appId);
    // Every row judged again with the chosen number sources and formulas.
    QCoro::Task<KeywordTable> applyNumberSources(KeywordTable table);
    // The app's table of all its markets as buildKeywordTable makes it: the remembered one
    // while nothing it was built from has changed since (the database, the settings, the
    // verdict rules, the number modules), a new one otherwise. Tables with formulas are
    // always built anew.
    QCoro::Task<std::shared_ptr<const KeywordTable>> currentKeywordTable(QString appId);
    // The last default table of the app, if it is among the remembered ones.
    std::optional<KeywordTable> rememberedTable(const QString &appId) const;
    // How many default tables were built from every stored row (not brought up to date).
    int wholeBuildCount() const { return m_wholeBuilds; }

private:
    // Everything a table is built from.
    struct BuildStamp
    {
        DatabaseStamp database;
        AppSettings settings;
        VerdictRules rules;
        std::vector<std::shared_ptr<const ModuleManifest>> modules;
        bool operator==(const BuildStamp &) const = default;
    };
    // What a remembered table was made from, to bring it up to date after a write.
    struct KeptInputs
    {
        KeywordTableInputs inputs;
        QHash<QString, qint64> rowIds; // of the keywords, by uid
        QHash<qint64, QString> uidAtRow;
        QHash<QString, int> phraseUses; // keywords of each phrase
        QHash<QString, int> indexOfUid; // of the keywords
        QStringList snapshotMarkets;
        NumberLead volumeSource;
        NumberLead difficultySource;
    };
    struct Remembered
    {
        std::shared_ptr<KeywordTable> table; // handed out as const only
        std::optional<BuildStamp> stamp; // none: never served again
        std::shared_ptr<KeptInputs> inputs; // none: built anew after any write
    };

    // None without a way to read the database's stamp.
    QCoro::Task<std::optional<BuildStamp>> takeStamp() const;
    // What takeStamp gives besides the database's own stamp.
    BuildStamp stampBesidesDatabase() const;
    // A table `shared` lets the memory hold instead of a copy of its own.
    QCoro::Task<std::shared_ptr<KeywordTable>> buildTable(QString appId, std::optional<QStringList> markets,
                                                          QStringList extraPhrases, bool shared);
    void remember(std::shared_ptr<KeywordTable> table, std::optional<BuildStamp> stamp,
                  std::shared_ptr<KeptInputs> inputs = nullptr);
    // The remembered table brought up to date with the app's own writes since its stamp;
    // none when what changed asks for a whole build.
    QCoro::Task<std::shared_ptr<KeywordTable>> updatedTable(Remembered kept, BuildStamp stamp);

    KeywordTableSources m_sources;
    std::list<Remembered> m_remembered; // oldest first
    int m_wholeBuilds = 0;
};

// A serial no other table of this run has.
qint64 nextTableSerial();

// Lets the tables go on a pool thread (those nobody else holds). Freeing the memory a pass
// built on its worker can take tens of milliseconds, which the main loop should not wait for.
void releaseKeywordTables(std::list<std::shared_ptr<const KeywordTable>> tables);

// The unsaved keyword an extra phrase becomes in a market.
TrackedKeyword unsavedTypedKeyword(const QString &appId, const QString &marketCode, const QString &phrase,
                                   const QDateTime &now);

} // namespace quorvel
