#include "app/keywords/matching/phrase_text.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace quorvel {

namespace {

// Base letter, then the lower-case letters that fold to it.
const std::pair<char16_t, const char16_t *> diacriticFolds[] = {
    {u'a', u"àáâãäåāăą"},  {u'c', u"çćĉċč"},     {u'd', u"ďđ"},  {u'e', u"èéêëēĕėęě"}, {u'g', u"ĝğġģ"},
    {u'h', u"ĥħ"},         {u'i', u"ìíîïĩīĭįı"}, {u'j', u"ĵ"},   {u'k', u"ķ"},         {u'l', u"ĺļľŀł"},
    {u'n', u"ñńņň"},       {u'o', u"òóôõöøōŏő"}, {u'r', u"ŕŗř"}, {u's', u"śŝşš"},      {u't', u"ţťŧ"},
    {u'u', u"ùúûüũūŭůűų"}, {u'w', u"ŵ"},         {u'y', u"ýÿŷ"}, {u'z', u"źżž"},       {u'е', u"ё"},
};

// Built once, shared by every caller.
const QHash<char16_t, char16_t> &foldMap()
{
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> built;
        for (const auto &[base, letters] : diacriticFolds)
            for (const char16_t *letter = letters; *letter; ++letter)
                built.insert(*letter, base);
        return built;
    }();
    return map;
}

// Without the Unicode option "\s" misses U+3000 and U+00A0, and "\p{L}" is the
// only way to say "a letter of any script".
const QRegularExpression &squeezePattern()
{
    static const QRegularExpression pattern(QStringLiteral("[\\s,\uFF0C\u3001\u30FB\u00B7]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Letters, marks and digits of any script make words; everything else parts them.
bool isWordPoint(char32_t point)
{
    if (point < 0x80)
        return (point >= u'a' && point <= u'z') || (point >= u'0' && point <= u'9') || (point >= u'A' && point <= u'Z');
    switch (QChar::category(point)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

QStringList splitFoldedWords(const QString &folded)
{
    std::vector<WordRange> ranges;
    appendFoldedWordRanges(folded, ranges);
    QStringList words;
    words.reserve(qsizetype(ranges.size()));
    for (const WordRange &range : ranges)
        words.append(range.start == 0 && range.length == folded.size() ? folded
                                                                       : folded.sliced(range.start, range.length));
    return words;
}

// As many as `toUcs4` gives: a pair of halves is one point, a lone half is one too.
qsizetype codePointCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype at = 0; at + 1 < text.size(); ++at)
        if (text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) {
            --count;
            ++at;
        }
    return count;
}

} // namespace

// Cut by hand: a pattern match per text was a quarter of a keyword table's build.
void appendFoldedWordRanges(QStringView folded, std::vector<WordRange> &ranges)
{
    const char16_t *units = folded.utf16();
    const qsizetype size = folded.size();
    const size_t first = ranges.size();
    qsizetype wordStart = -1;
    for (qsizetype at = 0; at < size;) {
        char32_t point = units[at];
        qsizetype width = 1;
        if (QChar::isSurrogate(point)) {
            // A text that is not well-formed UTF-16 stays whole: the word rules are
            // defined on code points, and a lone half has none.
            if (!QChar::isHighSurrogate(point) || at + 1 >= size || !QChar::isLowSurrogate(units[at + 1])) {
                ranges.resize(first);
                if (size > 0)
                    ranges.push_back(WordRange{0, size});
                return;
            }
            point = QChar::surrogateToUcs4(char16_t(point), units[at + 1]);
            width = 2;
        }
        if (isWordPoint(point)) {
            if (wordStart < 0)
                wordStart = at;
        } else if (wordStart >= 0) {
            ranges.push_back(WordRange{wordStart, at - wordStart});
            wordStart = -1;
        }
        at += width;
    }
    if (wordStart >= 0)
        ranges.push_back(WordRange{wordStart, size - wordStart});
}

QString foldText(const QString &text)
{
    QString folded = text.normalized(QString::NormalizationForm_C);
    // Lowering "İ" gives "i" with a combining dot; the dot would part "İstanbul"
    // from "istanbul".
    folded.replace(QChar(0x0130), QLatin1Char('i'));
    folded = folded.toLower();
    // Lowering does not know where a word ends, so "ΟΔΟΣ" and "οδος" meet in "σ".
    folded.replace(QChar(0x03C2), QChar(0x03C3));
    const QHash<char16_t, char16_t> &map = foldMap();
    for (QChar &unit : folded) {
        const auto found = map.constFind(unit.unicode());
        if (found != map.constEnd())
            unit = QChar(found.value());
    }
    return folded;
}

QString squeezeText(const QString &text)
{
    return foldText(text).remove(squeezePattern());
}

QStringList splitWords(const QString &text)
{
    return splitFoldedWords(foldText(text));
}

SingularForm singularFormOf(QStringView word)
{
    static constexpr QStringView kept[] = {u"news", u"lens", u"plus", u"this", u"always", u"ios", u"macos"};
    const qsizetype size = word.size();
    const SingularForm same{size, false};
    const qsizetype length = codePointCount(word);
    if (length < 4 || std::find(std::begin(kept), std::end(kept), word) != std::end(kept))
        return same;
    if (length >= 5 && word.endsWith(u"ies"))
        return SingularForm{size - 3, true};
    if (length >= 5 && word.endsWith(u"ie"))
        return SingularForm{size - 2, true};
    if (word.endsWith(u"es")) {
        const QStringView stem = word.chopped(2);
        for (const char16_t *ending : {u"s", u"x", u"z", u"ch", u"sh"})
            if (stem.endsWith(QStringView(ending)))
                return SingularForm{size - 2, false};
    }
    if (!word.endsWith(u's') || word.endsWith(u"ss"))
        return same;
    return SingularForm{size - 1, false};
}

QString singularizeWord(const QString &word)
{
    const SingularForm form = singularFormOf(word);
    if (form.isSame(word))
        return word;
    QString singular = word.first(form.kept);
    if (form.endsInY)
        singular += QLatin1Char('y');
    return singular;
}

bool hasUnspacedScript(const QString &text)
{
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x3040, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7AF},
        {0x0E00, 0x0EFF}, {0x1000, 0x109F}, {0x1780, 0x17FF},
    };
    for (const char32_t point : text.toUcs4())
        for (const auto &[low, high] : ranges)
            if (point >= low && point <= high)
                return true;
    return false;
}

