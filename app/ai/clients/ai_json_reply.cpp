/*
 * Turns a model's reply text into one JSON object and supplies the fallback for a service that
 * refuses a JSON setting. After a failed request refusesStructuredOutput tells whether a weaker
 * setting is worth trying, and withJsonSchemaInstruction then moves the schema into the system
 * text. plainJsonReply takes only text that is bare JSON already; parseAiJsonReply also drops
 * think blocks and surrounding prose, and throws when no object is left.
 */
#include "app/ai/clients/ai_json_reply.h"

#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_http_exchange.h"
#include "app/ai/clients/ai_json_decode.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

// Counted in UTF-16 units, as QString counts; only a longer reply is cut and gets the ellipsis.
constexpr qsizetype excerptLength = 240;

} // namespace

QString withJsonSchemaInstruction(const AiRequest &request)
{
    return request.system +
        QStringLiteral("\n\nReply with one json object that follows this JSON Schema, and nothing else:\n") +
        QString::fromStdString(request.schema.dump());
}

AiJsonMode lowerJsonMode(AiJsonMode mode)
{
    return mode == AiJsonMode::schema ? AiJsonMode::object : AiJsonMode::text;
}

bool refusesStructuredOutput(const AiHttpFailure &failure)
{
    if (failure.status != 400 && failure.status != 422)
        return false;
    const QString text = failure.searchText();
    // Checked before the JSON words because one message can hold both: a complaint about
    // output_config.effort would match output_config below, and giving up the schema would not
    // cure it.
    if (containsAny(text, {"effort", "reasoning", "think"}))
        return false;
    if (containsAny(text,
                    {"response_format", "json_schema", "json_object", "structured", "output_config",
                     "responsejsonschema", "response_json_schema", "responsemimetype", "response_mime_type", "strict"}))
        return true;
    return text.contains(QLatin1String("format")) && text.contains(QLatin1String("schema"));
}

std::optional<AiJson> plainJsonReply(const AiJson &text)
{
    if (!text.is_string())
        return std::nullopt;
    const std::string &utf8 = text.get_ref<const std::string &>();
    // The mark counts even inside a string value; the text then goes to the slower reading, which
    // decides.
    if (utf8.find("<think") != std::string::npos)
        return std::nullopt;
    // JSON's blanks are among those parseAiJsonReply trims, so the object reads the same.
    std::optional<AiJson> value = decodeJson(QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size())));
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

AiJson parseAiJsonReply(const QString &text, const QString &name, bool cut)
{
    static const QRegularExpression thinkBlock(QStringLiteral("<think(ing)?>[\\s\\S]*?</think(ing)?>"));
    // Most replies hold no think block: their megabytes are not searched for one.
    const QString cleaned =
        (text.contains(QLatin1String("<think")) ? QString(text).remove(thinkBlock) : text).trimmed();

    std::optional<AiJson> value = decodeJson(cleaned.toUtf8());
    if (!value) {
        // Prose may surround the object: in Here: {"a":1} done, open is 6 and close is 12, so the
        // 7 characters from 6 on are decoded. A text that decoded as an array is not searched for
        // an object inside it.
        const qsizetype open = cleaned.indexOf(QLatin1Char('{'));
        const qsizetype close = cleaned.lastIndexOf(QLatin1Char('}'));
        if (open >= 0 && open < close)
            value = decodeJson(cleaned.mid(open, close - open + 1).toUtf8());
    }
    if (value && value->is_object())
        return std::move(*value);

    // Reached only without an object, so a reply that was cut but still holds a whole object is
    // accepted.
    if (cut)
        throw AiError(AiErrorKind::badAnswer, aiText("errors.ai.cut", {{QStringLiteral("connection"), name}}));
    QString excerpt = cleaned.isEmpty()  ? aiText("errors.ai.emptyOutput")
        : cleaned.size() > excerptLength ? cleaned.left(excerptLength) + QStringLiteral("…")
                                         : cleaned;
    throw AiError(
        AiErrorKind::badAnswer,
        aiText("errors.ai.notJson", {{QStringLiteral("connection"), name}, {QStringLiteral("excerpt"), excerpt}}));
}

} // namespace quorvel
