#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace quorvel {

// The words and patterns the listing rules look for. A list entry of several
// words matches words in a row; a word ending in "*" matches by its beginning.
const QStringList &claimPhrases();
const QStringList &maybeClaimPhrases();
const QStringList &pricePhrases();
const QStringList &freePhrases();
const QStringList &otherPlatformPhrases();
const QStringList &applePlatformPhrases();
const QStringList &appleProductPhrases();
const QStringList &forKidsPhrases();
// Words that say nothing in a keyword field.
const QSet<QString> &genericWords();

// Matched on a field's own text, each compiled on first use.
const QRegularExpression &numberOnePattern();
const QRegularExpression &pricePattern();
const QRegularExpression &emoticonPattern();
const QRegularExpression &capsPattern();
const QRegularExpression &doubledSymbolPattern();

} // namespace quorvel
