/*
 * Pins down the text protocol of the channel: how messages become JSON lines and are read back,
 * how the first line is gathered from arbitrary chunks, and how the secret is made and checked.
 * Message tests pass plain values through the writer and reader and need no socket or server. The
 * two line readers hold state between feeds, so their tests build a new reader for each case and
 * look at the state after the bytes are in. Comparisons are mostly against exact text, so a change
 * in member order, spacing or wording fails here.
 */
#include "app/ai/server/channel_messages.h"
#include "app/ai/server/secret_line.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

using namespace quorvel;

namespace {

std::string lineOf(const ChannelMessage &message)
{
    return channelMessageLine(message).toStdString();
}

// Turns the outcome of a read into one comparable text. A line that is read without an error gives
// "(read)", which matches no expected failure, so a wrongly accepted line shows up in the test
// output instead of passing silently.
QString failureOf(QByteArrayView line)
{
    try {
        readChannelMessage(line);
    } catch (const ChannelFormatError &error) {
        return error.description();
    }
    return QStringLiteral("(read)");
}

} // namespace

// Each message written, byte for byte, and read back as the same value.
TEST(ChannelMessages, EveryMessageIsWrittenInItsOrderAndReadBack)
{
    SessionMessage console{2, EChannelSessionKind::console, "1.4.0", {"apps", "--json"}, {true, false, true}};
    SessionMessage mcp{2, EChannelSessionKind::mcp, "1.4.0", {}, {}};
    // Members whose value is absent must be missing from the text, not written as null: the mcp
    // row has no "argv" or "terminal", and the first error row has no "retryAfter" or "choices".
    const std::vector<std::pair<ChannelMessage, std::string>> rows = {
        {console,
         R"({"type":"session","version":2,"kind":"console","appVersion":"1.4.0","argv":["apps","--json"],)"
         R"("terminal":{"input":true,"output":false,"errors":true}})"},
        {mcp, R"({"type":"session","version":2,"kind":"mcp","appVersion":"1.4.0"})"},
        {HelloMessage{2, "Quorvel"}, R"({"type":"hello","version":2,"by":"Quorvel"})"},
        {ErrorMessage{OperationError(EActionFailure::versionMismatch, "Old", QString("Start anew."))},
         R"({"type":"error","error":{"kind":"version_mismatch","message":"Old","hint":"Start anew."}})"},
        {ErrorMessage{OperationError(EActionFailure::notFound, "No app", std::nullopt,
                                     QDateTime(QDate(2026, 5, 1), QTime(9, 30), QTimeZone::utc()),
                                     {nlohmann::ordered_json{{"id", "a1"}}})},
         R"({"type":"error","error":{"kind":"not_found","message":"No app","retryAfter":"2026-05-01T09:30:00.000Z",)"
         R"("choices":[{"id":"a1"}]}})"},
        {OutputMessage{true, "bad\n"}, R"({"type":"output","stream":"err","text":"bad\n"})"},
        {OutputMessage{false, "Привет"}, R"({"type":"output","stream":"out","text":"Привет"})"},
        {AskMessage{}, R"({"type":"ask"})"},
        {LineMessage{QString("yes")}, R"({"type":"line","text":"yes"})"},
        {LineMessage{}, R"({"type":"line"})"},
        {InterruptMessage{}, R"({"type":"interrupt"})"},
        {ExitMessage{1}, R"({"type":"exit","code":1})"},
    };
    for (const auto &[message, expected] : rows) {
        // The writer ends its line with a newline, but the reader below is given the text without
        // one: splitting the stream into lines happens before a message is read.
        EXPECT_EQ(lineOf(message), expected + "\n");
        const ChannelMessage back = readChannelMessage(QByteArray::fromStdString(expected));
        EXPECT_TRUE(back == message) << expected;
    }
}

