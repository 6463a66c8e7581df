/*
 * Runs the module catalog against a fake GitHub and checks both what it returns and which requests
 * it sends. A test puts repositories or faults into the fake, awaits a catalog call, and then
 * looks at the result and at the fake's list of requests. Failures are compared by the text the
 * user would read. A fault stays until the next call that sets faults, so the records a test needs
 * are read before the fault is set. Downloaded archives are also unpacked, to tie the download to
 * the archive reader.
 */
#include "app/sources/catalog/module_catalog.h"

#include "app/files/archive/module_archive.h"
#include "app/sources/catalog/catalog_errors.h"
#include "tests/app/sources/catalog/fake_github.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel {

namespace {

using test::awaitTask;
using test::FakeGithub;

// A view of the bytes without a copy, so the byte array has to outlive the span.
archive::ByteSpan spanOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const archive::Byte *>(bytes.constData()), size_t(bytes.size())};
}

class CatalogClient : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isRunning());
        // Qt then hands a redirect back instead of following it, so the catalog itself decides
        // whether to go on and how many times.
        network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    // The name is taken as well formed: the parsed result is used without a check, so pass only
    // names that parse.
    CatalogRepo repo(const QString &fullName) { return awaitTask(catalog.repoByName(*parseRepoFullName(fullName))); }

    // The user's text of what the task failed with; empty when it did not fail.
    template <typename T>
    QString failureOf(QCoro::Task<T> task)
    {
        // Only the catalog's own errors become a text. Any other exception passes through and
        // fails the test that called this.
        try {
            awaitTask(std::move(task));
        } catch (const CatalogError &error) {
            return catalogErrorText(error);
        }
        return {};
    }

    // Keeps the order of the repositories, because several tests check the order as well as the
    // contents.
    static QStringList fullNames(const std::vector<CatalogRepo> &repos)
    {
        QStringList names;
        for (const CatalogRepo &repo : repos)
            names.append(repo.fullName);
        return names;
    }

    // The order of these three matters: the catalog takes the network and the fake's address when
    // it is constructed, and members are destroyed in reverse, so it goes before what it uses.
    FakeGithub fake;
    QNetworkAccessManager network;
    ModuleCatalog catalog{network, fake.address()};
};

TEST_F(CatalogClient, SearchAsksForTheTopicUnauthenticatedWithTheProductsAgent)
{
    const CatalogSearchPage page = awaitTask(catalog.search("store", 1, {}));
    EXPECT_EQ(fullNames(page.repos), (QStringList{"octo/dava-store", "octo/python-store"}));
    EXPECT_FALSE(page.more);
    EXPECT_TRUE(page.trustedFailures.isEmpty());

    const auto searches = fake.requestsTo("/search/repositories");
    // The size is asserted first because the lines below index into the list.
    ASSERT_EQ(searches.size(), 1);
    // In the encoded address "%3A" is a colon, so this is the search term topic:quorvel-module.
    EXPECT_TRUE(searches[0].path.contains("topic%3Aquorvel-module")) << searches[0].path.toStdString();
    EXPECT_EQ(searches[0].userAgent, GithubTransport::userAgent);
    // An empty value means that no authorization was sent with the search.
    EXPECT_EQ(searches[0].auth, "");
}

