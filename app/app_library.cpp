// The app library's one export: the engine calls it once, on the app's event loop,
// and the start-up runs from there.
#include "app/core/startup/app_startup.h"
#include "app/keywords/notices/scan_notices_registration.h"
#include "platform/engine/engine_host.h"

extern "C" __attribute__((visibility("default"))) void quorvelAppMain(quorvel::engine::EngineHost *host)
{
    quorvel::StartupOptions options = quorvel::productStartupOptions();
    quorvel::addScanNoticeRows(options.seeds);
    quorvel::startApp(host, std::move(options));
}