TEST(ChannelMessages, ReadingTakesWhatEachMessageAllows)
{
    // argv elements that are not texts become their text form; no "terminal": all false.
    auto session = std::get<SessionMessage>(
        readChannelMessage(R"({"type":"session","version":2,"kind":"console","appVersion":"1","argv":[1,"a",null]})"));
    EXPECT_EQ(session.argv, QStringList({"1", "a", "null"}));
    EXPECT_EQ(session.terminal, TerminalFlags{});
    // Flags are true only for the JSON value true.
    session = std::get<SessionMessage>(readChannelMessage(
        R"({"type":"session","version":2,"kind":"console","appVersion":"1","terminal":{"input":1,"output":true,"errors":"true"}})"));
    EXPECT_EQ(session.terminal, (TerminalFlags{false, true, false}));
    // A session of another version is still a session: the start refuses it.
    EXPECT_EQ(std::get<SessionMessage>(
                  readChannelMessage(R"({"type":"session","version":1,"kind":"mcp","appVersion":"1","x":[]})"))
                  .version,
              1);
    // "err" only in lower case is the error stream.
    EXPECT_FALSE(
        std::get<OutputMessage>(readChannelMessage(R"({"type":"output","stream":"ERR","text":"a"})")).toErrors);
    // A missing "stream" counts as ordinary output, the same as an unknown one.
    EXPECT_FALSE(std::get<OutputMessage>(readChannelMessage(R"({"type":"output","text":"a"})")).toErrors);
    // A null text equals no text at all, while a text of another type, such as 5, is refused in
    // the table of the next test.
    EXPECT_FALSE(std::get<LineMessage>(readChannelMessage(R"({"type":"line","text":null})")).text);

    // Errors: both spellings of a kind, an unknown one as failed, a bad date as none.
    const auto errorOf = [](const char *line) { return std::get<ErrorMessage>(readChannelMessage(line)).error; };
    EXPECT_EQ(errorOf(R"({"type":"error","error":{"kind":"badKey","message":"m"}})").kind(), EActionFailure::badKey);
    EXPECT_EQ(errorOf(R"({"type":"error","error":{"kind":"bad_key","message":"m"}})").kind(), EActionFailure::badKey);
    EXPECT_EQ(errorOf(R"({"type":"error","error":{"kind":"versionMismatch","message":"m"}})").kind(),
              EActionFailure::versionMismatch);
    // An error is read leniently, so that a failure still reaches the user when its details are
    // odd. The number 5 becomes the message "5", the null hint and the unreadable date become
    // none, and of the two choices only the object stays.
    const OperationError odd = errorOf(
        R"({"type":"error","error":{"kind":"weird","message":5,"hint":null,"retryAfter":"soon","choices":[1,{"a":1}]}})");
    EXPECT_EQ(odd.kind(), EActionFailure::failed);
    EXPECT_EQ(odd.message(), "5");
    EXPECT_FALSE(odd.hint());
    EXPECT_FALSE(odd.retryAfter());
    ASSERT_EQ(odd.choices().size(), 1u);
    // An error that is no object becomes its own JSON text as the message; a missing one reads as
    // null, hence "null" below.
    const OperationError notObject = errorOf(R"({"type":"error","error":[1,2]})");
    EXPECT_EQ(notObject.kind(), EActionFailure::failed);
    EXPECT_EQ(notObject.message(), "[1,2]");
    EXPECT_EQ(errorOf(R"({"type":"error"})").message(), "null");
}

TEST(ChannelMessages, LinesThatAreNoMessageAreFormatFailures)
{
    // Versions must be JSON integers: 2.0 and 2e0 equal 2 in value but are refused, as is the text
    // "2". The last exit code is 2^64 - 1, too large even for a signed 64-bit integer, and must
    // fail rather than wrap to -1.
    const char *notMessages[] = {
        R"([1])",
        R"({"version":2})",
        R"({"type":"shout"})",
        R"({"type":7})",
        R"({"type":"session","version":"2","kind":"mcp","appVersion":"1"})",
        R"({"type":"session","version":2.0,"kind":"mcp","appVersion":"1"})",
        R"({"type":"session","version":2e0,"kind":"mcp","appVersion":"1"})",
        R"({"type":"session","version":2,"kind":"shell","appVersion":"1"})",
        R"({"type":"session","version":2,"kind":"mcp"})",
        R"({"type":"hello","version":2})",
        R"({"type":"output","stream":"out"})",
        R"({"type":"line","text":5})",
        R"({"type":"exit","code":"1"})",
        R"({"type":"exit","code":18446744073709551615})",
    };
    for (const char *line : notMessages)
        EXPECT_EQ(failureOf(line), QStringLiteral("Not a message of the channel: ") + QString::fromUtf8(line)) << line;
    // Not JSON: the JSON reader's own words.
    EXPECT_TRUE(failureOf("{nope").contains("parse error")) << failureOf("{nope").toStdString();
    // The byte 0xff occurs nowhere in valid UTF-8, so the JSON parser refuses it inside a string
    // too.
    EXPECT_TRUE(failureOf("\"\xff\"").contains("parse error"));
}

