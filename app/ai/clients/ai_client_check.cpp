/*
 * Words a model count through the translations; the check feeds it the listing's size and lets
 * listing errors through.
 */
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_request.h"

namespace quorvel {

QString modelCountText(std::size_t count)
{
    return aiText("settings.connections.answers", {{QStringLiteral("count"), QString::number(count)}});
}

QCoro::Task<QString> AiClient::check()
{
    co_return modelCountText((co_await listModels()).size());
}

} // namespace quorvel
