#pragma once

#include "app/sources/modules/module_manifest.h"
#include "app/sources/runtime/module_instance.h"
#include "app/sources/script_http/script_fetcher.h"
#include "platform/worker/message_port.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel {

// A module written in Dava. Its scripts run in a worker of their own, which
// reaches the network only through this instance's script HTTP; a call over
// the answer limit kills the worker, and the next call starts a fresh one.
// Calls run one after another.
class DavaModuleInstance : public ModuleInstance
{
public:
    // Takes each log line of the module (the caller masks secrets).
    using LogSink = std::function<void(const QString &)>;

    DavaModuleInstance(ModuleManifest manifest, QString folder, LogSink log);
    ~DavaModuleInstance() override;

    QCoro::Task<nlohmann::ordered_json> call(EModuleCall operation, nlohmann::ordered_json request,
                                             StopSignalPtr stop) override;
    QCoro::Task<void> prepare() override;
    QCoro::Task<void> dispose() override;

private:
    struct Runner;

    QCoro::Task<std::shared_ptr<Runner>> ensureStarted(StopSignalPtr stop);
    void startRunner();
    void handleRunnerMessage(const std::shared_ptr<Runner> &runner, worker::Message &&message);
    // Runs on even when the instance goes first: it holds what it uses.
    static QCoro::Task<void> forwardFetch(std::shared_ptr<ScriptFetcher> fetcher, ModuleManifest manifest, LogSink log,
                                          std::shared_ptr<Runner> runner, nlohmann::ordered_json fetchId,
                                          nlohmann::ordered_json request);
    void stopRunner(std::shared_ptr<Runner> runner, std::exception_ptr reason);
    std::exception_ptr stoppedError() const;
    // Waits until the call before has ended; gives the promise to finish when this one ends.
    QCoro::Task<std::shared_ptr<QPromise<void>>> takeTurn();

    ModuleManifest m_manifest;
    QString m_folder;
    LogSink m_log;
    std::shared_ptr<ScriptFetcher> m_fetcher;
    std::shared_ptr<Runner> m_runner;
    QFuture<void> m_chain; // the end of the last queued call
    bool m_disposed = false; // no worker starts after dispose()
    QObject m_context;
};

} // namespace quorvel
