#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace quorvel {

// The text steps every comparison of a phrase with store text goes through, so
// that a phrase matches alike wherever it is tested.

// NFC, lower case (a lowered "İ" keeps no dot, a final sigma becomes "σ"), then
// the letters with diacritics of the fold table become their base letters.
QString foldText(const QString &text);
// Folded, with white space, commas and middle dots taken out: the form in which
// scripts written without spaces are compared.
QString squeezeText(const QString &text);
// Folded, cut at every run of characters that are neither letters, marks nor
// digits; no empty pieces.
QStringList splitWords(const QString &word);
// Where a word stands in a folded text.
struct WordRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};
// The words `splitWords` cuts from an already folded text, appended as ranges of it.
void appendFoldedWordRanges(QStringView folded, std::vector<WordRange> &ranges);

// A singular as a piece of its word: the first `kept` units, then a "y" or nothing.
struct SingularForm
{
    qsizetype kept = 0;
    bool endsInY = false;
    bool isSame(QStringView word) const { return kept == word.size() && !endsInY; }
};
SingularForm singularFormOf(QStringView word);
// A crude English singular of one folded word: the key under which "games"
// and "game" meet. Not always an English word.
QString singularizeWord(const QString &word);
// Whether the text holds a letter of a script written without spaces (kana,
// CJK, Hangul, Thai, Lao, Myanmar, Khmer).
bool hasUnspacedScript(const QString &text);

// Words that do not make a phrase specific.
const QSet<QString> &phraseStopWords();
bool isPhraseStopWord(QStringView word);

} // namespace quorvel
