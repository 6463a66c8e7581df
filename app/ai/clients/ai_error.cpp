/*
 * Builds the messages of AI failures from the current translations, looked up anew on every call.
 */
#include "app/ai/clients/ai_error.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

AiError stoppedAiError()
{
    return AiError(AiErrorKind::stopped, aiText("errors.ai.stopped"));
}

// A plain text entry ignores the arguments, a message entry is called with them, and a key that is
// neither comes back as its own name.
QString aiText(const char *key, const QList<std::pair<QString, QString>> &arguments)
{
    const auto entry = texts::currentTranslations().translationByKey(key);
    if (entry.isText())
        return entry.text();
    if (!entry.isMessage())
        return QString::fromUtf8(key);
    texts::MessageArguments values;
    for (const auto &[name, value] : arguments)
        values.emplace_back(name, value);
    return entry.message()(values);
}

// Minutes are rounded down: 59 stays in seconds, 60 gives 1 and 150 gives 2.
QString timeoutText(int seconds)
{
    if (seconds < 60)
        return aiText("errors.ai.timeoutSeconds", {{QStringLiteral("seconds"), QString::number(seconds)}});
    return aiText("errors.ai.timeout", {{QStringLiteral("minutes"), QString::number(seconds / 60)}});
}

} // namespace quorvel
