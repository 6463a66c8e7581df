/*
 * Drives a ModuleManager with module folders on disk, a fake store and real child programs, and
 * checks loading, pacing, required settings, secrets and logs. A test applies installed records
 * and settings, takes a source by its id and sends calls through runSourceCall, which gives the
 * decoded answer or throws a SourceError. Settings must be applied before a source is asked for,
 * and a source taken earlier belongs to the earlier load. Pacing is tested on a manual clock,
 * moved from slot to slot, while the module's program answers in real time.
 */
#include "app/core/settings/module_setting.h"
#include "app/sources/calls/answer_readers.h"
#include "app/sources/calls/wait_clock.h"
#include "app/sources/runtime/module_log_follow.h"
#include "app/sources/runtime/module_manager.h"
#include "app/sources/runtime/source_call.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/program_search.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

using namespace quorvel;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Builds a reader over a fixed map. Its entries are named by the word module, the module's id and
// the setting's key, joined by slashes, and an absent entry gives nullopt. The map is copied into
// the reader, so a temporary one will do.
ModuleManager::SecretReader secretsOf(std::map<QString, QString> saved)
{
    return [saved](QString entry) -> QCoro::Task<std::optional<QString>> {
        auto found = saved.find(entry);
        co_return found == saved.end() ? std::nullopt : std::optional<QString>(found->second);
    };
}

QStringList systemFolders()
{
    return launch::searchFolders(qEnvironmentVariable("PATH"));
}

// Settings are stored under the name that moduleSettingKey makes, not under the plain key, so a
// ModuleSetting with just its key filled in is built to get that name. No module id goes into it,
// which is why one map can serve two modules in a test below.
ModuleSettingsMap storeSettings(const QString &address)
{
    ModuleSetting storeUrl;
    storeUrl.key = "storeUrl";
    return ModuleSettingsMap{{moduleSettingKey(storeUrl), address}};
}

TEST(ModuleManager, LoadsEachModuleOrSaysWhyNot)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("empty");
    QDir(folder.path()).mkpath("broken");
    QFile broken(folder.filePath("broken/quorvel-module.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The format is right and the version is not, so loading must stop at the version and not
    // complain about the parts that are absent.
    broken.write("{\"format\": \"quorvel-module\", \"version\": 2}");
    broken.close();

    ModuleManager manager(secretsOf({}), systemFolders());
    // Four of the five records fail, each at another step: the folder, the manifest file, its
    // version, its id. The good record beside them shows that a failure stays with its own module.
    const std::vector<InstalledModule> installed{
        {"python-store", test::fixtureModule("python-store"), {}, std::nullopt},
        {"missing", folder.filePath("nowhere"), {}, std::nullopt},
        {"empty", folder.filePath("empty"), {}, std::nullopt},
        {"broken", folder.filePath("broken"), {}, std::nullopt},
        {"renamed", test::fixtureModule("node-store"), {}, std::nullopt},
    };
    int changes = 0;
    QObject::connect(&manager, &ModuleManager::changed, [&] { ++changes; });
    EXPECT_TRUE(test::awaitTask(manager.applySettings(installed, {})));
    struct Case
    {
        QString id;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"python-store", std::nullopt},
        {"missing", "there is no folder " + folder.filePath("nowhere")},
        {"empty", "the folder has no quorvel-module.json"},
        {"broken", "quorvel-module.json: version: version 2; this app reads version 1"},
        {"renamed", "the folder now holds the module \u201cnode-store\u201d, not \u201crenamed\u201d"},
    };
    for (const Case &c : cases) {
        const LoadedModule *entry = manager.module(c.id);
        ASSERT_TRUE(entry) << c.id.toStdString();
        EXPECT_EQ(entry->error, c.error) << c.id.toStdString();
        // An entry has either an error or sources: this fails both for an entry with neither and
        // for one with both.
        EXPECT_EQ(entry->sources.empty(), c.error.has_value()) << c.id.toStdString();
    }
    ASSERT_TRUE(manager.source("python-store"));
    EXPECT_EQ(manager.source("python-store")->title(), "Python store");
    // The same modules and settings saved again reload nothing; a changed setting reloads all.
    EXPECT_FALSE(test::awaitTask(manager.applySettings(installed, {})));
    // The signal comes once for each reload and not once for each module: five records gave one
    // change, and the repeated settings gave none.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(test::awaitTask(manager.applySettings(installed, storeSettings("http://127.0.0.1:9"))));
    EXPECT_EQ(changes, 2);
    // Of two records with one id the later one is loaded.
    EXPECT_TRUE(test::awaitTask(manager.applySettings(
        {{"x", folder.filePath("nowhere"), {}, std::nullopt}, {"x", folder.filePath("empty"), {}, std::nullopt}}, {})));
    // The two records differ in their folder, so the text tells which one was loaded. The first
    // would have said that there is no folder.
    EXPECT_EQ(manager.module("x")->error, "the folder has no quorvel-module.json");
}

