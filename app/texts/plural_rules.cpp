/*
 * Turns a count into a plural category by language, then falls back to other when the message
 * lacks that form. Counts that are not whole numbers, NaN included, go straight to other.
 */
#include "app/texts/plural_rules.h"

#include <cmath>
#include <limits>

namespace quorvel::texts {

namespace {

bool integral(double count, long long &value)
{
    if (!std::isfinite(count) || std::floor(count) != count)
        return false;
    // Keeps the cast below within the range of long long.
    if (std::fabs(count) > 9.0e15)
        return false;
    value = static_cast<long long>(count);
    return true;
}

} // namespace

PluralCategory pluralCategory(QStringView languageCode, double count)
{
    long long n = 0;
    if (!integral(count, n))
        return PluralCategory::other;
    // Zero is decided before any language rule, so a message without a zero form shows other for
    // 0, in Russian too.
    if (n == 0)
        return PluralCategory::zero;
    if (languageCode == u"ru") {
        if (n < 0)
            n = -n;
        const long long r10 = n % 10;
        const long long r100 = n % 100;
        // 21 gives one and 22 few, while 11 and 12 fall through to many.
        if (r10 == 1 && r100 != 11)
            return PluralCategory::one;
        if (r10 >= 2 && r10 <= 4 && !(r100 >= 12 && r100 <= 14))
            return PluralCategory::few;
        if (r10 == 0 || (r10 >= 5 && r10 <= 9) || (r100 >= 11 && r100 <= 14))
            return PluralCategory::many;
        return PluralCategory::other;
    }
    return n == 1 ? PluralCategory::one : PluralCategory::other;
}

PluralCategory choosePluralForm(QStringView languageCode, double count, const bool given[6])
{
    const PluralCategory category = pluralCategory(languageCode, count);
    return given[static_cast<int>(category)] ? category : PluralCategory::other;
}

} // namespace quorvel::texts
