/*
 * Checks the small helpers that the rest of the program leans on: enum names, the JSON form of
 * errors, turning exceptions into operation errors, typed JSON reading, text and path clean-up,
 * and the replaceable clock. Most tests feed literal inputs and compare exact results, often from
 * a table. The clock and the HOME variable are shared by the whole process, so the tests that
 * replace them keep the old value and put it back at the end.
 */
#include "app/core/util/clock.h"
#include "app/core/util/enums.h"
#include "app/core/util/failures.h"
#include "app/core/util/json_reader.h"
#include "app/core/util/operation_error.h"
#include "app/core/util/text_utils.h"
#include "tests/support/test_support.h"

#include <QDir>

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace quorvel;
using json = nlohmann::ordered_json;

TEST(Enums, NamesAreWrittenAndReadExactly)
{
    // Names must match exactly, including case: "googlePlay" is read while "GooglePlay" and the
    // empty text throw.
    EXPECT_EQ(enumName(EStore::googlePlay), "googlePlay");
    EXPECT_EQ(enumFromName<EStore>("googlePlay"), EStore::googlePlay);
    EXPECT_THROW(enumFromName<EStore>("GooglePlay"), ArgumentError);
    EXPECT_THROW(enumFromName<EStore>(""), ArgumentError);
    // enumText puts the type's name before the member's, where enumName gives the member alone.
    EXPECT_EQ(enumText(ETaskState::running), "ETaskState.running");
    // auto is a C++ keyword, so the member carries an underscore that its written name leaves out,
    // and reading the name finds the member again.
    EXPECT_EQ(enumName(EAiEffort::auto_), "auto");
    EXPECT_EQ(enumFromName<EAiEffort>("auto"), EAiEffort::auto_);
    EXPECT_EQ(enumMembers<EStance>().size(), 12u);
    EXPECT_EQ(enumName(EStance::noData), "noData");
    // Every member of a stored enumeration reads back as itself.
    for (auto member : enumMembers<EActionFailure>())
        EXPECT_EQ(enumFromName<EActionFailure>(enumName(member)), member);
    for (auto member : enumMembers<EAiService>())
        EXPECT_EQ(enumFromName<EAiService>(enumName(member)), member);
}

TEST(Enums, RankBandsAndPlacements)
{
    // The ranks sit on both sides of each band's edge, such as 3 and 4 or 50 and 51, so a limit
    // that is off by one fails here.
    const std::vector<std::pair<std::optional<int>, ERankBand>> cases = {{std::nullopt, ERankBand::unranked},
                                                                         {1, ERankBand::first},
                                                                         {2, ERankBand::topThree},
                                                                         {3, ERankBand::topThree},
                                                                         {4, ERankBand::topTen},
                                                                         {10, ERankBand::topTen},
                                                                         {11, ERankBand::topFifty},
                                                                         {50, ERankBand::topFifty},
                                                                         {51, ERankBand::beyond},
                                                                         // No place in a list is no rank.
                                                                         {0, ERankBand::unranked},
                                                                         {-1, ERankBand::unranked},
                                                                         {-200, ERankBand::unranked}};
    // rank is an optional, so the message spells out "none" for the missing one instead of reading
    // it.
    for (const auto &[rank, band] : cases)
        EXPECT_EQ(rankBandOf(rank), band) << (rank ? std::to_string(*rank) : "none");
    EXPECT_EQ(placementOf(EListingSpot::subtitle), EPlacement::whole);
    EXPECT_EQ(placementOf(EListingSpot::spread), EPlacement::scattered);
    EXPECT_EQ(placementOf(EListingSpot::none), EPlacement::absent);
    EXPECT_EQ(storeDisplayName(EStore::ruStore), "RuStore");
    EXPECT_EQ(separatorText(ECopySeparator::tab), "\t");
}

TEST(OperationErrorJson, WritesOnlyTheKeysThatAreSet)
{
    // An error with no hint, retry time or choices leaves those keys out altogether, and does not
    // write them as null.
    EXPECT_EQ(operationErrorToJson(OperationError(EActionFailure::notFound, "x")).dump(),
              R"({"kind":"not_found","message":"x"})");
    // Each optional part is set here, so the text below fixes the order of the keys, and the retry
    // time is written in UTC with its milliseconds.
    const OperationError full(EActionFailure::ambiguous, "m", QStringLiteral("h"),
                              QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC),
                              {json{{"id", "a"}, {"name", "A"}}});
    const auto text = operationErrorToJson(full).dump();
    EXPECT_EQ(
        text,
        R"({"kind":"ambiguous","message":"m","hint":"h","retryAfter":"2024-05-01T10:00:00.250Z","choices":[{"id":"a","name":"A"}]})");
    // Reading the written text back must give an equal error, so no part may be lost on the way.
    EXPECT_EQ(operationErrorFromJson(json::parse(text)), full);
}

