/*
 * Filters phrases by their normalised form, so length and repeats are judged on what would be
 * stored.
 */
#include "app/keywords/ops/keyword_phrase.h"

#include "app/core/util/text_utils.h"

#include <QSet>

namespace quorvel {

QStringList addablePhrases(const QStringList &phrases)
{
    QStringList kept;
    QSet<QString> seen;
    for (const auto &phrase : phrases) {
        const QString normal = normalisedPhrase(phrase);
        // toUcs4 gives one element per code point, so an emoji held as a surrogate pair counts
        // once. A phrase of exactly 100 is kept.
        if (normal.isEmpty() || normal.toUcs4().size() > keywordPhraseMaxLength || seen.contains(normal))
            continue;
        seen.insert(normal);
        kept << normal;
    }
    return kept;
}

} // namespace quorvel
