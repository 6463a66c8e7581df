#pragma once

#include "app/core/services/service_container.h"
#include "app/keywords/drafts/draft_run_rows.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <QHash>

#include <nlohmann/json.hpp>

#include <memory>

namespace quorvel::test {

// The draft runs over the real services: the python store module over the fake store
// measures, an OpenAI-style service played on loopback answers, the keywords, drafts
// and listings live in a real SQLite file of a fresh home.
class DraftRunWorld
{
public:
    using Json = nlohmann::ordered_json;

    struct Start
    {
        bool ai = true;
        Json storeAnswers = Json::object();
    };
    explicit DraftRunWorld(Start start);
    DraftRunWorld() : DraftRunWorld(Start{}) {}
    ~DraftRunWorld();

    // Answers for requests of a schema, served in turn; the last one again when they run
    // out. A reply with a status other than 200 fails the request.
    void answer(const QString &schemaName, std::vector<Json> contents);
    // The model's words for every request of a schema, as it says them: JSON with text
    // around it, or none.
    void answerInWords(const QString &schemaName, const QString &words);
    void refuse(const QString &schemaName, int status);
    // Runs once when the next request of the schema comes, before it is answered.
    void whenAsked(const QString &schemaName, std::function<void()> hook);
    // The schema names of the requests in the order they came, and their bodies.
    QStringList asked() const;
    std::vector<Json> requestsOf(const QString &schemaName) const;

    TrackedApp addApp(QStringList markets = {QStringLiteral("us")}, EAppKind kind = EAppKind::mine);
    void addKeyword(const TrackedApp &app, const QString &market, const QString &phrase);
    QByteArray storedPayload(const TrackedApp &app, const QString &market);

    std::shared_ptr<ServiceContainer> services;
    ScopedHome home;
    FakeStore store;
    AiStandIn ai;

private:
    QHash<QString, std::vector<Json>> m_answers;
    QHash<QString, int> m_served;
    QHash<QString, QString> m_words;
    QHash<QString, int> m_refusals;
    QHash<QString, std::function<void()>> m_hooks;
};

// The AI side of the runs as the app composes it: the gateway's question and its errors.
DraftAi draftAiOfGateway(ServiceContainer &services);

} // namespace quorvel::test