TEST(OperationErrorJson, ReadsLeniently)
{
    // "rate" is not a known kind, so it falls back to failed, and the missing message becomes the
    // text "null".
    const auto rate = operationErrorFromJson(json::parse(R"({"kind":"rate"})"));
    EXPECT_EQ(rate.kind(), EActionFailure::failed);
    EXPECT_EQ(rate.message(), "null");
    // A bare JSON string is taken as the message of a failed error.
    const auto plain = operationErrorFromJson(json("gone away"));
    EXPECT_EQ(plain.kind(), EActionFailure::failed);
    EXPECT_EQ(plain.message(), "gone away");
    // Parts of the wrong type are dropped or turned into text without failing the read: the
    // message 3 becomes "3", "soon" is no date and gives no retry time, and of the two choices the
    // number 1 is skipped, leaving one.
    const auto mixed = operationErrorFromJson(
        json::parse(R"({"kind":"bad_key","message":3,"retryAfter":"soon","choices":[1,{"id":"x"}]})"));
    EXPECT_EQ(mixed.kind(), EActionFailure::badKey);
    EXPECT_EQ(mixed.message(), "3");
    EXPECT_FALSE(mixed.retryAfter().has_value());
    EXPECT_EQ(mixed.choices().size(), 1u);
    // The hint is the strict part: anything but text throws, even null, while a hint that is
    // absent reads as none.
    for (const char *hint : {"5", "null", "true", "[\"h\"]", "{\"text\":\"h\"}"}) {
        SCOPED_TRACE(hint);
        EXPECT_THROW(operationErrorFromJson(json::parse(std::string(R"({"kind":"busy","hint":)") + hint + "}")),
                     std::invalid_argument);
    }
    EXPECT_EQ(operationErrorFromJson(json::parse(R"({"kind":"busy"})")).hint(), std::nullopt);
}

TEST(ToOperationError, MapsEveryFailureKind)
{
    // The hand-moved clock stands still, so the retry time can be compared exactly: 10:00:00 plus
    // the default 60 seconds, or plus 5 when the source names its own wait.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    auto previous = setAppClock(clock);
    const auto limited = toOperationError(SourceError(StoreFailure::limited, "slow down"));
    EXPECT_EQ(limited.kind(), EActionFailure::limited);
    EXPECT_EQ(limited.retryAfter(), clock->now().addSecs(60));
    EXPECT_EQ(toOperationError(SourceError(StoreFailure::limited, "m", std::chrono::seconds(5))).retryAfter(),
              clock->now().addSecs(5));
    setAppClock(previous);

    struct Case
    {
        // An exception_ptr can carry any thrown type, so one table holds unrelated exceptions and
        // even a thrown int, which must end up as failed.
        std::exception_ptr failure;
        EActionFailure kind;
        bool hint;
    };
    const std::vector<Case> cases = {
        {std::make_exception_ptr(SourceError(StoreFailure::badKey, "k")), EActionFailure::badKey, true},
        {std::make_exception_ptr(SourceError(StoreFailure::unusable, "u")), EActionFailure::unusable, true},
        {std::make_exception_ptr(SourceError(StoreFailure::offline, "o")), EActionFailure::offline, true},
        {std::make_exception_ptr(SourceError(StoreFailure::notFound, "n")), EActionFailure::notFound, false},
        {std::make_exception_ptr(SourceError(StoreFailure::unreadable, "r")), EActionFailure::unreadable, false},
        {std::make_exception_ptr(SourceError(StoreFailure::failed, "f")), EActionFailure::failed, false},
        {std::make_exception_ptr(KeywordFileException(EKeywordFileTrouble::json)), EActionFailure::unreadable, false},
        {std::make_exception_ptr(BackupFormatException(EBackupTrouble::newer)), EActionFailure::unreadable, false},
        {std::make_exception_ptr(TaskQueueFullError()), EActionFailure::busy, true},
        {std::make_exception_ptr(TaskStoppedError()), EActionFailure::stopped, false},
        {std::make_exception_ptr(FileSystemError("No such file", "/x", 2)), EActionFailure::notFound, false},
        {std::make_exception_ptr(FileSystemError("Denied", "/x", 5)), EActionFailure::failed, false},
        {std::make_exception_ptr(std::runtime_error("boom")), EActionFailure::failed, false},
        {std::make_exception_ptr(42), EActionFailure::failed, false},
    };
    for (const auto &c : cases) {
        // The pointer is rethrown or inspected by type inside toOperationError; the two
        // FileSystemError rows differ in their code, where 2 gives notFound and 5 gives failed.
        const auto error = toOperationError(c.failure);
        EXPECT_EQ(error.kind(), c.kind) << error.message().toStdString();
        EXPECT_EQ(error.hint().has_value(), c.hint) << error.message().toStdString();
        EXPECT_TRUE(error.choices().empty());
    }
    // The path is added to the message, so the reader sees which file was meant.
    EXPECT_EQ(toOperationError(FileSystemError("No such file", "/x", 2)).message(), "No such file: /x");
    const OperationError own(EActionFailure::invalid, "own");
    // A failure that is already an operation error passes through unchanged, keeping its own kind
    // and message.
    EXPECT_EQ(toOperationError(own), own);
    EXPECT_EQ(aiTurnedOffError().hint(), QStringLiteral("The user turns the AI of Quorvel on in its settings."));
}

