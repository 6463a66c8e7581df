/*
 * Starts module programs as real child processes and checks how a call ends: with a JSON answer, a
 * SourceError or a stop. Most tests build a run with behaviourRun, whose mode is handed to the
 * script as its last argument, and let outcome fold answer and failure into one string to compare.
 * The tests of the time limit and of stopping leave the call running in a RunningCall, move the
 * clock or fire the signal, and spin the event loop until it is done. The job count, the wait
 * clock and the environment belong to the whole process, so a test that changes the clock or
 * plants variables undoes that itself.
 */
#include "app/sources/calls/module_request.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/modules/manifest_file.h"
#include "app/sources/runtime/command_module.h"
#include "app/sources/runtime/launch_texts.h"
#include "platform/desktop/launch/child_job.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>

using namespace quorvel;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

CommandModuleRun behaviourRun(const QString &mode, QStringList *log = nullptr)
{
    CommandModuleRun run;
    run.moduleName = "Behaviour";
    // The script name is relative and is found through the run's folder; python3 is looked up in
    // the search folders.
    run.command = {"python3", "behave.py", mode};
    run.answerLimit = 10s;
    run.folder = test::fixtureModule("behaviours");
    run.searchFolders = launch::searchFolders(qEnvironmentVariable("PATH"));
    // Built from the search folders, so those have to be set first.
    run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
    // The same value is the apiKey in request(), which ties the run's list of secrets to something
    // the program really receives.
    run.secrets = {"s3cret-value"};
    // The callback keeps the bare pointer, so the list has to outlive the call. Without a list no
    // callback is set.
    if (log)
        run.log = [log](const QString &line) { log->append(line); };
    return run;
}

json request()
{
    // The JSON library reads a list of pairs that begin with a string as an object, so the last
    // argument becomes {"settings":{"apiKey":...,"plan":"free"}}.
    return buildModuleRequest(EModuleCall::listing, "us", json{{"appId", "1000"}},
                              json{{"settings", {{"apiKey", "s3cret-value"}, {"plan", "free"}}}});
}

// The answer, or "kind: message" of the failure.
QString outcome(CommandModuleRun run)
{
    try {
        // An error that the program reports inside its answer may come back here as JSON, while a
        // thrown SourceError goes through the branch below. SourceStopped is not caught, as no
        // stop signal is passed.
        return QString::fromStdString(test::awaitTask(callCommandModule(std::move(run), request())).dump());
    } catch (const SourceError &error) {
        return enumName(error.kind()) + ": " + error.message();
    }
}

