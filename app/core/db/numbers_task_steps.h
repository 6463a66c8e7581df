#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/util/failures.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace quorvel {

// The part of a numbers task run that keeps gathered results and rides out
// the rate limits of its source.
class NumbersTaskRun
{
public:
    // Shows a problem text on the running task.
    using ShowProblem = std::function<void(const QString &text)>;
    // Waits through the task for a duration: true when the wait ran out, false
    // when the task was stopped during it.
    using WaitBeforeRetry = std::function<QCoro::Task<bool>(std::chrono::seconds wait)>;

    NumbersTaskRun(NumbersStore &store, ShowProblem showProblem, WaitBeforeRetry wait);

    void gather(FormulaResult result) { m_gathered.push_back(std::move(result)); }
    const std::vector<FormulaResult> &gathered() const { return m_gathered; }
    int waitCount() const { return m_waits; }
    // An answered request: the waits are counted in a row again, from none.
    void countAnswered() { m_waits = 0; }

    // Writes the gathered results; the list is cleared only once they are stored.
    QCoro::Task<void> saveGatheredResults();
    // Whether the limited request is to be tried again (after waiting).
    QCoro::Task<bool> answerRateLimit(SourceError error);

private:
    NumbersStore &m_store;
    ShowProblem m_showProblem;
    WaitBeforeRetry m_wait;
    std::vector<FormulaResult> m_gathered;
    int m_waits = 0;
};

} // namespace quorvel