TEST_F(CatalogClient, TrustedRepositoriesAreReadByNumberAndComeFirstOnce)
{
    // 101 is found by the search too: it shows once, among the trusted.
    const std::vector<TrustedRepo> trusted{{106, "trusted/hidden-dava"}, {101, "octo/dava-store"}};
    // The trusted come in the order of the settings, then the search results without those already
    // shown: 106 and 101 first, and from the search only python-store is left to add.
    const CatalogSearchPage page = awaitTask(catalog.search("store", 1, trusted));
    EXPECT_EQ(fullNames(page.repos), (QStringList{"trusted/hidden-dava", "octo/dava-store", "octo/python-store"}));
    EXPECT_EQ(fake.requestsTo("/repositories/106").size(), 1);
    EXPECT_EQ(fake.requestsTo("/repositories/101").size(), 1);
    // Reading by name goes to "/repos/", reading by number to "/repositories/", so the path shows
    // which one was used.
    EXPECT_TRUE(fake.requestsTo("/repos/").isEmpty()) << "trust binds to the number, not the name";

    // Later pages do not read the trusted again, and do not repeat them.
    const CatalogSearchPage second = awaitTask(catalog.search("store", 2, trusted));
    // The search has two matches and both fit on the first page. The count stays at the two reads
    // of that page.
    EXPECT_TRUE(second.repos.empty());
    EXPECT_EQ(fake.requestsTo("/repositories/").size(), 2);
}

TEST_F(CatalogClient, ATrustedRepositoryThatFailsIsNamedAndTheRestShows)
{
    // The fault is keyed by name although the catalog asks for this repository by number. The
    // other one, 999, needs no fault because the fake does not have it.
    fake.setFaults({{"trusted/hidden-dava", "limit429"}});
    const std::vector<TrustedRepo> trusted{{999, "gone/repo"}, {106, "trusted/hidden-dava"}};
    const CatalogSearchPage page = awaitTask(catalog.search("store", 1, trusted));
    EXPECT_EQ(fullNames(page.repos), (QStringList{"octo/dava-store", "octo/python-store"}));
    // The failures follow the order of the trusted list. They have different causes, a missing
    // repository and a rate limit, so their texts must differ by more than chance, and neither
    // hides the results of the search.
    ASSERT_EQ(page.trustedFailures.size(), 2);
    EXPECT_TRUE(page.trustedFailures[0].contains("gone/repo"));
    EXPECT_TRUE(page.trustedFailures[1].contains("trusted/hidden-dava"));
    EXPECT_NE(page.trustedFailures[0], page.trustedFailures[1]) << "each says its own failure";
}

TEST_F(CatalogClient, SearchPagesUntilTheLastAndStopsAtGithubsThousand)
{
    // The count has to stay above one page and within two: the first page is then full, and the
    // second holds the rest and is the last.
    for (int i = 0; i < 35; ++i)
        fake.putRepo({{"fullName", QStringLiteral("many/pager-%1").arg(i)}, {"id", 500 + i}, {"description", "paged"}});
    const CatalogSearchPage first = awaitTask(catalog.search("pager", 1, {}));
    EXPECT_EQ(first.repos.size(), size_t(ModuleCatalog::searchPageSize));
    EXPECT_TRUE(first.more);
    const CatalogSearchPage second = awaitTask(catalog.search("pager", 2, {}));
    EXPECT_EQ(second.repos.size(), 35u - ModuleCatalog::searchPageSize);
    EXPECT_FALSE(second.more);
    EXPECT_TRUE(fake.requestsTo("/search/repositories").last().path.contains("page=2"));

    // The fake now claims more results without end, so the stop at the last page can only come
    // from the catalog's own limit.
    fake.setFaults({{"search", "endless"}});
    EXPECT_TRUE(awaitTask(catalog.search("x", 1, {})).more);
    const CatalogSearchPage last = awaitTask(catalog.search("x", ModuleCatalog::maxSearchPages, {}));
    EXPECT_FALSE(last.more);
    // A page past the last is asked as the last.
    awaitTask(catalog.search("x", 100000, {}));
    EXPECT_TRUE(fake.requestsTo("/search/repositories")
                    .last()
                    .path.contains(QStringLiteral("page=%1").arg(ModuleCatalog::maxSearchPages)));
}

// One broken answer and the call that meets it. The expected value is a keyword that picks an
// error in the test body, so the wording of the texts stays out of the table.
struct FaultCase
{
    const char *what;
    const char *target; // the fault's key at the fake
    const char *fault;
    const char *call; // search, repo, card, zipball
    const char *expected; // unreadable, limited, limitedUntil, status404, notFound, status302, none
};

