// The pieces of an install that need no folder: the review's question and how its
// answer is read, the trust rules, the folder names and the trust by number.
#include "app/sources/calls/module_texts.h"
#include "app/sources/catalog/module_entry.h"
#include "app/sources/catalog/install/module_folder.h"
#include "app/sources/catalog/install/module_install.h"
#include "app/sources/catalog/install/module_install_trust.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The files of one module as an unpacked archive gives them: path, size and text. The icon carries
// no text, and that missing text is what makes it a binary for the question and for the findings;
// the other two have theirs and are sent to the AI.
std::vector<archive::ArchiveFileInfo> moduleFiles()
{
    return {{"lib/icon.png", 4, std::nullopt},
            {"main.ht", 12, std::string("fetch(\"x\")\n")},
            {"quorvel-module.json", 20, std::string("{\"module\": {}}")}};
}

// Only the id varies between tests; the name and the description are fixed so that the question
// has something to say about the module.
ModuleManifest manifestNamed(const QString &id)
{
    ModuleManifest manifest;
    manifest.id = id;
    manifest.name = QStringLiteral("Store reader");
    manifest.description = QStringLiteral("Reads the store.");
    return manifest;
}

// A fixed moment in UTC, handed to the code under test as its clock, so the time of a check can be
// compared exactly.
const QDateTime checkedAt(QDate(2026, 5, 6), QTime(7, 8), Qt::UTC);

} // namespace

// Each answer goes through the JSON parser before it is read. The refusals below are therefore
// about the shape and the file names of an answer, not about broken JSON: even the case that is no
// object is a valid array.
TEST(ModuleReviewAnswer, OnlyAnAnswerOfTheSchemaAboutTheModulesOwnFilesReads)
{
    struct Case
    {
        const char *name;
        const char *answer;
        std::optional<ECodeRisk> risk; // none: it does not read
        // Left at zero by the cases that do not read, where no review exists to count in.
        std::size_t findings = 0;
    };
    const std::vector<Case> cases{
        {"normal, no findings", R"({"risk": "normal", "summary": "ok", "findings": []})", ECodeRisk::normal},
        {"high with a finding on a file",
         R"({"risk": "high", "summary": "", "findings": [{"kind": "network", "file": "main.ht", "text": "t"}]})",
         ECodeRisk::high, 1},
        {"a finding on the module as a whole",
         R"({"risk": "high", "summary": "", "findings": [{"kind": "other", "file": "", "text": "t"}]})",
         ECodeRisk::high, 1},
        {"a file the module lacks",
         R"({"risk": "high", "summary": "", "findings": [{"kind": "network", "file": "evil.py", "text": "t"}]})",
         std::nullopt},
        {"a kind out of the schema",
         R"({"risk": "normal", "summary": "", "findings": [{"kind": "mood", "file": "main.ht", "text": "t"}]})",
         std::nullopt},
        {"a risk out of the schema", R"({"risk": "low", "summary": "", "findings": []})", std::nullopt},
        {"no findings list", R"({"risk": "normal", "summary": ""})", std::nullopt},
        {"a finding without text", R"({"risk": "normal", "findings": [{"kind": "files", "file": "main.ht"}]})",
         std::nullopt},
        {"no object", R"(["normal"])", std::nullopt},
    };
    // The file list is the same for every case, so whether a finding's file is accepted depends on
    // the answer alone: "main.ht" is in the list, "evil.py" is not, and an empty name stands for
    // the whole module.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = Json::parse(c.answer);
        if (!c.risk) {
            // The exception type is part of the contract: an answer that does not read throws
            // std::invalid_argument, and another type fails the test.
            EXPECT_THROW(readModuleReviewAnswer(answer, moduleFiles(), checkedAt), std::invalid_argument);
            continue;
        }
        const ModuleReview review = readModuleReviewAnswer(answer, moduleFiles(), checkedAt);
        EXPECT_EQ(review.outcome, ModuleReviewOutcome::checked);
        EXPECT_EQ(review.risk, c.risk);
        EXPECT_EQ(review.checkedAt, checkedAt);
        EXPECT_EQ(review.findings.size(), c.findings);
    }
}

