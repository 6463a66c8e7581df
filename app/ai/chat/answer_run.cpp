/*
 * Carries one chat answer from the user's question to the stored message. answerChat finds the
 * question, gathers the chat's state in an AnswerRun and passes it to runAnswerRounds, which asks
 * the model in rounds. Reads the model requests go through runChatRead, and their results collect
 * in the run and reach the model with the next request. Proposals are checked and stored with the
 * reply, but not carried out here. Errors unwind to answerChat, which decides between storing a
 * failure message and ending silently.
 */
#include "app/ai/chat/answer_run.h"

#include "app/ai/actions/argument_checks.h"
#include "app/ai/actions/handlers/app_list_actions.h"
#include "app/ai/actions/tool_catalog.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_reply_shape.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/unique_id.h"
#include "app/core/util/clock.h"
#include "app/core/util/operation_error.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The state of one answer.
struct AnswerRun
{
    AnswerServices services;
    QString chatId;
    ChatMode mode;
    ChatMessage question;
    // The messages before the question, without the question itself.
    std::vector<ChatMessage> earlier;
    std::vector<ChatProposal> proposals;
    std::shared_ptr<CancelToken> cancel;
    std::function<void(AnswerProgress)> progress;
    // Grows over all rounds and includes refused and failed reads, so the model sees why it got no
    // data.
    std::vector<ReadResult> reads;
    // Counts the open-world reads over the whole answer, not per round.
    int storeReadsUsed = 0;
};

// Called before the model is asked and after the waits for the model and for reads, so a stop
// takes effect between steps and nothing is stored.
void throwIfStopped(const AnswerRun &run)
{
    if (run.cancel->isCancelled())
        throw stoppedAiError();
}

// A refusal carries no result text; the reason stands as the error of the call. Arguments that
// were not a JSON object are recorded as an empty one.
ReadResult refused(const ActionRequest &request, const QString &why)
{
    return ReadResult{QString(), ToolCall{request.action, request.arguments.value_or(Json::object()), why}};
}

// Unlike a refusal, a failure gives the model the error as JSON. The arguments are dereferenced,
// so they must have been checked before.
ReadResult failedRead(const ActionRequest &request, const OperationError &error)
{
    return ReadResult{QString::fromStdString(operationErrorToJson(error).dump()),
                      ToolCall{request.action, *request.arguments, error.message()}};
}

// The checks run from the cheapest to those that need services: a known read, arguments that are
// an object, arguments that fit the schema, no paid modules, and reads left in the allowance. A
// read that fails one comes back as a result instead of an exception, so one bad request does not
// end the answer. The run is held by reference and must outlive the task.
QCoro::Task<ReadResult> runChatRead(AnswerRun &run, ActionRequest request, int round)
{
    const ToolCatalogEntry *entry = findReadTool(request.action);
    // An action that exists but is not a read gets a different reason, which points the model to
    // proposals.
    if (!entry)
        co_return refused(request, findTool(request.action) ? readOnlyInProposalsText() : noSuchReadText());
    if (!request.arguments)
        co_return refused(request, QStringLiteral("its arguments are not a JSON object"));
    const QStringList problems = checkArguments(*entry, *request.arguments);
    if (!problems.isEmpty())
        co_return refused(request, problems.join(QStringLiteral("; ")));
    // The paid modules are looked up before the allowance is touched, so a read refused for them
    // does not use up one of the ten.
    if (entry->openWorld) {
        QStringList paid;
        try {
            paid = run.services.paidModules(request.action, *request.arguments);
        } catch (const OperationError &error) {
            co_return failedRead(request, error);
        } catch (const std::exception &error) {
            // Any other standard exception from the lookup is turned into an OperationError, so it
            // too costs just this read and not the answer.
            co_return failedRead(request, toOperationError(error));
        }
        if (!paid.isEmpty())
            co_return refused(request, paidModulesText(paid));
        if (run.storeReadsUsed >= chatStoreReadsPerAnswer)
            co_return refused(request, storeReadsUsedUpText());
        // Counted before the action runs, so a read that then fails has used its place as well.
        ++run.storeReadsUsed;
    }
    run.progress(AnswerProgress{request.action, *request.arguments, std::nullopt, round});
    // The step callback owns copies of all it needs, so it does not depend on this coroutine's
    // locals. The report above has no step text; those from the callback carry one.
    auto progress = run.progress;
    const QString action = request.action;
    const Json arguments = *request.arguments;
    ActionCallContext context = chatToolContext(run.cancel, [progress, action, arguments, round](const QString &step) {
        progress(AnswerProgress{action, arguments, step, round});
    });
    try {
        auto running = run.services.runAction(request.action, *request.arguments, context);
        const Json answer = co_await running;
        co_return ReadResult{cutLongText(QString::fromStdString(answer.dump()), chatReadTextLimit,
                                         QStringLiteral("ask for less: filters, limit, offset")),
                             ToolCall{request.action, *request.arguments, std::nullopt}};
    } catch (const OperationError &error) {
        co_return failedRead(request, error);
    }
}

