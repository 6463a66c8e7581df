#pragma once

#include "app/ai/clients/ai_json.h"
#include "app/core/tasks/cancel_token.h"
#include "app/core/util/enums.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

using CancelHandle = std::shared_ptr<CancelToken>;

enum class AiPurpose { smart, translation };

// One question to a model; the reply must be one JSON object of `schema`.
struct AiRequest
{
    AiPurpose purpose = AiPurpose::smart;
    QString system;
    QString user;
    QString schemaName;
    AiJson schema = AiJson::object();
};

struct AiUsage
{
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
    std::optional<double> cost;
    bool operator==(const AiUsage &) const = default;
};

struct AiAnswer
{
    AiJson reply = AiJson::object();
    AiUsage usage;
};

struct AiModelEntry
{
    QString id;
    QString detail;
    bool operator==(const AiModelEntry &) const = default;
};

// How strongly a service is told to answer JSON; each step down is a fallback
// for a service that refuses the stronger one.
enum class AiJsonMode { schema, object, text };

// One connection's way to a model. Failures are AiError.
class AiClient
{
public:
    virtual ~AiClient() = default;
    virtual QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) = 0;
    virtual QCoro::Task<std::vector<AiModelEntry>> listModels() = 0;
    // One line that says the connection works; by default how many models it lists.
    virtual QCoro::Task<QString> check();
};

// "Works · <N> model(s)" for a listing of that many models.
QString modelCountText(std::size_t count);

} // namespace quorvel