// The question carries the texts of the module word for word under a header with their path, so
// the AI can name a file in its answer exactly as the reader expects it.
TEST(ModuleReviewQuestion, TextFilesAreSentAndBinariesOnlyNamed)
{
    const AiJsonRequest request = moduleReviewRequest(manifestNamed("reader"), moduleFiles());
    EXPECT_EQ(request.role, EAiRole::smart);
    EXPECT_EQ(request.schema, moduleReviewSchema());
    // The header line is followed at once by the file's own text, with its quotes and line end
    // unchanged.
    EXPECT_TRUE(request.userText.contains("=== main.ht ===\nfetch(\"x\")\n"));
    EXPECT_TRUE(request.userText.contains("=== quorvel-module.json ===\n{\"module\": {}}"));
    // A binary gets no section of its own. Its path appears in the closing list instead, so the AI
    // knows of the file without seeing its bytes.
    EXPECT_FALSE(request.userText.contains("=== lib/icon.png ==="));
    EXPECT_TRUE(request.userText.contains("Binary files, not shown: lib/icon.png"));
    // The schema's kinds are the findings' kinds of the texts.
    const Json kinds = moduleReviewSchema()["properties"]["findings"]["items"]["properties"]["kind"]["enum"];
    // Both lists must have the same length; a kind added on one side alone would break this. The
    // loop after it then asks for the text of each kind, where getting the key itself back means
    // that the text is missing.
    ASSERT_EQ(kinds.size(), std::size_t(moduleFindingKinds().size()));
    for (const QString &kind : moduleFindingKinds())
        EXPECT_NE(moduleText(("catalog.findings." + kind.toStdString()).c_str()), "catalog.findings." + kind);
}

