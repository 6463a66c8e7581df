#include "app/keywords/drafts/draft_read_text.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

// The reader names what it wanted in English words of its own; each has its translation.
QString wantedText(const QString &expected)
{
    const auto &unread = texts::currentTranslations().drafts().unread();
    const std::pair<const char *, QString> known[] = {
        {"JSON text", unread.jsonText()},
        {"an object", unread.object()},
        {"a text", unread.aText()},
        {"a truth value", unread.truthValue()},
        {"a whole number", unread.wholeNumber()},
        {"a whole number in range", unread.wholeNumberInRange()},
        {"a number", unread.number()},
        {"an array", unread.array()},
    };
    for (const auto &[english, translated] : known)
        if (expected == QLatin1String(english))
            return translated;
    return expected;
}

} // namespace

QString draftReadFailureText(const DraftReadFailure &failure)
{
    if (failure.path.isEmpty())
        return failure.message;
    return texts::currentTranslations().drafts().unread().at(
        {.path = failure.path, .expected = wantedText(failure.expected)});
}

QString draftReadFailureNotice(const DraftReadFailure &failure)
{
    // A failure that is not the document's (a market the app has not) says itself.
    if (failure.path.isEmpty())
        return failure.message;
    return texts::currentTranslations().drafts().unread().notice({.reason = draftReadFailureText(failure)});
}

} // namespace quorvel
