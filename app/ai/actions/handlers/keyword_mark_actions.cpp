/*
 * Writes the changes asked for on tracked keywords: starring, hiding, removing and rephrasing.
 * Each handler resolves the app first, then the keywords within it, and passes those to an
 * operation on KeywordsStore. The services handle is a local of the coroutine, so it is held while
 * the write is awaited. The answer is built once the write is done, except in the rephrase, which
 * prepares it beforehand and throws when the phrase can't be taken.
 */
#include "app/ai/actions/handlers/keyword_mark_actions.h"

#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/ops/keyword_edits.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

QCoro::Task<ActionAnswer> keywordsStarAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::vector<TrackedKeyword> keywords = co_await toolArgKeywords(registry, app, args);
    // Naming the keywords alone stars them, as the default is true; false takes the star off by
    // the same path.
    const bool starred = toolArgBool(args, QStringLiteral("starred"), true);
    const auto services = registry.servicesHandle();
    auto starring = starKeywords(services->resolve<KeywordsStore>(), keywords, starred);
    co_await starring;
    ActionAnswer answer = ActionAnswer::object();
    // Counts the keywords resolved, not the rows altered: three keywords, two of them starred
    // before, still answer 3.
    answer["changed"] = keywords.size();
    answer["starred"] = starred;
    co_return answer;
}

QCoro::Task<ActionAnswer> keywordsHideAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const std::vector<TrackedKeyword> keywords = co_await toolArgKeywords(registry, app, args);
    // One action both hides and shows again; the note is passed on whichever way `hidden` points.
    const bool hidden = toolArgBool(args, QStringLiteral("hidden"), true);
    const std::optional<QString> note = toolArgOptionalText(args, QStringLiteral("note"));
    const auto services = registry.servicesHandle();
    auto hiding = hideKeywords(services->resolve<KeywordsStore>(), keywords, hidden, note);
    co_await hiding;
    ActionAnswer answer = ActionAnswer::object();
    answer["changed"] = keywords.size();
    answer["hidden"] = hidden;
    co_return answer;
}

QCoro::Task<ActionAnswer> keywordsRemoveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    // Removing takes the app by id or whole name only: a part of a name may be another app.
    const AppArgRules wholeName{.wholeNameOnly = true};
    const TrackedApp app = co_await registry.toolAppArg(args, wholeName);
    const std::vector<TrackedKeyword> keywords = co_await toolArgKeywords(registry, app, args);
    const auto services = registry.servicesHandle();
    auto removing = removeKeywords(services->resolve<KeywordsStore>(), keywords);
    co_await removing;
    ActionAnswer answer = ActionAnswer::object();
    // Taken from the list resolved before the removal, so it tells what was asked for, not what
    // the store deleted.
    answer["removed"] = keywords.size();
    co_return answer;
}

QCoro::Task<ActionAnswer> keywordRephraseAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const TrackedKeyword keyword = co_await singleKeywordArg(registry, app, args);
    const QString name = QStringLiteral("phrase");
    // Normalised first, so that the length check, the comparison, the write and the answer work on
    // the same form.
    const QString phrase = normalisedPhrase(toolArgText(args, name));
    const auto &agent = texts::currentTranslations().agent();
    // Lengths count characters (code points), as everywhere a phrase is measured.
    if (phrase.toUcs4().size() > keywordPhraseMaxLength)
        throw OperationError(EActionFailure::invalid, agent.wrong({.argument = name}));
    // Built ahead of the write because both successful endings return it: at once for an unchanged
    // phrase, or after the store has accepted the new one.
    ActionAnswer answer = ActionAnswer::object();
    answer["keyword"] = phrase.toStdString();
    answer["market"] = keyword.marketCode.toStdString();
    // Asking for the text the keyword already has succeeds without a write. The normalised text is
    // compared, so input that differs just in what normalisation evens out counts as unchanged.
    if (phrase == keyword.phrase)
        co_return answer;
    const auto services = registry.servicesHandle();
    auto rephrasing = rephraseKeyword(services->resolve<KeywordsStore>(), keyword, phrase);
    // False: the market tracks the phrase under another keyword (the store's unique key
    // refused it), or the row went meanwhile.
    if (!co_await rephrasing)
        throw OperationError(EActionFailure::invalid, agent.phraseTaken({.phrase = phrase}),
                             QStringLiteral("The market tracks that phrase already: keywords_remove takes this one "
                                            "away."));
    co_return answer;
}

} // namespace quorvel
