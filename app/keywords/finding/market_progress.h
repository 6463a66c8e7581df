#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace quorvel {

// The progress of a find over its markets: each market counts up to a fixed number of
// steps, so a market that skips steps or repeats one never pushes the bar past its share.
class MarketProgress
{
public:
    // Called with the task's done steps and its finished markets.
    using Report = std::function<void(int doneSteps, int finishedMarkets)>;

    MarketProgress(int stepsPerMarket, Report report, std::function<bool()> stopped = {});

    // One step of the market is done; beyond the market's share nothing is counted.
    void noteMarketStep(const QString &market);
    // The market ended: its steps are topped up to the full share; a market ends once.
    void finishMarket(const QString &market);

    int doneSteps() const { return m_done; }
    int finishedMarkets() const { return m_finished; }

private:
    void report();

    int m_stepsPerMarket;
    Report m_report;
    std::function<bool()> m_stopped;
    QHash<QString, int> m_stepsOf;
    QSet<QString> m_ended;
    int m_done = 0;
    int m_finished = 0;
};

} // namespace quorvel
