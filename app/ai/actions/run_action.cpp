/*
 * Runs an action by its name and masks secrets in whatever comes out, whether an answer or a
 * failure. runAction finds the handler, awaits it, asks the registry for the secrets and then
 * returns or throws through maskedAnswer or maskedError. Both end in maskedText or in AnswerMask,
 * which walks a JSON value down to its strings.
 */
#include "app/ai/actions/run_action.h"

#include "app/ai/actions/action_failures.h"
#include "app/core/util/operation_error.h"
#include "app/sources/calls/secret_mask.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/diagnostics/log.h"

#include <QUtf8StringView>

#include <algorithm>
#include <exception>

namespace quorvel {

// Two passes: the first covers the secrets given, the second is the overload without a list, which
// covers those the diagnostics know.
QString maskedText(const QString &text, const QStringList &secrets)
{
    const QString ours = maskSecrets(text, secrets);
    return QString::fromStdString(maskSecrets(std::string_view(ours.toStdString())));
}

namespace {

// maskedText over every string of an answer, with the secrets' forms worked out once:
// most strings hold none of them and keep their bytes rather than go through QString.
class AnswerMask
{
public:
    // Keeps a reference to the list, not a copy, so the list must outlive the mask.
    explicit AnswerMask(const QStringList &secrets) : m_secrets(secrets)
    {
        for (const QString &form : secretForms(secrets))
            m_forms.push_back(form.toStdString());
    }

    std::string masked(const std::string &text) const
    {
        const bool holdsOurs = std::any_of(m_forms.begin(), m_forms.end(),
                                           [&](const std::string &form) { return text.find(form) != text.npos; });
        // Without our secrets, maskedText would change only broken UTF-8 and the logged secrets.
        if (!holdsOurs && QUtf8StringView(text).isValidUtf8())
            return maskSecrets(std::string_view(text));
        return maskedText(QString::fromStdString(text), m_secrets).toStdString();
    }

    // Recurses through arrays and objects and changes strings in place. Numbers, booleans and null
    // stay as they are.
    void maskIn(ActionAnswer &value) const
    {
        if (value.is_string()) {
            auto &text = value.get_ref<std::string &>();
            text = masked(text);
        } else if (value.is_array()) {
            for (auto &item : value)
                maskIn(item);
        } else if (value.is_object()) {
            bool renamed = false;
            for (auto it = value.begin(); it != value.end(); ++it) {
                maskIn(it.value());
                renamed = renamed || masked(it.key()) != it.key();
            }
            // Keys cannot change in place: an object with a secret in a key is rebuilt.
            if (renamed) {
                // The values were masked in the loop above and are only moved here. Keys keep
                // their order, but two that mask to the same text become one entry holding the
                // later value.
                ActionAnswer object = ActionAnswer::object();
                for (auto it = value.begin(); it != value.end(); ++it)
                    object[masked(it.key())] = std::move(it.value());
                value = std::move(object);
            }
        }
    }

private:
    const QStringList &m_secrets;
    std::vector<std::string> m_forms;
};

} // namespace

ActionAnswer maskedAnswer(ActionAnswer answer, const QStringList &secrets)
{
    AnswerMask(secrets).maskIn(answer);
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
    // Kind and retry delay hold no text and pass through unchanged.
    return OperationError(error.kind(), maskedText(error.message(), secrets), hint, error.retryAfter(),
                          std::move(choices));
}

// The registry is held by reference across the await, so it must live until the task completes.
// The other parameters belong to the coroutine.
QCoro::Task<ActionAnswer> runAction(const ActionRegistry &registry, QString name, ToolArgs arguments,
                                    ActionCallContext context)
{
    const auto &handlers = actionHandlers();
    const auto found =
        std::find_if(handlers.begin(), handlers.end(), [&](const auto &handler) { return handler.first == name; });
    // A failure is kept rather than thrown at once, so an unknown name and an exception from a
    // handler leave by the same masked path. The unknown name is the caller's own text and is
    // repeated in the message, so it needs masking too.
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
    co_return maskedAnswer(std::move(answer), secrets);
}

} // namespace quorvel
