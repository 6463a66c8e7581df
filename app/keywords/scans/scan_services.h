#pragma once

#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/scans/scan_routing.h"

namespace quorvel {

// Registers the scan engine and its daily scan (also as DailyScanCheck,
// DailyScanCompletion and ScanEngineHandle) over the queue, stores, settings and
// preferences already registered. The loaded modules are looked up as each scan asks;
// while none are registered no market has a source and the daily scan queues nothing.
void registerScanServices(ServiceContainer &container);

// Routing through the container's modules and settings as they stand at each question.
ScanRouting scanRoutingOf(ServiceContainer &container);

// The rows of the scans' area: the rivals store over the database, and the engine
// through `registerScans`.
void addScanRows(ServiceSeeds &seeds);

} // namespace quorvel
