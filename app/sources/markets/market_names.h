#pragma once

#include <QString>

namespace quorvel {

// The name of a country (or of a market's country) in the interface language.
QString countryDisplayName(const QString &code);
// The English name of the code's market, else the code in upper case.
QString countryNameFallback(const QString &code);
// The name of a language locale in the interface language, else the given fallback.
QString languageDisplayName(const QString &locale, const QString &fallback);

} // namespace quorvel
