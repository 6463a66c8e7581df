/*
 * Calls actions by name through the dispatcher and checks the errors that come out, then tests on
 * their own the masking and the turning of exceptions into errors that the dispatcher's callers
 * see. The registry is built on an empty service container, which is enough because the calls made
 * here fail before they need a service. Results are compared as dumped JSON text, so the order of
 * the fields counts too. The secrets registered for logs and the app's clock are shared by the
 * whole process, so a test that changes one puts it back before it ends.
 */
#include "app/ai/actions/run_action.h"

#include "app/ai/actions/action_failures.h"
#include "app/core/util/clock.h"

#include "app/ai/actions/tool_catalog.h"
#include "app/core/util/failures.h"
#include "platform/diagnostics/log.h"

#include <gtest/gtest.h>

#include "tests/support/await_task.h"

using namespace quorvel;

namespace {

// Empty when the action succeeded, and also after an exception of another type, which is recorded
// as a failure here. Callers therefore ASSERT on the result before they read it.
std::optional<OperationError> failureOfRun(const ActionRegistry &registry, const QString &name, ToolArgs args = {})
{
    try {
        test::awaitTask(runAction(registry, name, std::move(args), ActionCallContext{}));
    } catch (const OperationError &error) {
        return error;
    } catch (...) {
        ADD_FAILURE() << "not an OperationError";
    }
    return std::nullopt;
}

ActionRegistry emptyRegistry(QStringList secrets = {})
{
    // The lambda holds its own copy of the secrets, since the registry may ask for them after this
    // function has returned.
    return ActionRegistry(std::make_shared<ServiceContainer>(), [secrets] { return secrets; });
}

} // namespace

TEST(RunAction, NamesAreComparedExactly)
{
    const auto registry = emptyRegistry();
    // A trailing blank, a capital letter, nothing at all and an unknown word: a name is neither
    // trimmed nor folded to one case before it is looked up.
    for (const char *name : {"apps_list ", "Apps_list", "", "nothing"}) {
        const auto error = failureOfRun(registry, QString::fromLatin1(name));
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(operationErrorToJson(*error).dump(),
                  nlohmann::ordered_json({{"kind", "invalid"},
                                          {"message", "Quorvel has no action " + std::string(name) + "."},
                                          {"hint", "List the tools again: this one is not among them."}})
                      .dump())
            << name;
    }
}

TEST(RunAction, EveryCatalogueNameHasOneHandler)
{
    const auto &handlers = actionHandlers();
    // An ASSERT, because the loop uses the handlers' index on the catalogue. The names are
    // compared place by place, so the two lists must keep the same order, and a missing or doubled
    // handler shows.
    ASSERT_EQ(handlers.size(), toolCatalog().size());
    for (std::size_t i = 0; i < handlers.size(); ++i)
        EXPECT_EQ(handlers[i].first, toolCatalog()[i].name);
    // The file actions are bound: without their arguments they fail on those, never as
    // an action this version cannot run.
    const auto registry = emptyRegistry();
    for (const char *name : {"keywords_export", "import_preview", "keywords_import", "backup_save", "backup_restore"}) {
        const auto error = failureOfRun(registry, QString::fromLatin1(name));
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->kind(), EActionFailure::invalid) << name;
        // The kind alone would not do, as an unknown name is "invalid" too. That error quotes the
        // name, as in "Quorvel has no action backup_save.", so its absence shows that the handler
        // was reached.
        EXPECT_FALSE(error->message().contains(QString::fromLatin1(name)))
            << name << ": " << error->message().toStdString();
    }
}

