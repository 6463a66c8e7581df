#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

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
// A crude English singular of one folded word: the key under which "games"
// and "game" meet. Not always an English word.
QString singularizeWord(const QString &word);
// Whether the text holds a letter of a script written without spaces (kana,
// CJK, Hangul, Thai, Lao, Myanmar, Khmer).
bool hasUnspacedScript(const QString &text);

// Words that do not make a phrase specific.
const QSet<QString> &phraseStopWords();

} // namespace quorvel
