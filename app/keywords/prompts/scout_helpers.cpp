/*
 * Prepares the data around the scout prompt: category names and rival apps on the way in, phrases
 * to measure on the way out. Developers and the phrases of an answer are compared in a normalised
 * form, so differences of case or outer spaces do not matter.
 */
#include "app/keywords/prompts/scout_helpers.h"

#include "app/core/util/text_utils.h"

namespace quorvel {

namespace {

constexpr int leadersShown = 3;
constexpr int phrasesMeasured = 16;
constexpr int longestPhrase = 100;

QString developerKey(const QString &developer)
{
    return developer.trimmed().toLower();
}

QString phraseKey(const QString &text)
{
    return collapseSpaces(text).toLower();
}

} // namespace

QStringList categoryLabelsOfApp(const TrackedApp &app, const CategoryLabels &labels)
{
    QStringList out;
    // The genre text is used only when there are no ids at all; ids that all turn out unknown give
    // an empty list, not the genre.
    if (app.categories.isEmpty()) {
        const QString genre = app.genre.value_or(QString()).trimmed();
        if (!genre.isEmpty() && labels.ruStoreCategoryLabel)
            out << labels.ruStoreCategoryLabel(genre);
        return out;
    }
    if (!labels.storeCategoryLabel)
        return out;
    for (const QString &id : app.categories) {
        const QString label = labels.storeCategoryLabel(app.store, id);
        if (label != id)
            out << label;
    }
    return out;
}

std::map<QString, std::vector<AppCard>> resultAppsByPhraseExceptOwn(const std::vector<KeywordRow> &rows,
                                                                    const TrackedApp &app)
{
    const QString owner = developerKey(app.developer);
    std::map<QString, std::vector<AppCard>> byPhrase;
    for (const KeywordRow &row : rows) {
        // A row without a day adds no entry, while a searched row whose leaders are all the app's
        // own adds an empty list.
        if (!row.day())
            continue;
        std::vector<AppCard> rivals;
        for (const AppCard &leader : row.leaders()) {
            // Counted after the filters: with the leaders own, A, B, C, D the result is A, B, C.
            if (int(rivals.size()) == leadersShown)
                break;
            if (app.storeId && leader.id == *app.storeId)
                continue;
            // An empty developer must match nothing; otherwise leaders with no developer would be
            // taken for the app's own.
            if (!owner.isEmpty() && developerKey(leader.developer) == owner)
                continue;
            rivals.push_back(leader);
        }
        byPhrase[row.keyword.phrase] = std::move(rivals);
    }
    return byPhrase;
}

QStringList scoutPhrasesToMeasure(const nlohmann::json &answer, const QSet<QString> &trackedPhrases)
{
    QStringList out;
    if (!answer.is_object())
        return out;
    const auto phrases = answer.find("phrases");
    if (phrases == answer.end() || !phrases->is_array())
        return out;
    // Tracked phrases go through the same key as those of the answer, so " Step  Counter" in the
    // answer matches a tracked "step counter".
    QSet<QString> tracked;
    for (const QString &phrase : trackedPhrases)
        tracked.insert(phraseKey(phrase));
    for (const nlohmann::json &item : *phrases) {
        if (!item.is_string())
            continue;
        const QString phrase = phraseKey(QString::fromStdString(item.get<std::string>()));
        if (phrase.isEmpty() || phrase.size() > longestPhrase || tracked.contains(phrase) || out.contains(phrase))
            continue;
        out << phrase;
        // Only accepted phrases count, so rejected items before them do not use up the limit.
        if (out.size() == phrasesMeasured)
            break;
    }
    return out;
}

} // namespace quorvel