const QSet<QString> &phraseStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> built;
        for (const char *word :
             {"a",    "an",  "and",  "at",  "by",   "for",     "from", "in",   "it",   "my",   "of",  "on",   "or",
              "the",  "to",  "with", "you", "your", "android", "app",  "apps", "best", "free", "ios", "ipad", "iphone",
              "lite", "new", "plus", "pro", "top",  "da",      "das",  "de",   "der",  "des",  "di",  "die",  "do",
              "du",   "e",   "el",   "et",  "la",   "las",     "le",   "les",  "los",  "und",  "y"})
            built.insert(QString::fromLatin1(word));
        for (const char16_t *word : {u"в", u"для", u"и", u"на"})
            built.insert(QString::fromUtf16(word));
        return built;
    }();
    return words;
}

bool isPhraseStopWord(QStringView word)
{
    // Sorted once, so a word is found without making a string of it.
    static const std::vector<QString> sorted = [] {
        const QSet<QString> &words = phraseStopWords();
        std::vector<QString> built(words.begin(), words.end());
        std::sort(built.begin(), built.end());
        return built;
    }();
    const auto found = std::lower_bound(sorted.begin(), sorted.end(), word, [](const QString &one, QStringView sought) {
        return QStringView(one) < sought;
    });
    return found != sorted.end() && QStringView(*found) == word;
}

} // namespace quorvel
