/*
 * Turns free text into phrases, has them added to markets and sums up the result in one notice.
 * The outcome is filled in with or without a notice service, so the caller can rely on it alone.
 */
#include "app/ui/workspace/typed_phrases.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QRegularExpression>

#include <exception>

namespace quorvel {

QStringList splitTypedPhrases(const QString &text)
{
    // Trimming takes off the carriage return that a Windows line break leaves. "a, b;;c" gives a,
    // b and c; a repeated phrase stays in the list twice.
    static const QRegularExpression separators(QStringLiteral("[\n,\uFF0C\u3001;]"));
    QStringList phrases;
    for (const QString &part : text.split(separators)) {
        const QString phrase = part.trimmed();
        if (!phrase.isEmpty())
            phrases.append(phrase);
    }
    return phrases;
}

int overlongPhraseCount(const QStringList &phrases)
{
    int count = 0;
    for (const QString &phrase : phrases) {
        const QString folded = normalisedPhrase(phrase);
        // Counted in code points, not UTF-16 units, so an emoji outside the basic plane counts as
        // one and not two. A phrase of exactly the greatest length still fits.
        if (folded.toUcs4().size() > keywordPhraseMaxLength)
            ++count;
    }
    return count;
}

QCoro::Task<TypedPhrasesOutcome> addTypedPhrases(AddPhrasesCall add, NoticeService *notices, QString appId,
                                                 QString text, QStringList markets)
{
    TypedPhrasesOutcome outcome;
    const QStringList phrases = splitTypedPhrases(text);
    if (phrases.isEmpty() || markets.isEmpty() || !add)
        co_return outcome;
    outcome.attempted = true;
    // Only counted for the notice: the overlong phrases still go to the add call with the rest.
    const int overlong = overlongPhraseCount(phrases);
    try {
        outcome.added = co_await add(appId, phrases, markets, false);
    } catch (const std::exception &error) {
        outcome.failed = true;
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
        co_return outcome;
    }
    if (!notices)
        co_return outcome;
    const auto &messages = texts::currentTranslations().keywords().messages();
    QString line = outcome.added > 0 ? messages.added({qint64(outcome.added)}) : messages.alreadyTracked();
    if (overlong > 0)
        line += u' ' + messages.tooLong({qint64(overlong)});
    // With 3 rows added and 1 phrase too long, one success notice carries both sentences. With
    // none added it is a plain notice, its flag set when some phrase was too long.
    if (outcome.added > 0)
        notices->showSuccessNotice(line);
    else
        notices->showNotice(line, overlong > 0);
    co_return outcome;
}

} // namespace quorvel