TEST(JsonReader, ChecksTypesAndNamesThePath)
{
    // The object made with an empty path is the root, so its members are named by their key alone:
    // "n" and not ".n".
    const auto root = jsonObject("", json::parse(R"({"n":12,"t":"12","z":null,"error":{"retryAfter":"x"}})"));
    EXPECT_EQ(jsonPath(root, "n"), "n");
    // Reading as text accepts the number 12 and gives "12"; reading as a number does not accept
    // the text "12" in return.
    EXPECT_EQ(jsonText(root, "n"), "12");
    EXPECT_EQ(jsonNumber(root, "n"), 12.0);
    try {
        jsonNumber(root, "t");
        FAIL();
    } catch (const JsonReadError &e) {
        EXPECT_EQ(e.path(), "t");
        EXPECT_EQ(e.problem(), "not a number");
    }
    // A null member counts as absent: it takes the default, gives no number, and is reported as
    // missing when required.
    EXPECT_FALSE(jsonHas(root, "z"));
    EXPECT_EQ(jsonTextOr(root, "z", "d"), "d");
    EXPECT_FALSE(jsonNumber(root, "z").has_value());
    try {
        jsonRequired(root, "z");
        FAIL();
    } catch (const JsonReadError &e) {
        EXPECT_EQ(e.problem(), "missing");
    }
    // The child remembers its parent's path, so an error inside it names "error.retryAfter" and
    // not just the last key.
    const auto error = jsonChild(root, "error");
    try {
        jsonNumber(error, "retryAfter");
        FAIL();
    } catch (const JsonReadError &e) {
        EXPECT_EQ(e.path(), "error.retryAfter");
    }
    EXPECT_THROW(jsonObject("p", json::array()), JsonReadError);
    // Numbers can be read as text, but a boolean can not.
    EXPECT_THROW(jsonText(jsonObject("", json::parse(R"({"b":true})")), "b"), JsonReadError);
}

