#pragma once

#include "app/core/settings/notice_service.h"
#include "app/keywords/scans/keywords_and_scan.h"

namespace quorvel {

// Queues a new app's first keyword work and tells the user of a refusal: a full queue as
// the long queue-full notice, any other failure as an error notice with its text. None
// when nothing was queued (no markets, or refused).
std::optional<ScanRequestOutcome> queueFirstWork(NoticeService &notices, const KeywordsAndScanRequester &requester,
                                                 KeywordsAndScanRequest request);

} // namespace quorvel