// GoogleTest finds this through the type's namespace and prints the name of the case instead of
// its raw bytes.
void PrintTo(const FaultCase &c, std::ostream *out)
{
    *out << c.what;
}

// Adds the parameter to the shared fixture, so each case gets a fresh fake and a fresh catalog.
class CatalogFaults : public CatalogClient, public testing::WithParamInterface<FaultCase>
{};

TEST_P(CatalogFaults, GiveTheirTexts)
{
    const FaultCase &c = GetParam();
    // The records are read before the fault is set: only the call under test meets it.
    const CatalogRepo dava = repo("octo/dava-store");
    // Needed by the download cases alone, but it has to be read here, while the fake still answers
    // properly.
    const CatalogVersion version = awaitTask(catalog.latestVersion(dava));
    fake.setFaults({{c.target, c.fault}});
    const QString call = QString::fromLatin1(c.call);
    QString text;
    // The call is chosen by its keyword; a keyword not named here falls through to the download.
    if (call == "search")
        text = failureOf(catalog.search("store", 1, {}));
    else if (call == "repo")
        text = failureOf(catalog.repoByName(RepoName{"octo", "dava-store"}));
    else if (call == "card")
        text = failureOf(catalog.card(dava));
    else
        text = failureOf(catalog.downloadZipball(version));

    const QString expected = QString::fromLatin1(c.expected);
    // Stays empty for "none", which is also what a call without a failure gives, so one comparison
    // covers success and failure.
    QString wanted;
    if (expected == "unreadable")
        wanted = catalogErrorText(catalogUnreadable());
    else if (expected == "limitedUntil")
        wanted = catalogErrorText(catalogLimited(catalog.transport().rateLimit().reset));
    else if (expected == "notFound")
        wanted = catalogErrorText(catalogNotFound("octo/dava-store"));
    else if (expected.startsWith("status"))
        wanted = catalogErrorText(catalogStatus(expected.mid(6).toInt()));
    EXPECT_EQ(text, wanted) << c.what;
    // Makes sure that the text really depends on the reset time; otherwise the comparison above
    // could pass with a text that names none.
    if (expected == "limitedUntil") {
        EXPECT_NE(text, catalogErrorText(catalogLimited(std::nullopt)));
    }
}

// Some cases come in pairs. Five redirects are followed to the end, while the sixth is not and its
// own status 302 becomes the failure. A gone repository is "not found" when asked by name, but a
// plain 404 when its card is read. The tests are named by their index, since GoogleTest allows no
// spaces in a name, so a case put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogFaults,
    testing::Values(FaultCase{"search cut short", "search", "cut", "search", "unreadable"},
                    FaultCase{"search not JSON", "search", "notJson", "search", "unreadable"},
                    FaultCase{"search limited", "search", "limit403", "search", "limitedUntil"},
                    FaultCase{"search too many", "search", "limit429", "search", "limitedUntil"},
                    FaultCase{"repository cut", "octo/dava-store", "cut", "repo", "unreadable"},
                    FaultCase{"repository not JSON", "octo/dava-store", "notJson", "repo", "unreadable"},
                    FaultCase{"repository of wrong types", "octo/dava-store", "wrongTypes", "repo", "unreadable"},
                    FaultCase{"repository gone", "octo/dava-store", "gone", "repo", "notFound"},
                    FaultCase{"repository limited", "octo/dava-store", "limit403", "repo", "limitedUntil"},
                    FaultCase{"card of a cut repository", "octo/dava-store", "cut", "card", "unreadable"},
                    FaultCase{"card limited", "octo/dava-store", "limit429", "card", "limitedUntil"},
                    FaultCase{"card of a gone repository", "octo/dava-store", "gone", "card", "status404"},
                    FaultCase{"zipball cut", "octo/dava-store", "zipCut", "zipball", "unreadable"},
                    FaultCase{"zipball after five redirects", "octo/dava-store", "redirects:5", "zipball", "none"},
                    FaultCase{"zipball after six redirects", "octo/dava-store", "redirects:6", "zipball", "status302"},
                    FaultCase{"zipball sent to plain http elsewhere", "octo/dava-store", "redirectHttp", "zipball",
                              "unreadable"},
                    FaultCase{"zipball without a length", "octo/dava-store", "zipNoLength", "zipball", "none"}),
    [](const testing::TestParamInfo<FaultCase> &info) { return std::to_string(info.index); });