// One line of feedback for the model: the action, its arguments as JSON, then the problems joined
// with "; ".
QString problemLine(const ActionRequest &proposal, const QStringList &problems)
{
    const QString arguments = proposal.arguments ? QString::fromStdString(proposal.arguments->dump())
                                                 : QStringLiteral("(arguments that are not a JSON object)");
    return proposal.action + QLatin1Char(' ') + arguments + QStringLiteral(": ") + problems.join(QStringLiteral("; "));
}

// Each round ends in one of three ways: requested reads are run and the model is asked again,
// faulty proposals are sent back once for correction, or the answer is kept and stored. Without
// tools there is a single round.
QCoro::Task<void> runAnswerRounds(AnswerRun &run)
{
    std::vector<TrackedApp> apps;
    // The app list is optional: without the function the request is built with no apps.
    if (run.services.listApps) {
        auto listing = run.services.listApps();
        apps = listStoreApps(co_await listing);
    }
    std::optional<QString> appsText;
    if (run.mode.tools) {
        ActionCallContext context;
        context.origin = EActionOrigin::chat;
        context.token = run.cancel;
        auto listing = run.services.runAction(QStringLiteral("apps_list"), Json::object(), context);
        const Json apps = co_await listing;
        appsText = QString::fromStdString(apps.dump());
    }
    const int rounds = run.mode.tools ? chatRoundsWithTools : 1;
    QStringList problems;
    // Allows one correction per answer, even when rounds of reads come in between.
    bool corrected = false;
    ChatAnswer kept;
    // Runs parallel to kept.proposals: the entry at an index holds the problems of the proposal at
    // that index.
    std::vector<QStringList> keptProblems;
    for (int round = 1; round <= rounds; ++round) {
        throwIfStopped(run);
        const bool last = round == rounds;
        run.progress(AnswerProgress{std::nullopt, Json::object(), std::nullopt, round});
        const AiRequest request = chatRoundRequest(ChatRoundInput{run.mode, apps, appsText, run.earlier, run.proposals,
                                                                  run.question, run.reads, problems, last});
        auto asking = run.services.ask(request, run.cancel);
        const AiJson reply = co_await asking;
        throwIfStopped(run);
        // An answer of another shape is the answer's failure, never a reply or proposals
        // read from a part of it.
        requireReplyShape(reply, chatAnswerShape(run.mode));
        ChatAnswer answer = parseChatAnswer(reply);
        // Without tools, reads and proposals in the reply are dropped, so neither can be run or
        // stored.
        if (!run.mode.tools) {
            answer.reads.clear();
            answer.proposals.clear();
        }
        // Reads go first: a reply or proposals in the same answer are discarded, since the model
        // wrote them before seeing the results. The last round skips this branch, so the loop
        // cannot end without a kept answer. With six rounds of up to five reads, at most 25 reads
        // run; a sixth in one round is dropped without a result.
        if (!answer.reads.empty() && !last) {
            const int count = std::min<int>(int(answer.reads.size()), chatReadsPerRound);
            for (int i = 0; i < count; ++i) {
                auto reading = runChatRead(run, answer.reads[std::size_t(i)], round);
                run.reads.push_back(co_await reading);
                throwIfStopped(run);
            }
            problems.clear();
            continue;
        }
        std::vector<QStringList> found;
        QStringList lines;
        for (const ActionRequest &proposal : answer.proposals) {
            found.push_back(checkProposal(proposal.action, proposal.arguments));
            if (!found.back().isEmpty())
                lines << problemLine(proposal, found.back());
        }
        kept = std::move(answer);
        keptProblems = std::move(found);
        // If round 1 has a faulty proposal, round 2 gets the problem lines; if round 2 is faulty
        // too, its answer is kept and those proposals are stored as invalid.
        if (lines.isEmpty() || last || corrected)
            break;
        corrected = true;
        problems = lines;
    }
    // Proposals without a reply are a valid answer; with neither, the error becomes a failure
    // message in answerChat.
    if (kept.reply.isEmpty() && kept.proposals.empty())
        throw AiError(AiErrorKind::badAnswer, aiText("chat.noAnswer"));

    const QDateTime now = appClock().now();
    // The id is made before storing because the proposals must refer to the message they are
    // stored with.
    const QString messageId = newUniqueId();
    std::vector<ChatProposal> proposals;
    for (std::size_t i = 0; i < kept.proposals.size(); ++i) {
        const ActionRequest &request = kept.proposals[i];
        ChatProposal proposal;
        proposal.id = newUniqueId();
        proposal.chatId = run.chatId;
        proposal.messageId = messageId;
        proposal.position = qint64(i);
        proposal.actionName = request.action;
        proposal.arguments = request.arguments.value_or(Json::object());
        proposal.why = request.why;
        const QStringList &problemsOf = keptProblems[i];
        // A faulty proposal is stored too, with its problems as the error, rather than silently
        // lost.
        proposal.state = problemsOf.isEmpty() ? EChatProposalState::proposed : EChatProposalState::invalid;
        if (!problemsOf.isEmpty())
            proposal.error = problemsOf.join(QStringLiteral("; "));
        proposal.updatedAt = now;
        proposals.push_back(std::move(proposal));
    }
    std::vector<ToolCall> calls;
    // Just the calls are stored with the message; the result texts served the model during this
    // answer.
    for (const ReadResult &read : run.reads)
        calls.push_back(read.call);
    auto storing = run.services.store->storeChatMessage(run.chatId, messageId, EChatRole::assistant, kept.reply,
                                                        Json::object(), calls, run.mode, proposals, std::nullopt, now);
    co_await storing;
}

