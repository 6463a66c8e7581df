#pragma once
// The drafts page's cards: the variant cards with their buttons bound to the page's
// actions, the card of the listing now, the dropped variants' cards and the lines of the
// variants that repeat.
#include "app/ui/drafts/drafts_page_makers.h"
#include "app/ui/drafts/variant_actions.h"

#include <QPointer>

#include <functional>

namespace quorvel {

class DraftsPageController;
class NoticeService;

// What the cards' buttons need besides the page's own actions.
struct CardPartsWiring
{
    NoticeService *notices = nullptr;
    ShowInListing showInListing;
    // The variant's text for the store to the clipboard.
    std::function<void(const DraftVariant &variant, EStore store)> copyText;
    // The launch of the full description of a variant (rewrite when it has one).
    std::function<void(const QString &variantId, bool rewrite)> writeDescription;
};

void addCardParts(DraftsPageParts &parts, QPointer<DraftsPageController> page, CardPartsWiring wiring);

} // namespace quorvel
