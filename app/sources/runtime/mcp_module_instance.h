#pragma once

#include "app/sources/modules/module_manifest.h"
#include "app/sources/runtime/module_instance.h"
#include "app/sources/runtime/module_source.h"
#include "platform/mcp/mcp_client.h"

#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The tool name of an operation ("store_results", "phrase_numbers", ...).
QString moduleCapabilityWireName(EModuleCall operation);
// "${key}" in a run record's env or header value, by the module's value (or "").
QString withSettingValues(const QString &text, const ModuleSettingsMap &values);

// A module that is an MCP server: one client shared by all calls, connected
// at the first call and closed after five minutes without calls.
class McpModuleInstance : public ModuleInstance
{
public:
    static constexpr qint64 idleMicros = 300'000'000;
    static constexpr qint64 connectMicros = 30'000'000;
    using Values = std::function<QCoro::Task<ModuleValues>()>;

    McpModuleInstance(const ModuleManifest &manifest, QString folder, QStringList searchFolders, Values values,
                      std::function<void(const QString &)> log);
    ~McpModuleInstance() override;

    QCoro::Task<nlohmann::ordered_json> call(EModuleCall operation, nlohmann::ordered_json request,
                                             StopSignalPtr stop) override;
    QCoro::Task<void> prepare() override;
    QCoro::Task<void> dispose() override;

    bool isConnected() const { return m_client != nullptr; }
    // The server program's process id while it runs (0 over HTTP or unconnected).
    qint64 serverProcessId() const;
    int connectionCount() const { return m_connections; }

private:
    struct Connecting
    {
        QPromise<void> done;
        std::exception_ptr failure;
    };

    QCoro::Task<mcp::Client *> clientOf(StopSignalPtr stop);
    QCoro::Task<void> connect(std::shared_ptr<Connecting> state);
    void armIdleTimer();
    void cancelIdleTimer();
    void closeIdleClient();

    ModuleManifest m_manifest;
    QString m_folder;
    QStringList m_searchFolders;
    Values m_values;
    std::function<void(const QString &)> m_log;
    std::unique_ptr<mcp::Client> m_client;
    std::shared_ptr<Connecting> m_connecting;
    std::optional<qint64> m_idleTimer;
    int m_connections = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel
