#pragma once

#include "app/core/util/enums.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvel {

// The one failure record of actions, data sources and AI calls: a kind for
// programs, a message for people, and a hint for the caller's next step.
class OperationError : public std::runtime_error
{
public:
    OperationError(EActionFailure kind, QString message, std::optional<QString> hint = std::nullopt,
                   std::optional<QDateTime> retryAfter = std::nullopt,
                   std::vector<nlohmann::ordered_json> choices = {});

    EActionFailure kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &hint() const { return m_hint; }
    const std::optional<QDateTime> &retryAfter() const { return m_retryAfter; }
    const std::vector<nlohmann::ordered_json> &choices() const { return m_choices; }

    bool operator==(const OperationError &other) const;

private:
    EActionFailure m_kind;
    QString m_message;
    std::optional<QString> m_hint;
    std::optional<QDateTime> m_retryAfter;
    std::vector<nlohmann::ordered_json> m_choices;
};

// {"kind": wire code, "message", "hint"?, "retryAfter"? (UTC ISO 8601), "choices"?}
nlohmann::ordered_json operationErrorToJson(const OperationError &error);
// Lenient except for a hint that is not a text (throws std::invalid_argument).
OperationError operationErrorFromJson(const nlohmann::ordered_json &value);

// Every failure that reaches an action becomes one operation error; never throws.
OperationError toOperationError(std::exception_ptr failure);
OperationError toOperationError(const std::exception &failure);

// AI actions while the user has AI switched off.
OperationError aiTurnedOffError();

} // namespace quorvel
