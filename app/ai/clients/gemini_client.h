/*
 * Declares a client that answers requests and lists models through the generate-content interface,
 * holding the target, base address, key and a map of JSON modes between calls.
 */
#pragma once

#include "app/ai/clients/ai_http_exchange.h"

#include <QHash>

namespace quorvel {

// The generate-content interface.
class GeminiClient : public AiClient
{
public:
    GeminiClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                 std::optional<QString> key);
    QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) override;
    QCoro::Task<std::vector<AiModelEntry>> listModels() override;

    // Being const, it cannot change m_modes, so the caller passes in the mode to use.
    AiJson requestBody(const AiRequest &request, EAiEffort effort, AiJsonMode mode) const;

private:
    AiHeaders headers() const;

    AiHttpTarget m_target;
    QString m_base;
    QString m_key;
    QHash<QString, AiJsonMode> m_modes;
};

} // namespace quorvel