// Runs one results call to its end, moving the manual clock to the moment
// of its pace slot. Gives the clock's reading when the call got its slot
// and the failure, if any.
struct PacedCall
{
    qint64 slotAt = 0;
    std::optional<SourceError> failure;
};

PacedCall pacedResults(ModuleSource &source, ManualWaitClock &clock, const QString &phrase)
{
    PacedCall result;
    bool done = false;
    // Runs at once up to its first wait and is then carried on by the event loop below. The
    // references to result and done stay valid because the function does not return before done is
    // set.
    [](ModuleSource &source, ManualWaitClock &clock, QString phrase, PacedCall &result,
       bool &done) -> QCoro::Task<void> {
        try {
            // Built apart from the co_await: GCC 12 cannot keep initializer lists across it.
            const QString market = QStringLiteral("us");
            json arguments = json::object();
            arguments["phrase"] = phrase.toStdString();
            // Called when the program's answer is there. The clock has stood still since it was
            // set to the slot, so its reading is the moment of the slot and not that of the
            // answer.
            auto decode = [&](const json &answer) {
                result.slotAt = clock.nowMicros();
                return readResultsAnswer(answer);
            };
            co_await runSourceCall(source, EModuleCall::results, market, arguments, decode);
        } catch (const SourceError &error) {
            // A refused call never reaches decode, so the slot is read here; the clock has not
            // moved since in this case either.
            result.slotAt = clock.nowMicros();
            result.failure = error;
        }
        done = true;
    }(source, clock, phrase, result, done);
    // The clock counts microseconds, so the line is drawn at 5 s: a slot 1.4 s ahead is jumped to,
    // an answer limit 10 s ahead is not. Without the jump the call would wait for its slot
    // forever, as nobody else moves the clock.
    while (!done) {
        // Pace slots lie at most a few seconds ahead; the answer limit (10 s)
        // is left alone so the program answers in real time.
        if (auto next = clock.nextMoment(); next && *next - clock.nowMicros() < 5'000'000)
            clock.set(*next);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return result;
}

TEST(ModuleManager, ThrottledStoreStretchesThePauses)
{
    test::FakeStore store;
    ASSERT_TRUE(store.isRunning());
    auto clock = std::make_shared<ManualWaitClock>(1'000'000'000'000);
    auto previous = setWaitClock(clock);
    ModuleManager manager(secretsOf({}), systemFolders());
    test::awaitTask(manager.applySettings({{"python-store", test::fixtureModule("python-store"), {}, std::nullopt}},
                                          storeSettings(store.address())));
    auto source = manager.source("python-store");
    ASSERT_TRUE(source);
    // Slots are compared relative to this reading, so the clock's starting value does not matter.
    const qint64 t0 = clock->nowMicros();
    std::vector<qint64> slotTimes;
    for (int i = 0; i < 3; ++i) {
        const PacedCall call = pacedResults(*source, *clock, "chess");
        // The message is read only when the check fails, and in that case failure holds a value.
        EXPECT_FALSE(call.failure) << call.failure->message().toStdString();
        slotTimes.push_back(call.slotAt - t0);
    }
    // The plan covers a single request, so just the next call is refused and the ones after it are
    // answered again.
    store.plan(QJsonObject{{"status", 429}, {"retryAfter", 7}, {"count", 1}});
    const PacedCall refused = pacedResults(*source, *clock, "chess");
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->kind(), StoreFailure::limited);
    EXPECT_EQ(refused.failure->retryAfter(), 7000ms);
    EXPECT_EQ(refused.failure->message(), "Python store: too many requests, the source turns them away");
    // One refusal multiplies the pause by 1.4: from 1 s between calls to 1.4 s.
    EXPECT_DOUBLE_EQ(source->pacer().factor(), 1.4);
    // The refused call took the slot at 3 s, which is not recorded. These three get 4 s, then 4 +
    // 1.4 = 5.4 s and 5.4 + 1.4 = 6.8 s.
    for (int i = 0; i < 3; ++i)
        slotTimes.push_back(pacedResults(*source, *clock, "sudoku").slotAt - t0);
    // One pause apart, then (the slot after the refusal was booked before it)
    // 1.4 pauses apart.
    EXPECT_EQ(slotTimes, (std::vector<qint64>{0, 1'000'000, 2'000'000, 4'000'000, 5'400'000, 6'800'000}));
    // A 503 within 15 s of the first refusal slows no further.
    store.plan(QJsonObject{{"status", 503}, {"count", 1}});
    // This call gets the slot at 6.8 + 1.4 = 8.2 s, which is 5.2 s after the refusal at 3 s. The
    // two count as one slowdown, so the factor stays as it is.
    const PacedCall unavailable = pacedResults(*source, *clock, "chess");
    ASSERT_TRUE(unavailable.failure);
    EXPECT_EQ(unavailable.failure->retryAfter(), std::nullopt);
    EXPECT_DOUBLE_EQ(source->pacer().factor(), 1.4);
    // Moves past the 15 s in which further refusals are not counted, so the next one slows the
    // source again.
    clock->advance(15s);
    store.plan(QJsonObject{{"status", 503}, {"count", 1}});
    // pacedResults catches the failure, so its result can be dropped: only the factor matters
    // here, now 1.4 times 1.4, or 1.96. It is the ninth request: three answered, one refused,
    // three answered and two with 503.
    pacedResults(*source, *clock, "chess");
    EXPECT_DOUBLE_EQ(source->pacer().factor(), 1.4 * 1.4);
    // Every request the store saw came from one call: none went out twice or early.
    EXPECT_EQ(store.requests().size(), 9);
    // Asked without polling, so a program that outlives its call makes the test fail.
    EXPECT_EQ(launch::ChildJob::liveJobCount(), 0);
    setWaitClock(previous);
}

