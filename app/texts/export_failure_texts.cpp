/*
 * Looks up the translations at each call, so the message follows the language current at that
 * moment.
 */
#include "app/texts/export_failure_texts.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

QString tooManyRowsText(const TooManyRowsFailure &failure)
{
    return texts::currentTranslations().exchange().export_().tooLong({failure.rowCount});
}

} // namespace quorvel
