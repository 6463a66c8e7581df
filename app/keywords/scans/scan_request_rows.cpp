/*
 * Puts a function into one seed row; nothing is registered until that function runs, and the
 * engine is resolved only when a requester is made.
 */
#include "app/keywords/scans/scan_request_rows.h"

#include "app/keywords/scans/keywords_and_scan.h"

namespace quorvel {

void addScanRequestRows(ServiceSeeds &seeds)
{
    constexpr int scanEngineRequestRow = 229;
    seeds.areaRows[scanEngineRequestRow] = [](ServiceContainer &c) {
        c.registerFactory<KeywordsAndScanRequester>([](ServiceContainer &c) {
            return std::make_shared<KeywordsAndScanRequester>(c.resolve<ScanEngine>(), c.make<KeywordFinder>());
        });
    };
}

} // namespace quorvel
