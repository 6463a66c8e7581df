/*
 * Checks a connection by listing its models; a failed listing therefore fails the check, and
 * success reports their number.
 */
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_request.h"

namespace quorvel {

QCoro::Task<QString> AiClient::check()
{
    const std::vector<AiModelEntry> models = co_await listModels();
    co_return aiText("settings.connections.answers", {{QStringLiteral("count"), QString::number(models.size())}});
}

} // namespace quorvel
