#pragma once

#include "app/ai/clients/ai_http_exchange.h"

#include <QHash>

namespace quorvel {

// Chat completions of OpenAI and the services that copy its interface.
class OpenAiStyleClient : public AiClient
{
public:
    struct Options
    {
        bool openRouter = false;
        AiJsonMode defaultMode = AiJsonMode::schema; // object for DeepSeek
        int timeoutSeconds = 300; // 600 for a server on this computer
    };
    OpenAiStyleClient(QNetworkAccessManager *network, const QString &name, const QString &baseAddress,
                      std::optional<QString> key, Options options);
    QCoro::Task<AiAnswer> answer(AiRequest request, CancelHandle cancel, EAiEffort effort, QString model) override;
    QCoro::Task<std::vector<AiModelEntry>> listModels() override;
    // OpenRouter's key is read first ("/key"); a server without that read is passed.
    QCoro::Task<QString> check() override;

    // The body of one chat request in the given mode.
    AiJson requestBody(const AiRequest &request, EAiEffort effort, const QString &model, AiJsonMode mode) const;

private:
    AiHeaders headers() const;

    AiHttpTarget m_target;
    QString m_base;
    QString m_key;
    Options m_options;
    QHash<QString, AiJsonMode> m_modes;
};

// A message content as text: a text itself, a list of parts joined.
QString contentText(const AiJson &value);
// Whether a model id names a model that can chat (not embeddings, speech, images …).
bool isChatModel(const QString &id);
// A real number of a JSON number or a text that reads as one.
std::optional<double> toNumberOrNull(const AiJson &value);
// OpenRouter's price detail: "$3.00 / $15.00 per 1M tokens", "free" or empty.
QString priceText(const AiJson &pricing);

} // namespace quorvel
