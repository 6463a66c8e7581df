/*
 * Puts a loading step in front of an OpenAI-style chat client. answer() has ensureModelLoaded()
 * look the model up in the server's native list and load it with the configured context if it is
 * not loaded, then hands the request to m_inner. listModels() reads the same native list and turns
 * to m_inner when the server answers 404. HTTP failures are copied out of their catch blocks first
 * and turned into provider errors afterwards.
 */
#include "app/ai/clients/lm_studio_client.h"

#include "app/ai/clients/ollama_client.h"

#include <algorithm>

namespace quorvel {

// The native paths start at the address without "/v1", while m_inner needs it. Stripping it first
// and adding it back gives both roots whether or not the configured address ends in "/v1", and
// never doubles it.
LmStudioClient::LmStudioClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                               int context, std::optional<QString> key)
    : m_target(makeAiHttpTarget(network, name, baseAddress, 600, key))
    , m_base(normalizeApiBase(baseAddress.trimmed()))
    , m_context(context)
    , m_key(key.value_or(QString()))
    , m_inner(network, name, normalizeApiBase(baseAddress.trimmed()) + QStringLiteral("/v1"), key,
              OpenAiStyleClient::Options{false, AiJsonMode::schema, 600})
{}

AiHeaders LmStudioClient::headers() const
{
    // A missing key and an empty one both end up as empty text here, and no Authorization header
    // is sent for either.
    if (m_key.isEmpty())
        return {};
    return {{"Authorization", "Bearer " + m_key.toUtf8()}};
}

QString lmStudioModelKey(const AiJson &entry)
{
    // The first field that is present decides, even if its text is empty: "id" is read when "key"
    // is absent, not when it is blank.
    for (const char *field : {"key", "id", "model_key"})
        if (entry.contains(field))
            return jsonText(entry[field]);
    return {};
}

std::vector<qint64> loadedContexts(const AiJson &entry)
{
    std::vector<qint64> contexts;
    // The entry must be a JSON object, because value() throws on other types; nativeModelList()
    // lets nothing else through.
    const AiJson instances = entry.value("loaded_instances", AiJson());
    if (!instances.is_array())
        return contexts;
    for (const AiJson &instance : instances) {
        if (!instance.is_object())
            continue;
        const AiJson config = instance.value("config", AiJson());
        // The length is read from "config" when that is an object, else from the instance itself.
        // An instance without a whole number there adds nothing, so the result can be empty
        // although instances are listed.
        if (const auto context = wholeNumberAt(config.is_object() ? config : instance, "context_length"))
            contexts.push_back(*context);
    }
    return contexts;
}

namespace {

// Outside the coroutines: GCC cannot keep an initializer list of texts across a suspension.
AiError contextTooSmall(const QString &model, qint64 loaded, int needed)
{
    return AiError(AiErrorKind::failed,
                   aiText("errors.ai.lmStudioContext",
                          {{QStringLiteral("model"), model},
                           {QStringLiteral("loadedContext"), QString::number(loaded)},
                           {QStringLiteral("neededContext"), QString::number(needed)}}));
}

QString loadedText(const std::vector<qint64> &contexts)
{
    // max_element() on an empty list returns the end iterator, which must not be dereferenced.
    if (contexts.empty())
        return {};
    return aiText("settings.ai.loaded",
                  {{QStringLiteral("context"), QString::number(*std::max_element(contexts.begin(), contexts.end()))}});
}

} // namespace

QCoro::Task<std::vector<AiJson>> LmStudioClient::nativeModelList(CancelHandle cancel)
{
    const AiJson list = co_await getJson(m_target, m_base + QStringLiteral("/api/v1/models"), cancel, headers());
    // "models" wins when both fields exist; "data" is the fallback, and null stands for neither,
    // which yields an empty list.
    const AiJson items = list.contains("models") ? list["models"] : list.value("data", AiJson());
    std::vector<AiJson> entries;
    if (items.is_array())
        for (const AiJson &item : items)
            if (item.is_object() && !lmStudioModelKey(item).isEmpty())
                entries.push_back(item);
    co_return entries;
}

QCoro::Task<void> LmStudioClient::ensureModelLoaded(QString model, CancelHandle cancel)
{
    std::vector<AiJson> entries;
    std::optional<AiHttpFailure> failure;
    try {
        entries = co_await nativeModelList(cancel);
    } catch (const AiHttpFailure &failed) {
        failure = failed;
    }
    if (failure && failure->status == 404)
        co_return; // a server without its own interface: nothing to load
    if (failure)
        throw classifyProviderError(m_target, *failure);
    std::optional<AiJson> entry;
    for (const AiJson &item : entries)
        if (lmStudioModelKey(item) == model)
            entry = item; // the last one counts
    // A model the server does not list is no error at this point: the chat request still goes out,
    // and its own result decides.
    if (!entry)
        co_return;
    const auto contexts = loadedContexts(*entry);
    if (contexts.empty()) {
        AiJson load = AiJson::object();
        load["model"] = model.toStdString();
        load["context_length"] = m_context;
        try {
            co_await postJson(m_target, m_base + QStringLiteral("/api/v1/models/load"), load, cancel, headers());
        } catch (const AiHttpFailure &failed) {
            // The variable is free for reuse: a failure from the list request has already returned
            // or thrown above.
            failure = failed;
        }
        if (failure)
            throw classifyProviderError(m_target, *failure, model);
        co_return;
    }
    // One sufficiently large instance is enough, and an equal size passes. With 4096 and 8192
    // loaded, a configured 8192 is accepted, while 16384 throws and names 8192 as the loaded
    // context. A loaded model is not loaded again with a larger one.
    const qint64 largest = *std::max_element(contexts.begin(), contexts.end());
    if (largest < m_context)
        throw contextTooSmall(model, largest, m_context);
}

QCoro::Task<AiAnswer> LmStudioClient::answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model)
{
    // Trimmed before the lookup, since ensureModelLoaded() compares ids exactly.
    model = model.trimmed();
    requireModel(m_target, model);
    // This has to finish before the chat starts, or the request could reach a model that is not
    // loaded with the configured context. It gets a copy of the cancel handle because the next
    // call still needs it.
    co_await ensureModelLoaded(model, cancel);
    co_return co_await m_inner.answer(std::move(request), std::move(cancel), effort, model);
}

QCoro::Task<std::vector<AiModelEntry>> LmStudioClient::listModels()
{
    std::vector<AiJson> entries;
    std::optional<AiHttpFailure> failure;
    try {
        entries = co_await nativeModelList(nullptr);
    } catch (const AiHttpFailure &failed) {
        // C++ forbids co_await inside a catch block, so the failure is carried out of it before
        // the fallback awaits m_inner.
        failure = failed;
    }
    if (failure && failure->status == 404)
        co_return co_await m_inner.listModels();
    if (failure)
        throw classifyProviderError(m_target, *failure);
    std::vector<AiModelEntry> models;
    for (const AiJson &entry : entries) {
        // An entry without a type gives empty text and stays in the list; just types starting with
        // "embedding" are left out.
        const QString type = entry.contains("type") ? jsonText(entry["type"]) : QString();
        if (type.startsWith(QLatin1String("embedding")))
            continue;
        models.push_back({lmStudioModelKey(entry), loadedText(loadedContexts(entry))});
    }
    co_return models;
}

} // namespace quorvel
