/*
 * Tests the functions that turn GitHub's JSON answers into the catalog's own records:
 * repositories, search pages, releases, commits and folder contents. A complete repository answer
 * serves as the base, and the parameterised test spoils one field of it at a time. Input of the
 * wrong shape must end in a CatalogError, not in a half-filled record, while optional fields may
 * be null or absent.
 */
#include "app/sources/catalog/github_answers.h"

#include "app/sources/catalog/catalog_errors.h"
#include "tests/support/qstring_printer.h"

#include <gtest/gtest.h>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Returns a fresh value on each call, so a test may change its copy. The name and the owner repeat
// the two halves of the full name, a match the broken cases depend on.
Json goodRepo()
{
    return Json::parse(R"({"id": 101, "name": "dava-store", "full_name": "octo/dava-store",
        "owner": {"login": "octo"}, "html_url": "https://github.com/octo/dava-store",
        "description": "Reads <b>stores</b> & more", "default_branch": "main", "language": "Dava",
        "topics": ["quorvel-module"], "stargazers_count": 12, "pushed_at": "2026-11-20T10:00:00Z",
        "license": {"spdx_id": "MIT", "name": "MIT License"}})");
}

TEST(GithubAnswers, ReadsARepositoryWithItsOptionalFields)
{
    const CatalogRepo repo = repoFromJson(goodRepo());
    EXPECT_EQ(repo.id, 101);
    EXPECT_EQ(repo.fullName, "octo/dava-store");
    EXPECT_EQ(repo.owner, "octo");
    EXPECT_EQ(repo.name, "dava-store");
    EXPECT_EQ(repo.description, "Reads <b>stores</b> & more");
    EXPECT_EQ(repo.page, QUrl("https://github.com/octo/dava-store"));
    EXPECT_EQ(repo.defaultBranch, "main");
    EXPECT_EQ(repo.license, "MIT");
    EXPECT_EQ(repo.topics, QStringList{"quorvel-module"});
    EXPECT_EQ(repo.stars, 12);
    EXPECT_EQ(repo.pushedAt, QDateTime(QDate(2026, 11, 20), QTime(10, 0), Qt::UTC));

    // Null and absent are treated alike: the description and the licence are null, the topics are
    // not there at all, and each reads as empty. The name, the owner and the page are left out
    // too, and the answer still reads.
    Json bare = Json::parse(R"({"id": 5, "full_name": "a/b", "default_branch": "dev",
        "description": null, "license": null, "language": null})");
    const CatalogRepo plain = repoFromJson(bare);
    EXPECT_EQ(plain.description, "");
    EXPECT_EQ(plain.license, "");
    EXPECT_TRUE(plain.topics.isEmpty());

    Json unnamedLicense = goodRepo();
    unnamedLicense["license"] = Json::parse(R"({"spdx_id": "NOASSERTION", "name": "Other"})");
    EXPECT_EQ(repoFromJson(unnamedLicense).license, "Other");
}

// One fault in an otherwise good answer: the field to change and what to put there.
struct BrokenCase
{
    const char *what;
    const char *key;
    const char *value; // JSON; "missing" drops the key
};

void PrintTo(const BrokenCase &c, std::ostream *out)
{
    *out << c.what;
}

class BrokenRepo : public testing::TestWithParam<BrokenCase>
{};

TEST_P(BrokenRepo, DoesNotRead)
{
    Json json = goodRepo();
    const BrokenCase &c = GetParam();
    // Compared as std::string because == on two character pointers would compare addresses. The
    // bare word cannot be mistaken for a value, since a JSON text would carry its own quotes.
    if (std::string(c.value) == "missing")
        json.erase(c.key);
    else
        json[c.key] = Json::parse(c.value);
    // Caught by hand and not with EXPECT_THROW because the text of the error is checked too:
    // whatever the fault, the user reads the same "unreadable" message.
    try {
        repoFromJson(json);
        FAIL() << c.what << " was read";
    } catch (const CatalogError &error) {
        EXPECT_EQ(catalogErrorText(error), catalogErrorText(catalogUnreadable()));
    }
}

