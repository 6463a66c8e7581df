#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/directions/directions_page_controller.h"
#include "app/keywords/directions/directions_task.h"
#include "app/keywords/ideas/idea_operations_rows.h"

namespace quorvel {

class ServiceContainer;

// The stored directions report of an idea in a market, or none.
class LoadDirectionsReportUseCase
{
public:
    explicit LoadDirectionsReportUseCase(IdeaReportsStore &reports) : m_reports(reports) {}
    QCoro::Task<std::optional<DirectionsReport>> operator()(QString appId, QString marketCode) const
    {
        return loadDirectionsReport(m_reports, std::move(appId), std::move(marketCode));
    }

private:
    IdeaReportsStore &m_reports;
};

// Queues the directions of an idea in a market.
class StartDirectionsTaskUseCase
{
public:
    explicit StartDirectionsTaskUseCase(DirectionsServices services) : m_services(std::move(services)) {}
    TaskRecord operator()(const TrackedApp &idea, const QString &marketCode) const
    {
        return startDirectionsTask(m_services, idea, marketCode);
    }

private:
    DirectionsServices m_services;
};

// What an idea's directions page takes from the services of the run.
DirectionsPageServices directionsPageServicesOf(ServiceContainer &services);

// Fills the directions' rows in the seeds: reading a report, the stream of written
// reports, queuing a run (only with the way to the AI) and the page controller over a
// workspace.
void addDirectionsRows(ServiceSeeds &seeds, AskAiJsonOver askAi = {});

} // namespace quorvel
