#pragma once

// One typed call per key, generated with the tree, so a test can compare every accessor
// with the flat lookup of the same key.

#include "app/texts/translations.h"

#include <vector>

namespace quorvel::texts {

// The values a probe passes, by parameter position in the key's message.
using ProbeValues = std::vector<MessageValue>;

struct TranslationProbe
{
    TextKey key;
    QString (*typed)(const Translations &texts, const ProbeValues &values);
};

const std::vector<TranslationProbe> &translationProbes();

} // namespace quorvel::texts