// The values are JSON source, so R"("101")" is a text where the good answer has the number 101,
// and must be refused. Some faults are of type; others are well-formed but contradict the rest,
// such as the name "other" beside "octo/dava-store". The cases are named by index because
// GoogleTest allows no spaces in a test name.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenRepo,
                         testing::Values(BrokenCase{"id missing", "id", "missing"},
                                         BrokenCase{"id a text", "id", R"("101")"}, BrokenCase{"id zero", "id", "0"},
                                         BrokenCase{"full name missing", "full_name", "missing"},
                                         BrokenCase{"full name a number", "full_name", "3"},
                                         BrokenCase{"full name with a path", "full_name", R"("../x/y")"},
                                         BrokenCase{"full name with a space", "full_name", R"("octo/a b")"},
                                         BrokenCase{"name not the full name's", "name", R"("other")"},
                                         BrokenCase{"name a number", "name", "12"},
                                         BrokenCase{"owner not the full name's", "owner", R"({"login": "eve"})"},
                                         BrokenCase{"owner a text", "owner", R"("octo")"},
                                         BrokenCase{"default branch missing", "default_branch", "missing"},
                                         BrokenCase{"topics a text", "topics", R"("quorvel-module")"},
                                         BrokenCase{"topic a number", "topics", "[1]"},
                                         BrokenCase{"stars a text", "stargazers_count", R"("many")"},
                                         BrokenCase{"pushed not a date", "pushed_at", R"("yesterday")"},
                                         BrokenCase{"description an object", "description", "{}"}),
                         [](const testing::TestParamInfo<BrokenCase> &info) { return std::to_string(info.index); });

TEST(GithubAnswers, SearchReleaseCommitAndContents)
{
    // The total counts all matches while the items are one page, so 40 beside a single repository
    // is a valid answer.
    Json search = {{"total_count", 40}, {"items", Json::array({goodRepo()})}};
    const SearchAnswer answer = searchAnswerFromJson(search);
    EXPECT_EQ(answer.totalCount, 40);
    ASSERT_EQ(answer.repos.size(), 1u);
    // Three wrong shapes: no items, items that are an object, and a list where the whole answer
    // should be an object.
    EXPECT_THROW(searchAnswerFromJson(Json::parse(R"({"total_count": 1})")), CatalogError);
    EXPECT_THROW(searchAnswerFromJson(Json::parse(R"({"items": {}})")), CatalogError);
    EXPECT_THROW(searchAnswerFromJson(Json::parse(R"([])")), CatalogError);

    // The address expected in both release checks: once as given in the answer, once as built from
    // the tag "v1".
    const QUrl fallback("https://api.github.com/repos/o/n/zipball/v1");
    const auto archiveOfTag = [](const QString &tag) {
        return QUrl("https://api.github.com/repos/o/n/zipball/" + tag);
    };
    // The function for the tag's archive returns an empty address here, so the right result can
    // only come from zipball_url.
    const CatalogVersion release = versionFromRelease(
        Json::parse(R"({"tag_name": "v1", "zipball_url": "https://api.github.com/repos/o/n/zipball/v1",
                        "published_at": "2026-11-19T09:00:00Z"})"),
        [](const QString &) { return QUrl(); });
    EXPECT_EQ(release.tag, "v1");
    EXPECT_TRUE(release.release);
    EXPECT_EQ(release.zipball, fallback);
    // A release without assets or archive address: the tag's archive.
    EXPECT_EQ(versionFromRelease(Json::parse(R"({"tag_name": "v1", "assets": []})"), archiveOfTag).zipball, fallback);
    // Without a usable tag there is no version: a number is not turned into text, and the
    // release's name does not stand in for the tag.
    EXPECT_THROW(versionFromRelease(Json::parse(R"({"tag_name": 1})"), archiveOfTag), CatalogError);
    EXPECT_THROW(versionFromRelease(Json::parse(R"({"name": "v1"})"), archiveOfTag), CatalogError);

    const auto commit = commitFromJson(Json::parse(
        R"({"sha": "7cdf2f655b66cff977e25cc569b6fefeb7c53b43", "commit": {"committer": {"date": "2026-11-20T10:00:00Z"}}})"));
    // The pair holds the full hash and the committer's date.
    EXPECT_EQ(commit.first, "7cdf2f655b66cff977e25cc569b6fefeb7c53b43");
    EXPECT_TRUE(commit.second.isValid());
    EXPECT_THROW(commitFromJson(Json::parse(R"({"sha": "../../etc"})")), CatalogError);
    EXPECT_THROW(commitFromJson(Json::parse(R"({"sha": 12})")), CatalogError);

    // The flag at the end of a CatalogFile marks a folder. The order of the answer is kept.
    const auto files = filesFromContents(Json::parse(R"([{"path": "lib", "type": "dir", "size": 0},
        {"path": "main.ht", "type": "file", "size": 2466}])"));
    EXPECT_EQ(files, (std::vector<CatalogFile>{{"lib", 0, true}, {"main.ht", 2466, false}}));
    // GitHub answers with a single object when the path is a file and with a list when it is a
    // folder; only the list is accepted.
    EXPECT_THROW(filesFromContents(Json::parse(R"({"path": "x"})")), CatalogError);
    EXPECT_THROW(filesFromContents(Json::parse(R"([{"path": "x", "type": "file", "size": "big"}])")), CatalogError);
}

} // namespace
} // namespace quorvel
