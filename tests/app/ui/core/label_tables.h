#pragma once

// The English and Russian tables as the app makes them, by language.

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <memory>

namespace quorvel::test {

inline const texts::Translations &labelTable(texts::AppLocale locale)
{
    static const std::unique_ptr<texts::Translations> english = texts::makeTranslationTable(texts::AppLocale::en);
    static const std::unique_ptr<texts::Translations> russian = texts::makeTranslationTable(texts::AppLocale::ru);
    return locale == texts::AppLocale::ru ? *russian : *english;
}

} // namespace quorvel::test
