// The app library's one export: the engine calls it once, on the app's event loop,
// and the start-up runs from there.
#include "app/core/startup/app_startup.h"
#include "app/keywords/scans/scan_services.h"
#include "platform/engine/engine_host.h"

extern "C" __attribute__((visibility("default"))) void quorvelAppMain(quorvel::engine::EngineHost *host)
{
    quorvel::StartupOptions options = quorvel::productStartupOptions();
    options.seeds.registerScans = &quorvel::registerScanServices;
    quorvel::startApp(host, options);
}
