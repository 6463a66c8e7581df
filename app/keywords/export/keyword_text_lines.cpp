/*
 * Turns the text of a keyword list into rows of cells. The first character that is not a space
 * decides the route: a brace or a bracket leads to the bounded JSON reader, whose document
 * jsonLines lays out as rows under a head row, and anything else goes to the delimited table
 * reader. Text that opens with a bracket may still fall back to the table when it does not parse;
 * text that opens with a brace may not.
 */
#include "app/keywords/export/keyword_text_lines.h"

#include "app/core/exchange/keyword_file_text.h"

#include "app/core/util/failures.h"
#include "platform/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace quorvel {

// The order is shared with jsonLines, which fills its cells by position: a head moved or added
// here needs the same change there. The last head is "meaning_language", while the JSON member it
// is read from is "meaningLanguage".
const QStringList exportMarkHeads = {QStringLiteral("keyword"),  QStringLiteral("market"),
                                     QStringLiteral("favorite"), QStringLiteral("brand"),
                                     QStringLiteral("hidden"),   QStringLiteral("note"),
                                     QStringLiteral("meaning"),  QStringLiteral("meaning_language")};

namespace {

using Json = nlohmann::ordered_json;

// A member of a JSON object, read where it lies: nothing of the document is copied.
const Json *memberOf(const Json &object, const char *name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A missing member or one of another type gives an empty cell, so a single odd value does not fail
// the import.
QString jsonText(const Json *value)
{
    return value && value->is_string() ? QString::fromStdString(value->get_ref<const std::string &>()) : QString();
}

// Only a JSON true counts: a missing member, null, 1 or the string "true" all give "false".
QString jsonTruth(const Json *value)
{
    return value && value->is_boolean() && value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
}

bool isOurExport(const Json &json)
{
    if (!json.is_object())
        return false;
    const Json *format = memberOf(json, "format");
    const Json *version = memberOf(json, "version");
    const Json *keywords = memberOf(json, "keywords");
    // The type checks come first because get_ref throws on a value that is not a string. The
    // version is compared as a number, so 1.0 passes like 1 and "1" does not.
    return format && format->is_string() && format->get_ref<const std::string &>() == "quorvel-export" && version &&
        version->is_number() && *version == 1 && keywords && keywords->is_array();
}

// The document read with the bounds of outside JSON. None when it is no JSON at all and
// may still be a table; JSON past the bounds, or that is not ours, is refused.
std::optional<Json> boundedDocument(const QString &text, bool mayBeTable)
{
    try {
        return parseBoundedJson(text.toUtf8(), maxKeywordFileBytes);
    } catch (const BoundedJsonError &error) {
        // A table may begin with a bracket too, such as the phrase "[sale] shoes", so only there
        // does a parse failure return none. Any other kind of error is refused even for a bracket.
        if (mayBeTable && error.kind() == BoundedJsonError::Kind::notJson)
            return std::nullopt;
        throw KeywordFileException(EKeywordFileTrouble::json);
    }
}

std::vector<QStringList> jsonLines(const Json &json)
{
    std::vector<QStringList> lines;
    if (json.is_array()) {
        // The list ["a", "b"] becomes three rows: keyword, a, b.
        lines.push_back({QStringLiteral("keyword")});
        for (const Json &item : json) {
            if (!item.is_string())
                throw KeywordFileException(EKeywordFileTrouble::json);
            lines.push_back({jsonText(&item)});
        }
    } else if (isOurExport(json)) {
        lines.push_back(exportMarkHeads);
        for (const Json &item : *memberOf(json, "keywords")) {
            if (!item.is_object())
                throw KeywordFileException(EKeywordFileTrouble::json);
            lines.push_back({jsonText(memberOf(item, "keyword")), jsonText(memberOf(item, "market")),
                             jsonTruth(memberOf(item, "favorite")), jsonTruth(memberOf(item, "brand")),
                             jsonTruth(memberOf(item, "hidden")), jsonText(memberOf(item, "note")),
                             jsonText(memberOf(item, "meaning")), jsonText(memberOf(item, "meaningLanguage"))});
        }
    } else {
        throw KeywordFileException(EKeywordFileTrouble::json);
    }
    // The head row is in place by now, so fewer than two rows means the document held no phrases.
    if (lines.size() < 2)
        throw KeywordFileException(EKeywordFileTrouble::empty);
    return lines;
}

} // namespace

std::vector<QStringList> keywordTextLines(const QString &text)
{
    const auto first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
    if (first == text.cend())
        throw KeywordFileException(EKeywordFileTrouble::empty);
    if (*first == QLatin1Char('{') || *first == QLatin1Char('[')) {
        // With no document returned, control falls through to the table reader below.
        if (const std::optional<Json> json = boundedDocument(text, *first == QLatin1Char('[')))
            return jsonLines(*json);
    }
    return delimitedTableLines(text, tableSeparatorOf(text));
}

} // namespace quorvel
