/*
 * Reduces a market code to a language key and compares markets by it, and picks out the keywords
 * that still lack a meaning in a given language. Both the key and the keyword filter start from
 * the market's main locale, with "en" standing in when the market or its main language is not
 * found.
 */
#include "app/keywords/meanings/phrase_languages.h"

#include "app/sources/markets/market_tables.h"

#include <stdexcept>

namespace quorvel {

namespace {

QString mainLocaleOf(const QString &marketCode)
{
    const auto market = marketByCode(marketCode);
    if (!market)
        return QStringLiteral("en");
    try {
        return mainLanguageOfMarket(*market).locale;
    } catch (const std::out_of_range &) {
        return QStringLiteral("en");
    }
}

} // namespace

QString normaliseLanguage(const QString &marketCode)
{
    const QString locale = mainLocaleOf(marketCode).toLower();
    const QString primary = locale.section(QLatin1Char('-'), 0, 0);
    if (primary == QLatin1String("iw"))
        return QStringLiteral("he");
    // A locale pt-BR ends here as "pt". Chinese goes on, because its first part does not tell the
    // two scripts apart: zh-TW becomes "zh-hant", while a bare zh falls through to "zh-hans".
    if (primary != QLatin1String("zh"))
        return primary;
    const bool traditional = locale.endsWith(QLatin1String("-tw")) || locale.endsWith(QLatin1String("-hk")) ||
        locale.endsWith(QLatin1String("-mo")) || locale.contains(QLatin1String("hant"));
    return traditional ? QStringLiteral("zh-hant") : QStringLiteral("zh-hans");
}

bool sameLanguage(const QString &a, const QString &b)
{
    return normaliseLanguage(a) == normaliseLanguage(b);
}

QStringList marketsSharingLanguage(const QString &marketCode, const QStringList &marketCodes)
{
    const QString key = normaliseLanguage(marketCode);
    QStringList sharing;
    for (const auto &code : marketCodes)
        if (code != marketCode && normaliseLanguage(code) == key)
            sharing << code;
    return sharing;
}

QString primaryLanguageCode(const MarketLanguage &language)
{
    return language.locale.section(QLatin1Char('-'), 0, 0).toLower();
}

std::vector<TrackedKeyword> keywordsNeedingMeaning(const std::vector<TrackedKeyword> &keywords,
                                                   const QString &meaningLanguage)
{
    std::vector<TrackedKeyword> needing;
    for (const auto &keyword : keywords) {
        // This is the plain first part, without the "iw" and Chinese handling of
        // normaliseLanguage, so meaningLanguage has to come in the form primaryLanguageCode gives,
        // such as "pt".
        const QString marketLanguage = mainLocaleOf(keyword.marketCode).section(QLatin1Char('-'), 0, 0).toLower();
        if (marketLanguage == meaningLanguage || keyword.meaningLang == meaningLanguage)
            continue;
        needing.push_back(keyword);
    }
    return needing;
}

} // namespace quorvel
