#include "app/keywords/table/keyword_table_builder.h"

#include "app/core/records/field_value.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/formula_batch.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/scans/snapshot_worker.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/worker/thread_priority.h"

#include <QCoroFuture>
#include <QSet>
#include <QThreadPool>

#include <atomic>

namespace quorvel {

namespace {

QString appGoneText()
{
    const auto entry = texts::currentTranslations().translationByKey(QStringView(u"errors.appGone"));
    return entry.isText() ? entry.text() : QStringLiteral("This app is no longer in the list.");
}

// The row judged again with the chosen sources and its formulas' results.
KeywordRow withChosenNumbers(const KeywordRow &row, const std::map<QString, double> &ownSizes,
                             const FormulaBatchResult::value_type &results, const NumberLead &volumeSource,
                             const NumberLead &difficultySource, const VerdictRules &rules)
{
    const auto size = ownSizes.find(row.keyword.marketCode);
    return rowVerdictWithSources(row, difficultySource, results, row.numbersBySource,
                                 size == ownSizes.end() ? std::nullopt : std::optional<double>(size->second), rules,
                                 volumeSource);
}

// Every row judged again with the chosen sources and the formulas' results, in place.
void applyChosenNumbers(KeywordTable &table, const FormulaBatchResult &results, const NumberLead &volumeSource,
                        const NumberLead &difficultySource, const VerdictRules &rules)
{
    for (size_t i = 0; i < table.rows.size(); ++i)
        table.rows[i] = withChosenNumbers(table.rows[i], table.ownSizes,
                                          i < results.size() ? results[i] : FormulaBatchResult::value_type(),
                                          volumeSource, difficultySource, rules);
}

// The order the keywords are read in: by the day they were added, then by phrase as
// SQLite compares text.
bool readBefore(const TrackedKeyword &a, const TrackedKeyword &b)
{
    if (a.since != b.since)
        return a.since < b.since;
    return a.phrase.toUtf8() < b.phrase.toUtf8();
}

// One thread of its own, below the window's: nobody waits for a table to be freed, and on
// a machine of two cores the freeing of the last table would otherwise take the core the
// window needs while the next one is built.
QThreadPool &freeingPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// Frees the items on the freeing thread. The job holds their only reference: were this
// thread to keep one past start(), a job that ran first would leave the freeing here.
template <typename Items>
void freeOnPool(Items items)
{
    auto held = std::make_shared<Items>(std::move(items));
    freeingPool().start([held = std::move(held)]() mutable {
        worker::lowerThisThreadPriority();
        held.reset();
    });
}

// What a table is built from, asked of the database.
struct TableRequest
{
    QString appId;
    std::optional<QStringList> markets; // the app's own when none
    QStringList extraPhrases; // each once
    QDateTime now;
    std::optional<TrackedApp> cachedApp; // read from the database when none
    bool withStamp = false;
    bool withRowIds = false; // unless the keywords are too many to keep the inputs
};

// What the database gave for a table; no app when it is not stored.
struct TableReads
{
    std::optional<DatabaseStamp> stamp;
    std::optional<TrackedApp> app;
    KeywordTableInputs inputs;
    QStringList phrases; // of the keywords, each once, in row order
    std::optional<QHash<QString, qint64>> rowIds; // of the keywords, by uid
};

// Every read of a table's build in one job of the database worker: the stamp first, so a
// write while the table is built makes it stale at once. Read one by one, each read would
// wait for a turn of the main loop, which the window's first frames keep busy at the start.
TableReads readTable(SqliteSession &s, const TableRequest &request)
{
    TableReads reads;
    if (request.withStamp)
        reads.stamp = readDatabaseStamp(s);
    reads.app = request.cachedApp ? request.cachedApp : readApp(s, request.appId);
    if (!reads.app)
        return reads;
    const QStringList tableMarkets = request.markets ? *request.markets : reads.app->markets;
    KeywordTableInputs &inputs = reads.inputs;
    inputs.app = *reads.app;
    inputs.markets = tableMarkets;
    // The list read is kept and thinned in place: a huge import's keywords are held once.
    inputs.keywords = readAppKeywords(s, request.appId);
    std::erase_if(inputs.keywords,
                  [&](const TrackedKeyword &keyword) { return !tableMarkets.contains(keyword.marketCode); });
    QSet<QString> have;
    if (!request.extraPhrases.isEmpty())
        for (const TrackedKeyword &keyword : inputs.keywords)
            have.insert(phraseMarketKey(keyword.phrase, keyword.marketCode));
    for (const QString &market : tableMarkets)
        for (const QString &phrase : request.extraPhrases)
            if (!have.contains(phraseMarketKey(phrase, market)))
                inputs.keywords.push_back(unsavedTypedKeyword(request.appId, market, phrase, request.now));
    if (request.withRowIds && qsizetype(inputs.keywords.size()) <= KeywordTableBuilder::keptInputsKeywordLimit)
        reads.rowIds = readKeywordRowIds(s, request.appId);
    for (const QString &market : tableMarkets)
        if (std::optional<StoreListing> listing = readListingForMarket(s, request.appId, market))
            inputs.listings[market] = std::move(*listing);
    {
        // Gone before the numbers are read: a set of a huge import's phrases is tens of megabytes.
        QSet<QString> seen;
        for (const TrackedKeyword &keyword : inputs.keywords)
            if (!seen.contains(keyword.phrase)) {
                seen.insert(keyword.phrase);
                reads.phrases << keyword.phrase;
            }
    }
    inputs.numbers = readPhraseNumbersByPhraseMarket(s, reads.phrases, tableMarkets);
    inputs.formulaResults = readFormulaResultsByPhraseMarket(s, request.appId, reads.phrases, tableMarkets);
    return reads;
}

} // namespace

DatabaseStamp readDatabaseStamp(SqliteSession &s)
{
    const auto result = s.query(QStringLiteral("SELECT total_changes(), data_version FROM pragma_data_version"));
    DatabaseStamp stamp;
    stamp.ownChanges = std::get<qint64>(fieldFromSql(ValueKind::integer, result.rows.at(0).at(0)));
    stamp.othersVersion = std::get<qint64>(fieldFromSql(ValueKind::integer, result.rows.at(0).at(1)));
    stamp.writesTold = s.writeJournal().mark().entries;
    return stamp;
}

qint64 nextTableSerial()
{
    static std::atomic<qint64> last{0};
    return ++last;
}

void releaseKeywordTables(std::list<std::shared_ptr<const KeywordTable>> tables)
{
    if (!tables.empty())
        freeOnPool(std::move(tables));
}

TrackedKeyword unsavedTypedKeyword(const QString &appId, const QString &marketCode, const QString &phrase,
                                   const QDateTime &now)
{
    TrackedKeyword keyword;
    keyword.uid = phraseMarketKey(phrase, marketCode);
    keyword.appId = appId;
    keyword.marketCode = marketCode;
    keyword.phrase = phrase;
    keyword.origin = EKeywordOrigin::typed;
    keyword.proof = EKeywordProof::unchecked;
    keyword.since = now;
    return keyword;
}

KeywordTableBuilder::KeywordTableBuilder(KeywordTableSources sources) : m_sources(std::move(sources)) {}

QCoro::Task<KeywordTable> KeywordTableBuilder::buildKeywordTable(QString appId, std::optional<QStringList> markets,
                                                                 QStringList extraPhrases)
{
    auto building = buildTable(std::move(appId), std::move(markets), std::move(extraPhrases), false);
    std::shared_ptr<KeywordTable> table = co_await building;
    co_return std::move(*table);
}

QCoro::Task<std::shared_ptr<const KeywordTable>> KeywordTableBuilder::buildSharedKeywordTable(QString appId)
{
    auto building = buildTable(std::move(appId), std::nullopt, QStringList(), true);
    co_return co_await building;
}

QCoro::Task<std::shared_ptr<KeywordTable>> KeywordTableBuilder::buildTable(QString appId,
                                                                           std::optional<QStringList> markets,
                                                                           QStringList extraPhrases, bool shared)
{
    const bool isDefault = !markets && extraPhrases.isEmpty();
    TableRequest request;
    request.appId = appId;
    request.markets = std::move(markets);
    for (const QString &phrase : std::as_const(extraPhrases))
        if (!request.extraPhrases.contains(phrase))
            request.extraPhrases << phrase;
    request.now = m_sources.now ? m_sources.now() : QDateTime::currentDateTimeUtc();
    request.cachedApp = m_sources.apps->cached(appId);
    request.withStamp = isDefault && m_sources.databaseStamp;
    const AppSettings settings = m_sources.settings ? m_sources.settings() : defaultSettings();
    const bool withFormulas = !settings.formulas.empty();
    // What the table was made from is kept to bring it up to date after the app's writes;
    // not for a huge import, where the kept inputs would weigh as much again as its table.
    request.withRowIds = request.withStamp && !withFormulas && m_sources.writesSince;
    std::optional<BuildStamp> stamp;
    if (request.withStamp)
        stamp = stampBesidesDatabase();
    auto pending = m_sources.keywords->database().run(
        [request = std::move(request)](SqliteSession &s) { return readTable(s, request); });
    // Taken, not copied: awaiting the future itself would copy every row read.
    co_await QFuture<void>(pending);
    TableReads reads = pending.takeResult();
    if (!reads.app)
        throw OperationError(EActionFailure::notFound, appGoneText());
    if (stamp)
        stamp->database = *reads.stamp;
    const std::optional<TrackedApp> &app = reads.app;
    KeywordTableInputs inputs = std::move(reads.inputs);
    const QStringList tableMarkets = inputs.markets;
    const QStringList phrases = std::move(reads.phrases);
    if (m_sources.numberModules)
        for (const auto &manifest : m_sources.numberModules())
            if (manifest->formula && manifest->formula->stores.count(app->store))
                inputs.moduleVersions[manifest->id] = manifest->version;
    inputs.appStoreReference = app->store == EStore::appStore;
    inputs.rules = m_sources.rules();
    QStringList snapshotMarkets = tableMarkets;
    if (inputs.appStoreReference && !snapshotMarkets.contains(QStringLiteral("us")))
        snapshotMarkets << QStringLiteral("us");

    // The pass runs on the snapshots worker and leaves its table here; the worker's
    // answer comes back through the main loop before it is read. Without formulas the
    // chosen numbers are applied there too, so the main loop only takes the table over.
    const NumberLead volumeSource = volumeSourceFor(settings.leads, app->store);
    const NumberLead difficultySource = difficultySourceFor(settings.leads, app->store);
    // The copy kept for opening the app again is made there as well.
    // The worker takes the inputs over and lets go of them there, as it does the rows it read.
    auto passInputs = std::make_shared<KeywordTableInputs>(std::move(inputs));
    auto built = std::make_shared<KeywordTable>();
    auto kept = std::make_shared<KeywordTable>();
    const bool keepOnWorker = isDefault && !withFormulas && !shared;
    const qint64 serial = isDefault ? nextTableSerial() : 0;
    auto keptInputs = reads.rowIds ? std::make_shared<KeptInputs>() : nullptr;
    SnapshotWork work = [passInputs, built, kept, keptInputs, keepOnWorker, withFormulas, volumeSource,
                         difficultySource, serial](DecodedSnapshots &decoded) {
        KeywordTableInputs taken = std::exchange(*passInputs, KeywordTableInputs());
        const VerdictRules rules = taken.rules;
        {
            // The readings, and inputs nobody keeps, are let go before the numbers are chosen.
            const QHash<QString, SnapshotPair> pairs =
                snapshotPairsByKey(std::move(decoded.latest), std::move(decoded.previous));
            if (keptInputs)
                *built = keywordTableNumbers(taken, pairs);
            else
                *built = keywordTableNumbersTaking(std::move(taken), pairs);
        }
        built->unreadable = decoded.unreadable;
        built->serial = serial;
        if (!withFormulas)
            applyChosenNumbers(*built, FormulaBatchResult(), volumeSource, difficultySource, rules);
        if (keepOnWorker)
            *kept = *built;
        if (keptInputs)
            keptInputs->inputs = std::move(taken);
        return nlohmann::ordered_json();
    };
    auto running = runOnSnapshots(work, phrases, snapshotMarkets, *m_sources.snapshots);
    co_await running;
    if (isDefault)
        ++m_wholeBuilds;
    if (keptInputs) {
        keptInputs->rowIds = std::move(*reads.rowIds);
        for (auto it = keptInputs->rowIds.cbegin(); it != keptInputs->rowIds.cend(); ++it)
            keptInputs->uidAtRow.insert(it.value(), it.key());
        for (const TrackedKeyword &keyword : keptInputs->inputs.keywords) {
            ++keptInputs->phraseUses[keyword.phrase];
            keptInputs->indexOfUid.insert(keyword.uid, int(keptInputs->indexOfUid.size()));
        }
        keptInputs->snapshotMarkets = snapshotMarkets;
        keptInputs->volumeSource = volumeSource;
        keptInputs->difficultySource = difficultySource;
    }
    std::shared_ptr<KeywordTable> table = built;
    if (withFormulas) {
        auto applying = applyNumberSources(std::move(*built));
        table = std::make_shared<KeywordTable>(co_await applying);
    }
    // A table of formulas is not served again: their results are not part of the stamp. A
    // shared table is remembered as it is, never copied.
    if (shared && isDefault)
        remember(table, withFormulas ? std::nullopt : std::move(stamp), std::move(keptInputs));
    else if (keepOnWorker)
        remember(std::make_shared<KeywordTable>(std::move(*kept)), std::move(stamp), std::move(keptInputs));
    else if (isDefault)
        remember(std::make_shared<KeywordTable>(*table), std::nullopt);
    co_return table;
}

QCoro::Task<std::shared_ptr<const KeywordTable>> KeywordTableBuilder::currentKeywordTable(QString appId)
{
    auto stamping = takeStamp();
    const std::optional<BuildStamp> stamp = co_await stamping;
    std::optional<Remembered> stale;
    if (stamp)
        for (auto kept = m_remembered.begin(); kept != m_remembered.end(); ++kept) {
            if (kept->table->app.id != appId)
                continue;
            if (kept->stamp == stamp) {
                // A copy: co_return moves from what it is given.
                std::shared_ptr<const KeywordTable> current = kept->table;
                co_return current;
            }
            if (kept->inputs) {
                // Taken out while it is brought up to date: a call meanwhile builds its own.
                stale = std::move(*kept);
                m_remembered.erase(kept);
            }
            break;
        }
    if (stale) {
        auto updating = updatedTable(std::move(*stale), *stamp);
        std::shared_ptr<KeywordTable> updated = co_await updating;
        if (updated)
            co_return updated;
    }
    auto building = buildSharedKeywordTable(appId);
    co_return co_await building;
}

QCoro::Task<std::shared_ptr<KeywordTable>> KeywordTableBuilder::updatedTable(Remembered kept, BuildStamp stamp)
{
    const BuildStamp &before = *kept.stamp;
    // Settings, rules and modules reach every row; another connection's writes are not told.
    if (before.settings != stamp.settings || before.rules != stamp.rules || before.modules != stamp.modules ||
        before.database.othersVersion != stamp.database.othersVersion || !kept.table->unreadable.empty())
        co_return std::shared_ptr<KeywordTable>();
    // Every row SQLite counted as changed must have been told by the hook: rows dropped by
    // emptying a table at once are not.
    if (stamp.database.ownChanges - before.database.ownChanges !=
        stamp.database.writesTold - before.database.writesTold)
        co_return std::shared_ptr<KeywordTable>();
    auto readingWrites = m_sources.writesSince(before.database.writesTold);
    const KeywordTableWrites writes = co_await readingWrites;
    if (!writes.known || writes.beyondRows)
        co_return std::shared_ptr<KeywordTable>();

    KeptInputs &inputs = *kept.inputs;
    std::vector<TrackedKeyword> &keywords = inputs.inputs.keywords;
    // The rows stand in the order of the keywords they were made from.
    if (kept.table->rows.size() != keywords.size())
        co_return std::shared_ptr<KeywordTable>();
    const QHash<QString, int> &indexOfUid = inputs.indexOfUid;
    QHash<qint64, const TrackedKeyword *> stored;
    for (const KeywordAtRow &row : writes.keywords)
        stored.insert(row.rowId, &row.keyword);

    // The keywords as they are now: the rows written replace, join or leave the kept ones.
    QSet<QString> gone;
    QSet<QString> changed;
    std::vector<TrackedKeyword> added;
    const auto forget = [&](const QString &uid) {
        if (indexOfUid.contains(uid))
            gone.insert(uid);
        changed.remove(uid);
        const qint64 rowId = inputs.rowIds.take(uid);
        inputs.uidAtRow.remove(rowId);
    };
    for (const qint64 rowId : writes.keywordRowIds) {
        const TrackedKeyword *now = stored.value(rowId);
        if (const auto was = inputs.uidAtRow.constFind(rowId);
            was != inputs.uidAtRow.cend() && (!now || *was != now->uid))
            forget(*was);
        if (!now || now->appId != inputs.inputs.app.id || !inputs.inputs.markets.contains(now->marketCode))
            continue;
        if (const auto other = inputs.rowIds.constFind(now->uid); other != inputs.rowIds.cend() && *other != rowId)
            forget(now->uid);
        inputs.rowIds.insert(now->uid, rowId);
        inputs.uidAtRow.insert(rowId, now->uid);
        const auto at = indexOfUid.constFind(now->uid);
        if (at != indexOfUid.cend() && !gone.contains(now->uid)) {
            TrackedKeyword &kept = keywords[*at];
            if (kept == *now)
                continue;
            if (kept.phrase != now->phrase || kept.marketCode != now->marketCode || kept.since != now->since) {
                // Moves in the order and in the phrases: it leaves and comes back.
                gone.insert(now->uid);
                added.push_back(*now);
            } else {
                kept = *now;
            }
            changed.insert(now->uid);
            continue;
        }
        added.erase(std::remove_if(added.begin(), added.end(),
                                   [&](const TrackedKeyword &keyword) { return keyword.uid == now->uid; }),
                    added.end());
        added.push_back(*now);
        changed.insert(now->uid);
    }
    // A keyword whose phrase and market a new one took is gone (the pair is unique).
    QSet<QString> addedUids;
    for (const TrackedKeyword &keyword : added)
        addedUids.insert(keyword.uid);
    if (!added.empty()) {
        QSet<QString> addedKeys;
        for (const TrackedKeyword &keyword : added)
            addedKeys.insert(phraseMarketKey(keyword.phrase, keyword.marketCode));
        for (const TrackedKeyword &keyword : keywords)
            if (!addedUids.contains(keyword.uid) &&
                addedKeys.contains(phraseMarketKey(keyword.phrase, keyword.marketCode)))
                gone.insert(keyword.uid);
    }

    // Each keyword's place in the rows before the write; none for the new ones.
    std::vector<int> origin;
    const bool reordered = !gone.isEmpty() || !added.empty();
    if (reordered) {
        // A phrase that joins or leaves the table moves the markets' figures: built anew.
        QHash<QString, int> uses = inputs.phraseUses;
        for (const QString &uid : std::as_const(gone))
            --uses[keywords[size_t(indexOfUid.value(uid))].phrase];
        for (const TrackedKeyword &keyword : added)
            ++uses[keyword.phrase];
        for (auto it = uses.cbegin(); it != uses.cend(); ++it)
            if ((it.value() > 0) != (inputs.phraseUses.value(it.key()) > 0))
                co_return std::shared_ptr<KeywordTable>();
        uses.removeIf([](const QHash<QString, int>::iterator it) { return it.value() <= 0; });
        inputs.phraseUses = std::move(uses);

        std::vector<std::pair<TrackedKeyword, int>> now;
        now.reserve(keywords.size() + added.size());
        for (size_t i = 0; i < keywords.size(); ++i)
            if (!gone.contains(keywords[i].uid))
                now.emplace_back(std::move(keywords[i]), int(i));
        std::stable_sort(added.begin(), added.end(), readBefore);
        const auto before = [](const std::pair<TrackedKeyword, int> &a, const std::pair<TrackedKeyword, int> &b) {
            return readBefore(a.first, b.first);
        };
        for (TrackedKeyword &keyword : added) {
            std::pair<TrackedKeyword, int> entry{std::move(keyword), -1};
            now.insert(std::upper_bound(now.begin(), now.end(), entry, before), std::move(entry));
        }
        keywords.clear();
        origin.reserve(now.size());
        for (auto &[keyword, was] : now) {
            keywords.push_back(std::move(keyword));
            origin.push_back(was);
        }
        inputs.indexOfUid.clear();
        for (size_t i = 0; i < keywords.size(); ++i)
            inputs.indexOfUid.insert(keywords[i].uid, int(i));
    }

    // The rows to make again: the keywords written and those whose numbers were.
    QSet<QString> numberKeys;
    QStringList numberPhrases;
    QStringList numberMarkets;
    for (const QString &key : writes.numberKeys) {
        const qsizetype bar = key.lastIndexOf(QLatin1Char('|'));
        const QString phrase = key.left(bar);
        const QString market = key.mid(bar + 1);
        if (!inputs.phraseUses.contains(phrase) || !inputs.inputs.markets.contains(market))
            continue;
        numberPhrases << phrase;
        numberMarkets << market;
        numberKeys.insert(key);
    }
    std::vector<bool> remade(keywords.size(), false);
    for (const QString &uid : std::as_const(changed))
        if (const auto at = indexOfUid.constFind(uid); at != indexOfUid.cend())
            remade[size_t(*at)] = true;
    for (size_t i = 0; i < keywords.size(); ++i)
        if (reordered && origin[i] < 0)
            remade[i] = true;
    if (!numberKeys.isEmpty())
        for (size_t i = 0; i < keywords.size(); ++i)
            if (numberKeys.contains(phraseMarketKey(keywords[i].phrase, keywords[i].marketCode)))
                remade[i] = true;
    if (!numberPhrases.isEmpty()) {
        auto numbersReading = m_sources.numbers->phraseNumbersByPhraseMarket(numberPhrases, numberMarkets);
        const QHash<QString, std::vector<PhraseNumber>> numbers = co_await numbersReading;
        auto resultsReading =
            m_sources.numbers->formulaResultsByPhraseMarket(inputs.inputs.app.id, numberPhrases, numberMarkets);
        const QHash<QString, std::vector<FormulaResult>> results = co_await resultsReading;
        for (const QString &key : std::as_const(numberKeys)) {
            if (const auto found = numbers.constFind(key); found != numbers.cend())
                inputs.inputs.numbers.insert(key, *found);
            else
                inputs.inputs.numbers.remove(key);
            if (const auto found = results.constFind(key); found != results.cend())
                inputs.inputs.formulaResults.insert(key, *found);
            else
                inputs.inputs.formulaResults.remove(key);
        }
    }

    // The searches of the rows made again, read and decoded as a whole build reads them.
    QStringList pairPhrases;
    QStringList pairMarkets;
    for (size_t i = 0; i < keywords.size(); ++i)
        if (remade[i]) {
            pairPhrases << keywords[i].phrase;
            pairMarkets << keywords[i].marketCode;
        }
    auto pairs = std::make_shared<QHash<QString, SnapshotPair>>();
    auto unreadable = std::make_shared<bool>(false);
    if (!pairPhrases.isEmpty()) {
        pairPhrases.removeDuplicates();
        pairMarkets.removeDuplicates();
        SnapshotWork work = [pairs, unreadable](DecodedSnapshots &decoded) {
            *pairs = snapshotPairsByKey(std::move(decoded.latest), std::move(decoded.previous));
            *unreadable = !decoded.unreadable.empty();
            return nlohmann::ordered_json();
        };
        auto running = runOnSnapshots(work, pairPhrases, pairMarkets, *m_sources.snapshots);
        co_await running;
        if (*unreadable)
            co_return std::shared_ptr<KeywordTable>();
    }

    // The rows of the table as they are now, the others taken over as they were. A table
    // handed out is never changed: a workspace may be reading its rows on another thread.
    // Only one nobody else holds is edited in place (or gives its rows up); one a caller
    // still holds is copied and the copy is remembered instead. Nothing is awaited from
    // here on, so no caller can take the table between this count and the edit.
    const bool sole = kept.table.use_count() == 1;
    KeywordTable &old = *kept.table;
    const qint64 from = old.serial;
    std::shared_ptr<KeywordTable> table;
    std::vector<int> earlier(keywords.size());
    if (!reordered) {
        table = sole ? std::move(kept.table) : std::make_shared<KeywordTable>(old);
        for (size_t i = 0; i < keywords.size(); ++i)
            earlier[i] = remade[i] ? -1 : int(i);
    } else {
        table = std::make_shared<KeywordTable>();
        table->app = old.app;
        table->marketScales = old.marketScales;
        table->ownSizes = old.ownSizes;
        table->rows.reserve(keywords.size());
        for (size_t i = 0; i < keywords.size(); ++i) {
            earlier[i] = remade[i] ? -1 : origin[i];
            if (remade[i])
                table->rows.emplace_back();
            else if (sole)
                table->rows.push_back(std::move(old.rows[size_t(origin[i])]));
            else
                table->rows.push_back(old.rows[size_t(origin[i])]);
        }
    }
    PhraseMatchCache cache;
    TableTextPool texts;
    const SnapshotPair none;
    for (size_t i = 0; i < keywords.size(); ++i) {
        if (!remade[i])
            continue;
        const TrackedKeyword &keyword = keywords[i];
        const auto pair = pairs->constFind(phraseMarketKey(keyword.phrase, keyword.marketCode));
        const KeywordRow row =
            keywordTableRow(cache, texts, inputs.inputs, *table, keyword, pair == pairs->cend() ? none : *pair);
        table->rows[i] = withChosenNumbers(row, table->ownSizes, FormulaBatchResult::value_type(), inputs.volumeSource,
                                           inputs.difficultySource, inputs.inputs.rules);
    }
    table->updatedFrom = from;
    table->serial = nextTableSerial();
    table->earlierRows = std::move(earlier);
    remember(table, stamp, std::move(kept.inputs));
    co_return table;
}

QCoro::Task<std::optional<KeywordTableBuilder::BuildStamp>> KeywordTableBuilder::takeStamp() const
{
    if (!m_sources.databaseStamp)
        co_return std::nullopt;
    auto reading = m_sources.databaseStamp();
    const DatabaseStamp database = co_await reading;
    BuildStamp stamp = stampBesidesDatabase();
    stamp.database = database;
    co_return stamp;
}

KeywordTableBuilder::BuildStamp KeywordTableBuilder::stampBesidesDatabase() const
{
    BuildStamp stamp;
    stamp.settings = m_sources.settings ? m_sources.settings() : defaultSettings();
    stamp.rules = m_sources.rules();
    if (m_sources.numberModules)
        stamp.modules = m_sources.numberModules();
    return stamp;
}

QCoro::Task<KeywordTable> KeywordTableBuilder::applyNumberSources(KeywordTable table)
{
    const AppSettings settings = m_sources.settings ? m_sources.settings() : defaultSettings();
    FormulaBatchResult results(table.rows.size());
    if (!settings.formulas.empty()) {
        if (!m_sources.runner)
            throw std::logic_error("formulas need the formula runner");
        QHash<QString, double> scales;
        for (const auto &[market, scale] : table.marketScales)
            scales.insert(market, scale);
        auto evaluating = evaluateFormulaBatch(
            *m_sources.runner, table.rows, settings.formulas,
            m_sources.numberSources ? m_sources.numberSources() : std::vector<NumberSource>(), scales,
            m_sources.builtInFormula ? m_sources.builtInFormula() : readShippedBuiltInKit().formula);
        results = co_await evaluating;
    }
    applyChosenNumbers(table, results, volumeSourceFor(settings.leads, table.app.store),
                       difficultySourceFor(settings.leads, table.app.store), m_sources.rules());
    co_return table;
}

std::optional<KeywordTable> KeywordTableBuilder::rememberedTable(const QString &appId) const
{
    for (const Remembered &kept : m_remembered)
        if (kept.table->app.id == appId)
            return *kept.table;
    return std::nullopt;
}

void KeywordTableBuilder::remember(std::shared_ptr<KeywordTable> table, std::optional<BuildStamp> stamp,
                                   std::shared_ptr<KeptInputs> inputs)
{
    std::list<Remembered> evicted;
    for (auto kept = m_remembered.begin(); kept != m_remembered.end();) {
        const auto next = std::next(kept);
        if (kept->table->app.id == table->app.id)
            evicted.splice(evicted.end(), m_remembered, kept);
        kept = next;
    }
    m_remembered.push_back(Remembered{std::move(table), std::move(stamp), std::move(inputs)});
    while (m_remembered.size() > rememberedApps)
        evicted.splice(evicted.end(), m_remembered, m_remembered.begin());
    if (evicted.empty())
        return;
    // A table a caller still holds goes with that caller's last copy instead.
    freeOnPool(std::move(evicted));
}

} // namespace quorvel