TEST_F(CatalogClient, NamesOutsideGithubsCharacterSetAreNeverAsked)
{
    // Put into an address as they are, these would climb to another path, start a query or leave a
    // part empty. The same rule is checked on two calls, one for the repository and one for its
    // files.
    for (const RepoName &name : {RepoName{"..", "x"}, RepoName{"octo", "a/../../b"}, RepoName{"octo", "a b"},
                                 RepoName{"", "x"}, RepoName{"octo", "?q=1"}}) {
        EXPECT_EQ(failureOf(catalog.repoByName(name)), catalogErrorText(catalogNotFound(name.fullName())));
        EXPECT_EQ(failureOf(catalog.topFiles(name, "main")), catalogErrorText(catalogNotFound(name.fullName())));
    }
    // The fake saw nothing at all, so the names were refused before the network was used.
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(CatalogClient, AnUnreachableGithubIsOffline)
{
    // Listening and closing again yields a port number where nothing answers, so the connection is
    // refused at once and the test need not wait for a timeout.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ModuleCatalog offline(network, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const QString text = failureOf(offline.search("x", 1, {}));
    // The text made with an empty cause is the fixed beginning; a real failure adds its cause
    // after it.
    EXPECT_TRUE(text.startsWith(catalogErrorText(catalogOffline("")))) << text.toStdString();
    EXPECT_GT(text.size(), catalogErrorText(catalogOffline("")).size()) << "the cause is named";

    // Neither plain http to another host nor another scheme is asked at all.
    for (const char *base : {"http://example.invalid", "ftp://127.0.0.1:1", "file:///etc"}) {
        // Plain http is accepted for the fake on this machine, so it is the other host that makes
        // the first address refused. The next two fail by their scheme.
        ModuleCatalog refused(network, QUrl(QString::fromLatin1(base)));
        EXPECT_EQ(failureOf(refused.search("x", 1, {})), catalogErrorText(catalogUnreadable())) << base;
    }
}

TEST_F(CatalogClient, AbortEndsTheRequestsOfItsNumberOnly)
{
    // The fake takes the request and never answers, so only an abort can end it.
    fake.setFaults({{"octo/dava-store", "hang"}});
    const CatalogRequestNumber closedDialog = catalog.newRequestNumber();
    const CatalogRequestNumber otherDialog = catalog.newRequestNumber();
    EXPECT_NE(closedDialog, otherDialog);

    // Once the hanging request has reached the fake, another number's abort and a
    // request of its own pass it by; then its own number's abort ends it.
    std::optional<qint64> otherRepo;
    // The timer fires while the main call below is being awaited, which is the one place where the
    // test can act on a request in flight.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // An abort before the request has arrived would test another case, so the timer keeps
        // waiting until the fake has seen it.
        if (fake.requestsTo("/repos/octo/dava-store").isEmpty())
            return;
        // Stopped before anything is awaited here: the inner wait runs events too, and the timer
        // would otherwise enter this function again.
        watch.stop();
        catalog.abortRequests(otherDialog);
        // Uses a number that was not aborted, because requests under an aborted number are not
        // sent. Its success shows that the abort of the other dialog did not touch unrelated
        // requests.
        otherRepo = awaitTask(catalog.repoByName(RepoName{"octo", "python-store"}, otherDialog + 100)).id;
        catalog.abortRequests(closedDialog);
    });
    watch.start();
    const RepoName hanging{"octo", "dava-store"};
    EXPECT_THROW(awaitTask(catalog.repoByName(hanging, closedDialog)), CatalogAborted);
    // The fake's number for python-store. It also proves that the timer's function ran through,
    // since the value starts empty.
    EXPECT_EQ(otherRepo, 102);

    // A card ends at whichever of its reads the abort meets.
    const CatalogRequestNumber cardDialog = catalog.newRequestNumber();
    // The fault is lifted so that the repository can be read, and set again before its card is
    // asked for.
    fake.setFaults({});
    const CatalogRepo dava = repo("octo/dava-store");
    fake.setFaults({{"octo/dava-store", "hang"}});
    // The requests so far; the first one beyond this count belongs to the card, and it is the
    // moment to abort.
    const int asked = fake.requests().size();
    QTimer cardWatch;
    cardWatch.setInterval(20);
    QObject::connect(&cardWatch, &QTimer::timeout, [&] {
        if (fake.requests().size() > asked) {
            cardWatch.stop();
            catalog.abortRequests(cardDialog);
        }
    });
    cardWatch.start();
    EXPECT_THROW(awaitTask(catalog.card(dava, cardDialog)), CatalogAborted);

    // A request of the aborted number is not sent at all.
    const int before = fake.requests().size();
    // A different repository that would answer normally, so only the aborted number can be the
    // reason for the exception.
    const RepoName python{"octo", "python-store"};
    EXPECT_THROW(awaitTask(catalog.repoByName(python, closedDialog)), CatalogAborted);
    // The same count as before shows that the request was stopped here and not on its way.
    EXPECT_EQ(fake.requests().size(), before);
}