TEST(TextUtils, TimesSpacesPhrasesAndFiles)
{
    // The moment is made in local time, so the expected texts hold in whatever zone the test runs.
    const QDateTime moment(QDate(2024, 5, 1), QTime(9, 5, 3), Qt::LocalTime);
    EXPECT_EQ(timeOfDayText(moment), "09:05");
    // Hyphens take the place of colons in the time, since colons are not allowed in file names on
    // some systems.
    EXPECT_EQ(fileTimestamp(moment), "2024-05-01 09-05-03");
    EXPECT_EQ(collapseSpaces("   two\twords\n"), "two words");
    // Lone surrogates (broken UTF-16) become U+FFFD and the spaces around them still collapse.
    const QChar high(char16_t(0xD83D));
    // High and low form one character when they stand together in this order; either one alone is
    // broken text.
    const QChar low(char16_t(0xDE00));
    const std::vector<std::pair<QString, QString>> surrogates = {
        {QString("  chess  ") + high + " ", QString("chess \uFFFD")},
        {QString("a ") + low + "\t b", QString("a \uFFFD b")},
        {QString(high) + high + low, QString("\uFFFD") + high + low}, // the second high one has its partner
        {QString("a  ") + high + low + "  b", QString("a ") + high + low + " b"},
    };
    for (const auto &[text, collapsed] : surrogates) {
        EXPECT_EQ(collapseSpaces(text), collapsed);
        // None of the inputs has a question mark, so one in the UTF-8 bytes would have to come
        // from a surrogate that could not be encoded.
        EXPECT_EQ(withoutLoneSurrogates(text).toUtf8().contains('?'), false);
    }
    // Phrases already in normal form are given back as they are; every other text is
    // collapsed as the pattern collapses it.
    const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // The Unicode option lets the pattern match the no-break space and the em space too, so
    // collapseSpaces has to treat these as spaces and not just the ASCII ones. Control characters
    // such as 0x1f are listed because they lie next to the space or outside the printable range,
    // where a quick check could misjudge them.
    for (const QString &text : {QString("step counter"), QString("a"), QString("a  b"), QString(" a"), QString("a "),
                                QString("a\tb"), QString("a\x1f b"), QString("a\x7f b"), QString("caf\u00e9 au lait"),
                                QString("a\u00a0b"), QString("a\u2003 b"), QString("~!@# $%^")}) {
        EXPECT_EQ(collapseSpaces(text), QString(text).replace(spaces, " ").trimmed()) << text.toStdString();
    }
    // A phrase needs some text, at most 100 characters and at most five words; 100 and 101
    // letters, and five and six words, test both sides of the limits.
    EXPECT_FALSE(isUsablePhrase(""));
    EXPECT_FALSE(isUsablePhrase(QString(101, 'a')));
    EXPECT_TRUE(isUsablePhrase(QString(100, 'a')));
    EXPECT_FALSE(isUsablePhrase("a b c d e f"));
    EXPECT_TRUE(isUsablePhrase("a b c d e"));
    EXPECT_TRUE(listOrEmpty(json(3)).empty());
    // The folders are in the opposite order to the dates, so comparing whole paths would give the
    // wrong answer. The names alone are used, as neither file has to exist.
    EXPECT_TRUE(compareFilesNewestFirst(QFileInfo("/b/backup 2024-05-02 00-00-00.json"),
                                        QFileInfo("/a/backup 2024-05-01 00-00-00.json")));
}

TEST(TextUtils, PathsMustBeFullAfterTheHomeIsExpanded)
{
    // HOME is replaced so that the expanded paths are known, and put back at the end for the tests
    // that follow.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/tester");
    EXPECT_EQ(absolutePathArg("~"), "/home/tester");
    // The home is expanded first and the path tidied after: "a/.." cancels out and the double
    // slash becomes one.
    EXPECT_EQ(absolutePathArg("~/a/../b//c"), "/home/tester/b/c");
    EXPECT_EQ(absolutePathArg("/etc/./x"), "/etc/x");
    try {
        absolutePathArg("notes/x.txt");
        // Reached when nothing was thrown; without it a relative path that was accepted would pass
        // the test unnoticed.
        FAIL();
    } catch (const OperationError &error) {
        EXPECT_EQ(error.kind(), EActionFailure::invalid);
        EXPECT_EQ(error.message(), "Not a full path: notes/x.txt.");
        EXPECT_EQ(error.hint(), QStringLiteral("Give the full path: /home/tester/\u2026 or ~/\u2026"));
    }
    // Another user's home is not looked up, so "~user/x" stays a path that is not full and is
    // refused.
    EXPECT_THROW(absolutePathArg("~user/x"), OperationError);
    qputenv("HOME", home);
}

TEST(Clock, ManualClockMovesOnlyWhenTold)
{
    auto clock = std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(100));
    auto previous = setAppClock(clock);
    EXPECT_EQ(appClock().now(), QDateTime::fromSecsSinceEpoch(100));
    // The step is in milliseconds: 100 seconds plus 1500 ms gives 101,500 ms.
    clock->advance(1500);
    EXPECT_EQ(appClock().now(), QDateTime::fromMSecsSinceEpoch(101'500));
    // A null clock brings back the real time, which is far past the 101.5 seconds the manual clock
    // stood at.
    setAppClock(nullptr);
    EXPECT_GT(appClock().now(), QDateTime::fromSecsSinceEpoch(1'700'000'000));
    setAppClock(previous);
}
