#pragma once

#include "app/core/records/shared_texts.h"
#include "app/keywords/numbers/keyword_row.h"

namespace quorvel {

// One copy of each text for a table pass: rows holding the same store id, title, market, day
// or source share one string instead of each keeping its own. A table holds thousands of
// rankings drawn from the same few thousand apps, so this is most of its memory, and copies
// of rows then touch a few hot strings instead of thousands of cold ones.
class TableTextPool : public SharedTexts
{
public:
    using SharedTexts::share;
    void share(KeywordRow &row);
};

} // namespace quorvel
