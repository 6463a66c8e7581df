#include "app/keywords/table/keyword_table_builder.h"

#include "app/core/util/operation_error.h"
#include "app/keywords/numbers/formula_batch.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/scans/snapshot_worker.h"
#include "app/keywords/table/keyword_table_numbers.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/worker/thread_priority.h"

#include <QSet>
#include <QThreadPool>

namespace quorvel {

namespace {

QString appGoneText()
{
    const auto entry = texts::currentTranslations().translationByKey(QStringView(u"errors.appGone"));
    return entry.isText() ? entry.text() : QStringLiteral("This app is no longer in the list.");
}

// Every row judged again with the chosen sources and the formulas' results, in place.
void applyChosenNumbers(KeywordTable &table, const FormulaBatchResult &results, const NumberLead &volumeSource,
                        const NumberLead &difficultySource, const VerdictRules &rules)
{
    for (size_t i = 0; i < table.rows.size(); ++i) {
        KeywordRow &row = table.rows[i];
        const auto size = table.ownSizes.find(row.keyword.marketCode);
        row = rowVerdictWithSources(
            row, difficultySource, i < results.size() ? results[i] : FormulaBatchResult::value_type(),
            row.numbersBySource, size == table.ownSizes.end() ? std::nullopt : std::optional<double>(size->second),
            rules, volumeSource);
    }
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

} // namespace

void releaseKeywordTables(std::list<KeywordTable> tables)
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
    const bool isDefault = !markets && extraPhrases.isEmpty();
    // Taken before anything is read: a write while the table is built makes it stale at once.
    std::optional<BuildStamp> stamp;
    if (isDefault) {
        auto stamping = takeStamp();
        stamp = co_await stamping;
    }
    auto finding = m_sources.apps->findAppById(appId);
    const std::optional<TrackedApp> app = co_await finding;
    if (!app)
        throw OperationError(EActionFailure::notFound, appGoneText());
    const QStringList tableMarkets = markets ? *markets : app->markets;

    KeywordTableInputs inputs;
    inputs.app = *app;
    inputs.markets = tableMarkets;
    auto loading = m_sources.keywords->loadAppKeywords(appId);
    for (TrackedKeyword &keyword : co_await loading)
        if (tableMarkets.contains(keyword.marketCode))
            inputs.keywords.push_back(std::move(keyword));
    QSet<QString> have;
    for (const TrackedKeyword &keyword : inputs.keywords)
        have.insert(phraseMarketKey(keyword.phrase, keyword.marketCode));
    QStringList extras;
    for (const QString &phrase : extraPhrases)
        if (!extras.contains(phrase))
            extras << phrase;
    const QDateTime now = m_sources.now ? m_sources.now() : QDateTime::currentDateTimeUtc();
    for (const QString &market : tableMarkets)
        for (const QString &phrase : std::as_const(extras))
            if (!have.contains(phraseMarketKey(phrase, market)))
                inputs.keywords.push_back(unsavedTypedKeyword(appId, market, phrase, now));

    for (const QString &market : tableMarkets) {
        auto reading = m_sources.listings->findListingForMarket(appId, market);
        if (const std::optional<StoreListing> listing = co_await reading)
            inputs.listings[market] = *listing;
    }
    QStringList phrases;
    QSet<QString> seen;
    for (const TrackedKeyword &keyword : inputs.keywords)
        if (!seen.contains(keyword.phrase)) {
            seen.insert(keyword.phrase);
            phrases << keyword.phrase;
        }
    auto numbersReading = m_sources.numbers->phraseNumbersByPhraseMarket(phrases, tableMarkets);
    inputs.numbers = co_await numbersReading;
    auto resultsReading = m_sources.numbers->formulaResultsByPhraseMarket(appId, phrases, tableMarkets);
    inputs.formulaResults = co_await resultsReading;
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
    const AppSettings settings = m_sources.settings ? m_sources.settings() : defaultSettings();
    const bool withFormulas = !settings.formulas.empty();
    const NumberLead volumeSource = volumeSourceFor(settings.leads, app->store);
    const NumberLead difficultySource = difficultySourceFor(settings.leads, app->store);
    // The copy kept for opening the app again is made there as well.
    // The worker takes the inputs over and lets go of them there, as it does the rows it read.
    auto passInputs = std::make_shared<KeywordTableInputs>(std::move(inputs));
    auto built = std::make_shared<KeywordTable>();
    auto kept = std::make_shared<KeywordTable>();
    const bool keepOnWorker = isDefault && !withFormulas;
    SnapshotWork work = [passInputs, built, kept, keepOnWorker, withFormulas, volumeSource,
                         difficultySource](const DecodedSnapshots &decoded) {
        const KeywordTableInputs taken = std::exchange(*passInputs, KeywordTableInputs());
        *built = keywordTableNumbers(taken, snapshotPairsByKey(decoded.latest, decoded.previous));
        built->unreadable = decoded.unreadable;
        if (!withFormulas)
            applyChosenNumbers(*built, FormulaBatchResult(), volumeSource, difficultySource, taken.rules);
        if (keepOnWorker)
            *kept = *built;
        return nlohmann::ordered_json();
    };
    auto running = runOnSnapshots(work, phrases, snapshotMarkets, *m_sources.snapshots);
    co_await running;
    KeywordTable table;
    if (withFormulas) {
        auto applying = applyNumberSources(std::move(*built));
        table = co_await applying;
    } else {
        table = std::move(*built);
    }
    // A table of formulas is not served again: their results are not part of the stamp.
    if (keepOnWorker)
        remember(std::move(*kept), std::move(stamp));
    else if (isDefault)
        remember(table, std::nullopt);
    co_return table;
}

QCoro::Task<std::shared_ptr<const KeywordTable>> KeywordTableBuilder::currentKeywordTable(QString appId)
{
    auto stamping = takeStamp();
    const std::optional<BuildStamp> stamp = co_await stamping;
    if (stamp)
        for (const Remembered &kept : m_remembered)
            if (kept.table->app.id == appId && kept.stamp == stamp)
                co_return kept.table;
    auto building = buildKeywordTable(appId);
    co_return std::make_shared<const KeywordTable>(co_await building);
}

QCoro::Task<std::optional<KeywordTableBuilder::BuildStamp>> KeywordTableBuilder::takeStamp() const
{
    if (!m_sources.databaseStamp)
        co_return std::nullopt;
    BuildStamp stamp;
    auto reading = m_sources.databaseStamp();
    stamp.database = co_await reading;
    stamp.settings = m_sources.settings ? m_sources.settings() : defaultSettings();
    stamp.rules = m_sources.rules();
    if (m_sources.numberModules)
        stamp.modules = m_sources.numberModules();
    co_return stamp;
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

void KeywordTableBuilder::remember(KeywordTable table, std::optional<BuildStamp> stamp)
{
    std::list<Remembered> evicted;
    for (auto kept = m_remembered.begin(); kept != m_remembered.end();) {
        const auto next = std::next(kept);
        if (kept->table->app.id == table.app.id)
            evicted.splice(evicted.end(), m_remembered, kept);
        kept = next;
    }
    m_remembered.push_back(Remembered{std::make_shared<const KeywordTable>(std::move(table)), std::move(stamp)});
    while (m_remembered.size() > rememberedApps)
        evicted.splice(evicted.end(), m_remembered, m_remembered.begin());
    if (evicted.empty())
        return;
    // A table a caller still holds goes with that caller's last copy instead.
    freeOnPool(std::move(evicted));
}

} // namespace quorvel
