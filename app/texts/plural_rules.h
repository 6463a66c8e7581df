#pragma once

#include <QStringView>

namespace quorvel::texts {

// The cardinal plural categories a message may give forms for; "other" is always given.
enum class PluralCategory { zero, one, two, few, many, other };

// The category a count takes in a language ("en" or "ru"). Integral counts follow the
// language's rule; a fraction or a language without a rule of its own takes other.
PluralCategory pluralCategory(QStringView languageCode, double count);

// The category the message uses: the rule's category when the message gives that form,
// else other. `given` tells which forms the message holds.
PluralCategory choosePluralForm(QStringView languageCode, double count, const bool given[6]);

} // namespace quorvel::texts
