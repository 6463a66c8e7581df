// ai_ask [--secrets FILE] [--model M] [--effort E] [--question TEXT] SETTINGS CONNECTION answer|listModels|check
//
// Reads a settings document, or one AI connection's object as the settings store it
// (the app's own strict reader), takes the AI connection of that id with its stored key (from the system keyring, or with --secrets from a JSON
// object of credential entry, "ai/ID", to key) and runs one operation of its client
// through the app's gateway:
//   answer      the check's question ("ok": true), or --question as the user text;
//               prints {"reply", "usage": {"inputTokens", "outputTokens", "cost"}}
//   listModels  prints [{"id", "detail"}, ...]
//   check       prints {"check": the settings' line}
// The model is --model, else that of the first role (smart, translation, fallback)
// on this connection; the effort --effort, reduced to what the service offers.
// A failure prints {"kind", "message"} and exits 1; a wrong command line exits 2.
#include "app/ai/agents/agent_client.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/settings/settings_json.h"
#include "platform/json/bounded_json.h"
#include "platform/desktop/launch/child_job.h"

#include <QCoreApplication>
#include <QFile>

#include <qcoro/qcorotask.h>

#include <iostream>
#include <map>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

struct Options
{
    std::optional<QString> secretsPath;
    std::optional<QString> model;
    EAiEffort effort = EAiEffort::auto_;
    std::optional<QString> question;
    QString settingsPath;
    QString connectionId;
    QString operation;
};

AiRequest checkQuestion(const std::optional<QString> &question)
{
    AiRequest request;
    request.system = QStringLiteral("Answer with JSON only, following the schema.");
    request.user = question.value_or(QStringLiteral("Set \"ok\" to true."));
    request.schemaName = QStringLiteral("ping");
    request.schema = {{"type", "object"},
                      {"additionalProperties", false},
                      {"required", json::array({"ok"})},
                      {"properties", {{"ok", {{"type", "boolean"}}}}}};
    return request;
}

// Credential entries read from a JSON object instead of the keyring.
CredentialEntryOps entriesFrom(const std::map<QString, QString> &secrets)
{
    CredentialEntryOps ops;
    ops.read = [secrets](const QString &name) -> std::optional<CredentialEntryOps::Entry> {
        // The store keeps each secret under its first part's name.
        for (const auto &[entry, secret] : secrets)
            if (CredentialStore::credentialTargetName(entry, 0) == name)
                return CredentialEntryOps::Entry{secret.toUtf8(), {}};
        return std::nullopt;
    };
    ops.write = [](const QString &, const QByteArray &, const QString &) {};
    ops.remove = [](const QString &) { return false; };
    return ops;
}

QString modelOf(const AppSettings &settings, const QString &connectionId)
{
    for (const auto &role : {settings.aiSmart, settings.aiTranslation, settings.aiFallback})
        if (role && role->connectionId == connectionId)
            return role->model;
    return {};
}

json usageJson(const AiUsage &usage)
{
    const auto value = [](const auto &number) { return number ? json(*number) : json(nullptr); };
    return {{"inputTokens", value(usage.inputTokens)},
            {"outputTokens", value(usage.outputTokens)},
            {"cost", value(usage.cost)}};
}

QCoro::Task<json> runOperation(const Options &options, CredentialStore &credentials)
{
    QFile file(options.settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        throw AiError(AiErrorKind::failed, "No settings file " + options.settingsPath);
    json document = parseBoundedJson(file.readAll(), 8 * 1024 * 1024);
    // One connection as the settings store it stands in default settings of its own.
    if (document.is_object() && !document.contains("aiConnections")) {
        json whole = settingsToJson(defaultSettings());
        whole["aiConnections"] = json::array({document});
        document = whole;
    }
    const AppSettings settings = settingsFromJson(document);
    const auto connection = findAiConnection(settings, options.connectionId);
    if (!connection)
        throw AiError(AiErrorKind::off, "No AI connection " + options.connectionId + " in the settings");

    AiGateway gateway([settings] { return settings; }, &credentials);
    gateway.setAgentClientFactory(makeAgentClient);
    const std::shared_ptr<AiClient> client = co_await gateway.aiClientFor(*connection);
    if (options.operation == "answer") {
        const AiAnswer answer = co_await client->answer(checkQuestion(options.question), nullptr,
                                                        effortForProvider(connection->service, options.effort),
                                                        options.model.value_or(modelOf(settings, connection->id)));
        co_return json{{"reply", answer.reply}, {"usage", usageJson(answer.usage)}};
    }
    if (options.operation == "listModels") {
        json models = json::array();
        const std::vector<AiModelEntry> listed = co_await client->listModels();
        for (const AiModelEntry &model : listed)
            models.push_back({{"id", model.id.toStdString()}, {"detail", model.detail.toStdString()}});
        co_return models;
    }
    const QString line = co_await client->check();
    co_return json{{"check", line.toStdString()}};
}

std::optional<Options> readOptions(QStringList arguments)
{
    Options options;
    while (!arguments.isEmpty() && arguments.front().startsWith("--") && arguments.size() > 1) {
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == "--secrets")
            options.secretsPath = value;
        else if (option == "--model")
            options.model = value;
        else if (option == "--question")
            options.question = value;
        else if (option == "--effort" && tryEnumFromName<EAiEffort>(value))
            options.effort = *tryEnumFromName<EAiEffort>(value);
        else
            return std::nullopt;
    }
    static const QStringList operations{"answer", "listModels", "check"};
    if (arguments.size() != 3 || !operations.contains(arguments[2]))
        return std::nullopt;
    options.settingsPath = arguments[0];
    options.connectionId = arguments[1];
    options.operation = arguments[2];
    return options;
}

QCoro::Task<int> run(QStringList arguments)
{
    const auto options = readOptions(std::move(arguments));
    if (!options) {
        std::cerr << "usage: ai_ask [--secrets FILE] [--model M] [--effort E] [--question TEXT] SETTINGS CONNECTION "
                     "answer|listModels|check\n";
        co_return 2;
    }
    std::map<QString, QString> secrets;
    if (options->secretsPath) {
        QFile file(*options->secretsPath);
        if (!file.open(QIODevice::ReadOnly)) {
            std::cerr << "ai_ask: cannot read the secrets file\n";
            co_return 2;
        }
        const json entries = parseBoundedJson(file.readAll(), 1024 * 1024);
        for (const auto &[entry, secret] : entries.items())
            secrets[QString::fromStdString(entry)] = QString::fromStdString(secret.get<std::string>());
    }
    CredentialStore credentials(options->secretsPath ? entriesFrom(secrets) : CredentialEntryOps::system());
    std::optional<json> output;
    json failure;
    try {
        output = co_await runOperation(*options, credentials);
    } catch (const AiError &error) {
        failure = {{"kind", enumName(error.kind()).toStdString()}, {"message", error.message().toStdString()}};
    } catch (const std::exception &error) {
        failure = {{"kind", "failed"}, {"message", error.what()}};
    }
    std::cout << (output ? *output : failure).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    co_return output ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int code = QCoro::waitFor(run(app.arguments().mid(1)));
    launch::ChildJob::killAll();
    return code;
}
