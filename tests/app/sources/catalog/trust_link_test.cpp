/*
 * Checks which texts are accepted as naming a GitHub repository and how they are reduced to an
 * owner and a name. One table sends whole links through parseTrustLink, a second puts single names
 * to the owner and repository rules, and a last test splits plain full names. A refused text gives
 * nullopt, not a partly filled result.
 */
#include "app/sources/catalog/trust_link.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A repo of nullopt means that the link must be refused.
struct LinkCase
{
    const char *link;
    std::optional<RepoName> repo;
};

void PrintTo(const LinkCase &c, std::ostream *out)
{
    *out << '"' << c.link << '"';
}

class TrustLink : public testing::TestWithParam<LinkCase>
{};

TEST_P(TrustLink, AcceptsOnlyGithubRepositoryPagesAndOwnerSlashName)
{
    // The text is read as UTF-8 because one row holds an accented letter, which must reach the
    // parser as one character.
    EXPECT_EQ(parseTrustLink(QString::fromUtf8(GetParam().link)), GetParam().repo) << GetParam().link;
}

const RepoName octoDava{"octo", "dava-store"};

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustLink,
    testing::Values(
        LinkCase{"https://github.com/octo/dava-store", octoDava},
        LinkCase{"https://github.com/octo/dava-store/", octoDava},
        LinkCase{"https://github.com/octo/dava-store/tree/main/lib", octoDava},
        LinkCase{"https://github.com/octo/dava-store.git", octoDava},
        LinkCase{"https://github.com/octo/dava-store?tab=readme#top", octoDava},
        LinkCase{"HTTPS://GitHub.com/octo/dava-store", octoDava},
        LinkCase{"https://www.github.com/octo/dava-store", octoDava}, LinkCase{"  octo/dava-store\n", octoDava},
        LinkCase{"octo/dava-store", octoDava}, LinkCase{"my-org/repo_name.v2", RepoName{"my-org", "repo_name.v2"}},
        LinkCase{"javascript:alert(1)", std::nullopt},
        LinkCase{"javascript://github.com/octo/dava-store", std::nullopt},
        LinkCase{"http://github.com/octo/dava-store", std::nullopt},
        LinkCase{"https://gitlab.com/octo/dava-store", std::nullopt},
        LinkCase{"https://github.com.evil.example/octo/dava-store", std::nullopt},
        LinkCase{"https://evilgithub.com/octo/dava-store", std::nullopt},
        LinkCase{"https://github.co/octo/dava-store", std::nullopt},
        LinkCase{"https://xn--gthub-2ta.com/octo/dava-store", std::nullopt},
        LinkCase{"https://github.com@evil.example/octo/dava-store", std::nullopt},
        LinkCase{"https://user@github.com/octo/dava-store", std::nullopt},
        LinkCase{"https://github.com:8443/octo/dava-store", std::nullopt},
        LinkCase{"https://github.com/octo", std::nullopt}, LinkCase{"https://github.com/octo/", std::nullopt},
        LinkCase{"https://github.com/../dava-store", std::nullopt}, LinkCase{"owner/", std::nullopt},
        LinkCase{"/name", std::nullopt}, LinkCase{"../x", std::nullopt}, LinkCase{"octo/..", std::nullopt},
        LinkCase{"octo/dava store", std::nullopt}, LinkCase{"octo /dava-store", std::nullopt},
        LinkCase{"https://github.com/octo/dava store", std::nullopt}, LinkCase{"octo/dava-store/extra", std::nullopt},
        LinkCase{"-octo/dava-store", std::nullopt}, LinkCase{"octo_/dava-store", std::nullopt},
        LinkCase{"octo/dava%2Fstore", std::nullopt}, LinkCase{"octo/dáva", std::nullopt}, LinkCase{"", std::nullopt}));

// The module entry tests have a type of this name too; the unnamed namespace keeps the two apart
// within one program.
struct NameCase
{
    const char *text;
    bool owner;
    bool repo;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

class GithubNames : public testing::TestWithParam<NameCase>
{};

TEST_P(GithubNames, FollowGithubsCharacterSet)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(isGithubOwnerName(text), GetParam().owner) << GetParam().text;
    EXPECT_EQ(isGithubRepoName(text), GetParam().repo) << GetParam().text;
}

// An owner may not begin or end with a hyphen or hold a dot or underscore, so "-ab" and "a_b" pass
// as repository names alone. The last two rows differ by one letter and lie on either side of
// GitHub's limit of 39 for an owner.
INSTANTIATE_TEST_SUITE_P(Cases, GithubNames,
                         testing::Values(NameCase{"octo", true, true}, NameCase{"a-b", true, true},
                                         NameCase{"-ab", false, true}, NameCase{"ab-", false, true},
                                         NameCase{"a.b", false, true}, NameCase{"a_b", false, true},
                                         NameCase{".", false, false}, NameCase{"..", false, false},
                                         NameCase{"a/b", false, false}, NameCase{"a b", false, false},
                                         NameCase{"", false, false}, NameCase{"é", false, false},
                                         NameCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true, true},
                                         NameCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, true}));

TEST(GithubNames, FullNameSplitsAtTheOneSlash)
{
    EXPECT_EQ(parseRepoFullName("octo/dava-store"), octoDava);
    // Joining the parts gives back the text that was split.
    EXPECT_EQ(parseRepoFullName("octo/dava-store").value().fullName(), "octo/dava-store");
    EXPECT_EQ(parseRepoFullName("octo"), std::nullopt);
    EXPECT_EQ(parseRepoFullName("octo/a/b"), std::nullopt);
}

} // namespace
} // namespace quorvel
