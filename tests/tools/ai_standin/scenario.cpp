/*
 * Turns the JSON text of a scenario into a Scenario, or throws std::runtime_error. The text is
 * parsed without exceptions first, so broken JSON and a top level that is not an object give the
 * same error. After that each field is read over the default its struct already holds, and models
 * and rules go through their own readers. A JSON type error from any depth is rethrown as
 * std::runtime_error, so callers handle one kind of exception.
 */
#include "scenario.h"

#include <stdexcept>

namespace quorvel::standin {

namespace {

// A missing key gives the fallback, but a key that is present must hold a string: null or a number
// throws instead of falling back.
QString textAt(const Json &object, const char *key, const QString &fallback = {})
{
    if (!object.contains(key))
        return fallback;
    if (!object[key].is_string())
        throw std::runtime_error(std::string("\"") + key + "\" must be a text");
    return QString::fromStdString(object[key].get<std::string>());
}

ScenarioModel readModel(const Json &value)
{
    ScenarioModel model;
    // The short form: "gpt-x" is the same as {"id": "gpt-x"}, with the other fields at their
    // defaults.
    if (value.is_string()) {
        model.id = QString::fromStdString(value.get<std::string>());
        return model;
    }
    if (!value.is_object())
        throw std::runtime_error("a model is a text or an object");
    model.id = textAt(value, "id");
    model.detail = textAt(value, "detail");
    model.type = textAt(value, "type", model.type);
    if (value.contains("loadedContext"))
        model.loadedContexts = {value["loadedContext"].get<qint64>()};
    // Read after the single "loadedContext", so the list wins when a model gives both.
    if (value.contains("loadedContexts"))
        model.loadedContexts = value["loadedContexts"].get<std::vector<qint64>>();
    if (value.contains("pricing"))
        model.pricing = value["pricing"];
    return model;
}

ScenarioRule readRule(const Json &value)
{
    if (!value.is_object())
        throw std::runtime_error("a rule is an object");
    ScenarioRule rule;
    rule.method = textAt(value, "method").toUtf8();
    rule.path = textAt(value, "path").toUtf8();
    rule.times = value.value("times", -1);
    // Set only when the key is present: replacesAnswer() asks whether these optionals hold a
    // value, and so tells a rule that answers from one that only delays, cuts or holds.
    if (value.contains("status"))
        rule.status = value["status"].get<int>();
    if (value.contains("body"))
        rule.body = value["body"];
    if (value.contains("bodyText"))
        rule.bodyText = textAt(value, "bodyText").toUtf8();
    if (value.contains("headers"))
        for (const auto &[name, header] : value["headers"].items())
            rule.headers.append(
                {QByteArray::fromStdString(name), QByteArray::fromStdString(header.get<std::string>())});
    rule.delayMs = value.value("delayMs", 0);
    rule.dropHalfway = value.value("dropHalfway", false);
    rule.hold = value.value("hold", false);
    return rule;
}

} // namespace

Scenario readScenario(const QByteArray &text)
{
    const Json value = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        throw std::runtime_error("the scenario is not a JSON object");
    try {
        Scenario scenario;
        scenario.service = textAt(value, "service");
        static const QStringList services{"anthropic", "gemini", "openai", "openrouter", "ollama", "lmstudio"};
        // A missing "service" arrives here as an empty text and is refused too.
        if (!services.contains(scenario.service))
            throw std::runtime_error("\"service\" is one of " + services.join(", ").toStdString());
        // null counts as no key given; textAt() would throw on it.
        if (value.contains("key") && !value["key"].is_null())
            scenario.key = textAt(value, "key");
        scenario.text = textAt(value, "text", scenario.text);
        scenario.stopReason = textAt(value, "stopReason");
        if (value.contains("usage")) {
            const Json &usage = value["usage"];
            scenario.inputTokens = usage.value("input", scenario.inputTokens);
            scenario.outputTokens = usage.value("output", scenario.outputTokens);
            if (usage.contains("cost"))
                scenario.cost = usage["cost"].get<double>();
        }
        // At least one piece: 0 or -2 becomes 1.
        scenario.pieces = std::max(1, value.value("pieces", scenario.pieces));
        for (const Json &model : value.value("models", Json::array()))
            scenario.models.push_back(readModel(model));
        for (const Json &rule : value.value("rules", Json::array()))
            scenario.rules.push_back(readRule(rule));
        return scenario;
    } catch (const Json::exception &error) {
        throw std::runtime_error(std::string("the scenario has a value of the wrong type: ") + error.what());
    }
}

} // namespace quorvel::standin