TEST(CommandModule, AnswersAndFailures)
{
    struct Case
    {
        const char *mode;
        QString outcome;
    };
    // Answers are compared as text, which works because dump() writes no blanks and ordered_json
    // keeps the order of keys. A program that ends with a nonzero code is "failed", with its code
    // in the message, and output that cannot be read as JSON or exceeds the size limit is
    // "unreadable".
    const Case cases[] = {
        {"envelope", R"({"error":{"kind":"notFound","message":"no app 1000"}})"},
        {"limited", "limited: Behaviour: too many requests, the source turns them away"},
        {"exit3", "failed: Behaviour ended with code 3: second \u00b7 third \u00b7 fourth"},
        {"exit3-json", "failed: Behaviour ended with code 3: \u2014"},
        {"logs", R"({"hints":["a","b"]})"},
        {"not-json", "unreadable: Behaviour answered with something that is not JSON"},
        {"text-after", "unreadable: Behaviour answered with something that is not JSON"},
        {"bad-utf8", "unreadable: Behaviour answered with something that is not JSON"},
        {"deep", "unreadable: Behaviour answered with something that is not JSON"},
        {"big", "unreadable: Behaviour answered with more than 8 MB"},
        {"big-stderr", R"({"hints":[]})"},
        {"exit-unread", "unreadable: Behaviour answered with something that is not JSON"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(behaviourRun(c.mode)), c.outcome) << c.mode;
    // Checked after all modes, so a failed call also has to release its job.
    EXPECT_EQ(launch::ChildJob::liveJobCount(), 0);
}

TEST(CommandModule, ErrorLinesGoToTheModuleLogMasked)
{
    QStringList log;
    EXPECT_EQ(outcome(behaviourRun("logs", &log)), R"({"hints":["a","b"]})");
    // Error output arrives line by line with its leading blanks kept, and it does not disturb the
    // answer.
    EXPECT_EQ(log, (QStringList{"reading the store", "  done in 3 ms"}));
    log.clear();
    // Only the log matters in this run, so the outcome is dropped.
    outcome(behaviourRun("big-stderr", &log));
    // last() on an empty list is invalid, hence the assertion before it.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains("bytes of the error output were dropped")) << log.last().toStdString();
}

TEST(CommandModule, SecretsReachTheProgramOnlyInItsRequest)
{
    // Planted before the run is built, because the run's environment is taken from the process at
    // that moment. The names mix upper and lower case, so the filter may not depend on case.
    qputenv("STORE_API_KEY", "planted-key");
    qputenv("QUORVEL_CHANNEL_SECRET", "planted-channel");
    qputenv("MY_Password", "planted-password");
    qputenv("HARMLESS_SETTING", "kept");
    CommandModuleRun run = behaviourRun("dump");
    run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
    const json dumped = test::awaitTask(callCommandModule(run, request()));
    for (const char *name : {"STORE_API_KEY", "QUORVEL_CHANNEL_SECRET", "MY_Password"})
        qunsetenv(name);
    // The command has three words, and the two after python3 come back, so nothing was appended to
    // it.
    EXPECT_EQ(dumped["args"].size(), 2u);
    // The request is left out on purpose: it is the one place where the settings may appear. The
    // plain value "free" is searched for too, so settings that are not secret stay out of the
    // arguments and the environment as well.
    const std::string everythingButRequest = dumped["args"].dump() + dumped["env"].dump();
    for (const char *planted : {"planted-key", "planted-channel", "planted-password", "s3cret-value", "free"})
        EXPECT_EQ(everythingButRequest.find(planted), std::string::npos) << planted;
    EXPECT_EQ(dumped["env"]["HARMLESS_SETTING"], "kept");
    // An interpreter shim may put its own folders in front.
    const std::string path = dumped["env"]["PATH"];
    EXPECT_TRUE(QString::fromStdString(path).endsWith(run.searchFolders.join(':'))) << path;
    // The program gets the real key, not a masked one.
    EXPECT_EQ(dumped["request"]["settings"]["apiKey"], "s3cret-value");
    qunsetenv("HARMLESS_SETTING");
}

TEST(CommandModule, LaunchFailuresSayWhatToFix)
{
    QTemporaryDir folder;
    // Created empty and without permission to run, so it exists but cannot be started.
    QFile plain(folder.filePath("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case
    {
        QStringList command;
        QString outcome;
    };
    // A bare name is looked up in the search folders, while "./plain.txt" is resolved against the
    // run's folder, which is why its message carries the full path. No setup.cmd is ever created:
    // the ending of the name alone decides that message. The last case makes a single argument of
    // maxArgumentBytes letters.
    const Case cases[] = {
        {{"no-such-program-xyz"},
         "unusable: The module Behaviour does not start: this computer has no no-such-program-xyz"},
        {{"./plain.txt"},
         "unusable: The module Behaviour does not start: Linux cannot run the file " +
             QDir::cleanPath(folder.filePath("plain.txt")) +
             ": it is neither a program with the permission to run (chmod +x) nor a script that starts with "
             "\u201c#!\u201d"},
        {{"setup.cmd"},
         "unusable: The module Behaviour does not start: setup.cmd is a command file for Windows (.cmd, .bat, "
         ".ps1): on Linux Quorvel runs programs and scripts that start with \u201c#!\u201d"},
        {{"/bin/echo", QString(launch::maxArgumentBytes, 'a')},
         "unusable: The module Behaviour does not start: the command of the module is longer than Linux lets a "
         "program take (" +
             QString::number(launch::systemArgumentLimit()) + " bytes)"},
    };
    for (const Case &c : cases) {
        CommandModuleRun run = behaviourRun("x");
        // Command and folder are replaced, so of behaviourRun only the name, limit, environment
        // and secrets remain in use.
        run.command = c.command;
        run.folder = folder.path();
        EXPECT_EQ(outcome(run), c.outcome) << c.command.value(0).toStdString();
    }
}

// A call left running while the test moves the manual clock or stops it.
struct RunningCall
{
    std::optional<json> answer;
    std::optional<QString> failure;
    bool stopped = false;
    // One of the three is set when the call ends in a way runCall knows. Another exception would
    // leave this false, and the waiting test would run into its time limit.
    bool done() const { return answer || failure || stopped; }
};

// The run and the signal are taken by value and live in the coroutine; call is a reference and
// must stay alive until done() is true.
QCoro::Task<void> runCall(CommandModuleRun run, StopSignalPtr stop, RunningCall &call)
{
    try {
        call.answer = co_await callCommandModule(std::move(run), request(), stop);
    } catch (const SourceError &error) {
        call.failure = error.message();
    } catch (const SourceStopped &) {
        call.stopped = true;
    }
}

qint64 grandchildIn(const QStringList &log)
{
    for (const QString &line : log)
        if (line.startsWith("grandchild "))
            return line.mid(11).toLongLong();
    // No process the program starts has the id 0, so it can mean that the line has not come yet.
    return 0;
}

TEST(CommandModule, HangEndsAtTheAnswerLimitWithNothingLeft)
{
    // Installed before the call starts, so that the answer limit is measured on this clock.
    auto clock = std::make_shared<ManualWaitClock>(5'000'000);
    auto previous = setWaitClock(clock);
    QStringList log;
    RunningCall call;
    // The task is not awaited: a QCoro task runs at once up to its first suspension and goes on
    // from the event loop after its handle is dropped.
    runCall(behaviourRun("hang", &log), nullptr, call);
    // This wait uses real time, unlike the answer limit: the interpreter needs a moment to start
    // and report its own child.
    ASSERT_TRUE(test::spinUntil([&] { return grandchildIn(log) > 0; }, 10s));
    const qint64 grandchild = grandchildIn(log);
    EXPECT_EQ(launch::ChildJob::liveJobCount(), 1);
    // One microsecond short of the 10 s limit. The call must still be open after events are
    // handled, and the single microsecond added next brings the clock to exactly 10,000,000 and
    // ends it.
    clock->advance(9'999'999us);
    QCoreApplication::processEvents();
    EXPECT_FALSE(call.done());
    clock->advance(1us);
    ASSERT_TRUE(test::spinUntil([&] { return call.done(); }, 10s));
    EXPECT_EQ(call.failure, "Behaviour did not answer in 10 s");
    EXPECT_TRUE(test::spinUntil(
        [&] {
            return !QFile::exists(QString("/proc/%1/cmdline").arg(grandchild)) ||
                QFile(QString("/proc/%1/cmdline").arg(grandchild)).size() == 0;
        },
        5s));
    EXPECT_EQ(launch::ChildJob::liveJobCount(), 0);
    setWaitClock(previous);
}

TEST(CommandModule, StopKillsTheProgram)
{
    for (const char *mode : {"hang", "close-and-run"}) {
        QStringList log;
        RunningCall call;
        auto stop = StopSignal::create();
        runCall(behaviourRun(mode, &log), stop, call);
        // Waits until the program really runs, so the signal stops a live process and not a launch
        // still under way.
        ASSERT_TRUE(test::spinUntil([&] { return launch::ChildJob::liveJobCount() == 1; }, 10s)) << mode;
        stop->fire();
        ASSERT_TRUE(test::spinUntil([&] { return call.done(); }, 10s)) << mode;
        // A stop ends in SourceStopped and not in a failure, so callers can tell it from an error
        // of the module.
        EXPECT_TRUE(call.stopped) << mode;
        // Read without another wait: the job has to be gone by the time the call reports its end.
        EXPECT_EQ(launch::ChildJob::liveJobCount(), 0) << mode;
    }
}

TEST(CommandModule, StoreModulesOfBothLanguagesGiveTheSameAnswers)
{
    test::FakeStore store;
    ASSERT_TRUE(store.isRunning());
    for (const char *operation : {"results", "cards", "hints", "listing", "findApps"}) {
        // Python writes 4.0 where Node writes 4, and Node orders keys that
        // look like numbers: compared as JSON values, keys unordered.
        std::vector<json> answers;
        for (const char *module : {"python-store", "node-store"}) {
            // std::get throws when the manifest could not be read, so a broken fixture fails here
            // and not later in the launch.
            auto manifest = std::get<ModuleManifest>(readManifestFile(test::fixtureModule(module)));
            CommandModuleRun run;
            run.moduleName = manifest.name;
            run.command = manifest.run.command;
            run.answerLimit = manifest.answerLimit;
            run.folder = test::fixtureModule(module);
            run.searchFolders = launch::searchFolders(qEnvironmentVariable("PATH"));
            run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
            // One object serves all five operations and holds the arguments of each, so a module
            // has to ignore those its operation does not use.
            const json arguments{{"phrase", "chess"},
                                 {"ids", {"1000", "1003", "1011"}},
                                 {"term", "chess"},
                                 {"appId", "1003"},
                                 {"limit", 3}};
            const json asked = buildModuleRequest(enumFromName<EModuleCall>(operation), "gp-de", arguments,
                                                  json{{"settings", {{"storeUrl", store.address().toStdString()}}}});
            answers.push_back(test::awaitTask(callCommandModule(run, asked)));
        }
        // Parsed again into the plain JSON type, because ordered_json also compares the order of
        // keys. As numbers, 4.0 and 4 are equal.
        EXPECT_EQ(nlohmann::json::parse(answers[0].dump()), nlohmann::json::parse(answers[1].dump())) << operation;
        // Two equal errors would pass the comparison above, so an error is ruled out separately.
        EXPECT_FALSE(answers[0].contains("error")) << answers[0].dump();
    }
    // The count of 2 covers one refused request for each of the two modules.
    store.plan(QJsonObject{{"status", 429}, {"retryAfter", 7}, {"count", 2}});
    for (const char *module : {"python-store", "node-store"}) {
        auto manifest = std::get<ModuleManifest>(readManifestFile(test::fixtureModule(module)));
        CommandModuleRun run;
        run.moduleName = manifest.name;
        run.command = manifest.run.command;
        run.folder = test::fixtureModule(module);
        run.searchFolders = launch::searchFolders(qEnvironmentVariable("PATH"));
        run.environment = moduleProgramEnvironment(QProcessEnvironment::systemEnvironment(), run.searchFolders);
        const json answer = test::awaitTask(
            callCommandModule(run,
                              buildModuleRequest(EModuleCall::hints, "us", json{{"term", "ch"}},
                                                 json{{"settings", {{"storeUrl", store.address().toStdString()}}}})));
        // The refusal arrives as an error inside a normal answer, so it is read out of the JSON
        // and not caught.
        const auto envelope = answerErrorOf(answer);
        ASSERT_TRUE(envelope) << module;
        EXPECT_EQ(envelope->kind, StoreFailure::limited) << module;
        // The store gives the wait in seconds and the envelope holds a duration: 7 becomes 7000
        // ms.
        EXPECT_EQ(envelope->retryAfter, 7000ms) << module;
    }
    // Five operations by two modules make 10 requests, and the two refused calls make 12. A module
    // that retried after the refusal would raise the count.
    EXPECT_EQ(store.requests().size(), 5 * 2 + 2);
}

} // namespace