// What a card should say about one of the fake's repositories. The tag is the branch name where
// there is no release.
struct CardCase
{
    const char *repo;
    CatalogEntryKind kind;
    bool release;
    const char *tag;
    const char *manifestId; // of the module, or the formula's name
    bool readme;
};

// Shows the repository in the test output in place of the bytes of the struct.
void PrintTo(const CardCase &c, std::ostream *out)
{
    *out << c.repo;
}

class CatalogCards : public CatalogClient, public testing::WithParamInterface<CardCase>
{};

// One call has to bring everything the dialog shows. The version is settled first and the files
// are read at its commit, so a push between two reads cannot mix two states of the repository.
TEST_P(CatalogCards, ReadTheVersionFilesReadmeAndWhatTheRepositoryHolds)
{
    const CardCase &c = GetParam();
    const CatalogCard card = awaitTask(catalog.card(repo(QString::fromLatin1(c.repo))));
    EXPECT_EQ(card.kind, c.kind);
    // Asserted, because the lines below look into the version without asking again.
    ASSERT_TRUE(card.version);
    EXPECT_EQ(card.version->release, c.release);
    EXPECT_EQ(card.version->tag, c.tag);
    // A full commit hash in hexadecimal, not a shortened one or a branch name.
    EXPECT_EQ(card.version->commit.size(), 40);
    EXPECT_TRUE(card.version->zipball.isValid());
    EXPECT_FALSE(card.manifestError) << card.manifestError.value_or("").toStdString();
    // The kind decides which of the two is filled: a module has a manifest, a formula has its own
    // record, and anything else has neither. Both are never present together.
    if (c.kind == CatalogEntryKind::module) {
        ASSERT_TRUE(card.manifest);
        EXPECT_EQ(card.manifest->id, c.manifestId);
        EXPECT_FALSE(card.formula);
    } else if (c.kind == CatalogEntryKind::formula) {
        ASSERT_TRUE(card.formula);
        EXPECT_EQ(card.formula->name, c.manifestId);
        EXPECT_FALSE(card.manifest);
    } else {
        EXPECT_FALSE(card.manifest);
        EXPECT_FALSE(card.formula);
    }
    // The README is optional, so its presence is compared and not taken for granted.
    EXPECT_EQ(card.readme.has_value(), c.readme);
    EXPECT_FALSE(card.readmeCut);
    // Every file read of the card names the version's commit.
    for (const auto &request : fake.requestsTo(QStringLiteral("/repos/") + c.repo + "/contents"))
        EXPECT_TRUE(request.path.contains("ref=" + card.version->commit)) << request.path.toStdString();
}

