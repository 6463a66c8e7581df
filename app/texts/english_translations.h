#pragma once

#include "app/texts/translations.h"

namespace quorvel::texts {

// The English root of the texts; the Russian one has the same tree over its own data.
class EnglishTranslations : public Translations
{
public:
    EnglishTranslations() : Translations(AppLocale::en, englishTableData()) {}
};

} // namespace quorvel::texts
