#pragma once

#include "app/ai/clients/ai_http_exchange.h"

#include <QSet>

namespace quorvel {

// The messages interface: native structured output until a model refuses it.
class AnthropicClient : public AiClient
{
public:
    AnthropicClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                    std::optional<QString> key);
    QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) override;
    QCoro::Task<std::vector<AiModelEntry>> listModels() override;

private:
    AiHeaders headers() const;

    AiHttpTarget m_target;
    QString m_base;
    QString m_key;
    QSet<QString> m_refusedNative;
};

} // namespace quorvel