// Two of these have no release and fall back to the branch "main". The repository
// "octo/formula-echo" is a module in spite of its name, because the files decide the kind. For a
// repository that is no module the id is not compared, so it is left empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogCards,
    testing::Values(CardCase{"octo/dava-store", CatalogEntryKind::module, true, "v1.0", "dava-store", true},
                    CardCase{"octo/python-store", CatalogEntryKind::module, true, "v2.0", "python-store", true},
                    CardCase{"octo/formula-echo", CatalogEntryKind::module, false, "main", "formula-echo", true},
                    CardCase{"octo/rank-formula", CatalogEntryKind::formula, true, "f1", "Rank formula", true},
                    CardCase{"octo/plain-notes", CatalogEntryKind::notModule, false, "main", "", true}),
    [](const testing::TestParamInfo<CardCase> &info) { return std::to_string(info.index); });

TEST_F(CatalogClient, CardFilesAndReadmeAreShownAsTheyAre)
{
    // The manifest lacks its closing brace, so the file is there but cannot be parsed.
    fake.putRepo({{"fullName", "octo/odd"},
                  {"id", 300},
                  {"noReadme", true},
                  {"files", QJsonObject{{"quorvel-module.json", "{\"format\": \"quorvel-module\""}}}});
    CatalogCard broken = awaitTask(catalog.card(repo("octo/odd")));
    // The presence of the manifest makes it a module. The parse error is reported beside that and
    // does not make the card fail or change its kind.
    EXPECT_EQ(broken.kind, CatalogEntryKind::module);
    EXPECT_FALSE(broken.manifest);
    ASSERT_TRUE(broken.manifestError);
    EXPECT_TRUE(broken.manifestError->startsWith("quorvel-module.json")) << broken.manifestError->toStdString();
    EXPECT_FALSE(broken.readme) << "no README";

    // Tags, an ampersand, right-to-left letters and a character outside the basic plane: escaping,
    // stripping or a wrong encoding would each change this text.
    const QString markup = QStringLiteral("<b>bold</b> & <img src=\"http://x/y.png\"> \u05e9\u05dc\u05d5\u05dd 😀");
    // The same name and number again, so this replaces the repository above.
    fake.putRepo({{"fullName", "octo/odd"}, {"id", 300}, {"files", QJsonObject{{"README.md", markup}}}});
    const CatalogCard card = awaitTask(catalog.card(repo("octo/odd")));
    EXPECT_EQ(card.readme, markup);
    EXPECT_EQ(card.kind, CatalogEntryKind::notModule);
    // The size counts UTF-8 bytes and not characters, which differ here because of the Hebrew
    // letters and the emoji.
    EXPECT_EQ(card.files, (std::vector<CatalogFile>{{"README.md", markup.toUtf8().size(), false}}));
}

TEST_F(CatalogClient, NamesAndDescriptionsComeAsTextWhateverTheyHold)
{
    // Holds a tag, an entity, direction marks and a space at the end, so trimming or decoding the
    // text would show.
    const QString odd = QStringLiteral("<b>bold</b> &amp; \u202Eevil\u202C \u05e9\u05dc\u05d5\u05dd 😀 ");
    QString description;
    // Ends at the first length of 10000 or more, always on a whole repeat, so no character is cut
    // by the test itself.
    while (description.size() < 10000)
        description += odd;
    fake.putRepo({{"fullName", "octo/odd-text"}, {"id", 302}, {"description", description}});
    const CatalogSearchPage page = awaitTask(catalog.search("odd-text", 1, {}));
    ASSERT_EQ(page.repos.size(), 1u);
    // The description comes back whole and unescaped; making it fit for display is left to whoever
    // shows it.
    EXPECT_EQ(page.repos[0].description, description);
    EXPECT_EQ(page.repos[0].fullName, "octo/odd-text");
}

