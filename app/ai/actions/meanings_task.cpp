/*
 * Has the AI explain an app's foreign phrases and stores the meanings on its keywords.
 * meaningsRunAction calls StartMeaningsTaskUseCase, which returns the active task, queues a new
 * one or declines; the queued work is runMeaningsTask. That loads the keywords lacking a meaning,
 * groups them by phrase, and for each chunk asks the AI, checks the reply and writes the result
 * before going on to the next. The task queue is the shared state: its records show whether a task
 * is active and whether the last one failed too recently.
 */
#include "app/ai/actions/meanings_task.h"

#include "app/ai/actions/handlers/task_actions.h"
#include "app/ai/clients/ai_reply_shape.h"
#include "app/core/util/clock.h"
#include "app/core/util/text_utils.h"
#include "app/keywords/meanings/keyword_meanings_service.h"
#include "app/keywords/meanings/meaning_prompts.h"
#include "app/keywords/meanings/phrase_languages.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QHash>

namespace quorvel {

namespace {

constexpr qsizetype meaningMaxLength = 160;

// The keywords of one phrase, in the order they were loaded.
struct PhraseGroup
{
    QString phrase;
    std::vector<TrackedKeyword> keywords;
};

// Keeps the order in which phrases first appear: keywords "run", "lauf", "run" give a group "run"
// with two keywords and then "lauf" with one. The hash holds positions, not pointers, because the
// vector may move its groups as it grows.
std::vector<PhraseGroup> groupByPhrase(const std::vector<TrackedKeyword> &keywords)
{
    std::vector<PhraseGroup> groups;
    QHash<QString, std::size_t> indexOf;
    for (const auto &keyword : keywords) {
        const auto found = indexOf.constFind(keyword.phrase);
        if (found != indexOf.cend()) {
            groups[*found].keywords.push_back(keyword);
            continue;
        }
        indexOf.insert(keyword.phrase, groups.size());
        groups.push_back({keyword.phrase, {keyword}});
    }
    return groups;
}

// The English name of the language the market's phrases are written in; "unknown" for a
// market the table does not have.
QString phraseLanguageOf(const QString &marketCode)
{
    const std::optional<Market> market = marketByCode(marketCode);
    if (!market || market->languages.empty())
        return QStringLiteral("unknown");
    const QString code = primaryLanguageCode(mainLanguageOfMarket(*market));
    const QString name = languageName(code);
    // The names table knows the app's languages; another one is named by its code.
    return name == QLatin1String("English") && code != QLatin1String("en") ? code : name;
}

QString singleSpaced(const AiJson &value)
{
    // A value that is no string becomes empty text, which makes meaningsOfAnswer drop an item
    // whose meaning has the wrong type.
    return value.is_string() ? collapseSpaces(QString::fromStdString(value.get<std::string>())) : QString();
}

// The meaning of each phrase the answer gives back, by normalised phrase; a meaning that
// is empty or longer than 160 characters is dropped, and a later one wins.
QHash<QString, QString> meaningsOfAnswer(const AiJson &answer)
{
    QHash<QString, QString> byPhrase;
    if (!answer.is_object() || !answer.contains("meanings") || !answer["meanings"].is_array())
        return byPhrase;
    for (const auto &item : answer["meanings"]) {
        if (!item.is_object())
            continue;
        const QString meaning = singleSpaced(item.value("meaning", AiJson()));
        // The length is counted in code points, so an emoji stored as two UTF-16 units counts
        // once. A meaning of exactly 160 is kept.
        if (meaning.isEmpty() || meaning.toUcs4().size() > meaningMaxLength)
            continue;
        // The key has to come out the same as normalisedPhrase makes it, since runMeaningsTask
        // looks the meaning up by that.
        byPhrase.insert(singleSpaced(item.value("phrase", AiJson())).toLower(), meaning);
    }
    return byPhrase;
}

// When the last ended meanings task of the app failed so recently, with the AI settings
// unchanged since, that it is not tried again yet.
bool failedRecently(const TaskQueue &queue, const SettingsStore &settings, const QString &appId)
{
    const QList<TaskRecord> tasks = queue.currentTaskList();
    // Walks from the back of the list, so the first ended meanings task of this app that it meets
    // decides; older ones are not looked at.
    for (auto it = tasks.crbegin(); it != tasks.crend(); ++it) {
        if (it->kind != ETaskKind::meanings || it->appId != appId || it->isActive())
            continue;
        if (it->state != ETaskState::failed)
            return false;
        // A failed record without an end time is dated by its creation.
        const QDateTime ended = it->endedAt.value_or(it->createdAt);
        if (settings.aiChangedAt() > ended)
            return false;
        // The pause is over at exactly 600 seconds: 599 still blocks, 600 does not.
        return ended.secsTo(appClock().now()) < meaningsRetryPause.count();
    }
    return false;
}

void reportProgress(const TaskHandle &handle, int done, int total)
{
    TaskChanges changes;
    changes.done = done;
    changes.total = total;
    handle.update(changes);
}

} // namespace

QCoro::Task<int> runMeaningsTask(MeaningsTaskServices services, QString appId, TaskHandle handle)
{
    // Read once, so that a settings change during the run cannot mix two languages within one
    // task.
    const QString language = services.settings.current().meaningLanguage;
    const KeywordMeaningsUseCase meanings(services.keywords, &services.settings);
    auto loading = meanings.keywordsNeedingMeaning(appId);
    const std::vector<TrackedKeyword> needing = co_await loading;
    if (needing.empty())
        co_return 0;
    const std::vector<PhraseGroup> groups = groupByPhrase(needing);
    const int total = int(groups.size());
    const QString languageInWords = languageName(language);

    int written = 0;
    // With 95 phrases the chunks are 0 to 39, 40 to 79 and 80 to 94; the last is cut short by
    // std::min.
    for (int offset = 0; offset < total; offset += meaningsChunkSize) {
        reportProgress(handle, offset, total);
        // Cancelling is looked at between chunks, so chunks already written stay and their count
        // is returned.
        if (handle.isCancelled())
            co_return written;
        const int end = std::min(total, offset + meaningsChunkSize);
        std::vector<PhraseToExplain> asked;
        // The phrase is asked once for the whole group, in the language of its first keyword's
        // market.
        for (int i = offset; i < end; ++i)
            asked.push_back({groups[i].phrase, phraseLanguageOf(groups[i].keywords.front().marketCode)});

        const AiJsonRequest request = buildMeaningsPrompt(languageInWords, asked);
        auto asking = askAiJson(services.gateway, request, handle.token());
        const AiJson answer = co_await asking;
        // Comes before any writing, so a reply refused here leaves the chunk's keywords untouched.
        requireReplyShape(answer, request.schema);
        const QHash<QString, QString> given = meaningsOfAnswer(answer);

        // A phrase the AI left out gets the empty meaning: it is not asked again.
        QHash<QString, QString> byUid;
        for (int i = offset; i < end; ++i) {
            const auto meaning = given.constFind(normalisedPhrase(groups[i].phrase));
            const bool found = meaning != given.cend();
            for (const auto &keyword : groups[i].keywords) {
                // Each keyword of the group gets the same text. The count is of keywords, not
                // phrases: one explained phrase tracked in three markets adds 3.
                byUid.insert(keyword.uid, found ? *meaning : QString());
                written += found ? 1 : 0;
            }
        }
        auto writing = meanings.writeMeanings(appId, std::move(byUid), language);
        // Awaited before the next request, so a failure in the third chunk leaves the first two
        // stored.
        co_await writing;
    }
    if (!handle.isCancelled())
        reportProgress(handle, total, total);
    co_return written;
}

QCoro::Task<std::optional<TaskRecord>> StartMeaningsTaskUseCase::operator()(TrackedApp app,
                                                                            std::optional<EActionOrigin> origin) const
{
    const MeaningsTaskServices services = m_services;
    if (!isAiReadyFor(services.settings.current(), AiPurpose::translation))
        co_return std::nullopt;
    // Looked for before the failure pause and the keyword load, so an active task is returned
    // whatever those would say.
    for (const TaskRecord &task : services.queue.currentTaskList())
        if (task.kind == ETaskKind::meanings && task.appId == app.id && task.isActive())
            co_return task;
    if (failedRecently(services.queue, services.settings, app.id))
        co_return std::nullopt;
    const KeywordMeaningsUseCase meanings(services.keywords, &services.settings);
    auto loading = meanings.keywordsNeedingMeaning(app.id);
    // This load just decides whether a task is worth queuing; runMeaningsTask loads its own list
    // when it runs.
    const std::vector<TrackedKeyword> needing = co_await loading;
    if (needing.empty())
        co_return std::nullopt;

    TaskParams params;
    params.origin = origin;
    // The app's own task waits for no room in the queue.
    params.automatic = !origin;
    // Captures copies because the work can run after this coroutine has ended. The copied services
    // still hold references, so the stores, queue and gateway must outlive the task. An exception
    // from the run is not caught here and reaches the caller of the work.
    TaskWork work = [services, appId = app.id](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        auto running = runMeaningsTask(services, appId, std::move(handle));
        TaskOutcome outcome;
        outcome.count = co_await running;
        co_return outcome;
    };
    co_return services.queue.enqueueTask(ETaskKind::meanings, app, std::move(work), std::move(params));
}

OperationError aiOffError()
{
    return OperationError(EActionFailure::invalid, texts::currentTranslations().agent().aiOff(),
                          QStringLiteral("The user turns the AI of Quorvel on in its settings."));
}

QCoro::Task<ActionAnswer> meaningsRunAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    if (!aiConnectionFor(registry.currentSettings(), AiPurpose::smart))
        throw aiOffError();
    const auto services = registry.servicesHandle();
    // Held in a local because the call operator is a member coroutine: the object has to live
    // until it finishes.
    const std::shared_ptr<StartMeaningsTaskUseCase> starting = services->make<StartMeaningsTaskUseCase>();
    auto startingTask = (*starting)(app, context.origin);
    const std::optional<TaskRecord> task = co_await startingTask;
    // No task is a normal outcome, answered with an empty list and a note instead of an error.
    if (!task) {
        ActionAnswer answer = ActionAnswer::object();
        answer["tasks"] = ActionAnswer::array();
        answer["note"] = texts::currentTranslations().agent().nothingToTranslate().toStdString();
        co_return answer;
    }
    QList<TaskRecord> tasks{*task};
    auto answering = answerWithTasks(registry, std::move(tasks), std::move(context));
    co_return co_await answering;
}

void addMeaningsTaskRow(ServiceSeeds &seeds)
{
    // Each call of the inner factory builds a new starter around references resolved from the
    // container, so a starter must not be used after those services are gone.
    seeds.areaRows[206] = [](ServiceContainer &c) {
        c.registerFactory<StartMeaningsTaskUseCase>([](ServiceContainer &c) {
            return std::make_shared<StartMeaningsTaskUseCase>(
                MeaningsTaskServices{c.resolve<TaskQueue>(), c.resolve<KeywordsStore>(), c.resolve<SettingsStore>(),
                                     c.resolve<AiGateway>()});
        });
    };
}

} // namespace quorvel
