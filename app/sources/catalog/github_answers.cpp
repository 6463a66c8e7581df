/*
 * Turns parsed JSON into catalog records, throwing one unreadable error whenever a needed field is
 * missing or a field has the wrong type. The small readers at the top build on each other: field()
 * finds a value, the optional readers check its type, and requiredText() refuses absence. The
 * record functions below use them, so an absent field and a wrongly typed one are told apart in
 * one place. An exception leaves no partly filled record behind, since the records are returned by
 * value.
 */
#include "app/sources/catalog/github_answers.h"

#include "app/sources/catalog/catalog_errors.h"
#include "app/sources/catalog/github_names.h"

#include <algorithm>
#include <climits>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void unreadable()
{
    throw catalogUnreadable();
}

// Passes an object through unchanged. field() relies on it, so looking up a key in a list, text or
// number throws instead of counting as absent.
const Json &object(const Json &json)
{
    if (!json.is_object())
        unreadable();
    return json;
}

// A field present with a null counts as absent; one of another type does not read.
const Json *field(const Json &json, const char *key)
{
    const auto it = object(json).find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    // The pointer leads into the caller's JSON and is valid only as long as that lives unchanged.
    return &*it;
}

std::optional<QString> optionalText(const Json &json, const char *key)
{
    const Json *value = field(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        unreadable();
    return QString::fromStdString(value->get<std::string>());
}

QString requiredText(const Json &json, const char *key)
{
    std::optional<QString> text = optionalText(json, key);
    // An empty text is as bad as a missing one here, while optionalText() lets it through.
    if (!text || text->isEmpty())
        unreadable();
    return *text;
}

std::optional<qint64> optionalWhole(const Json &json, const char *key)
{
    const Json *value = field(json, key);
    if (!value)
        return std::nullopt;
    // A number written with a fraction, such as 3.0, is not an integer to the JSON library and is
    // refused.
    if (!value->is_number_integer())
        unreadable();
    return value->get<qint64>();
}

QDateTime optionalTime(const Json &json, const char *key)
{
    const std::optional<QString> text = optionalText(json, key);
    // An absent time gives an invalid QDateTime, which callers take as unknown. A text that is
    // present but not an ISO date throws.
    if (!text)
        return {};
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODate);
    if (!time.isValid())
        unreadable();
    return time;
}

bool isCommitName(const QString &sha)
{
    // Short names from 7 characters are accepted as well as full ones, up to 64. Letters must be
    // lowercase, so ABCDEF1 is refused.
    if (sha.size() < 7 || sha.size() > 64)
        return false;
    for (QChar c : sha)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    return true;
}

QString licenseOf(const Json &json)
{
    const Json *license = field(json, "license");
    if (!license)
        return {};
    const QString spdx = optionalText(*license, "spdx_id").value_or(QString());
    // NOASSERTION is GitHub's mark for a licence it could not identify. The licence's plain name
    // is used then, and an empty text when that is missing too.
    if (!spdx.isEmpty() && spdx != QLatin1String("NOASSERTION"))
        return spdx;
    return optionalText(*license, "name").value_or(QString());
}

} // namespace

CatalogRepo repoFromJson(const Json &json)
{
    CatalogRepo repo;
    const std::optional<qint64> id = optionalWhole(json, "id");
    // Zero is the record's value for "no repository yet", and trust binds to this number, so only
    // positive ones are taken.
    if (!id || *id <= 0)
        unreadable();
    repo.id = *id;
    const std::optional<RepoName> name = parseRepoFullName(requiredText(json, "full_name"));
    if (!name)
        unreadable();
    // The short name and the owner's login must agree with the full name.
    if (optionalText(json, "name").value_or(name->name) != name->name)
        unreadable();
    // The login is compared without regard to case, unlike the short name above. An absent owner
    // or login counts as agreeing.
    if (const Json *owner = field(json, "owner"))
        if (optionalText(*owner, "login").value_or(name->owner).compare(name->owner, Qt::CaseInsensitive) != 0)
            unreadable();
    repo.fullName = name->fullName();
    repo.owner = name->owner;
    repo.name = name->name;
    repo.description = optionalText(json, "description").value_or(QString());
    // The page is built from the checked name rather than taken from the answer, so it stays on
    // GitHub's site.
    repo.page = QUrl(QStringLiteral("https://github.com/") + repo.fullName);
    repo.defaultBranch = requiredText(json, "default_branch");
    repo.license = licenseOf(json);
    repo.language = optionalText(json, "language").value_or(QString());
    if (const Json *topics = field(json, "topics")) {
        if (!topics->is_array())
            unreadable();
        for (const Json &topic : *topics) {
            if (!topic.is_string())
                unreadable();
            repo.topics.append(QString::fromStdString(topic.get<std::string>()));
        }
    }
    // The count is squeezed into an int before the cast: -5 becomes 0 and 3000000000 becomes
    // 2147483647. An absent count is 0.
    repo.stars = int(std::clamp<qint64>(optionalWhole(json, "stargazers_count").value_or(0), 0, INT_MAX));
    repo.pushedAt = optionalTime(json, "pushed_at");
    return repo;
}

SearchAnswer searchAnswerFromJson(const Json &json)
{
    SearchAnswer answer;
    answer.totalCount = optionalWhole(json, "total_count").value_or(0);
    const Json *items = field(json, "items");
    // A missing list is unreadable, but an empty one is a valid answer without repositories.
    if (!items || !items->is_array())
        unreadable();
    // One unreadable item fails the whole answer, as the exception passes through the loop.
    for (const Json &item : *items)
        answer.repos.push_back(repoFromJson(item));
    return answer;
}

CatalogVersion versionFromRelease(const Json &json, const std::function<QUrl(const QString &tag)> &archiveOfTag)
{
    CatalogVersion version;
    version.tag = requiredText(json, "tag_name");
    const std::optional<QString> zipball = optionalText(json, "zipball_url");
    // archiveOfTag is called only when the field is absent or null. An empty text makes an invalid
    // QUrl and is refused below.
    version.zipball = zipball ? QUrl(*zipball) : archiveOfTag(version.tag);
    if (!version.zipball.isValid())
        unreadable();
    version.publishedAt = optionalTime(json, "published_at");
    version.release = true;
    return version;
}

std::pair<QString, QDateTime> commitFromJson(const Json &json)
{
    const QString sha = requiredText(json, "sha");
    if (!isCommitName(sha))
        unreadable();
    QDateTime date;
    // The date sits two levels down and either level may be absent, which leaves it invalid. The
    // sha is the part that must be there.
    if (const Json *commit = field(json, "commit"))
        if (const Json *committer = field(*commit, "committer"))
            date = optionalTime(*committer, "date");
    return {sha, date};
}

std::vector<CatalogFile> filesFromContents(const Json &json)
{
    // For a path that is a single file GitHub answers with an object, which is refused here: only
    // folders can be listed.
    if (!json.is_array())
        unreadable();
    std::vector<CatalogFile> files;
    for (const Json &item : json) {
        CatalogFile file;
        file.path = requiredText(item, "path");
        const QString type = requiredText(item, "type");
        // Any type other than "dir", links and submodules included, counts as not a folder.
        file.folder = type == QLatin1String("dir");
        file.size = std::max<qint64>(0, optionalWhole(item, "size").value_or(0));
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace quorvel
