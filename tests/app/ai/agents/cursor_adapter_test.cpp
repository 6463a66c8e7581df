// The "cursor-agent" adapter, through its agent connection, against a python3 script playing the program.

#include "app/ai/agents/agent_client.h"
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_json_reply.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Checks the Cursor connection from the client that makeAgentClient returns down to a real child
// process, played by this small script. Environment variables tell the script what to print and
// how to exit, and it writes its arguments, folder listing and input to a record. One script and
// one client serve all cases, so each pass sets the variables first, waits for the outcome and
// only then reads the record.
const QByteArray fakeCursor = R"(#!/usr/bin/env python3
import json, os, sys
with open(os.environ["QV_FAKE_RECORD"], "w") as record:
    json.dump({"args": sys.argv[1:], "files": os.listdir("."), "input": sys.stdin.read()}, record)
sys.stdout.write(os.environ["QV_FAKE_OUTPUT"])
sys.exit(int(os.environ.get("QV_FAKE_CODE", "0")))
)";

} // namespace

TEST(CursorAdapter, AsksWithTheInstructionOnItsInputAndNoEffort)
{
    ManualClockScope clocks;
    QTemporaryDir fakes;
    const QString program = fakes.filePath("cursor-agent");
    QFile file(program);
    file.open(QIODevice::WriteOnly);
    file.write(fakeCursor);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The record lies outside the run's folder. The script opens it before listing its working
    // folder, so a record kept there would show up in the list that must be empty.
    qputenv("QV_FAKE_RECORD", fakes.filePath("record.json").toUtf8());

    AiConnection connection;
    connection.id = QStringLiteral("cur");
    connection.service = EAiService::cursor;
    connection.name = QStringLiteral("Cursor");
    connection.address = program;
    auto client = makeAgentClient(connection);
    AiRequest request;
    request.system = QStringLiteral("Be brief.");
    request.user = QStringLiteral("ping?");
    request.schema = AiJson::parse(R"({"type":"object"})");

    struct Case
    {
        const char *label;
        QByteArray output;
        int code;
        QString model;
        std::optional<AiJson> reply;
        QString message = {};
    };
    // The result is a string that holds JSON itself and has to be parsed a second time. Blanks
    // around the model are trimmed, and an empty model means that no "--model" is passed.
    const std::vector<Case> cases = {
        {"answer", R"({"type":"result","result":"{\"ok\":true}"})", 0, " gpt-5 ", AiJson{{"ok", true}}},
        {"signed out", R"({"is_error":true,"result":"Authentication required"})", 1, "", std::nullopt,
         "You are not signed in to Cursor. Run “" + program + " login” in a terminal, then repeat."},
        {"empty", R"({"result":""})", 0, "", std::nullopt, "Cursor returned an empty answer."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        qputenv("QV_FAKE_OUTPUT", c.output);
        qputenv("QV_FAKE_CODE", QByteArray::number(c.code));
        // High effort is asked for in each case although the expected arguments never mention it:
        // the setting is dropped quietly and is no error.
        auto outcome = startAi(client->answer(request, nullptr, EAiEffort::high, c.model));
        ASSERT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, false));
        if (c.reply) {
            ASSERT_TRUE(outcome->value) << outcome->error->message().toStdString();
            EXPECT_EQ(outcome->value->reply, *c.reply);
            EXPECT_EQ(outcome->value->usage, AiUsage{});
        } else {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->message(), c.message);
        }
        // Each run overwrites the record, so it must be read inside the loop, after the outcome is
        // done.
        QFile recorded(fakes.filePath("record.json"));
        recorded.open(QIODevice::ReadOnly);
        const QJsonObject seen = QJsonDocument::fromJson(recorded.readAll()).object();
        QStringList expected = {"-p", "--output-format", "json"};
        if (!c.model.trimmed().isEmpty())
            expected << "--model" << c.model.trimmed();
        EXPECT_EQ(seen["args"].toVariant().toStringList(), expected);
        EXPECT_TRUE(seen["files"].toArray().isEmpty());
        // The schema travels inside the input text, not as an argument or a file. The expected
        // text is built with the same helper, so the instruction's wording may change, but the
        // blank line and the question after it are fixed.
        EXPECT_EQ(seen["input"].toString(), withJsonSchemaInstruction(request) + "\n\nping?");
    }
}
