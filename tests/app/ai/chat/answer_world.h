#pragma once

// The answer's world for the chat's tests: the real chat store on a SQLite file and
// the real AI gateway, asking an OpenAI-style service played on loopback. The actions
// are a recorder that answers each read with its name, so a test sees what ran.
#include "app/ai/chat/answer_run.h"
#include "app/ai/chat/chat_queries.h"
#include "app/ai/clients/ai_gateway.h"
#include "app/core/tasks/cancel_token.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QRegularExpression>

namespace quorvel::test {

using Json = nlohmann::ordered_json;

inline AiStandIn::Reply modelSays(const Json &answer)
{
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", answer.dump()}}}}})}});
}

inline Json readOf(const char *action, Json arguments = Json::object())
{
    return Json{{"action", action}, {"arguments", std::move(arguments)}};
}

inline Json hints(int n)
{
    return readOf("store_hints", Json{{"market", "us"}, {"term", "run " + std::to_string(n)}});
}

inline Json answerWith(Json reads, const std::string &reply = "", Json proposals = Json::array())
{
    return Json{{"reads", std::move(reads)}, {"reply", reply}, {"proposals", std::move(proposals)}};
}

struct AnswerWorld
{
    ScopedHome home;
    LocalDatabase database{home.filePath(QStringLiteral("db.sqlite"))};
    ChatStore store{database};
    ChatQueries queries = chatQueriesOver(store);
    AiStandIn ai;
    AppSettings settings;
    AiGateway gateway{[this] { return settings; }, nullptr};
    QStringList ran; // "name arguments" of every action run
    QStringList paidTerms; // store_hints terms whose source is a paid module
    std::vector<AnswerProgress> progress;
    std::vector<TrackedApp> apps; // what the answer reads as the tracked apps
    QString chatId;

    AnswerWorld()
    {
        AiConnection connection;
        connection.id = QStringLiteral("main");
        connection.service = EAiService::otherService;
        connection.name = QStringLiteral("Stand-in");
        connection.address = ai.address();
        connection.context = 16384;
        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {connection};
        settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
        chatId = awaitTask(queries.addUserMessage(std::nullopt, QStringLiteral("How is my app doing?"), Json::object()))
                     .chatId;
    }
    // The answers of the rounds in turn; the last one repeats.
    void rounds(std::vector<AiStandIn::Reply> replies)
    {
        ai.setScenario([replies, n = std::size_t(0)](const AiStandIn::Request &) mutable {
            return replies[std::min(n++, replies.size() - 1)];
        });
    }
    AnswerServices services()
    {
        AnswerServices s;
        s.store = &store;
        s.listApps = [this]() -> QCoro::Task<std::vector<TrackedApp>> { co_return apps; };
        s.ask = [this](AiRequest request, std::shared_ptr<CancelToken> cancel) {
            return askAi(gateway, std::move(request), std::move(cancel));
        };
        s.runAction = [this](QString name, Json arguments, ActionCallContext) -> QCoro::Task<Json> {
            ran << name + QLatin1Char(' ') + QString::fromStdString(arguments.dump());
            co_return Json{{"ran", name.toStdString()}};
        };
        s.paidModules = [this](QString, Json arguments) {
            const QString term = QString::fromStdString(arguments.value("term", std::string()));
            return paidTerms.contains(term) ? QStringList{QStringLiteral("Paid Words")} : QStringList{};
        };
        return s;
    }
    void answer(ChatMode mode = {true, true}, std::shared_ptr<CancelToken> cancel = std::make_shared<CancelToken>())
    {
        awaitTask(answerChat(services(), chatId, mode, cancel, [this](AnswerProgress p) { progress.push_back(p); }));
    }
    std::vector<ChatMessage> messages() { return awaitTask(store.messagesOf(chatId)); }
    int readsRun(const QString &name) const { return int(ran.filter(QRegularExpression("^" + name + " ")).size()); }
};

} // namespace quorvel::test
