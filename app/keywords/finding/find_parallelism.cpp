/*
 * Decides how many markets a find may work on at once and runs them in that many lanes. The lanes
 * are coroutines that share one MarketLanes state and draw markets from it until none are left or
 * one has failed.
 */
#include "app/keywords/finding/find_parallelism.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

const AiConnection *connectionNamed(const AppSettings &settings, const QString &id)
{
    for (const AiConnection &connection : settings.aiConnections) {
        if (connection.id == id)
            return &connection;
    }
    return nullptr;
}

// `next` and `failure` are changed without a lock, so the lanes of one run must resume on the same
// thread.
struct MarketLanes
{
    QStringList markets;
    int next = 0;
    std::exception_ptr failure;
    std::function<QCoro::Task<void>(QString)> work;
};

// One lane takes the next market as soon as its last one ended.
QCoro::Task<void> runLane(std::shared_ptr<MarketLanes> lanes)
{
    while (!lanes->failure && lanes->next < lanes->markets.size()) {
        // The index moves on before the await, so no other lane can take this market while the
        // work is suspended.
        const QString market = lanes->markets.at(lanes->next++);
        try {
            co_await lanes->work(market);
        } catch (...) {
            // Later failures of lanes still running are dropped; the first one is what the caller
            // gets.
            if (!lanes->failure)
                lanes->failure = std::current_exception();
        }
    }
}

} // namespace

bool smartAiIsRemote(const AppSettings &settings, const std::function<EAiKind(EAiService)> &kindOf)
{
    if (settings.aiMode == EAiMode::manual || !settings.aiSmart)
        return false;
    const AiConnection *smart = connectionNamed(settings, settings.aiSmart->connectionId);
    if (!smart || kindOf(smart->service) == EAiKind::local)
        return false;
    // A fallback whose id matches no connection is ignored and does not make the answer false.
    if (settings.aiFallback) {
        const AiConnection *fallback = connectionNamed(settings, settings.aiFallback->connectionId);
        if (fallback && kindOf(fallback->service) == EAiKind::local)
            return false;
    }
    return true;
}

int findKeywordsParallelism(bool smartIsRemote)
{
    return smartIsRemote ? 4 : 1;
}

QCoro::Task<void> runMarketsInParallel(QStringList markets, int parallelism,
                                       std::function<QCoro::Task<void>(QString market)> work)
{
    auto lanes = std::make_shared<MarketLanes>();
    lanes->markets = std::move(markets);
    lanes->work = std::move(work);
    // Four lanes asked for two markets gives 2, a parallelism of 0 is raised to 1, and an empty
    // list starts none.
    const int count = std::min<int>(std::max(parallelism, 1), int(lanes->markets.size()));
    std::vector<QCoro::Task<void>> running;
    running.reserve(count);
    for (int i = 0; i < count; ++i)
        running.push_back(runLane(lanes));
    // Each lane is awaited before the rethrow, so no work is still running when the caller sees
    // the failure.
    for (QCoro::Task<void> &lane : running)
        co_await lane;
    if (lanes->failure)
        std::rethrow_exception(lanes->failure);
}

} // namespace quorvel