TEST(RunAction, SecretsAreMaskedInAnswersAndErrors)
{
    // The second secret has a blank, so its web-address forms, card%201234 and card+1234, differ
    // from it and have to be masked as well.
    const QStringList secrets = {"sk-secret-4242", "card 1234"};
    const auto answer = maskedAnswer(
        nlohmann::ordered_json::parse(
            R"({"a": "key sk-secret-4242 here", "list": ["x", "card%201234", 5], "sk-secret-4242": {"n": null}})"),
        secrets);
    // Masking goes through nested lists and through the names of fields, not just their values;
    // the number and the null stay as they were.
    EXPECT_EQ(answer.dump(), R"({"a":"key ••• here","list":["x","•••",5],"•••":{"n":null}})");

    // Strings that hold none of the call's secrets still lose a logged one and broken UTF-8.
    registerSecretForLogs("logged-token-9090");
    // Run with and without secrets of the call, since the clean-up of logged secrets and broken
    // text must not depend on there being any. A logged secret turns into asterisks, a secret of
    // the call into bullets.
    for (const QStringList &given : {secrets, QStringList()}) {
        auto plain = nlohmann::ordered_json::object();
        plain["text"] = "a logged-token-9090 b";
        // The byte 0xFF cannot occur in UTF-8, and dump() throws on such text by default, so it
        // has to be replaced before the answer is written out.
        plain["broken"] = std::string("x\xff y");
        plain["logged-token-9090"] = 1;
        EXPECT_EQ(maskedAnswer(std::move(plain), given).dump(),
                  "{\"text\":\"a *** b\",\"broken\":\"x\uFFFD y\",\"***\":1}")
            << given.size();
    }
    // The registration outlasts the test, so it is taken back here; otherwise later tests would
    // have this text masked as well.
    forgetSecretForLogs("logged-token-9090");

    // The secret is put into the message, the hint (in its web-address form) and the choices, as
    // each of these reaches the reader.
    const OperationError error(EActionFailure::ambiguous, "no sk-secret-4242", QStringLiteral("try card+1234"),
                               std::nullopt, {nlohmann::ordered_json{{"name", "sk-secret-4242"}}});
    EXPECT_EQ(operationErrorToJson(maskedError(error, secrets)).dump(),
              R"({"kind":"ambiguous","message":"no •••","hint":"try •••","choices":[{"name":"•••"}]})");

    // An unknown name that carries a secret leaves the dispatcher masked too.
    const auto failure = failureOfRun(emptyRegistry(secrets), QStringLiteral("run_sk-secret-4242"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Quorvel has no action run_•••."));
}

TEST(RunAction, EveryFailureBecomesTheErrorAgentsRead)
{
    // A fixed time makes retryAfter exact: a limit without a wait gives one minute, 09:31:00.250,
    // and one of five minutes gives 09:35:00.250. The 250 ms show that the fraction is kept.
    const auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0, 250), Qt::UTC));
    const auto previous = setAppClock(clock);
    struct Case
    {
        // An exception_ptr keeps the thrown type, so one table can hold exceptions that share no
        // base class of the app's own.
        std::exception_ptr thrown;
        const char *json;
    };
    const OperationError ambiguous(EActionFailure::ambiguous, "Two", QStringLiteral("Pick"), std::nullopt,
                                   {nlohmann::ordered_json{{"id", "a"}}, nlohmann::ordered_json{{"id", "b"}}});
    // Fields without a value are left out of the JSON. A file system error is told apart by its
    // code: 2 becomes not_found, 13 the general failed. An exception of no known kind also becomes
    // failed, with its own text as the message.
    const Case cases[] = {
        {std::make_exception_ptr(ambiguous),
         R"({"kind":"ambiguous","message":"Two","hint":"Pick","choices":[{"id":"a"},{"id":"b"}]})"},
        {std::make_exception_ptr(OperationError(EActionFailure::invalid, "Only a message")),
         R"({"kind":"invalid","message":"Only a message"})"},
        {std::make_exception_ptr(SourceError(StoreFailure::limited, "Slow down")),
         R"({"kind":"limited","message":"Slow down","hint":"The data source limits requests for now: try again after retryAfter.","retryAfter":"2026-03-02T09:31:00.250Z"})"},
        {std::make_exception_ptr(SourceError(StoreFailure::limited, "Wait", std::chrono::minutes(5))),
         R"({"kind":"limited","message":"Wait","hint":"The data source limits requests for now: try again after retryAfter.","retryAfter":"2026-03-02T09:35:00.250Z"})"},
        {std::make_exception_ptr(SourceError(StoreFailure::badKey, "Key refused")),
         R"({"kind":"bad_key","message":"Key refused","hint":"The source of data does not take its key: the user puts it right in Settings → Data sources."})"},
        {std::make_exception_ptr(SourceError(StoreFailure::notFound, "Gone")),
         R"({"kind":"not_found","message":"Gone"})"},
        {std::make_exception_ptr(KeywordFileException(EKeywordFileTrouble::empty)),
         R"({"kind":"unreadable","message":"There is nothing to import in the file."})"},
        {std::make_exception_ptr(KeywordFileException(EKeywordFileTrouble::encoding)),
         R"({"kind":"unreadable","message":"The file is neither UTF-8 nor UTF-16. In Excel, save it as “CSV UTF-8”."})"},
        {std::make_exception_ptr(KeywordFileException(EKeywordFileTrouble::json)),
         R"({"kind":"unreadable","message":"This JSON is neither an export of this app nor a list of phrases."})"},
        {std::make_exception_ptr(BackupFormatException(EBackupTrouble::notOurs)),
         R"({"kind":"unreadable","message":"The file is not a backup of this app."})"},
        {std::make_exception_ptr(BackupFormatException(EBackupTrouble::newer)),
         R"({"kind":"unreadable","message":"The copy was made by a newer version of the app: update the app to restore it."})"},
        {std::make_exception_ptr(BackupFormatException(EBackupTrouble::broken)),
         R"({"kind":"unreadable","message":"The copy is damaged or cut short."})"},
        {std::make_exception_ptr(TaskQueueFullError()),
         R"({"kind":"busy","message":"The queue is full: at most 10 tasks at a time. Wait until one of them is over.","hint":"Wait for a task to end (tasks_wait), then call again."})"},
        {std::make_exception_ptr(ExportCancelled()), R"({"kind":"stopped","message":"Stopped before it was done."})"},
        {std::make_exception_ptr(FileSystemError("No such file", "/tmp/x.csv", 2)),
         R"({"kind":"not_found","message":"No such file: /tmp/x.csv"})"},
        {std::make_exception_ptr(FileSystemError("Permission denied", "/root/x", 13)),
         R"({"kind":"failed","message":"Permission denied: /root/x"})"},
        {std::make_exception_ptr(std::runtime_error("disk I/O error")),
         R"({"kind":"failed","message":"disk I/O error"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(operationErrorToJson(actionFailureOf(c.thrown)).dump(), c.json);
    // The very same error comes back, retry time and all.
    const OperationError limited(EActionFailure::limited, "m", QStringLiteral("h"), clock->now());
    // Compared as objects, not as JSON, so no field may change on the way through.
    EXPECT_EQ(actionFailureOf(std::make_exception_ptr(limited)), limited);
    // The checks above are EXPECTs, which do not leave the function, so the former clock is put
    // back even when one of them fails.
    setAppClock(previous);
}
