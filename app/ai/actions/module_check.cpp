/*
 * Tries out one module against a store and yields a CheckStep for each result. checkModule reloads
 * the module, ends early if moduleBlocker finds a reason, starts a long-lived runner, then asks
 * for whichever of numbers, ideas, search results, cards, a listing, a chart, hints and app search
 * the manifest offers. The module's own data requests go through runCheckStep, which waits for the
 * pacing clock, times the call and turns a failure into a step. Earlier answers feed later ones:
 * the search ranking gives the app ids for cards and listing, and the cards give the chart's
 * category. Log lines gather in one list and are yielded after the step they belong to.
 */
#include "app/ai/actions/module_check.h"

#include "app/ai/actions/module_lookups.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/failures.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/module_texts.h"
#include "app/sources/calls/secret_mask.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/trial_lines.h"
#include "app/sources/runtime/module_log_follow.h"
#include "app/sources/runtime/number_calls.h"

#include <QObject>

#include <chrono>
#include <utility>
#include <vector>

namespace quorvel {

namespace {

using Millis = std::chrono::milliseconds;

template <typename Answer>
struct StepResult
{
    CheckStep step;
    // Empty when the request failed. Later steps test this, not the step's outcome, to see whether
    // there is data to build on.
    std::optional<Answer> answer;
};

// The text a failure leaves in a step.
QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing is the way to look inside an exception_ptr. SourceError comes first so that its
    // own message() is used rather than what(); the last handler covers thrown values that are no
    // std::exception.
    try {
        std::rethrow_exception(failure);
    } catch (const SourceError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

Millis tookSince(qint64 startedMicros)
{
    // The cast cuts off the rest: 1,999 microseconds are reported as 1 millisecond.
    return std::chrono::duration_cast<Millis>(std::chrono::microseconds(waitClock().nowMicros() - startedMicros));
}

// Waits until the source's clock lets a request of the kind go (the request then takes
// its place on the clock itself), runs it, and describes how it went. Never throws.
template <typename Answer>
QCoro::Task<StepResult<Answer>> runCheckStep(std::shared_ptr<ModuleSource> source, std::optional<DataKind> kind,
                                             std::function<QCoro::Task<Answer>()> request,
                                             std::function<QString(const Answer &, Millis)> describe,
                                             StopSignalPtr stop)
{
    // With no kind given, the wait is the one the pacer names for requests in general; numbers and
    // ideas use it that way.
    const auto wait = source->pacer().timeUntilNextRequest(kind);
    if (wait.count() > 0) {
        auto waiting = waitClock().waitFor(wait);
        co_await waiting;
    }
    // A stop that came during the wait ends the step before the request is sent. It leaves as
    // SourceStopped, not as a failed step, so it passes through checkModule and ends the whole
    // check.
    if (stop && stop->isFired())
        throw SourceStopped();
    // Taken after the wait, so the reported time covers the request and not the pacing pause.
    const qint64 started = waitClock().nowMicros();
    std::exception_ptr failure;
    std::optional<Answer> answer;
    try {
        auto asking = request();
        answer = co_await asking;
    } catch (const SourceStopped &) {
        // Must stand before the general handler, which would otherwise turn a stop into a failed
        // step and let the check go on.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    StepResult<Answer> result;
    if (failure) {
        result.step = CheckStep{kind, ESourceTrialOutcome::failed, failureText(failure), true};
    } else {
        // describe needs the answer in place, so the step is built before the answer is moved into
        // the result.
        result.step = CheckStep{kind, ESourceTrialOutcome::answered, describe(*answer, tookSince(started)), true};
        result.answer = std::move(answer);
    }
    co_return result;
}

// The source of the module's mode that does the kind, else of its first mode.
std::shared_ptr<ModuleSource> moduleSourceFor(const ModuleManager &modules, const QString &moduleId,
                                              std::optional<DataKind> kind)
{
    // Gives null for a module that is not loaded, has no manifest or lists no modes; callers have
    // to test for it.
    const LoadedModule *entry = modules.module(moduleId);
    if (!entry || !entry->manifest || entry->manifest->modes.empty())
        return nullptr;
    return modules.source(moduleSourceId(*entry->manifest, modeForKind(*entry->manifest, kind)));
}

// Why the module cannot be asked now, or none.
std::optional<QString> moduleBlocker(const ModuleManager &modules, const AppSettings &settings, const QString &moduleId)
{
    // The tests go from the broadest cause to the narrowest: not added, failed to load, settings
    // missing. The first that holds gives the text, so a module with both a problem and missing
    // settings reports the problem.
    const auto setup = moduleSetupOf(modules, settings, moduleId);
    if (!setup)
        return moduleText("errors.modules.notAdded");
    // A module that failed before its manifest was read is named by its id.
    const QString name = setup->manifest ? setup->manifest->name : moduleId;
    if (setup->problem)
        return moduleText("errors.modules.failed", {{"name", name}, {"error", *setup->problem}});
    // A setup must carry a manifest or a problem. Neither means the program broke its own rule,
    // hence a logic_error and not a text for the user. Code after a passed moduleBlocker can rely
    // on the manifest.
    if (!setup->manifest)
        throw std::logic_error("The module " + moduleId.toStdString() + " has no description and no problem");
    if (!setup->missing.empty()) {
        QStringList titles;
        // All missing settings are listed at once, each by its title, or by its key when the title
        // is empty.
        for (const ManifestSetting &setting : setup->missing)
            titles.append(setting.title.isEmpty() ? setting.key : setting.title);
        return moduleText("errors.modules.missing", {{"name", name}, {"settings", titles.join(QStringLiteral(", "))}});
    }
    return std::nullopt;
}

QString samplePrefix(const QString &phrase)
{
    // Knows two sample phrases: anything other than "step counter" gets the Russian prefix, so a
    // further phrase in trialSamplePhrase needs a case here as well.
    return phrase == QStringLiteral("step counter") ? QStringLiteral("step")
                                                    : QStringLiteral("\u0448\u0430\u0433"); // "шаг"
}

QString skippedText(const char *key)
{
    return moduleText(key);
}

} // namespace

// A generator: it runs up to the next yield and goes on when the caller asks for another step. The
// parameters are taken by value because the body outlives the call, and the shared container keeps
// the services referred to below alive between steps.
QCoro::AsyncGenerator<CheckStep> checkModule(std::shared_ptr<ServiceContainer> services, QString moduleId, EStore store,
                                             StopSignalPtr stop)
{
    ModuleManager &modules = services->resolve<ModuleManager>();
    const SettingsStore &settingsStore = services->resolve<SettingsStore>();

    // The module runs on its files as they are now, with fresh pacing clocks.
    auto reloading = modules.reloadModule(moduleId);
    // Finished before any lookup below, so the blocker test, the manifest, the instance and the
    // sources all come from the reloaded module.
    co_await reloading;
    // One copy serves the whole check, so settings changed between two steps do not alter its
    // routing midway.
    const AppSettings settings = settingsStore.current();
    if (const auto blocker = moduleBlocker(modules, settings, moduleId)) {
        CheckStep out{std::nullopt, ESourceTrialOutcome::failed, *blocker};
        co_yield out;
        co_return;
    }
    const LoadedModule *entry = modules.module(moduleId);
    // The manifest and the instance are held by shared pointers of their own, so they stay alive
    // while the generator is suspended, even if the manager replaces its entry.
    const std::shared_ptr<const ModuleManifest> manifest = entry->manifest;
    const std::shared_ptr<ModuleInstance> instance = entry->instance;
    // The source for no particular kind. It serves numbers and ideas, supplies the secrets, and is
    // the fallback for kinds without a source of their own.
    const std::shared_ptr<ModuleSource> defaultSource = moduleSourceFor(modules, moduleId, std::nullopt);

    // Every text leaves masked over the module's secrets, whatever echoes them.
    QStringList secrets;
    if (defaultSource) {
        auto reading = defaultSource->values();
        secrets = (co_await reading).secrets;
    }
    // Works on a copy, so a const result can be passed in. It reads secrets by reference, which
    // works because both live in the generator's frame.
    const auto masked = [&secrets](CheckStep step) {
        step.text = maskSecrets(step.text, secrets);
        return step;
    };

    // The module's log lines, gathered while it is asked and given after each step.
    QStringList pending;
    // Declared after pending and so destroyed before it: the context of the log callback is gone
    // before the list that callback appends to.
    QObject logContext;
    followModuleLog(modules, moduleId, &logContext, [&pending](const QString &line) { pending.append(line); });
    const auto takeLog = [&pending, &masked] {
        std::vector<CheckStep> steps;
        // The exchange empties pending before the lines are turned into steps, so each line is
        // given once and lines arriving later wait for the next call.
        for (const QString &line : std::exchange(pending, QStringList()))
            steps.push_back(masked(CheckStep{std::nullopt, ESourceTrialOutcome::logged,
                                             moduleText("settings.sources.trial.log", {{"line", line}})}));
        return steps;
    };

    // A runner that lives between requests is started first, and timed.
    if (instance && manifest->run.kind != EModuleKind::program) {
        const qint64 started = waitClock().nowMicros();
        // The failure is kept here and yielded after the try block, because C++ allows no co_yield
        // inside a catch handler. Only a SourceError becomes a step; another exception leaves the
        // generator.
        std::optional<QString> startFailure;
        try {
            auto starting = instance->prepare();
            co_await starting;
        } catch (const SourceError &error) {
            startFailure = error.message();
        }
        if (startFailure) {
            {
                CheckStep out = masked(CheckStep{std::nullopt, ESourceTrialOutcome::failed, *startFailure});
                co_yield out;
            }
            // Without a running runner the requests below could not be answered, so the check ends
            // with this one step.
            co_return;
        }
        {
            CheckStep out = masked(CheckStep{
                std::nullopt, ESourceTrialOutcome::answered,
                moduleText("settings.sources.trial.started", {{"seconds", trialSeconds(tookSince(started))}})});
            co_yield out;
        }
        // The returned vector lives as long as the loop, across its yields. Lines logged while the
        // generator is suspended here go into pending and come out after the next step.
        for (CheckStep &line : takeLog())
            co_yield line;
    }

    // The numbers and ideas, on the default source's shared clock.
    if (defaultSource && manifest->numbers && manifest->numbers->scope.stores.contains(store)) {
        // When the scope offers no trial market for the store, the numbers are passed over without
        // a step.
        if (const auto market = trialMarketForScope(manifest->numbers->scope, store)) {
            const QString phrase = trialSamplePhrase(*market);
            const NumbersSection section = *manifest->numbers;
            const QString code = *market;
            // The lambda is itself a coroutine and reads its captures after suspending, so the
            // closure must stay alive until it ends. Moving it into runCheckStep does that, as the
            // parameter lives in that coroutine's frame.
            std::function<QCoro::Task<std::optional<ScaledPhraseNumbers>>()> ask =
                [defaultSource, phrase, code, section, stop]() -> QCoro::Task<std::optional<ScaledPhraseNumbers>> {
                PhraseNumbersMap numbers;
                const QStringList phrases{phrase};
                // A module that takes several markets per request is tried through that form, with
                // a list of one market.
                if (section.marketsPerRequest > 1) {
                    const QStringList markets{code};
                    auto asking = numbersRequestManyMarkets(*defaultSource, phrases, markets, stop);
                    const auto byMarket = co_await asking;
                    const auto own = std::find_if(byMarket.begin(), byMarket.end(),
                                                  [&](const auto &entry) { return entry.first == code; });
                    // An answer that leaves out the market asked is a failure. That differs from
                    // numbers that scale to nothing, which count as answered and reach the
                    // description as an empty optional.
                    if (own == byMarket.end())
                        throw SourceError(StoreFailure::unreadable,
                                          QStringLiteral("the answer has nothing for ") + code);
                    // An error given for one market is a value inside the answer; throwing it lets
                    // runCheckStep report it like any other failed request.
                    if (const auto *error = std::get_if<AnswerError>(&own->second))
                        throw SourceError(error->kind, error->message);
                    numbers = std::get<PhraseNumbersMap>(own->second);
                } else {
                    auto asking = numbersRequestOneMarket(*defaultSource, phrases, code, stop);
                    numbers = co_await asking;
                }
                const auto scaled = scaleModuleNumbers(phrases, numbers, section);
                if (scaled.empty())
                    co_return std::nullopt;
                // One phrase was asked, so the first scaled entry is the one wanted.
                co_return scaled.front().second;
            };
            std::function<QString(const std::optional<ScaledPhraseNumbers> &, Millis)> describe =
                [phrase, code](const std::optional<ScaledPhraseNumbers> &numbers, Millis took) {
                    return trialNumbersLine(phrase, code, numbers, took);
                };
            auto stepping = runCheckStep(defaultSource, std::nullopt, std::move(ask), std::move(describe), stop);
            const auto result = co_await stepping;
            {
                CheckStep out = masked(result.step);
                co_yield out;
            }
            for (CheckStep &line : takeLog())
                co_yield line;
        }
    }
    if (defaultSource && manifest->ideas && manifest->ideas->stores.contains(store)) {
        if (const auto market = trialMarketForScope(*manifest->ideas, store)) {
            const QString phrase = trialSamplePhrase(*market);
            nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
            // The sample phrase doubles as the app's name. For "step counter" the arguments carry
            // that text as the name and as the single phrase, with a limit of 10 ideas.
            arguments["app"] = {{"name", phrase.toStdString()}, {"store", enumName(store).toStdString()}};
            arguments["phrases"] = nlohmann::ordered_json::array({phrase.toStdString()});
            arguments["limit"] = 10;
            const QString code = *market;
            std::function<QCoro::Task<QStringList>()> ask = [defaultSource, arguments, code, stop] {
                return ideasFromSource(ResolvedSource(defaultSource), arguments, code, stop);
            };
            std::function<QString(const QStringList &, Millis)> describe =
                [phrase](const QStringList &ideas, Millis took) { return trialIdeasLine(phrase, ideas, took); };
            auto stepping = runCheckStep(defaultSource, std::nullopt, std::move(ask), std::move(describe), stop);
            const auto result = co_await stepping;
            {
                CheckStep out = masked(result.step);
                co_yield out;
            }
            for (CheckStep &line : takeLog())
                co_yield line;
        }
    }

    // The store tools.
    if (!defaultSource || !manifest->readsStores.contains(store) || manifest->operations.empty())
        co_return;
    // Chosen from what the manifest reads, separately from the numbers and ideas above, so the
    // store tools may be tried in another market than those.
    const auto market = trialMarketForReads(*manifest, store);
    if (!market) {
        {
            CheckStep out =
                masked(CheckStep{std::nullopt, ESourceTrialOutcome::skipped,
                                 moduleText("settings.sources.trial.noMarket", {{"store", storeDisplayName(store)}})});
            co_yield out;
        }
        co_return;
    }
    const QString code = *market;
    const QString phrase = trialSamplePhrase(code);
    const QString prefix = samplePrefix(phrase);
    const auto does = [&manifest](DataKind kind) { return manifest->operations.contains(kind); };
    // A kind's own mode comes first. The fallback cannot be null here, because the check has
    // already returned when there is no default source.
    const auto sourceFor = [&modules, &moduleId, &defaultSource](DataKind kind) {
        auto source = moduleSourceFor(modules, moduleId, kind);
        return source ? source : defaultSource;
    };

    // Search results: the module's own, else a sample from the source routed for them.
    std::optional<ResultsAnswer> sample;
    if (does(DataKind::results)) {
        auto source = sourceFor(DataKind::results);
        std::function<QCoro::Task<ResultsAnswer>()> ask = [source, phrase, code, stop] {
            return resultsFromSource(ResolvedSource(source), phrase, code, stop);
        };
        std::function<QString(const ResultsAnswer &, Millis)> describe = [phrase, code](const ResultsAnswer &answer,
                                                                                        Millis took) {
            return trialResultsLine(phrase, code, answer, took);
        };
        auto stepping = runCheckStep(source, DataKind::results, std::move(ask), std::move(describe), stop);
        auto result = co_await stepping;
        // Takes the answer out and leaves result.step whole for the yield below. After a failed
        // search the sample stays empty, and the steps that need app ids are skipped.
        sample = std::move(result.answer);
        {
            CheckStep out = masked(result.step);
            co_yield out;
        }
        for (CheckStep &line : takeLog())
            co_yield line;
    } else if (does(DataKind::cards) || does(DataKind::listing) || does(DataKind::chart)) {
        // This sample is asked only when cards, a listing or a chart will need app ids. It is not
        // a test of the module, so a success yields no step and just a failure is told.
        std::optional<QString> failure;
        try {
            // The source is resolved inside the try, so having no usable source for search results
            // is reported the same way as a failed request.
            auto asking = resultsFromSource(resolveDataSource(modules, settings.sourceRoles, code, DataKind::results),
                                            phrase, code, stop);
            sample = co_await asking;
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        if (failure) {
            CheckStep out = masked(CheckStep{std::nullopt, ESourceTrialOutcome::skipped,
                                             moduleText("settings.sources.trial.noSample", {{"error", *failure}})});
            co_yield out;
        }
    }
    // At most the first three ranked apps; a ranking of two gives two, and no sample gives none.
    const QStringList ids = sample ? sample->ranking.mid(0, 3) : QStringList();
    const QString noApps = skippedText("settings.sources.trial.noApps");

    std::optional<CardsAnswer> cards;
    if (does(DataKind::cards)) {
        if (ids.isEmpty()) {
            {
                // Reported as skipped, not failed, since the module was never asked.
                CheckStep out = masked(CheckStep{DataKind::cards, ESourceTrialOutcome::skipped, noApps});
                co_yield out;
            }
        } else {
            auto source = sourceFor(DataKind::cards);
            std::function<QCoro::Task<CardsAnswer>()> ask = [source, ids, code, stop] {
                return cardsFromSource(ResolvedSource(source), ids, code, stop);
            };
            const int asked = int(ids.size());
            std::function<QString(const CardsAnswer &, Millis)> describe =
                [asked](const CardsAnswer &answer, Millis took) { return trialCardsLine(answer, asked, took); };
            auto stepping = runCheckStep(source, DataKind::cards, std::move(ask), std::move(describe), stop);
            auto result = co_await stepping;
            // Kept beyond this step: the listing step may take the app's name from it and the
            // chart step takes its category from it.
            cards = std::move(result.answer);
            {
                CheckStep out = masked(result.step);
                co_yield out;
            }
            for (CheckStep &line : takeLog())
                co_yield line;
        }
    }

    if (does(DataKind::listing)) {
        if (ids.isEmpty()) {
            {
                CheckStep out = masked(CheckStep{DataKind::listing, ESourceTrialOutcome::skipped, noApps});
                co_yield out;
            }
        } else {
            const QString appId = ids.front();
            // The id is the name of last resort. A name from the search sample wins, then one from
            // the cards, so the line stays readable when either lacks it.
            QString name = appId;
            bool named = false;
            // The sample can be read without a test here, because ids is filled from it and is not
            // empty in this branch.
            for (const auto &[id, card] : sample->apps) {
                if (id == appId && !card.name.isEmpty()) {
                    name = card.name;
                    named = true;
                }
            }
            if (!named && cards) {
                for (const auto &[id, details] : cards->cards) {
                    if (id == appId && !details.card.name.isEmpty())
                        name = details.card.name;
                }
            }
            auto source = sourceFor(DataKind::listing);
            std::function<QCoro::Task<std::optional<ListingAnswer>>()> ask = [source, appId, code, stop] {
                return listingFromSource(ResolvedSource(source), appId, code, stop);
            };
            std::function<QString(const std::optional<ListingAnswer> &, Millis)> describe =
                [name, store](const std::optional<ListingAnswer> &listing, Millis took) {
                    return trialListingLine(name, listing, store, took);
                };
            auto stepping = runCheckStep(source, DataKind::listing, std::move(ask), std::move(describe), stop);
            const auto result = co_await stepping;
            {
                CheckStep out = masked(result.step);
                co_yield out;
            }
            for (CheckStep &line : takeLog())
                co_yield line;
        }
    }

    if (does(DataKind::chart)) {
        // Cards are missing when the module does not offer them or when its own cards step failed.
        // In both cases they are asked from the source routed for cards, since the chart needs a
        // category from them.
        if (!cards && !ids.isEmpty()) {
            std::optional<QString> failure;
            try {
                auto asking = cardsFromSource(resolveDataSource(modules, settings.sourceRoles, code, DataKind::cards),
                                              ids, code, stop);
                cards = co_await asking;
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            if (failure) {
                // Carries no kind, as it tells of the borrowed sample and not of the module's
                // chart. The step for the chart itself follows below, skipped for want of a
                // category.
                CheckStep out = masked(CheckStep{std::nullopt, ESourceTrialOutcome::skipped,
                                                 moduleText("settings.sources.trial.noSample", {{"error", *failure}})});
                co_yield out;
            }
        }
        std::optional<QString> category;
        // Goes by ranking, not by the order of the cards: if the first app has no categories and
        // the second has two, the second app's first category is used. The inner break leaves one
        // loop; the test at the top ends the other.
        for (const QString &id : ids) {
            if (category || !cards)
                break;
            for (const auto &[cardId, details] : cards->cards) {
                if (cardId == id && details.categories && !details.categories->isEmpty()) {
                    category = details.categories->front();
                    break;
                }
            }
        }
        if (!category) {
            {
                // Two causes are told apart: no app to look at, or apps whose cards name no
                // category.
                CheckStep out =
                    masked(CheckStep{DataKind::chart, ESourceTrialOutcome::skipped,
                                     ids.isEmpty() ? noApps : skippedText("settings.sources.trial.noCategory")});
                co_yield out;
            }
        } else {
            auto source = sourceFor(DataKind::chart);
            const QString categoryId = *category;
            std::function<QCoro::Task<ChartAnswer>()> ask = [source, categoryId, code, stop] {
                // One chart kind is enough for a trial, and the description below has to name the
                // same kind.
                const QList<EChartKind> kinds{EChartKind::free};
                return chartFromSource(ResolvedSource(source), categoryId, code, kinds, stop);
            };
            std::function<QString(const ChartAnswer &, Millis)> describe = [categoryId](const ChartAnswer &answer,
                                                                                        Millis took) {
                return trialChartLine(categoryId, EChartKind::free, answer, took);
            };
            auto stepping = runCheckStep(source, DataKind::chart, std::move(ask), std::move(describe), stop);
            const auto result = co_await stepping;
            {
                CheckStep out = masked(result.step);
                co_yield out;
            }
            for (CheckStep &line : takeLog())
                co_yield line;
        }
    }

    // Hints and app search need just the sample phrase or its prefix, so they are tried even when
    // the search, cards or chart steps failed or were skipped.
    if (does(DataKind::hints)) {
        auto source = sourceFor(DataKind::hints);
        std::function<QCoro::Task<QStringList>()> ask = [source, prefix, code, stop] {
            return hintsFromSource(ResolvedSource(source), prefix, code, stop);
        };
        std::function<QString(const QStringList &, Millis)> describe = [prefix](const QStringList &hints, Millis took) {
            return trialHintsLine(prefix, hints, took);
        };
        auto stepping = runCheckStep(source, DataKind::hints, std::move(ask), std::move(describe), stop);
        const auto result = co_await stepping;
        {
            CheckStep out = masked(result.step);
            co_yield out;
        }
        for (CheckStep &line : takeLog())
            co_yield line;
    }

    if (does(DataKind::findApps)) {
        auto source = sourceFor(DataKind::findApps);
        std::function<QCoro::Task<std::vector<AppCard>>()> ask = [source, phrase, code, stop] {
            // Asks for at most 10 apps; the step then reports how many came back, not which.
            return findAppsFromSource(ResolvedSource(source), phrase, code, 10, stop);
        };
        std::function<QString(const std::vector<AppCard> &, Millis)> describe =
            [phrase](const std::vector<AppCard> &found, Millis took) {
                return trialFindAppsLine(phrase, qsizetype(found.size()), took);
            };
        auto stepping = runCheckStep(source, DataKind::findApps, std::move(ask), std::move(describe), stop);
        const auto result = co_await stepping;
        {
            CheckStep out = masked(result.step);
            co_yield out;
        }
        // Empties the log a last time; lines that arrive after this are not yielded.
        for (CheckStep &line : takeLog())
            co_yield line;
    }
}

} // namespace quorvel