TEST(ModuleManager, RequiredSettingsAndUnreadableAnswers)
{
    test::FakeStore store;
    ModuleManager manager(secretsOf({}), systemFolders());
    test::awaitTask(
        manager.applySettings({{"python-store", test::fixtureModule("python-store"), {}, std::nullopt}}, {}));
    // The module loads even though its required setting is not set. The gap is reported only when
    // a call is made.
    auto source = manager.source("python-store");
    try {
        test::awaitTask(runSourceCall(*source, EModuleCall::hints, "us", json{{"term", "ch"}}, readHintsAnswer));
        // FAIL records the failure and returns from the test. It does not throw here, so the catch
        // below cannot swallow it.
        FAIL() << "called without its store address";
    } catch (const SourceError &error) {
        EXPECT_EQ(error.kind(), StoreFailure::unusable);
        EXPECT_EQ(error.message(),
                  "Python store: to be set \u2014 Store address. Settings \u2192 Data sources \u2192 Python store");
    }
    EXPECT_TRUE(store.requests().isEmpty());
    test::awaitTask(manager.applySettings({{"python-store", test::fixtureModule("python-store"), {}, std::nullopt}},
                                          storeSettings(store.address())));
    // Applying changed settings has loaded the module anew, so the source is fetched again. The
    // old one was made without the store address.
    source = manager.source("python-store");
    // A listing answer read as hints is refused with the path of the fault.
    try {
        test::awaitTask(runSourceCall(*source, EModuleCall::listing, "us", json{{"appId", "1000"}}, readHintsAnswer));
        FAIL() << "a listing read as hints";
    } catch (const SourceError &error) {
        EXPECT_EQ(error.kind(), StoreFailure::unreadable);
        EXPECT_EQ(error.message(), "Python store: the answer does not read \u2014 hints: missing");
    }
}

