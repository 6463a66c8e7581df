#pragma once

#include "app/core/util/enums.h"
#include "app/sources/calls/stop_signal.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace quorvel {

// The running form of a loaded module: how a request reaches it.
class ModuleInstance
{
public:
    virtual ~ModuleInstance() = default;
    // The decoded answer (possibly a failure envelope), or SourceError /
    // SourceStopped.
    virtual QCoro::Task<nlohmann::ordered_json> call(EModuleCall operation, nlohmann::ordered_json request,
                                                     StopSignalPtr stop) = 0;
    virtual QCoro::Task<void> prepare() { co_return; }
    virtual QCoro::Task<void> dispose() { co_return; }
};

// A module that loaded but cannot run here: every call fails unusable with
// the reason.
class UnusableInstance : public ModuleInstance
{
public:
    UnusableInstance(QString moduleName, QString reason)
        : m_moduleName(std::move(moduleName))
        , m_reason(std::move(reason))
    {}
    QCoro::Task<nlohmann::ordered_json> call(EModuleCall operation, nlohmann::ordered_json request,
                                             StopSignalPtr stop) override;

private:
    QString m_moduleName;
    QString m_reason;
};

} // namespace quorvel
