#pragma once

#include "app/ai/clients/ai_http_exchange.h"

#include <QHash>

namespace quorvel {

// Ollama's own chat interface on a server of this computer (or the network).
class OllamaClient : public AiClient
{
public:
    OllamaClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress, int context);
    QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) override;
    QCoro::Task<std::vector<AiModelEntry>> listModels() override;

    AiJson requestBody(const AiRequest &request, EAiEffort effort, const QString &model, AiJsonMode mode) const;

private:
    AiHttpTarget m_target;
    QString m_base;
    int m_context;
    QHash<QString, AiJsonMode> m_modes;
};

// Without one trailing "/", then without a trailing "/v1".
QString normalizeApiBase(const QString &address);

} // namespace quorvel
