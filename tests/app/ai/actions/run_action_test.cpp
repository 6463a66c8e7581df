#include "app/ai/actions/run_action.h"

#include "app/ai/actions/tool_catalog.h"
#include "app/core/util/failures.h"

#include <gtest/gtest.h>

#include "tests/support/await_task.h"

using namespace quorvel;

namespace {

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
    return ActionRegistry(std::make_shared<ServiceContainer>(), [secrets] { return secrets; });
}

} // namespace

TEST(RunAction, NamesAreComparedExactly)
{
    const auto registry = emptyRegistry();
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
    ASSERT_EQ(handlers.size(), toolCatalog().size());
    for (std::size_t i = 0; i < handlers.size(); ++i)
        EXPECT_EQ(handlers[i].first, toolCatalog()[i].name);
    // The file actions are bound by the export and backup side; until then they fail
    // and name themselves rather than answer.
    const auto registry = emptyRegistry();
    for (const char *name : {"keywords_export", "import_preview", "keywords_import", "backup_save", "backup_restore"}) {
        const auto error = failureOfRun(registry, QString::fromLatin1(name));
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->kind(), EActionFailure::failed) << name;
        EXPECT_TRUE(error->message().contains(QString::fromLatin1(name))) << name;
    }
}

TEST(RunAction, SecretsAreMaskedInAnswersAndErrors)
{
    const QStringList secrets = {"sk-secret-4242", "card 1234"};
    const auto answer = maskedAnswer(
        nlohmann::ordered_json::parse(
            R"({"a": "key sk-secret-4242 here", "list": ["x", "card%201234", 5], "sk-secret-4242": {"n": null}})"),
        secrets);
    EXPECT_EQ(answer.dump(), R"({"a":"key ••• here","list":["x","•••",5],"•••":{"n":null}})");

    const OperationError error(EActionFailure::ambiguous, "no sk-secret-4242", QStringLiteral("try card+1234"),
                               std::nullopt, {nlohmann::ordered_json{{"name", "sk-secret-4242"}}});
    EXPECT_EQ(operationErrorToJson(maskedError(error, secrets)).dump(),
              R"({"kind":"ambiguous","message":"no •••","hint":"try •••","choices":[{"name":"•••"}]})");

    // An unknown name that carries a secret leaves the dispatcher masked too.
    const auto failure = failureOfRun(emptyRegistry(secrets), QStringLiteral("run_sk-secret-4242"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("Quorvel has no action run_•••."));
}
