/*
 * Adds phrases to markets of an app, with optional meanings, and copies tracked keywords from one
 * app to another. Adding validates phrases, markets, meanings and language first, then writes the
 * keywords, and only then attaches meanings, because these are stored by keyword uid. Copying
 * resolves the source app, its keywords and the target app in turn before it writes. Both answer
 * with the number added, which the store operation reports.
 */
#include "app/ai/actions/handlers/keyword_add_actions.h"

#include "app/ai/actions/handlers/keyword_arguments.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/meanings/keyword_meanings_service.h"
#include "app/keywords/ops/keyword_adding.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QHash>

namespace quorvel {

namespace {

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

ActionAnswer marketsJson(const QStringList &markets)
{
    ActionAnswer list = ActionAnswer::array();
    for (const QString &market : markets)
        list.push_back(market.toStdString());
    return list;
}

// The meanings by normalised phrase; blank meanings are dropped, a later phrase wins.
QHash<QString, QString> normalisedMeanings(const std::vector<std::pair<QString, QString>> &meanings)
{
    QHash<QString, QString> byPhrase;
    for (const auto &[phrase, meaning] : meanings) {
        const QString text = meaning.trimmed();
        if (!text.isEmpty())
            byPhrase.insert(normalisedPhrase(phrase), text);
    }
    return byPhrase;
}

} // namespace

const QStringList &meaningLanguageCodes()
{
    // Built once and returned by reference, so the reference stays valid between calls. The order
    // is what the caller sees in the error hint.
    static const QStringList codes = {"en", "ru", "es", "de", "fr", "it", "pt", "tr", "uk", "pl", "ja", "ko", "zh"};
    return codes;
}

std::optional<std::vector<std::pair<QString, QString>>> meaningsArg(const ToolArgs &args)
{
    const QString name = QStringLiteral("meanings");
    // An absent argument gives no value, while an empty object gives an empty list, so a caller of
    // this function can tell the two apart.
    if (!hasToolArg(args, name))
        return std::nullopt;
    const ToolArgs &value = args.at(name.toStdString());
    if (!value.is_object())
        throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = name}));
    std::vector<std::pair<QString, QString>> meanings;
    for (const auto &[phrase, meaning] : value.items()) {
        // One meaning that is not a string fails the whole argument, so no partial list is
        // returned.
        if (!meaning.is_string())
            throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = name}));
        meanings.emplace_back(QString::fromStdString(phrase), QString::fromStdString(meaning.get<std::string>()));
    }
    return meanings;
}

QCoro::Task<ActionAnswer> keywordsAddAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp app = co_await registry.toolAppArg(args);
    const QString phrasesName = QStringLiteral("phrases");
    const std::optional<QStringList> phrases = toolArgStringList(args, phrasesName);
    // An absent list and an empty one are the same error: there would be nothing to add.
    if (!phrases || phrases->isEmpty())
        throw OperationError(EActionFailure::invalid, agentTexts().missing({.argument = phrasesName}));
    const QStringList markets = toolArgMarkets(app, args);
    const auto meanings = meaningsArg(args).value_or(std::vector<std::pair<QString, QString>>{});
    const QString languageName = QStringLiteral("meaning_language");
    // Falls back to the language from the settings, which then has to pass the same check. Without
    // meanings the language is not checked at all, as nothing would be written in it.
    const QString language =
        toolArgOptionalText(args, languageName).value_or(registry.currentSettings().meaningLanguage);
    // Checked before anything is written.
    if (!meanings.empty() && !meaningLanguageCodes().contains(language))
        throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = languageName}),
                             QStringLiteral("One of: ") + meaningLanguageCodes().join(QStringLiteral(", ")) +
                                 QLatin1Char('.'));

    const auto services = registry.servicesHandle();
    KeywordsStore &store = services->resolve<KeywordsStore>();
    auto adding = addPhrasesToMarkets(store, app.id, *phrases, markets);
    const int added = co_await adding;

    ActionAnswer answer = ActionAnswer::object();
    answer["added"] = added;
    answer["markets"] = marketsJson(markets);
    if (!meanings.empty()) {
        const QHash<QString, QString> byPhrase = normalisedMeanings(meanings);
        // Loaded after the adding, so the new keywords are there with their uids. Phrases that
        // were tracked before are in the list too and get the given meaning as well.
        auto loading = store.loadAppKeywords(app.id);
        const std::vector<TrackedKeyword> keywords = co_await loading;
        // One meaning serves its phrase in all the chosen markets: a phrase tracked in us and de
        // gives two uids with the same text. A meaning whose phrase is not tracked in these
        // markets is left out.
        QHash<QString, QString> byUid;
        for (const auto &keyword : keywords)
            if (markets.contains(keyword.marketCode) && byPhrase.contains(keyword.phrase))
                byUid.insert(keyword.uid, byPhrase.value(keyword.phrase));
        const KeywordMeaningsUseCase meaningsWriter(store, services->find<SettingsStore>());
        auto writing = meaningsWriter.writeMeanings(app.id, byUid, language);
        co_await writing;
        // Counts keywords, not phrases: one phrase in two markets makes 2.
        answer["meanings"] = byUid.size();
    }
    // If the phrases were all tracked already, nothing is new to search and the hint is left out.
    if (added > 0)
        answer["hint"] = "scan_run searches them for places and numbers.";
    co_return answer;
}

QCoro::Task<ActionAnswer> keywordsCopyAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const TrackedApp source = co_await registry.toolAppArg(args);
    const std::vector<TrackedKeyword> keywords = co_await toolArgKeywords(registry, source, args);
    // Default rules: the target is not limited to ideas or to whole names.
    const AppArgRules anyApp;
    const TrackedApp target = co_await registry.toolAppArg(args, anyApp, QStringLiteral("to"));
    // Compared by id after both are resolved, since two different texts can name the same app.
    if (target.id == source.id)
        throw OperationError(EActionFailure::invalid, agentTexts().copyToItself(),
                             QStringLiteral("keywords_bring brings keywords to other markets of the same app."));
    // Markets are read against the target, as that is where the keywords will be tracked.
    const QStringList markets = toolArgMarkets(target, args);
    const auto services = registry.servicesHandle();
    auto copying = copyKeywordsToApp(services->resolve<KeywordsStore>(), keywords, target.id, markets);
    const int added = co_await copying;
    ActionAnswer answer = ActionAnswer::object();
    answer["to"] = appSummaryJson(target);
    answer["markets"] = marketsJson(markets);
    answer["added"] = added;
    co_return answer;
}

} // namespace quorvel
