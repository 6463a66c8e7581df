/*
 * Builds the sentences that prompts share: the role of the model, what counts as a brand, the form
 * and language of phrases, and the description of an app. The functions keep no state apart from
 * one constant table. They add no line break at the end of their text, so the caller decides how
 * the pieces are joined.
 */
#include "app/keywords/prompts/prompt_blocks.h"

#include <stdexcept>

namespace quorvel {

QString storeRoleText(EStore store)
{
    // Only the App Store text speaks of a subtitle and a keyword field. Every other store takes
    // the text below with its own display name, so a new store lands there unless it gets a case
    // of its own.
    if (store == EStore::appStore)
        return QStringLiteral("You optimise App Store listings for search (QV). You work with App Store search: people "
                              "type a phrase, the store ranks apps by their name, subtitle and hidden keyword field. "
                              "Answer with JSON only, following the schema.");
    const QString name = storeDisplayName(store);
    return QStringLiteral("You optimise ") + name + QStringLiteral(" listings for search (QV). You work with ") + name +
        QStringLiteral(" search: people type a phrase, the store ranks apps by their title, short description and full "
                       "description. Answer with JSON only, following the schema.");
}

QString brandDefinition(std::optional<EStore> store)
{
    QString text = QStringLiteral(
        "A brand is the name of an app, a company or a product — a proper or made-up name such as \"strava\" or "
        "\"duolingo\" — the app's own or another's. Ordinary words (tracker, timer, counter, the name of a sport) are "
        "not brands, and an app named only with such words has no brand of its own. Tell the app's own name by its "
        "full name.");
    // Without a store the text may concern any of them, so the Apple sentence is tied to the App
    // Store by name; a store other than the App Store gets no Apple sentence.
    if (!store)
        return text + QStringLiteral(" In the App Store, Apple product names are brands too.");
    if (*store == EStore::appStore)
        return text + QStringLiteral(" Apple product names are brands too.");
    return text;
}

QStringList keywordFormRules(std::optional<EStore> store)
{
    const QString where =
        store ? storeDisplayName(*store) + QStringLiteral(" search") : QStringLiteral("search of its store");
    return {QStringLiteral("Each keyword is a single search query, written the way people type it into the ") + where +
                QLatin1Char('.'),
            QStringLiteral("Phrases are lowercase, 1 to 4 words, without punctuation."),
            QStringLiteral("Every phrase must fit what the app really does: don't invent features.")};
}

QString marketLanguageRule(const Market &market)
{
    QString language;
    // When the lookup of the main language throws std::out_of_range, the rule asks for English
    // instead of failing the whole prompt.
    try {
        language = mainLanguageOfMarket(market).name;
    } catch (const std::out_of_range &) {
        language = QStringLiteral("English");
    }
    return QStringLiteral("Write every phrase in ") + language + QStringLiteral(", the way people in ") + market.name +
        QStringLiteral(" search: ") +
        QStringLiteral("a natural local phrase rather than a literal translation from another language") +
        QLatin1Char('.');
}

QString meaningRule(const QString &name)
{
    return QStringLiteral("\"meaning\": what the phrase means, in ") + name +
        QStringLiteral(" — a few plain words in lowercase. When the phrase is already written in ") + name +
        QStringLiteral(", repeat the phrase.");
}

QString languageName(const QString &code)
{
    // Built once, on the first call. Codes must match exactly, so "de" gives German while "DE" or
    // "de-AT" falls through to English.
    static const std::vector<std::pair<QString, QString>> names = {
        {"en", "English"},  {"ru", "Russian"},    {"es", "Spanish"}, {"de", "German"},    {"fr", "French"},
        {"it", "Italian"},  {"pt", "Portuguese"}, {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"pl", "Polish"},
        {"ja", "Japanese"}, {"ko", "Korean"},     {"zh", "Chinese"}};
    for (const auto &[key, name] : names)
        if (key == code)
            return name;
    return QStringLiteral("English");
}

QString appPromptLines(const TrackedApp &app)
{
    const bool idea = app.kind == EAppKind::idea;
    QString first;
    if (idea) {
        // Developer and genre are left out for an idea even when the record holds them.
        first = QStringLiteral("An app idea, not in any store yet: ") + app.name;
    } else {
        first = QStringLiteral("App: ") + app.name;
        // The developer is added when not empty, the genre when set: name Demo, developer Maker
        // and genre Health give "App: Demo by Maker (Health)", and without a developer "App: Demo
        // (Health)".
        if (!app.developer.isEmpty())
            first += QStringLiteral(" by ") + app.developer;
        if (app.genre)
            first += QStringLiteral(" (") + *app.genre + QLatin1Char(')');
    }
    // A text of blanks only counts as none, so the second line does not appear as a label with
    // nothing after it.
    const QString about = app.about.trimmed();
    if (about.isEmpty())
        return first;
    return first + QLatin1Char('\n') +
        (idea ? QStringLiteral("What the app would do: ") : QStringLiteral("What the owner says about it: ")) + about;
}

QString bulletLines(const QStringList &items)
{
    // An empty list gives an empty string, and join puts no line break after the last item.
    QStringList lines;
    for (const auto &item : items)
        lines << QStringLiteral("- ") + item;
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
