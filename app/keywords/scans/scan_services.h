#pragma once

#include "app/core/services/service_container.h"

namespace quorvel {

// Registers the scan engine and its daily scan (also as DailyScanCheck,
// DailyScanCompletion and ScanEngineHandle) over the queue, stores, settings and
// preferences already registered. The loaded modules are looked up as each scan asks;
// while none are registered no market has a source and the daily scan queues nothing.
void registerScanServices(ServiceContainer &container);

} // namespace quorvel