TEST_F(CatalogClient, AHugeReadmeIsCutAtTheCapAndAReleaseWithoutAssetsStillHasItsArchive)
{
    fake.setFaults({{"octo/python-store", "hugeReadme"}});
    const CatalogCard huge = awaitTask(catalog.card(repo("octo/python-store")));
    ASSERT_TRUE(huge.readme);
    EXPECT_TRUE(huge.readmeCut);
    // The cap counts UTF-8 bytes, and this text fills it exactly.
    EXPECT_EQ(huge.readme->toUtf8().size(), ModuleCatalog::readmeCap);
    EXPECT_TRUE(huge.readme->startsWith("# Huge"));

    // A cut inside a character drops the character, not the text.
    const QString euros(ModuleCatalog::readmeCap / 3 + 10, QChar(0x20AC));
    // The euro sign takes three bytes in UTF-8, so ten more signs than fit put the text past the
    // cap.
    fake.putRepo({{"fullName", "octo/euros"}, {"id", 301}, {"files", QJsonObject{{"README.md", euros}}}});
    fake.setFaults({});
    const CatalogCard cut = awaitTask(catalog.card(repo("octo/euros")));
    ASSERT_TRUE(cut.readme);
    EXPECT_TRUE(cut.readmeCut);
    // As many whole signs as fit. With a cap of 100 bytes that would be 33 signs in 99 bytes, and
    // the one byte left over is dropped instead of turning into a replacement character.
    EXPECT_EQ(cut.readme->size(), ModuleCatalog::readmeCap / 3);
    EXPECT_FALSE(cut.readme->contains(QChar::ReplacementCharacter));

    fake.setFaults({{"octo/python-store", "noAssets"}});
    const CatalogCard card = awaitTask(catalog.card(repo("octo/python-store")));
    ASSERT_TRUE(card.version);
    // Without assets the version still has an archive: the address is built from the repository's
    // name and its tag.
    EXPECT_EQ(card.version->zipball, catalog.apiAddress("repos/octo/python-store/zipball/v2.0"));
    const QByteArray zip = awaitTask(catalog.downloadZipball(*card.version));
    // Unpacking shows that the address leads to a real archive and not just to some answer.
    EXPECT_FALSE(archive::unpackModuleArchive(spanOf(zip)).empty());
}

TEST_F(CatalogClient, TheZipballComesFromTheDownloadHostIntoMemoryUnderTheCap)
{
    // The address in the version belongs to the API, which sends the download on to another host.
    // The fake plays both and records which of its ports was asked.
    const CatalogVersion version = awaitTask(catalog.latestVersion(repo("octo/dava-store")));
    const QByteArray zip = awaitTask(catalog.downloadZipball(version));
    const auto files = archive::unpackModuleArchive(spanOf(zip));
    // The paths come without the archive's top folder and in sorted order, so the list can be
    // compared as it is.
    QStringList paths;
    for (const auto &[bytes, info] : files)
        paths.append(QString::fromStdString(info.path));
    EXPECT_EQ(paths, (QStringList{"README.md", "lib/store.ht", "main.ht", "quorvel-module.json"}));
    const auto downloads = fake.requestsTo("/octo/dava-store/legacy.zip");
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].port, "download");

    // Past the cap: refused on the declared length, and counted when none is declared.
    for (const char *fault : {"", "zipNoLength"}) {
        fake.setFaults({{"octo/dava-store", fault}});
        // One byte under the real size is refused and the exact size just below passes, so the cap
        // itself is still allowed.
        EXPECT_EQ(failureOf(catalog.downloadZipball(version, 0, zip.size() - 1)),
                  catalogErrorText(catalogTooBig(zip.size() - 1)))
            << fault;
        EXPECT_EQ(awaitTask(catalog.downloadZipball(version, 0, zip.size())), zip) << fault;
    }
}

