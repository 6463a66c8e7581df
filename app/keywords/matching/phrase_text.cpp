#include "app/keywords/matching/phrase_text.h"

#include <QHash>
#include <QRegularExpression>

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

const QRegularExpression &wordBreakPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[^\\p{L}\\p{M}\\p{N}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

qsizetype codePointCount(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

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
    return foldText(text).split(wordBreakPattern(), Qt::SkipEmptyParts);
}

QString singularizeWord(const QString &word)
{
    static const QSet<QString> kept{QStringLiteral("news"), QStringLiteral("lens"),   QStringLiteral("plus"),
                                    QStringLiteral("this"), QStringLiteral("always"), QStringLiteral("ios"),
                                    QStringLiteral("macos")};
    const qsizetype length = codePointCount(word);
    if (length < 4 || kept.contains(word))
        return word;
    if (length >= 5 && word.endsWith(QLatin1String("ies")))
        return word.chopped(3) + QLatin1Char('y');
    if (length >= 5 && word.endsWith(QLatin1String("ie")))
        return word.chopped(2) + QLatin1Char('y');
    if (word.endsWith(QLatin1String("es"))) {
        const QString stem = word.chopped(2);
        for (const char *ending : {"s", "x", "z", "ch", "sh"})
            if (stem.endsWith(QLatin1String(ending)))
                return stem;
    }
    if (!word.endsWith(QLatin1Char('s')) || word.endsWith(QLatin1String("ss")))
        return word;
    return word.chopped(1);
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

} // namespace quorvel
