#pragma once
// The AI's reading of a numbers table: which of its columns hold the phrase, the country,
// the volume and the difficulty, and how each number column maps onto 0–100. A column
// the table does not have is named back to the user, never guessed at.
#include "app/core/records/ai_json_request.h"
#include "app/ui/exchange/number_import.h"

#include <nlohmann/json.hpp>

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

struct AiNumberColumns
{
    std::optional<NumberImportColumns> columns; // none when the AI found no phrase column
    QStringList wrong; // names the AI gave that are no column of the table
};

// How a column is named to the AI and in its answer: its head, or "column N" without heads.
QString numberColumnName(const QStringList &heads, int column);
AiJsonRequest numberColumnsRequest(const QStringList &heads, const std::vector<QStringList> &firstLines);
AiNumberColumns readNumberColumnsAnswer(const nlohmann::ordered_json &answer, const QStringList &heads,
                                        int columnCount);

// Asks the AI about a table's columns; the asker is askAiJson over the gateway.
class NumberColumnReader
{
public:
    using Asker = std::function<QCoro::Task<nlohmann::ordered_json>(AiJsonRequest)>;
    explicit NumberColumnReader(Asker ask) : m_ask(std::move(ask)) {}
    // Throws what the asker throws.
    QCoro::Task<AiNumberColumns> operator()(QStringList heads, std::vector<QStringList> lines) const;

private:
    Asker m_ask;
};

} // namespace quorvel