TEST(ChannelFirstLine, IsReadAcrossChunksUpToItsLimit)
{
    // Only the first newline ends the line. The carriage return before it is dropped, and
    // everything after it is kept unsplit in rest(), because those bytes belong to the next
    // reader.
    FirstLineReader split;
    EXPECT_EQ(split.feed("{\"type\""), FirstLineReader::State::waiting);
    EXPECT_EQ(split.feed(":\"ask\"}\r\nnext\nmore"), FirstLineReader::State::done);
    EXPECT_EQ(split.line(), R"({"type":"ask"})");
    EXPECT_EQ(split.rest(), "next\nmore");

    // The limit counts the line without its newline: exactly firstLineLimit bytes followed by a
    // newline pass.
    QByteArray longest(firstLineLimit, 'x');
    FirstLineReader atLimit;
    EXPECT_EQ(atLimit.feed(longest.first(1000)), FirstLineReader::State::waiting);
    EXPECT_EQ(atLimit.feed(longest.sliced(1000) + "\n"), FirstLineReader::State::done);
    EXPECT_EQ(atLimit.line().size(), firstLineLimit);

    FirstLineReader over;
    // At the limit the newline may still come, so the reader waits; one more byte fails at once,
    // without a newline, which bounds what a peer can make it hold.
    EXPECT_EQ(over.feed(longest), FirstLineReader::State::waiting);
    EXPECT_EQ(over.feed("y"), FirstLineReader::State::failed);
    EXPECT_EQ(over.failure(), "The first line is too long.");

    FirstLineReader badUtf8;
    // 0xc3 opens a two-byte character, but a quote follows instead of a continuation byte.
    EXPECT_EQ(badUtf8.feed("{\"a\":\"\xc3\"}\n"), FirstLineReader::State::failed);
    EXPECT_EQ(badUtf8.failure(), "The first line is not valid UTF-8.");
}

TEST(ChannelSecret, IsSixtyFourLowercaseDigitsNewEachTime)
{
    QSet<QByteArray> seen;
    for (int i = 0; i < 20; ++i) {
        const QByteArray secret = makeChannelSecret();
        ASSERT_EQ(secret.size(), 64);
        for (const char c : secret)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << secret.toStdString();
        seen.insert(secret);
    }
    // The set drops duplicates, so 20 entries mean that no secret came twice.
    EXPECT_EQ(seen.size(), 20);
}

TEST(ChannelSecret, ComparesEveryByteWhateverTheLengths)
{
    const QByteArray secret = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    // Writing through operator[] detaches the copy from the shared data, so the original secret
    // stays unchanged.
    QByteArray firstDiffers = secret;
    firstDiffers[0] = '1';
    QByteArray lastDiffers = secret;
    lastDiffers[63] = '0';
    // Prefixes and extensions must differ too. The last row adds a zero byte, which a comparison
    // that stops at the end of a C string would miss.
    const std::vector<std::pair<QByteArray, bool>> rows = {
        {secret, true},        {firstDiffers, false}, {lastDiffers, false},      {secret.left(63), false},
        {secret + "0", false}, {QByteArray(), false}, {secret.toUpper(), false}, {secret + QByteArray(1, '\0'), false},
    };
    for (const auto &[given, equal] : rows)
        EXPECT_EQ(secretsEqual(given, secret), equal) << given.toStdString();
    EXPECT_TRUE(secretsEqual("", ""));
}

TEST(ChannelSecret, TheFirstLineIsCheckedWithinItsLimit)
{
    const QByteArray secret = makeChannelSecret();
    struct Row
    {
        QByteArray sent;
        SecretLineCheck::State state;
        QByteArray rest;
    };
    // Blanks around the secret are trimmed, yet the hex digits must match in case. Without a
    // newline, 256 bytes still wait and the 257th rejects. A rejected line leaves rest() empty.
    const std::vector<Row> rows = {
        {secret + "\r\n{\"a\":1}\n", SecretLineCheck::State::admitted, "{\"a\":1}\n"},
        {"  " + secret + " \t\n", SecretLineCheck::State::admitted, ""},
        {secret.toUpper() + "\n", SecretLineCheck::State::rejected, ""},
        {secret.left(63) + "\n", SecretLineCheck::State::rejected, ""},
        {secret + "0\n", SecretLineCheck::State::rejected, ""},
        {secret + "\xff\n", SecretLineCheck::State::rejected, ""},
        {"\n", SecretLineCheck::State::rejected, ""},
        {QByteArray(256, 'a'), SecretLineCheck::State::waiting, ""},
        {QByteArray(257, 'a'), SecretLineCheck::State::rejected, ""},
    };
    for (const Row &row : rows) {
        SecretLineCheck whole(secret);
        EXPECT_EQ(whole.feed(row.sent), row.state) << row.sent.toStdString();
        EXPECT_EQ(whole.rest(), row.rest);
        // Byte by byte, the same outcome.
        SecretLineCheck single(secret);
        // Feeding goes on after the outcome is settled: in the first row eight more bytes, with a
        // second newline, follow the admitted line and must not change the state.
        for (const char c : row.sent)
            single.feed(QByteArrayView(&c, 1));
        EXPECT_EQ(single.state(), row.state) << row.sent.toStdString();
    }
}
