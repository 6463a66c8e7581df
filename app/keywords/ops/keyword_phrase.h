#pragma once

#include "app/core/records/keyword_work.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// The longest phrase a keyword may have, in characters (code points, not UTF-16 units).
constexpr qsizetype keywordPhraseMaxLength = 100;

// normalisedPhrase, the form a keyword's phrase is stored in, is keyword_work's.

// The phrases that can be keywords, normalised, in their first order: empty ones and
// those over the longest length dropped, repeats dropped.
QStringList addablePhrases(const QStringList &phrases);

} // namespace quorvel
