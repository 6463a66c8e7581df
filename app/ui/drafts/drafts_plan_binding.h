#pragma once
// The drafts page's pieces around the cards: the states without an AI and before a
// draft, an idea's direction picker, the phrase plan table, the folding blocks and the
// grid of the cards.
#include "app/ui/drafts/drafts_page_makers.h"

namespace quorvel {

void addPlanParts(DraftsPageParts &parts);

} // namespace quorvel
