/*
 * Checks the JSON line that describes a task, and TaskWait, which follows chosen tasks through
 * successive lists until they have ended. The JSON is run through jq and Python, so that key order
 * and the time format are judged by other parsers than the library that wrote them. Tasks come
 * from taskOf with the fields a case needs set on top; fields left unset show which keys are then
 * missing. TaskWait is fed its lists by hand, so the order of its calls is fixed.
 */
#include "app/core/tasks/task_json.h"

#include "tests/support/test_support.h"

#include <QProcess>
#include <QTimeZone>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TaskRecord taskOf(const QString &id, ETaskKind kind, ETaskState state)
{
    TaskRecord task;
    task.id = id;
    task.kind = kind;
    task.state = state;
    task.appId = QStringLiteral("a1");
    // The markup characters must come out as they are, since the expected line in the test holds
    // the name unescaped.
    task.app = QStringLiteral("Tally <b>&</b>");
    return task;
}

// Runs a program over the text given on its standard input; its output lines.
QStringList run(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(TaskJson, KeysInTheirOrderPerStateAndKind)
{
    struct Case
    {
        TaskRecord task;
        const char *keys;
    };
    std::vector<Case> cases;

    auto queued = taskOf("q", ETaskKind::scan, ETaskState::queued);
    cases.push_back({queued, R"(["id","kind","app","appId","state","text"])"});

    // A running task shows its progress but no count. Its markets are written because they are
    // set; the failed charts task below sets none and has no "markets" key.
    auto running = taskOf("r", ETaskKind::charts, ETaskState::running);
    running.markets = {"us", "gp-de"};
    running.done = 2;
    running.total = 7;
    running.origin = EActionOrigin::chat;
    cases.push_back({running, R"(["id","kind","app","appId","markets","state","done","total","text","origin"])"});

    auto done = taskOf("d", ETaskKind::findKeywords, ETaskState::done);
    done.markets = {"us"};
    done.count = 5;
    done.aiTrouble = QStringLiteral("no key");
    cases.push_back({done, R"(["id","kind","app","appId","markets","state","text","count","aiTrouble"])"});

    auto failed = taskOf("f", ETaskKind::charts, ETaskState::failed);
    failed.total = 3;
    failed.done = 1;
    failed.issues = 2;
    failed.issue = QStringLiteral("slow");
    failed.error = QStringLiteral("refused");
    failed.refused = true;
    // 12:30 at an offset of one hour is written as 11:30 in UTC, with the milliseconds kept.
    failed.retryAfter = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 0, 250), QTimeZone(3600));
    failed.moduleTrouble = QStringLiteral("module");
    failed.origin = EActionOrigin::agent;
    cases.push_back({failed,
                     R"(["id","kind","app","appId","state","done","total","text","retryAfter","count",)"
                     R"("issues","issue","error","refused","moduleTrouble","origin"])"});

    // No count is set here, yet the ended task still has its "count" key.
    auto shaped = taskOf("s", ETaskKind::shapeIdea, ETaskState::done);
    shaped.ideaName = QStringLiteral("Habit");
    shaped.ideaCategory = QStringLiteral("Health");
    cases.push_back({shaped, R"(["id","kind","app","appId","state","text","count","ideaName","ideaCategory"])"});

    auto stopped = taskOf("x", ETaskKind::meanings, ETaskState::stopped);
    // The error of a stopped task is still written, whatever its text says.
    stopped.error = QStringLiteral("ignored");
    cases.push_back({stopped, R"(["id","kind","app","appId","state","text","count","error"])"});

    QByteArray lines;
    QStringList expected;
    for (const auto &c : cases) {
        lines += QByteArray::fromStdString(taskToJson(c.task).dump()) + '\n';
        expected << QString::fromLatin1(c.keys);
    }
    // keys_unsorted keeps the order of the input, where plain keys would sort it; -c puts each
    // array on one line, so line n belongs to case n.
    EXPECT_EQ(run("jq", {"-c", "keys_unsorted"}, lines), expected);

    // A whole line, as the tools hand it on.
    EXPECT_EQ(QString::fromStdString(taskToJson(failed).dump()),
              QStringLiteral(R"({"id":"f","kind":"charts","app":"Tally <b>&</b>","appId":"a1","state":"failed",)"
                             R"("done":1,"total":3,"text":"Charts \u2014 refused. The reading of the charts has )"
                             R"(stopped: try again later.","retryAfter":"2026-03-01T11:30:00.250Z","count":0,)"
                             R"("issues":2,"issue":"slow","error":"refused","refused":true,"moduleTrouble":"module",)"
                             R"("origin":"agent"})")
                  .replace(QStringLiteral("\\u2014"), QStringLiteral("\u2014")));

    // "retryAfter" reads back as the same moment.
    const auto read = run("python3",
                          {"-c",
                           "import sys, json, datetime\n"
                           "for line in sys.stdin:\n"
                           "    v = json.loads(line).get('retryAfter')\n"
                           "    if v: print(datetime.datetime.fromisoformat(v).timestamp())"},
                          lines);
    // Only the failed task has "retryAfter", so one line comes back. Its .250 s fits two decimals,
    // which matches the form Python prints: 1772364600.25.
    EXPECT_EQ(read, QStringList{QString::number(failed.retryAfter->toMSecsSinceEpoch() / 1000.0, 'f', 2)});
}

TEST(TaskJson, AWaitCompletesOnce)
{
    int completions = 0;
    QStringList reported;
    TaskWait wait(
        {"a", "b"}, [&](const TaskRecord &t) { reported << t.id; }, [&] { ++completions; });
    auto a = taskOf("a", ETaskKind::scan, ETaskState::running);
    auto b = taskOf("b", ETaskKind::scan, ETaskState::queued);
    auto other = taskOf("o", ETaskKind::scan, ETaskState::running);
    // One task is reported: b comes before a in this list, so b is reported even though it is
    // queued and a is running.
    wait.onTaskList({other, b, a});
    EXPECT_EQ(reported, QStringList{"b"});
    EXPECT_EQ(wait.tasksOfIds({other, b, a}).size(), 2);
    // Once b has ended, the report moves on to a, while completion waits for both.
    b.state = ETaskState::done;
    wait.onTaskList({other, b, a});
    EXPECT_EQ(reported, (QStringList{"b", "a"}));
    EXPECT_EQ(completions, 0);
    a.state = ETaskState::stopped;
    wait.onTaskList({other, b, a});
    // The wait has completed with the list before, so neither the end of the stream nor a further
    // list may complete it again.
    wait.onStreamEnd();
    wait.onTaskList({a});
    EXPECT_EQ(completions, 1);

    // Ids none of which is in the queue: the first list completes it.
    int none = 0;
    TaskWait lost({"gone"}, {}, [&] { ++none; });
    lost.onTaskList({other});
    EXPECT_EQ(none, 1);
    lost.onStreamEnd();
    EXPECT_EQ(none, 1);
}

} // namespace quorvel::test
