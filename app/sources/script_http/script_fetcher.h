#pragma once

#include "app/sources/modules/module_manifest.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace quorvel {

// Carries out the fetches of one module's scripts. Each module has its own
// fetcher, so no cookie or cache is shared between modules. Redirects are
// followed here, at most 5, and only to hosts the manifest names. The owner
// may destroy the fetcher while fetches wait: they end at once as offline
// failures and send nothing more.
class ScriptFetcher
{
public:
    // Takes each log line of an answer that was not a success (the caller masks secrets).
    using LogSink = std::function<void(const QString &)>;

    static constexpr int redirectLimit = 5;
    // The most a body may hold after decompression.
    static constexpr qsizetype bodyLimit = qsizetype(8) << 20;

    ScriptFetcher();
    ~ScriptFetcher();
    ScriptFetcher(const ScriptFetcher &) = delete;
    ScriptFetcher &operator=(const ScriptFetcher &) = delete;

    // Gives {status, url, [location], headers, text}; every status is an answer.
    // Throws ScriptFetchError for a bad request, a host not named, or no answer.
    QCoro::Task<nlohmann::ordered_json> fetch(ModuleManifest manifest, nlohmann::ordered_json request, LogSink log);

private:
    struct Network;
    // Shared with the fetches under way, which outlive the fetcher.
    std::shared_ptr<Network> m_network;
};

} // namespace quorvel