// One damaged archive and the short name of the refusal it should meet.
struct ZipFaultCase
{
    const char *fault;
    const char *refusal; // which of the archive's refusals it meets
};

// Names the case by its fault in the test output.
void PrintTo(const ZipFaultCase &c, std::ostream *out)
{
    *out << c.fault;
}

class ZipballFaults : public CatalogClient, public testing::WithParamInterface<ZipFaultCase>
{};

// The download does not look inside the archive, so a damaged one arrives as whole bytes. It is
// the unpacking that refuses it, and the test checks for which reason.
TEST_P(ZipballFaults, ComeWholeAndMeetTheirRefusal)
{
    // Each refusal answers with its own name.
    archive::ModuleArchiveTexts named;
    // These texts replace the readable messages with short names, so a case tells the reasons
    // apart without depending on their wording.
    named.archive = [](const std::string &) { return std::string("archive"); };
    named.emptyArchive = [] { return std::string("empty"); };
    named.link = [](const std::string &) { return std::string("link"); };
    named.outside = [](const std::string &) { return std::string("outside"); };
    named.zeroInName = [](const std::string &) { return std::string("zero"); };
    named.duplicate = [](const std::string &) { return std::string("duplicate"); };
    named.overlap = [](const std::string &, const std::string &) { return std::string("overlap"); };
    named.tooLarge = [](std::int64_t) { return std::string("tooLarge"); };

    // Read before the fault is set, so that the version is a proper one and the archive alone is
    // damaged.
    const CatalogVersion version = awaitTask(catalog.latestVersion(repo("octo/dava-store")));
    fake.setFaults({{"octo/dava-store", GetParam().fault}});
    const QByteArray zip = awaitTask(catalog.downloadZipball(version));
    try {
        archive::unpackModuleArchive(spanOf(zip), named);
        // Reached only when the unpacking did not throw, which would let a damaged archive
        // through.
        ADD_FAILURE() << GetParam().fault << " unpacked";
    } catch (const archive::CatalogError &error) {
        EXPECT_EQ(error.message(), GetParam().refusal);
    }
}

// A path that leaves the folder, a link, a repeated name, and bytes that are no archive at all.
INSTANTIATE_TEST_SUITE_P(Cases, ZipballFaults,
                         testing::Values(ZipFaultCase{"zipEscape", "outside"}, ZipFaultCase{"zipLink", "link"},
                                         ZipFaultCase{"zipDuplicate", "duplicate"},
                                         ZipFaultCase{"zipNotZip", "archive"}));

TEST_F(CatalogClient, RandomFilesMakeAZipballOfTheirSize)
{
    // Five mebibytes, that is 5242880 bytes.
    const qint64 size = 5 * 1024 * 1024;
    // A working module with one large file added, so the archive still unpacks by the usual rules.
    fake.putRepo({{"fullName", "octo/big"},
                  {"id", 303},
                  {"folder", test::fixtureModule("dava-store")},
                  {"randomFiles", QJsonObject{{"data/blob.bin", size}}}});
    const CatalogVersion version = awaitTask(catalog.latestVersion(repo("octo/big")));
    const QByteArray zip = awaitTask(catalog.downloadZipball(version));
    // Random bytes do not shrink, so the archive keeps the file's full size and adds its headers
    // and the other files.
    EXPECT_GT(zip.size(), size) << "pseudo-random bytes do not compress";
    const auto files = archive::unpackModuleArchive(spanOf(zip));
    const auto blob =
        std::find_if(files.begin(), files.end(), [](const auto &file) { return file.second.path == "data/blob.bin"; });
    // The iterator is used below, which is not allowed at the end of the list.
    ASSERT_NE(blob, files.end());
    EXPECT_EQ(blob->second.size, size);
    // The content is made the same way each time, so a test can compare two downloads byte for
    // byte.
    EXPECT_EQ(awaitTask(catalog.downloadZipball(version)), zip) << "the same bytes each time";
}

} // namespace
} // namespace quorvel
