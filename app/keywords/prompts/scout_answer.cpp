/*
 * Reads word lists out of a JSON answer whose shape may differ from what was asked. A missing or
 * wrongly typed list becomes none instead of an exception, and the words that remain are
 * normalised so that they can be compared as plain text.
 */
#include "app/keywords/prompts/scout_answer.h"

#include "app/core/util/text_utils.h"

#include <QSet>

namespace quorvel {

namespace {

constexpr qsizetype wordMaxLength = 60;

QString itemText(const nlohmann::json &item)
{
    // Strings are taken directly because dump would keep their quotes; other items become their
    // JSON text, so the number 7 gives "7".
    if (item.is_string())
        return QString::fromStdString(item.get<std::string>());
    return QString::fromStdString(item.dump());
}

std::optional<QStringList> listAt(const nlohmann::json &answer, const char *key)
{
    // The key is tested first, since operator[] on a const object requires it to exist.
    if (!answer.is_object() || !answer.contains(key))
        return std::nullopt;
    return cleanWordList(answer[key]);
}

} // namespace

std::optional<QStringList> cleanWordList(const nlohmann::json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList words;
    QSet<QString> seen;
    for (const auto &item : value) {
        const QString word = collapseSpaces(itemText(item)).toLower();
        if (word.isEmpty() || word.size() > wordMaxLength || seen.contains(word))
            continue;
        seen.insert(word);
        words << word;
    }
    return words;
}

std::optional<DraftBrandWords> readScoutBrandWords(const nlohmann::json &answer)
{
    const auto own = listAt(answer, "ownBrand");
    const auto others = listAt(answer, "otherNames");
    const auto categories = listAt(answer, "categoryWords");
    // An answer with just an empty ownBrand list still counts and gives three empty lists; {}
    // gives none.
    if (!own && !others && !categories)
        return std::nullopt;
    return DraftBrandWords{own.value_or(QStringList()), others.value_or(QStringList()),
                           categories.value_or(QStringList())};
}

} // namespace quorvel
