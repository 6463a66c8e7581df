#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel::texts {

// The languages the app speaks, in their order; English is the base language.
enum class AppLocale { en, ru };

inline constexpr AppLocale appLocales[] = {AppLocale::en, AppLocale::ru};
inline constexpr AppLocale baseAppLocale = AppLocale::en;

// "en" or "ru".
QString languageCode(AppLocale locale);

// Resolves a language code with an optional script and country to an app language.
AppLocale matchLocaleParts(QStringView languageCode, std::optional<QStringView> scriptCode = {},
                           std::optional<QStringView> countryCode = {});

// A BCP 47-like tag ("ru", "ru-RU", "ru_RU", "ru-Cyrl-RU"); anything that does not read as
// one gives English.
AppLocale localeFromTag(QStringView tag);

// A platform language value reduced to its language code; "und" and unknown languages
// give English.
AppLocale localeFromLanguageCode(QStringView languageCode);

} // namespace quorvel::texts
