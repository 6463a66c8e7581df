#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// The scenario file, for example:
//   {"service": "openai", "key": "sk-…", "text": "{\"ok\":true}", "usage": {"input": 12, "output": 3},
//    "models": ["gpt-x", {"id": "qwen", "detail": "8B", "type": "llm", "loadedContexts": [4096]}],
//    "rules": [{"path": "/v1/chat/completions", "times": 1, "status": 429, "headers": {"retry-after": "5"},
//               "body": {"error": {"message": "slow down"}}},
//              {"delayMs": 300}, {"dropHalfway": true}, {"hold": true}, {"bodyText": "no $KEY"}]}
// The first rule whose method and path match, while its times last, serves a request the
// service takes: with "status", "body" or "bodyText" it answers in the service's place; else
// it delays, cuts or holds the service's own answer.
namespace quorvel::standin {

using Json = nlohmann::ordered_json;

// One model the service offers.
struct ScenarioModel
{
    QString id;
    QString detail; // display name, parameter size or the like
    QString type = QStringLiteral("llm"); // LM Studio: "llm" or "embedding"
    std::vector<qint64> loadedContexts; // LM Studio: an instance loaded with each context
    std::optional<Json> pricing; // OpenRouter
};

// An answer the scenario puts in place of the service's own, or a change to it.
struct ScenarioRule
{
    QByteArray method; // empty: any
    QByteArray path; // without the query; empty: any
    int times = -1; // how many requests it serves; -1: all
    std::optional<int> status; // with a body: the whole answer
    std::optional<Json> body;
    std::optional<QByteArray> bodyText; // "$KEY" and "$KEY_URL" become the key that was sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool dropHalfway = false; // promise the whole body, send half, close
    bool hold = false; // never answer
    bool replacesAnswer() const { return status || body || bodyText; }
};

// What one stand-in plays: read from the scenario file.
struct Scenario
{
    QString service; // anthropic, gemini, openai, openrouter, ollama, lmstudio
    std::optional<QString> key; // the key the service takes; none takes any
    QString text = QStringLiteral("{\"ok\":true}"); // the model's answer
    QString stopReason; // empty: the service's normal end
    qint64 inputTokens = 12;
    qint64 outputTokens = 3;
    std::optional<double> cost; // OpenRouter's usage cost
    int pieces = 3; // a streamed answer comes in this many text pieces
    std::vector<ScenarioModel> models;
    std::vector<ScenarioRule> rules;
};

// Reads a scenario; throws std::runtime_error naming what is wrong.
Scenario readScenario(const QByteArray &text);

} // namespace quorvel::standin