// Runs the whole review with a scripted AI. No ending leaves as an exception: a missing AI, too
// much text, a failed or unreadable answer and a stop all come back as a review with its outcome,
// and the binary finding is there in each of them.
TEST(ModuleReviewRun, EachWayItEndsIsAnOutcomeWithTheBinariesNamed)
{
    struct Case
    {
        const char *name;
        bool ready;
        // Takes the place of the AI. Its captures live in the function object and not in the
        // coroutine's frame, so that object has to outlive the task it returns.
        std::function<QCoro::Task<Json>(AiJsonRequest, std::shared_ptr<CancelToken>)> ask;
        std::vector<archive::ArchiveFileInfo> files;
        // Cancels the token before the review starts, so the stop is met before a question is
        // sent.
        bool cancelFirst = false;
        ModuleReviewOutcome outcome;
        int asked; // how many questions went out
    };
    // Shared by reference with both scripted AIs, so it has to outlive the cases and be set back
    // before each of them.
    int asked = 0;
    // Makes an AI that counts the question and gives a fixed answer. Only the pointer to the text
    // is captured, which is enough because the string literals last as long as the program.
    auto answering = [&asked](const char *text) {
        return [&asked, text](AiJsonRequest, std::shared_ptr<CancelToken>) -> QCoro::Task<Json> {
            ++asked;
            co_return Json::parse(text);
        };
    };
    // The co_return is never reached, but it makes the lambda a coroutine. Without it the
    // exception would leave the call itself instead of being kept in the task and thrown where the
    // task is awaited.
    auto failing = [&asked](AiJsonRequest, std::shared_ptr<CancelToken>) -> QCoro::Task<Json> {
        ++asked;
        throw std::runtime_error("Stopped after 5 min without an answer.");
        co_return Json();
    };
    // The added file alone holds exactly the limit. With the two small texts already in the list
    // the total passes it, so the review has to end before asking.
    std::vector<archive::ArchiveFileInfo> huge = moduleFiles();
    huge.push_back({"big.txt", kModuleReviewTextLimit, std::string(std::size_t(kModuleReviewTextLimit), 'a')});
    // The last number tells a refusal before the question from a failure after it: no AI, too much
    // text and an early stop ask 0 times, while a failed or unreadable answer has cost 1 question.
    const std::vector<Case> cases{
        {"checked", true, answering(R"({"risk": "normal", "summary": "", "findings": []})"), moduleFiles(), false,
         ModuleReviewOutcome::checked, 1},
        {"no AI", false, answering("{}"), moduleFiles(), false, ModuleReviewOutcome::noAi, 0},
        {"too much text", true, answering("{}"), huge, false, ModuleReviewOutcome::tooBig, 0},
        {"no answer", true, failing, moduleFiles(), false, ModuleReviewOutcome::failed, 1},
        {"an unreadable answer", true, answering(R"({"risk": "maybe", "findings": []})"), moduleFiles(), false,
         ModuleReviewOutcome::unreadable, 1},
        {"stopped before", true, answering("{}"), moduleFiles(), true, ModuleReviewOutcome::stopped, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is shared by all the cases, so without this each one would also count the
        // questions of those before it.
        asked = 0;
        auto cancel = std::make_shared<CancelToken>();
        if (c.cancelFirst)
            cancel->cancel();
        const bool ready = c.ready;
        const ModuleReview review = awaitTask(reviewModule({[ready] { return ready; }, c.ask}, manifestNamed("reader"),
                                                           c.files, cancel, [] { return checkedAt; }));
        EXPECT_EQ(review.outcome, c.outcome);
        EXPECT_EQ(asked, c.asked);
        // Of all the outcomes here, only a read answer counts as checked.
        EXPECT_EQ(review.isChecked(), c.outcome == ModuleReviewOutcome::checked);
        // Calling back() on an empty vector is undefined, so the test stops here if there are no
        // findings. The binary is expected last, after whatever the AI found.
        ASSERT_FALSE(review.findings.empty());
        EXPECT_EQ(review.findings.back(),
                  (ModuleFinding{"binary", "lib/icon.png", moduleText("catalog.binaryFinding")}));
    }
    // The limit is shown to the user in kilobytes and comes out as 256.
    EXPECT_EQ(moduleSizeText(kModuleReviewTextLimit), moduleText("catalog.kilobytes", {{"size", 256}}));

    // An AI without a model is not asked: the note names what to choose, and the outcome
    // offers the AI settings as a missing AI does.
    asked = 0;
    // The third function answers that no model is chosen. The AI is otherwise ready, so this
    // answer alone keeps the question from being sent and the counter at zero.
    const ModuleReview unasked =
        awaitTask(reviewModule({[] { return true; }, answering("{}"), [] { return true; }}, manifestNamed("reader"),
                               moduleFiles(), std::make_shared<CancelToken>(), [] { return checkedAt; }));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(unasked.outcome, ModuleReviewOutcome::noAi);
    EXPECT_EQ(unasked.note, moduleText("catalog.uncheckedNoModel"));
    // Nothing was asked, so the note must not blame the AI for a missing answer.
    EXPECT_FALSE(unasked.note.contains(QStringLiteral("did not answer")));
}

// The verdict depends on three things: whether the module has code, whether its repository is
// trusted, and the review. Trust turns a refusal into a verdict that still names the risk, and a
// module without code is allowed whatever the review says.
TEST(InstallVerdicts, CodeFromAnUntrustedRepositoryNeedsANormalCheck)
{
    ModuleReview normal;
    normal.outcome = ModuleReviewOutcome::checked;
    normal.risk = ECodeRisk::normal;
    // Copied from the normal review, so the two differ in the risk and in nothing else.
    ModuleReview high = normal;
    high.risk = ECodeRisk::high;
    ModuleReview unchecked;
    unchecked.outcome = ModuleReviewOutcome::noAi;
    struct Case
    {
        bool code;
        bool trusted;
        // Points at the reviews above, which have to outlive the table.
        const ModuleReview *review;
        InstallVerdict verdict;
    };
    // For example, a high risk gives refusedHigh without trust and trustedHigh with it, but plain
    // allowed once the module has no code.
    const std::vector<Case> cases{
        {true, false, &normal, InstallVerdict::allowed},
        {true, false, &high, InstallVerdict::refusedHigh},
        {true, false, &unchecked, InstallVerdict::refusedUnchecked},
        {true, true, &normal, InstallVerdict::allowed},
        {true, true, &high, InstallVerdict::trustedHigh},
        {true, true, &unchecked, InstallVerdict::trustedUnchecked},
        {false, false, &unchecked, InstallVerdict::allowed},
        {false, false, &high, InstallVerdict::allowed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(installVerdict(c.code, c.trusted, *c.review), c.verdict)
            << c.code << c.trusted << enumName(c.verdict).toStdString();

    // What counts as code is read from the manifest's run part. The mcp kind appears twice because
    // there the command decides: with one it has code, with an address alone it has none.
    struct Kind
    {
        EModuleKind kind;
        QStringList command;
        bool code;
    };
    for (const Kind &k : std::vector<Kind>{{EModuleKind::dava, {}, true},
                                           {EModuleKind::program, {"python3", "m.py"}, true},
                                           {EModuleKind::mcp, {"node", "server.js"}, true},
                                           {EModuleKind::mcp, {}, false}}) {
        ModuleManifest manifest;
        manifest.run.kind = k.kind;
        manifest.run.command = k.command;
        // An address is given only where there is no command, so each manifest has at most one of
        // the two.
        manifest.run.address = k.command.isEmpty() ? QStringLiteral("https://mcp.example.test") : QString();
        EXPECT_EQ(moduleHasCode(manifest), k.code) << enumName(k.kind).toStdString();
    }
}

// The name becomes a folder on disk, so anything that could lead out of the parent folder or hide
// in a listing is refused.
TEST(ModuleFolderNames, OnlyAPlainNameBecomesAFolder)
{
    // A single dot inside a name is fine, as "store.v2" shows.
    for (const char *good : {"dava-store", "a", "store.v2", "x.part"})
        EXPECT_TRUE(isSafeModuleFolderName(QString::fromLatin1(good))) << good;
    // Two dots in a row are refused even without a separator, as in "a..b". Both kinds of slash
    // are refused on every platform, and so are control characters: tab, line feed and the delete
    // character.
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "../x", "a..b", "tab\there", "nl\n", "\x7f"})
        EXPECT_FALSE(isSafeModuleFolderName(QString::fromLatin1(bad))) << bad;
}

TEST(RepositoryTrust, TrustBindsToTheNumberNotTheName)
{
    CatalogRepo repo;
    repo.id = 501;
    repo.fullName = QStringLiteral("owner/store-module");
    // The settings are returned as a changed copy. The ones passed in stay as they were, so the
    // results can be compared and built upon step by step.
    const AppSettings trusting = settingsTrusting(AppSettings(), repo);
    EXPECT_EQ(trusting.trustedRepos, (std::vector<TrustedRepo>{{501, "owner/store-module"}}));
    EXPECT_EQ(settingsTrusting(trusting, repo), trusting) << "trusted once";
    EXPECT_TRUE(isTrustedRepo(trusting, 501));
    // The same name under a new number, as when a repository is deleted and its name is taken
    // again. The earlier trust must not pass to it.
    CatalogRepo recreated = repo;
    recreated.id = 777;
    EXPECT_FALSE(isTrustedRepo(trusting, recreated.id)) << "a new repository of the same name";
    // Two entries now share one name. Removing 501 has to leave 777 in place, which a removal by
    // name would not do.
    const AppSettings both = settingsTrusting(trusting, recreated);
    EXPECT_EQ(settingsDistrusting(both, 501).trustedRepos, (std::vector<TrustedRepo>{{777, "owner/store-module"}}));
}

TEST(InstalledRecords, TheModuleOfARepositoryIsFoundByItsNumber)
{
    AppSettings settings;
    GithubModuleSource origin;
    origin.repoId = 12;
    origin.repo = QStringLiteral("owner/python-store");
    // Three kinds of record: one added from a folder, without an origin; one from repository 12
    // with a fixture as its folder; and one from repository 13 whose path is made up.
    settings.modules = {
        InstalledModule{"own", "/home/me/own", {}, std::nullopt},
        InstalledModule{"python-store", test::fixturePath("sources/modules/python-store"), {}, origin},
        InstalledModule{
            "gone", "/nowhere/gone", {}, GithubModuleSource{13, "owner/gone", "", "c", QDateTime(), {}, {}}}};
    EXPECT_EQ(installedModuleOfRepo(settings, 12)->id, QStringLiteral("python-store"));
    // Zero is asked on purpose: a record without an origin must not be taken for one whose number
    // is zero.
    EXPECT_FALSE(installedModuleOfRepo(settings, 0)) << "a module added from a folder has no repository";
    // The record is found by its number alone, so it comes back with its id even for the made-up
    // folder; its second text is then empty.
    EXPECT_EQ(installedRecordOf(settings, 13), (CatalogSecondRecord{"gone", ""}));
    EXPECT_FALSE(installedRecordOf(settings, 14));

    // The record is taken off the entry only when the id matches. With another id the entry comes
    // back equal to what went in.
    ModuleEntry entry;
    entry.second = CatalogSecondRecord{"python-store", "Python store"};
    EXPECT_FALSE(withoutInstalledRecord(entry, "python-store").second);
    EXPECT_EQ(withoutInstalledRecord(entry, "other"), entry);
}