TEST(ModuleManager, SecretsReachTheModuleAndNeverItsLog)
{
    test::FakeStore store;
    ModuleManager manager(secretsOf({{"module/python-store/apiKey", "sk-very-secret"}}), systemFolders());
    QStringList log;
    // The signal gives the text first and the id second. The lambda turns them around, which
    // explains the doubled name in the expected line further down: the first comes from the id,
    // the second from the module's own text.
    QObject::connect(&manager, &ModuleManager::moduleLog,
                     [&](const QString &text, const QString &id) { log << id + ": " + text; });
    // The third field of the record lists the secrets saved for the module. The reader is then
    // asked for module/python-store/apiKey, the name used in the map above.
    test::awaitTask(
        manager.applySettings({{"python-store", test::fixtureModule("python-store"), {"apiKey"}, std::nullopt}},
                              storeSettings(store.address())));
    auto source = manager.source("python-store");
    const ModuleValues values = test::awaitTask(source->values());
    EXPECT_EQ(values.secrets, QStringList{"sk-very-secret"});
    // The key is in withSecrets and absent from plain, so code that is handed plain has no secret
    // to pass on.
    EXPECT_TRUE(values.withSecrets.find("apiKey"));
    EXPECT_FALSE(values.plain.find("apiKey"));
    const QStringList hints =
        test::awaitTask(runSourceCall(*source, EModuleCall::hints, "us", json{{"term", "ch"}}, readHintsAnswer));
    EXPECT_EQ(hints, (QStringList{"chess", "chess clock", "chess puzzles"}));
    // The whole log is compared, not searched: this one line is all that was written, so the key
    // cannot be in it.
    EXPECT_EQ(log, QStringList{"python-store: python-store: hints us"});
}

// What a trial of one module shows: its own instance and log lines only.
TEST(ModuleManager, OneModulesInstanceAndLogLines)
{
    test::FakeStore store;
    ModuleManager manager(secretsOf({}), systemFolders());
    ModuleSettingsMap settings = storeSettings(store.address());
    test::awaitTask(manager.applySettings({{"python-store", test::fixtureModule("python-store"), {}, std::nullopt},
                                           {"node-store", test::fixtureModule("node-store"), {}, std::nullopt},
                                           {"gone", test::fixtureModule("nowhere"), {}, std::nullopt}},
                                          settings));
    EXPECT_NE(loadedModuleInstance(manager, "python-store"), nullptr);
    // A module that failed to load still has an entry in the manager, unlike an id that was never
    // added. For both the caller gets nullptr and needs just one check.
    EXPECT_EQ(loadedModuleInstance(manager, "gone"), nullptr) << "a module that did not load has no instance";
    EXPECT_EQ(loadedModuleInstance(manager, "never-added"), nullptr);

    QObject context;
    QStringList lines;
    followModuleLog(manager, "node-store", &context, [&](const QString &line) { lines << line; });
    // Both modules are called although one is followed. Without the call to python-store, a log
    // that does not filter by module would pass as well.
    for (const char *id : {"python-store", "node-store"})
        test::awaitTask(
            runSourceCall(*manager.source(id), EModuleCall::hints, "us", json{{"term", "ch"}}, readHintsAnswer));
    EXPECT_EQ(lines, QStringList{"node-store: hints us"});
}

