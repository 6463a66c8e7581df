// Every round's request body, as the service receives it, byte for byte against its
// golden, for each mode and set of tracked apps; and the answer schemas compiled by Ajv.
#include "app/ai/chat/chat_round_request.h"
#include "tests/app/ai/chat/answer_world.h"
#include "tests/app/keywords/meanings/schema_peers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TrackedApp appOf(const char *id, EStore store, QStringList markets)
{
    TrackedApp app;
    app.id = QString::fromUtf8(id);
    app.store = store;
    app.name = QStringLiteral("Fitness Pro");
    app.developer = QStringLiteral("Sweat Labs");
    app.markets = std::move(markets);
    return app;
}

struct AppSet
{
    const char *name;
    std::vector<TrackedApp> apps;
};

std::vector<AppSet> appSets()
{
    return {
        {"no-apps", {}},
        {"google-play", {appOf("g", EStore::googlePlay, {QStringLiteral("gp-us")})}},
        {"app-store-one-language", {appOf("a", EStore::appStore, {QStringLiteral("gb")})}},
        {"app-store-multi-language",
         {appOf("a", EStore::appStore, {QStringLiteral("us"), QStringLiteral("de"), QStringLiteral("at")})}},
        {"three-stores",
         {appOf("r", EStore::ruStore, {QStringLiteral("rs-ru")}), appOf("g", EStore::googlePlay, {"gp-de"}),
          appOf("a", EStore::appStore, {QStringLiteral("gb"), QStringLiteral("ch")})}},
    };
}

QString modeName(const ChatMode &mode)
{
    return QStringLiteral("%1-%2").arg(mode.expert ? "expert" : "plain", mode.tools ? "tools" : "talk");
}

// The bodies of the rounds, each after a line naming it.
QByteArray bodiesOf(const AiStandIn &ai)
{
    QByteArray text;
    int round = 0;
    for (const AiStandIn::Request &request : ai.requests())
        text += "--- round " + QByteArray::number(++round) + '\n' + request.body + '\n';
    return text;
}

// Compares with the golden; QUORVEL_WRITE_GOLDENS=1 writes it instead, for review.
void expectGolden(const QString &name, const QByteArray &text)
{
    const QString path = fixturePath(QStringLiteral("chat/requests/") + name + QStringLiteral(".txt"));
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDENS")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(in.readAll().toStdString(), text.toStdString()) << name.toStdString();
}

} // namespace

// One round each: the reads' rounds have their own golden below. The tracked apps change
// the instructions only with the store rules on; without them one set stands for all.
TEST(ChatRequestGoldens, EveryModeAndSetOfAppsAsksWithItsGoldenBodies)
{
    for (const ChatMode mode :
         {ChatMode{false, false}, ChatMode{true, false}, ChatMode{false, true}, ChatMode{true, true}}) {
        for (const AppSet &set : appSets()) {
            if (!mode.expert && QByteArray(set.name) != "three-stores")
                continue;
            AnswerWorld w;
            w.apps = set.apps;
            w.rounds({modelSays(answerWith(Json::array(), "Fine."))});
            w.answer(mode);
            EXPECT_EQ(w.messages().back().content, QStringLiteral("Fine.")) << set.name;
            expectGolden(modeName(mode) + QLatin1Char('-') + QString::fromUtf8(set.name), bodiesOf(w.ai));
        }
    }
}

// Reads that gave and failed, proposals handed back with their problems, and the
// answer after them.
TEST(ChatRequestGoldens, ReadsAndProblemsStandInTheNextRounds)
{
    AnswerWorld w;
    w.apps = {appOf("a", EStore::appStore, {QStringLiteral("us")})};
    const Json wrong = Json::array({{{"action", "keywords_star"}, {"arguments", "{}"}, {"why", "Star it."}}});
    w.rounds({modelSays(answerWith(Json::array(
                  {readOf("apps_list"), readOf("no_such_read"), {{"action", "keywords_list"}, {"arguments", "x"}}}))),
              modelSays(answerWith(Json::array(), "Star it?", wrong)),
              modelSays(answerWith(Json::array(), "Left it out."))});
    w.answer(ChatMode{false, true});
    EXPECT_EQ(w.messages().back().content, QStringLiteral("Left it out."));
    expectGolden(QStringLiteral("reads-and-problems"), bodiesOf(w.ai));
}

TEST(ChatRequestGoldens, TheAnswerSchemasCompileUnderAjvStrict)
{
    const struct
    {
        ChatMode mode;
        std::vector<nlohmann::json> samples;
        std::vector<bool> verdicts;
    } cases[] = {
        {ChatMode{true, false},
         {{{"reply", "Hi."}}, {{"reply", "Hi."}, {"reads", nlohmann::json::array()}}, {{"reply", 1}}},
         {true, false, false}},
        {ChatMode{false, true},
         {{{"reads", {{{"action", "apps_list"}, {"arguments", "{}"}}}},
           {"reply", ""},
           {"proposals", nlohmann::json::array()}},
          {{"reads", nlohmann::json::array()},
           {"reply", "Star it."},
           {"proposals", {{{"action", "keywords_star"}, {"arguments", "{\"app\": \"a\"}"}, {"why", "w"}}}}},
          {{"reads", {{{"action", "keywords_star"}, {"arguments", "{}"}}}},
           {"reply", ""},
           {"proposals", nlohmann::json::array()}},
          {{"reads", {{{"action", "apps_list"}, {"arguments", nlohmann::json::object()}}}},
           {"reply", ""},
           {"proposals", nlohmann::json::array()}},
          {{"reads", nlohmann::json::array()},
           {"reply", ""},
           {"proposals", {{{"action", "backup_restore"}, {"arguments", "{}"}, {"why", "w"}}}}},
          {{"reply", "no lists"}}},
         {true, true, false, false, false, false}},
    };
    for (const auto &c : cases) {
        const SchemaVerdicts verdicts = ajvVerdicts(chatAnswerSchema(c.mode), c.samples);
        ASSERT_TRUE(verdicts.compiled) << modeName(c.mode).toStdString() << ": " << verdicts.error;
        EXPECT_EQ(verdicts.verdicts, c.verdicts) << modeName(c.mode).toStdString();
    }
    // The two switches off give the schema of the reply alone, as the rules switch does.
    EXPECT_EQ(chatAnswerSchema(ChatMode{false, false}), chatAnswerSchema(ChatMode{true, false}));
    EXPECT_EQ(chatAnswerSchema(ChatMode{false, true}), chatAnswerSchema(ChatMode{true, true}));
}
