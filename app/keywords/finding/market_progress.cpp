/*
 * Counts a find's progress per market and reports the totals after each change that counts.
 */
#include "app/keywords/finding/market_progress.h"

namespace quorvel {

MarketProgress::MarketProgress(int stepsPerMarket, Report report, std::function<bool()> stopped)
    : m_stepsPerMarket(stepsPerMarket)
    , m_report(std::move(report))
    , m_stopped(std::move(stopped))
{}

void MarketProgress::noteMarketStep(const QString &market)
{
    int &steps = m_stepsOf[market];
    if (steps >= m_stepsPerMarket)
        return;
    ++steps;
    ++m_done;
    report();
}

void MarketProgress::finishMarket(const QString &market)
{
    if (m_ended.contains(market))
        return;
    m_ended.insert(market);
    int &steps = m_stepsOf[market];
    // With 5 steps per market and 2 noted, ending adds the missing 3. The count then stands at the
    // full share, so a late noteMarketStep for this market changes nothing.
    m_done += m_stepsPerMarket - steps;
    steps = m_stepsPerMarket;
    ++m_finished;
    report();
}

void MarketProgress::report()
{
    // A stopped task keeps the progress it showed.
    if (m_report && !(m_stopped && m_stopped()))
        m_report(m_done, m_finished);
}

} // namespace quorvel
