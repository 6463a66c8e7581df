/*
 * Finds display names for countries and languages: the current translations come first, then the
 * market's name from the tables, then the code or the caller's fallback.
 */
#include "app/sources/markets/market_names.h"

#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

std::optional<QString> sectionText(const QString &section, const QString &key)
{
    auto entry = texts::currentTranslations().translationByKey(section + QLatin1Char('.') + key);
    // An empty translation counts as missing, so the fallback shows instead of a blank.
    if (entry.isText() && !entry.text().isEmpty())
        return entry.text();
    return std::nullopt;
}

} // namespace

QString countryNameFallback(const QString &code)
{
    if (auto market = marketByCode(code))
        return market->name;
    return code.toUpper();
}

QString countryDisplayName(const QString &code)
{
    auto market = marketByCode(code);
    // A market code is reduced to its country: "gp-us" reads "countries.us".
    const QString key = market ? market->country : code;
    if (auto name = sectionText(QStringLiteral("countries"), key))
        return *name;
    return countryNameFallback(code);
}

QString languageDisplayName(const QString &locale, const QString &fallback)
{
    return sectionText(QStringLiteral("languages"), locale).value_or(fallback);
}

} // namespace quorvel
