#pragma once

#include "app/core/settings/app_settings.h"

#include <QFuture>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvel {

// What one formula gave for one number of one row.
struct FormulaOutcome
{
    std::optional<double> value;
    std::optional<QString> error;
    bool notNumber = false;
    bool builtIn = false;
    bool timedOut = false;
    bool operator==(const FormulaOutcome &) const = default;
};
// Volume, then difficulty.
using FormulaOutcomes = std::pair<FormulaOutcome, FormulaOutcome>;

class FormulaWorkerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs the user's formulas in a worker of their own, one job after another. A
// job that runs over its time (2 s and 2 ms a row) kills the worker, with any
// endless loop in it; the next job starts a fresh one.
class FormulaRunner
{
public:
    FormulaRunner();
    ~FormulaRunner();
    FormulaRunner(const FormulaRunner &) = delete;
    FormulaRunner &operator=(const FormulaRunner &) = delete;

    // For a script formula the code is the whole script. One pair per row, in order.
    QCoro::Task<std::vector<FormulaOutcomes>> runFormulaJob(Formula formula, QStringList identifiers,
                                                            std::vector<nlohmann::ordered_json> rows);
    // Stops the worker at once; also when the app's services go.
    void stopFormulaWorker();

    // How many workers were started (for the tests of the restarts).
    int workerStarts() const { return m_starts; }
    bool hasWorker() const { return bool(m_worker); }

private:
    struct Worker;

    QCoro::Task<std::vector<FormulaOutcomes>> runOneJob(Formula formula, QStringList identifiers,
                                                        std::vector<nlohmann::ordered_json> rows);
    void startWorker();

    std::shared_ptr<Worker> m_worker;
    qint64 m_lastJobId = 0;
    QFuture<void> m_chain;
    int m_starts = 0;
};

} // namespace quorvel
