/*
 * Looks a key up in the current translations; a message entry is filled in with the arguments,
 * while a plain text entry ignores them.
 */
#include "app/sources/calls/module_texts.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

QString moduleText(const char *key, const texts::MessageArguments &arguments)
{
    const auto entry = texts::currentTranslations().translationByKey(key);
    if (entry.isMessage())
        return entry.message()(arguments);
    if (entry.isText())
        return entry.text();
    return QString::fromUtf8(key);
}

} // namespace quorvel