// A call still running when its manager goes (the services disposed while an add's
// reads run on) ends as it would; its module's log lines are dropped.
TEST(ModuleManager, ACallOutlivingItsManagerDropsItsLogLines)
{
    test::FakeStore store;
    auto manager = std::make_unique<ModuleManager>(secretsOf({}), systemFolders());
    QStringList log;
    QObject::connect(manager.get(), &ModuleManager::moduleLog,
                     [&](const QString &text, const QString &) { log << text; });
    test::awaitTask(manager->applySettings({{"python-store", test::fixtureModule("python-store"), {}, std::nullopt}},
                                           storeSettings(store.address())));
    // Kept by the test because the call works on this source after the manager is gone.
    const auto source = manager->source("python-store");
    // The store fails the call: the module writes a second line after the answer.
    store.plan(QJsonObject{{"status", 503}, {"count", 1}});
    // The call starts here and is not awaited yet, so the manager is destroyed while the program
    // is still at work.
    auto call = runSourceCall(*source, EModuleCall::hints, "us", json{{"term", "ch"}}, readHintsAnswer);
    manager.reset();
    bool failed = false;
    try {
        test::awaitTask(std::move(call));
    } catch (const std::exception &) {
        failed = true;
    }
    EXPECT_TRUE(failed) << "the store refused it";
    // The program must have ended and the queued events must have run before the log is looked at.
    // An empty log checked any earlier would not show that late lines are dropped.
    EXPECT_TRUE(test::spinUntil([] { return launch::ChildJob::liveJobCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
}

// A Qt message handler is a plain function pointer and cannot capture anything, so the messages go
// into a variable outside the test. It is cleared before each use, as it lives as long as the
// program.
QStringList loggedMessages;
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    loggedMessages << text;
}

// A module that echoes its secret, raw and URL-encoded, leaves it neither in
// the diagnostics, nor in the module's log, nor in the failure shown.
TEST(ModuleManager, AnEchoedSecretIsMaskedInEveryForm)
{
    QTemporaryDir folder;
    // The command in the manifest names behave.py without a folder, so the program is copied next
    // to the manifest.
    ASSERT_TRUE(QFile::copy(test::fixtureModule("behaviours/behave.py"), folder.filePath("behave.py")));
    QFile manifest(folder.filePath("quorvel-module.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"format": "quorvel-module", "version": 1,
      "module": {"id": "careless", "name": "Careless", "version": "1", "description": "Echoes its key."},
      "settings": [{"key": "apiKey", "title": "Key", "secret": true}],
      "run": {"command": ["python3", "behave.py", "echo-secret"]},
      "reads": {"stores": ["appStore"], "operations": ["hints"]}, "limit": {"every": 0.001}})");
    manifest.close();
    // Chosen so that its encoded forms differ: the accented letter becomes %C3%A9, the plus %2B,
    // the slash stays or becomes %2F, and the space becomes %20 or a plus. A key of plain letters
    // would look the same in every form and test only one.
    const QString secret = QString::fromUtf8("sk-l\u00e9+k/ey 42&x");
    ModuleManager manager(secretsOf({{"module/careless/apiKey", secret}}), systemFolders());
    QStringList moduleLines;
    QObject::connect(&manager, &ModuleManager::moduleLog,
                     [&](const QString &text, const QString &) { moduleLines << text; });
    test::awaitTask(manager.applySettings({{"careless", folder.path(), {"apiKey"}, std::nullopt}}, {}));
    ASSERT_TRUE(manager.source("careless"));

    loggedMessages.clear();
    // Installed after the module has loaded, so the messages gathered are those of the call alone.
    const QtMessageHandler previous = qInstallMessageHandler(&keepMessage);
    std::optional<SourceError> failure;
    try {
        test::awaitTask(
            runSourceCall(*manager.source("careless"), EModuleCall::hints, "us", json{{"term", "x"}}, readHintsAnswer));
    } catch (const SourceError &error) {
        failure = error;
    }
    // Put back before the first assertion that can leave the test, so a failure does not keep the
    // handler in place for later tests.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), StoreFailure::badKey);
    // Masking must keep the lines and not drop them. Without this count, the search below would
    // also pass on an empty log.
    ASSERT_EQ(moduleLines.size(), 4);
    // In order: the raw key, percent-encoded with the slash kept, percent-encoded in full, and as
    // in a web form. For the last one the space is left out of the encoding and then turned into a
    // plus; the key's own plus is %2B by then, so "k/ey 42&x" ends as "k%2Fey+42%26x".
    const QStringList forms{secret, QUrl::toPercentEncoding(secret, "/"), QUrl::toPercentEncoding(secret),
                            QString::fromUtf8(QUrl::toPercentEncoding(secret, " ")).replace(' ', '+')};
    // The three places are joined into one text, so a form found in any of them fails the check.
    const QString everything = failure->message() + "\n" + moduleLines.join("\n") + "\n" + loggedMessages.join("\n");
    for (const QString &form : forms)
        EXPECT_FALSE(everything.contains(form)) << form.toStdString();
    EXPECT_TRUE(failure->message().contains("refused \u2022\u2022\u2022 \u2022\u2022\u2022"))
        << failure->message().toStdString();
    EXPECT_EQ(moduleLines.first(), "calling with \u2022\u2022\u2022");
}

} // namespace
