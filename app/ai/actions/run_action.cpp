#include "app/ai/actions/run_action.h"

#include "app/ai/actions/action_failures.h"
#include "app/core/util/operation_error.h"
#include "app/sources/calls/secret_mask.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/diagnostics/log.h"

#include <algorithm>
#include <exception>

namespace quorvel {

QString maskedText(const QString &text, const QStringList &secrets)
{
    const QString ours = maskSecrets(text, secrets);
    return QString::fromStdString(maskSecrets(std::string_view(ours.toStdString())));
}

ActionAnswer maskedAnswer(const ActionAnswer &answer, const QStringList &secrets)
{
    const auto maskString = [&](const std::string &text) {
        return maskedText(QString::fromStdString(text), secrets).toStdString();
    };
    if (answer.is_string())
        return maskString(answer.get<std::string>());
    if (answer.is_array()) {
        ActionAnswer list = ActionAnswer::array();
        for (const auto &item : answer)
            list.push_back(maskedAnswer(item, secrets));
        return list;
    }
    if (answer.is_object()) {
        ActionAnswer object = ActionAnswer::object();
        for (const auto &[key, value] : answer.items())
            object[maskString(key)] = maskedAnswer(value, secrets);
        return object;
    }
    return answer;
}

OperationError maskedError(const OperationError &error, const QStringList &secrets)
{
    std::optional<QString> hint;
    if (error.hint())
        hint = maskedText(*error.hint(), secrets);
    std::vector<nlohmann::ordered_json> choices;
    for (const auto &choice : error.choices())
        choices.push_back(maskedAnswer(choice, secrets));
    return OperationError(error.kind(), maskedText(error.message(), secrets), hint, error.retryAfter(),
                          std::move(choices));
}

QCoro::Task<ActionAnswer> runAction(const ActionRegistry &registry, QString name, ToolArgs arguments,
                                    ActionCallContext context)
{
    const auto &handlers = actionHandlers();
    const auto found =
        std::find_if(handlers.begin(), handlers.end(), [&](const auto &handler) { return handler.first == name; });
    std::exception_ptr failure;
    ActionAnswer answer;
    if (found == handlers.end()) {
        failure = std::make_exception_ptr(OperationError(
            EActionFailure::invalid, texts::currentTranslations().agent().unknownAction({.action = name}),
            QStringLiteral("List the tools again: this one is not among them.")));
    } else {
        try {
            answer = co_await found->second(registry, std::move(arguments), std::move(context));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Secrets are read after the call: it may have read some of them itself.
    const QStringList secrets = registry.knownSecrets();
    if (failure)
        throw maskedError(actionFailureOf(failure), secrets);
    co_return maskedAnswer(answer, secrets);
}

} // namespace quorvel
