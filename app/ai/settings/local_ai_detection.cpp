/*
 * Looks for AI services on this computer in two ways: by searching for the agents' programs and by
 * asking two local HTTP addresses for an answer. detectLocalAiProviders starts both probes,
 * searches the folders while they wait, then collects their results. Each probe races its request
 * against a timer on the wait clock.
 */
#include "app/ai/settings/local_ai_detection.h"

#include "app/ai/agents/agent_adapters.h"
#include "app/ai/agents/agent_installs.h"
#include "app/ai/clients/ai_services.h"
#include "app/sources/calls/wait_clock.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

namespace quorvel {

namespace {

QString probeAddress(EAiService service)
{
    if (service == EAiService::ollama)
        return QStringLiteral("http://localhost:11434/api/version");
    // Under the service's default address, whatever a connection names.
    return defaultBaseAddress(EAiService::lmStudio) + QStringLiteral("/v1/models");
}

} // namespace

QCoro::Task<bool> probeLocalModelServer(QNetworkAccessManager &network, EAiService service)
{
    QNetworkRequest request{QUrl(probeAddress(service))};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QPointer<QNetworkReply> reply = network.get(request);
    // The limit is in microseconds, 2 * 1'000'000 from now. The guarded pointer turns null if the
    // reply is deleted first, so the timer never aborts a dead object.
    const qint64 timer = waitClock().schedule(waitClock().nowMicros() + qint64(localProbeSeconds) * 1'000'000, [reply] {
        if (reply)
            reply->abort();
    });
    co_await qCoro(reply.data()).waitForFinished();
    waitClock().cancel(timer);
    if (!reply)
        co_return false;
    // A valid status code is enough, even a 404 or a redirect, which is not followed; a refused
    // connection leaves it unset.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    reply->deleteLater();
    co_return answered;
}

QCoro::Task<std::vector<EAiService>> detectLocalAiProviders(QNetworkAccessManager &network)
{
    // The two probes wait on the network while the folders are searched.
    QCoro::Task<bool> ollama = probeLocalModelServer(network, EAiService::ollama);
    // A QCoro task runs as soon as it is called, so both time limits overlap: two silent servers
    // cost about 2 seconds, not 4.
    QCoro::Task<bool> lmStudio = probeLocalModelServer(network, EAiService::lmStudio);
    std::vector<EAiService> found;
    for (const AgentAdapter &agent : agentAdapterList())
        if (resolveAgentExecutable(agent.programName))
            found.push_back(agent.service);
    if (co_await std::move(ollama))
        found.push_back(EAiService::ollama);
    if (co_await std::move(lmStudio))
        found.push_back(EAiService::lmStudio);
    co_return found;
}

} // namespace quorvel
