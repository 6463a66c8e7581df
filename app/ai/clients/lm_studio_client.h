#pragma once

#include "app/ai/clients/openai_style_client.h"

namespace quorvel {

// LM Studio: its own interface loads the model with the connection's context,
// the chat goes through its OpenAI-style interface under "/v1".
class LmStudioClient : public AiClient
{
public:
    LmStudioClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress, int context,
                   std::optional<QString> key);
    QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) override;
    QCoro::Task<std::vector<AiModelEntry>> listModels() override;

    // The entries of the server's own model list; AiHttpFailure passes on.
    QCoro::Task<std::vector<AiJson>> nativeModelList(CancelHandle cancel);

private:
    QCoro::Task<void> ensureModelLoaded(QString model, CancelHandle cancel);
    AiHeaders headers() const;

    AiHttpTarget m_target;
    QString m_base;
    int m_context;
    QString m_key;
    OpenAiStyleClient m_inner;
};

// The contexts the entry's model is loaded with, in the server's order.
std::vector<qint64> loadedContexts(const AiJson &entry);
// The entry's model id: "key", else "id", else "model_key", as text.
QString lmStudioModelKey(const AiJson &entry);

} // namespace quorvel
