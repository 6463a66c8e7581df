/*
 * Works out which market the scan menu is about, builds the menu's entries and starts or stops the
 * scans behind them. scanMenuMarket reads the open app, tab and market from the controller, and
 * scanMenuItems turns such a market into texts. The starting actions go through scanOpenApp, which
 * hands the request to the scanApp service. An empty market stands for the app as a whole.
 */
#include "app/keywords/workspace/workspace_scan_actions.h"

#include "app/core/tasks/task_lines.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translations.h"

namespace quorvel {

// With markets A and B, the keywords tab showing all markets gives none, and the same tab showing
// A gives A. A tab other than the three named below gives the header's market even while
// allMarkets is on. An app of one market gives none, as its whole scan covers that market.
std::optional<QString> scanMenuMarket(const TrackedApp &app, EWorkspaceTab tab, bool allMarkets,
                                      const QString &headerMarket)
{
    if (app.markets.size() <= 1)
        return std::nullopt;
    const bool followsView =
        tab == EWorkspaceTab::overview || tab == EWorkspaceTab::keywords || tab == EWorkspaceTab::charts;
    if (followsView && allMarkets)
        return std::nullopt;
    return headerMarket;
}

std::optional<QString> scanMenuMarket(const WorkspaceController &controller)
{
    const std::optional<TrackedApp> &app = controller.openApp.value();
    if (!app)
        return std::nullopt;
    return scanMenuMarket(*app, controller.tab.value(), controller.allMarkets.value(), controller.marketCode.value());
}

std::optional<TaskRecord> scanOpenApp(WorkspaceController &controller, const WorkspaceScanServices &services,
                                      std::optional<QString> market, bool anew)
{
    const std::optional<TrackedApp> &app = controller.openApp.value();
    if (!app || !services.scanApp)
        return std::nullopt;
    std::optional<QStringList> markets;
    if (market)
        markets = QStringList{*market};
    return services.scanApp(*app, std::move(markets), anew);
}

QList<ScanMenuItem> scanMenuItems(const std::optional<QString> &market, const std::vector<ScanNumberModule> &modules,
                                  const texts::Translations &texts)
{
    const auto &scan = texts.workspace().scan();
    QList<ScanMenuItem> items;
    items << ScanMenuItem{EScanMenuAction::scanAllAgain, scan.again(), std::nullopt, {}};
    // Set exactly when market is, so it can be read wherever market was tested. With a market and
    // two modules the menu has four entries, without a market three.
    const std::optional<QString> country =
        market ? std::optional<QString>(marketCountryName(texts, *market)) : std::nullopt;
    if (market)
        items << ScanMenuItem{EScanMenuAction::scanMarketAgain, scan.countryAgain({*country}), market, {}};
    for (const ScanNumberModule &module : modules) {
        QString text;
        if (module.formula)
            text = country ? scan.moduleRecountIn({module.name, *country}) : scan.moduleRecount({module.name});
        else
            text = country ? scan.moduleAgainIn({module.name, *country}) : scan.moduleAgain({module.name});
        items << ScanMenuItem{EScanMenuAction::numbers, text, market, module.id};
    }
    return items;
}

WorkspaceScanActions::WorkspaceScanActions(WorkspaceController &controller, WorkspaceScanServices services)
    : m_controller(controller)
    , m_services(std::move(services))
{}

std::optional<TaskRecord> WorkspaceScanActions::scanNow()
{
    return scanOpenApp(m_controller, m_services);
}

QCoro::Task<EScanNeed> WorkspaceScanActions::scanNowNeed()
{
    // The app is copied because the open one may change while the answer is awaited.
    const std::optional<TrackedApp> app = m_controller.openApp.value();
    // When the question cannot be asked, the answer is that there is something to scan.
    if (!app || !m_services.scanNeed)
        co_return EScanNeed::something;
    // Named before the co_await: a temporary inside one corrupted memory under GCC 12.
    const auto ask = m_services.scanNeed;
    QCoro::Task<EScanNeed> asking = ask(*app, std::nullopt);
    co_return co_await std::move(asking);
}

std::optional<TaskRecord> WorkspaceScanActions::scanAllAgain()
{
    return scanOpenApp(m_controller, m_services, std::nullopt, true);
}

std::optional<TaskRecord> WorkspaceScanActions::scanMarketAgain()
{
    // Worked out again at the call, and without a market nothing starts: the request does not
    // widen to the whole app.
    const std::optional<QString> market = scanMenuMarket(m_controller);
    if (!market)
        return std::nullopt;
    return scanOpenApp(m_controller, m_services, market, true);
}

void WorkspaceScanActions::stopAppScan()
{
    const std::optional<TaskRecord> &scan = m_controller.appScan.value();
    if (scan && m_services.stopTask)
        m_services.stopTask(scan->id);
}

} // namespace quorvel
