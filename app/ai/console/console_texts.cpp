/*
 * Picks the console's texts for a locale: consoleTexts passes the system's locale name to
 * consoleTextsFor, which takes the strings from a Russian or an English translation table into a
 * plain ConsoleTexts value.
 */
#include "app/ai/console/console_texts.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QLocale>

#include <memory>
#include <optional>

namespace quorvel {

namespace {

ConsoleTexts textsOf(const texts::Translations &table)
{
    // The braces fill ConsoleTexts by position, so this order must match its fields; all are
    // QStrings, and a swap would still compile.
    const auto &console = table.console();
    return {console.unknownCommand(), console.missing(),     console.wrongValue(), console.keywordForm(),
            console.phrasesMarket(),  console.meaningForm(), console.stopping(),   console.errorLabel(),
            console.helpHint(),       console.question(),    console.declined(),   console.needsYes()};
}

} // namespace

ConsoleTexts consoleTextsFor(const QString &localeName)
{
    const bool russian = localeName.toLower().startsWith(QStringLiteral("ru"));
    if (russian) {
        // Made once: every later session of the run speaks the same.
        static const std::optional<ConsoleTexts> russianTexts = []() -> std::optional<ConsoleTexts> {
            if (const auto table = texts::makeTranslationTable(texts::AppLocale::ru))
                return textsOf(*table);
            return std::nullopt;
        }();
        // Without a Russian table the static stays empty for the rest of the run, and control
        // falls through to English.
        if (russianTexts)
            return *russianTexts;
    }
    return textsOf(texts::TranslationSettings::instance().englishTable());
}

ConsoleTexts consoleTexts()
{
    return consoleTextsFor(QLocale::system().name());
}

} // namespace quorvel
