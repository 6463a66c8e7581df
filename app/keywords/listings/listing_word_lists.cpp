/*
 * Supplies the fixed phrases, words and regular expressions, English and Russian, for checking
 * listing texts. Each accessor builds its value on the first call in a function-local static and
 * returns a const reference to it, so later calls rebuild nothing and callers can hold the
 * reference. No matching happens here: a star or space in an entry is a plain character until a
 * matcher reads it.
 */
#include "app/keywords/listings/listing_word_lists.h"

namespace quorvel {

namespace {

QStringList listOf(std::initializer_list<const char *> entries)
{
    QStringList list;
    for (const char *entry : entries)
        list.append(QString::fromUtf8(entry));
    return list;
}

} // namespace

const QStringList &claimPhrases()
{
    // No entry carries a star, so each Russian form is spelled out. A shared beginning such as
    // "лучш*" would also take in words that are not listed, like "лучше".
    static const QStringList list = listOf(
        {"best",   "number one", "top rated", "best of play", "app of the year", "editors choice", "editor s choice",
         "лучший", "лучшая",     "лучшее",    "лучшие",       "лучшего",         "лучшей",         "лучшему",
         "лучшую", "лучшим",     "лучшими",   "лучших",       "номер один",      "выбор редакции", "приложение года"});
    return list;
}

const QStringList &maybeClaimPhrases()
{
    // "top" and "new" stand without a star so that words merely beginning with them, such as
    // "topic" or "news", stay out.
    static const QStringList list =
        listOf({"top", "new", "popular", "топ", "новый", "новая", "новое", "новые", "новинка", "новинки", "популярн*"});
    return list;
}

const QStringList &pricePhrases()
{
    static const QStringList list = listOf({"sale", "discount*", "cashback", "cash back", "promo code", "coupon*",
                                            "скидк*", "распродаж*", "промокод*", "кэшбэк*", "кешбэк*"});
    return list;
}

const QStringList &freePhrases()
{
    static const QStringList list = listOf({"free", "бесплатн*"});
    return list;
}

const QStringList &otherPlatformPhrases()
{
    static const QStringList list =
        listOf({"android", "google play", "play store", "play market", "playmarket", "appgallery", "app gallery",
                "huawei", "rustore", "galaxy store", "windows phone", "blackberry", "андроид*", "гугл плей",
                "плей маркет", "плеймаркет", "рустор"});
    return list;
}

const QStringList &applePlatformPhrases()
{
    static const QStringList list = listOf({"ios", "iphone", "ipad", "app store", "айфон*", "айпад*"});
    return list;
}

const QStringList &appleProductPhrases()
{
    static const QStringList list =
        listOf({"iphone", "ipad", "ipod", "apple watch", "apple tv", "macbook", "airpods", "imessage", "icloud",
                "facetime", "carplay", "siri", "apple", "айфон*", "айпад*"});
    return list;
}

const QStringList &forKidsPhrases()
{
    static const QStringList list = listOf({"for kids", "for children", "для детей"});
    return list;
}

const QSet<QString> &genericWords()
{
    // Membership in a QSet is exact, so the entries are single lowercase words without stars:
    // "Games" is not found unless the caller lowercases it first.
    static const QSet<QString> set = [] {
        const QStringList words = listOf(
            {"app",  "apps", "application", "applications", "game",       "games", "the",  "a",  "an", "and",  "or",
             "of",   "to",   "for",         "with",         "in",         "on",    "by",   "at", "my", "your", "iphone",
             "ipad", "ios",  "apple",       "приложение",   "приложения", "игра",  "игры", "и",  "в",  "во",   "на",
             "для",  "с",    "со",          "по",           "от",         "к",     "о",    "об", "у",  "из",   "мой",
             "моя",  "мои"});
        return QSet<QString>(words.begin(), words.end());
    }();
    return set;
}

const QRegularExpression &numberOnePattern()
{
    // The lookahead turns away longer numbers and the word boundary turns away words ending in
    // "no": "#1", "No. 1" and "no1" match, "#10" and "casino 1" do not.
    static const QRegularExpression pattern(QStringLiteral("(#|№|\\bno\\.?)\\s*1(?![0-9])"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &pricePattern()
{
    // A percentage needs a minus before it or "off" after it: "-20%" and "20% off" match, a bare
    // "20%" does not. Currency signs count on either side of a digit, as in "$5" and "5 €".
    static const QRegularExpression pattern(
        QString::fromUtf8("([$€£₽¥]\\s?\\d)|(\\d\\s?[$€£₽¥])|(\\d\\s?(руб|р\\.)"
                          ")|(-\\s?\\d+\\s?%)|(\\d+\\s?%\\s?off)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &emoticonPattern()
{
    // The face must start the text or follow whitespace, and whitespace or the end must come next,
    // so ":Dog" and "note:)" do not match. The lookahead leaves the following space unconsumed,
    // which lets a global search find both faces in ":) :)".
    static const QRegularExpression pattern(QStringLiteral("(^|\\s)[:;=]-?[()DPp](?=\\s|$)|\\^_\\^"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &capsPattern()
{
    // Finds runs of four or more letters in either case: "FREE" and "free" both match, so the
    // caller has to test the case of what was found.
    static const QRegularExpression pattern(QStringLiteral("\\p{L}{4,}"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &doubledSymbolPattern()
{
    // The back reference asks for the same symbol twice: "!!" matches, "?!" does not, and doubled
    // letters, digits or spaces are excluded.
    static const QRegularExpression pattern(QStringLiteral("([^\\p{L}\\p{N}\\s])\\1"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace quorvel