QCoro::Task<void> storeFailure(AnswerServices services, QString chatId, QString message)
{
    auto storing = services.store->storeChatMessage(chatId, newUniqueId(), EChatRole::failure, message, Json::object(),
                                                    {}, ChatMode{true, true}, {}, std::nullopt, appClock().now());
    co_await storing;
}

} // namespace

QString readOnlyInProposalsText()
{
    return QStringLiteral("It changes data: propose it in \"proposals\" instead.");
}

QString noSuchReadText()
{
    return QStringLiteral("There is no such read.");
}

QString storeReadsUsedUpText()
{
    return QStringLiteral("The reads of the stores for this answer are used up: answer with what you have.");
}

QString paidModulesText(const QStringList &names)
{
    return QStringLiteral("It would ask ") + names.join(QStringLiteral(", ")) +
        QStringLiteral(": a module of a paid service the owner chose as a source of data, which spends their money "
                       "or the limits of their account. The chat does not spend it by itself: answer with what you "
                       "have, or tell the owner that they can read it in the window.");
}

// The parameters are taken by value because the coroutine may outlive the caller's variables while
// it is suspended; the store behind the pointer must live until it ends. Exceptions other than
// ChatGone and AiError pass on to whoever awaits the task.
QCoro::Task<void> answerChat(AnswerServices services, QString chatId, ChatMode mode,
                             std::shared_ptr<CancelToken> cancel, std::function<void(AnswerProgress)> progress)
{
    // Holds the message until after the handlers, since C++ does not allow co_await inside a catch
    // block.
    std::optional<QString> failure;
    try {
        auto loading = services.store->messagesOf(chatId);
        const std::vector<ChatMessage> messages = co_await loading;
        std::optional<std::size_t> question;
        // Searches backwards from the newest message. An assistant message met first means the
        // question is answered; failure messages are passed over, so a question whose answer
        // failed can be tried again.
        for (std::size_t i = messages.size(); i-- > 0;) {
            if (messages[i].role == EChatRole::assistant)
                break;
            if (messages[i].role == EChatRole::user) {
                question = i;
                break;
            }
        }
        if (!question)
            co_return;
        AnswerRun run{services, chatId, mode, messages[*question], {}, {}, cancel, progress, {}, 0};
        // With the question at index 4, earlier gets messages 0 to 3; failure messages after the
        // question are left out.
        run.earlier.assign(messages.begin(), messages.begin() + std::ptrdiff_t(*question));
        auto proposalsLoading = services.store->proposalsOf(chatId);
        run.proposals = co_await proposalsLoading;
        co_await runAnswerRounds(run);
    } catch (const ChatGone &) {
        co_return;
    } catch (const AiError &error) {
        // The token is checked as well, because a stop may surface as an AI error of another kind.
        if (error.kind() == AiErrorKind::stopped || cancel->isCancelled())
            co_return;
        failure = error.message();
    }
    if (!failure)
        co_return;
    // The chat may be deleted before the failure is stored; then there is nowhere left to put it.
    try {
        co_await storeFailure(services, chatId, *failure);
    } catch (const ChatGone &) {
    }
}

} // namespace quorvel
