// The module check over real module folders and the fake store, on the real services:
// a secret a module gives away leaves no step, a dropped stream asks nothing more, a
// numbers module has its numbers step alone, a module that reads no country of the
// store says so.
#include "app/ai/actions/module_check.h"
#include "app/ai/actions/run_action.h"

#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QUrl>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Blanks and a slash, so that its web-address forms differ from it.
const QString secret = QStringLiteral("sk live/77+x");

// The parameters are values, so the coroutine frame keeps its own container pointer and id through
// the suspensions.
QCoro::Task<std::vector<CheckStep>> allSteps(std::shared_ptr<ServiceContainer> services, QString moduleId, EStore store)
{
    std::vector<CheckStep> steps;
    auto stream = checkModule(services, moduleId, store);
    // begin() and ++ both have to be awaited, which a range-for cannot do. The step is copied out
    // before the next ++ moves the stream on.
    for (auto step = co_await stream.begin(); step != stream.end(); co_await ++step)
        steps.push_back(*step);
    co_return steps;
}

// Takes the first step, then drops the stream.
QCoro::Task<CheckStep> firstStep(std::shared_ptr<ServiceContainer> services, QString moduleId, EStore store)
{
    auto stream = checkModule(services, moduleId, store);
    // Nothing is compared with end() here, so the module passed must yield at least one step.
    auto step = co_await stream.begin();
    // The step is copied into the task's result before the locals are destroyed. Destroying the
    // stream then ends the check where it is suspended, after its first step.
    co_return *step;
}

// Runs the check against copies of the fixture modules in a home folder of its own. A test calls
// build() first, because the set of modules differs from test to test; m_services is null until
// that has finished.
class ModuleCheck : public ::testing::Test
{
protected:
    // Adds the fixture modules (a manifest may be replaced), routes what they serve and
    // points every store address at the fake store; then builds the services.
    void build(const std::vector<std::pair<QString, QByteArray>> &modules)
    {
        AppSettings settings;
        for (const auto &[id, manifest] : modules) {
            const QDir fixture(fixtureModule(id));
            const QString folder = m_home.filePath(id);
            QDir().mkpath(folder);
            for (const QString &name : fixture.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(fixture.filePath(name), QDir(folder).filePath(name)));
            // An empty manifest keeps the one just copied from the fixture. Otherwise the copy is
            // overwritten, and the inner scope closes the file so that readModuleFolder() below
            // reads the new bytes.
            if (!manifest.isEmpty()) {
                QFile file(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(manifest);
            }
            // The settings returned go back in on the next round, so a later module joins the
            // earlier ones. The record lists apiKey among its saved keys; the value itself comes
            // from the credential store seeded below.
            settings = settingsWithModule(settings, {id, folder, {QStringLiteral("apiKey")}, std::nullopt},
                                          readModuleFolder(folder), QDateTime::currentDateTimeUtc());
        }
        // The value is not tied to a module id, so one entry serves the modules that declare such
        // a setting.
        ModuleSetting storeUrl;
        storeUrl.key = QStringLiteral("storeUrl");
        settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), m_store.address()}};
        QFile file(m_home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        // Closed here and not at the end of the function: the buffered bytes must be on disk
        // before registerServices() runs below.
        file.close();

        ServiceSeeds seeds;
        addSourceSeeds(seeds);
        // Every module's saved key is the one secret.
        seeds.makeCredentialStore = [] {
            // read ignores the entry's name, write drops what it is given and remove reports
            // false, so the tests neither need nor change a real credential store.
            CredentialEntryOps ops;
            ops.read = [](const QString &) {
                return std::optional<CredentialEntryOps::Entry>(CredentialEntryOps::Entry{secret.toUtf8(), {}});
            };
            ops.write = [](const QString &, const QByteArray &, const QString &) {};
            ops.remove = [](const QString &) { return false; };
            return std::make_shared<CredentialStore>(ops);
        };
        m_services = awaitTask(registerServices(seeds));
    }

    void TearDown() override
    {
        // Null when build() left early on a failed ASSERT. The services are disposed of here,
        // while the fake store and the home folder still exist.
        if (m_services)
            awaitTask(m_services->disposeAll());
    }

    qsizetype storeRequests() const { return m_store.requests().size(); }

    // Members are destroyed in reverse order: the services go first, then the store, and the home
    // folder last.
    ScopedHome m_home;
    FakeStore m_store;
    std::shared_ptr<ServiceContainer> m_services;
};

// One "outcome: text" line per step, used both as the text searched for the secret and as the
// message of a failed expectation.
QString textsOf(const std::vector<CheckStep> &steps)
{
    QStringList texts;
    for (const CheckStep &step : steps)
        texts.append(enumName(step.outcome) + QStringLiteral(": ") + step.text);
    return texts.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(ModuleCheck, ASecretTheModuleGivesAwayLeavesNoStep)
{
    build({{QStringLiteral("echo-secret"), {}}});
    const auto steps = awaitTask(allSteps(m_services, QStringLiteral("echo-secret"), EStore::appStore));
    const QString all = textsOf(steps);
    // Three spellings: as it is, percent-encoded (sk%20live%2F77%2Bx), and the start of the form
    // where a blank becomes a plus. The last is cut before the slash, so it matches however the
    // rest is escaped.
    for (const QString &form : {secret, QString::fromUtf8(QUrl::toPercentEncoding(secret)), QStringLiteral("sk+live")})
        EXPECT_FALSE(all.contains(form)) << form.toStdString() << "\n" << all.toStdString();
    // Comes after the search for the secret, so a leak is reported even when the count is wrong.
    // The fourth step is counted and searched, but not looked at further.
    ASSERT_EQ(steps.size(), 4u) << all.toStdString();
    EXPECT_EQ(steps[0].tool, DataKind::results);
    EXPECT_EQ(steps[0].outcome, ESourceTrialOutcome::failed);
    // Three bullets stand where the secret stood; the words around it survive.
    EXPECT_TRUE(steps[0].text.contains(QStringLiteral("\u2022\u2022\u2022 was refused"))) << all.toStdString();
    EXPECT_EQ(steps[1].outcome, ESourceTrialOutcome::logged);
    EXPECT_EQ(steps[1].text, QStringLiteral("log: calling with key \u2022\u2022\u2022"));
    // A failed search leaves the hints to go on.
    EXPECT_EQ(steps[2].tool, DataKind::hints);
    EXPECT_EQ(steps[2].outcome, ESourceTrialOutcome::answered);
    EXPECT_TRUE(steps[2].text.startsWith(QStringLiteral("\u201cstep\u201d: 2 phrases \u2014 "))) << all.toStdString();
}

TEST_F(ModuleCheck, ADroppedStreamAsksNothingMore)
{
    build({{QStringLiteral("python-store"), {}}});
    const CheckStep first = awaitTask(firstStep(m_services, QStringLiteral("python-store"), EStore::appStore));
    EXPECT_EQ(first.tool, DataKind::results);
    EXPECT_EQ(storeRequests(), 1);
    // The stream is gone: nothing is left to ask the store, however long the loop runs.
    QElapsedTimer waited;
    waited.start();
    // The event loop is run instead of sleeping, since a request still under way in this thread
    // needs its events handled before it could show in the count.
    while (waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(storeRequests(), 1);
}

TEST_F(ModuleCheck, ANumbersModuleHasItsNumbersStepAlone)
{
    build({{QStringLiteral("python-numbers"), {}}});
    const auto steps = awaitTask(allSteps(m_services, QStringLiteral("python-numbers"), EStore::appStore));
    ASSERT_FALSE(steps.empty());
    // The numbers step belongs to no DataKind, so its tool is empty.
    EXPECT_FALSE(steps[0].tool);
    EXPECT_EQ(steps[0].outcome, ESourceTrialOutcome::answered) << textsOf(steps).toStdString();
    EXPECT_TRUE(steps[0].text.startsWith(QStringLiteral("Numbers: \u201cstep counter\u201d, United States: demand ")))
        << textsOf(steps).toStdString();
    // Log lines may follow in whatever number; a step with another outcome would mean that
    // something else was asked.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].outcome, ESourceTrialOutcome::logged) << textsOf(steps).toStdString();
    EXPECT_EQ(storeRequests(), 0);
}

TEST_F(ModuleCheck, AModuleThatReadsNoCountryOfTheStoreSaysSo)
{
    QFile fixture(QDir(fixtureModule(QStringLiteral("python-store"))).filePath(QStringLiteral("quorvel-module.json")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray manifest = fixture.readAll();
    // replace() changes nothing when the text is absent, so this must match the fixture's manifest
    // to the blank. Without the added markets the module would not be skipped below.
    manifest.replace("\"stores\": [\"appStore\", \"googlePlay\"],",
                     "\"stores\": [\"appStore\", \"googlePlay\"], \"markets\": [\"us\", \"de\"],");
    build({{QStringLiteral("python-store"), manifest}});
    // "us" and "de" are App Store markets, Google Play's being written like "gp-de", so none is
    // left for this store.
    const auto steps = awaitTask(allSteps(m_services, QStringLiteral("python-store"), EStore::googlePlay));
    ASSERT_EQ(steps.size(), 1u) << textsOf(steps).toStdString();
    EXPECT_EQ(steps[0].outcome, ESourceTrialOutcome::skipped);
    EXPECT_EQ(steps[0].text, QStringLiteral("it reads no country of Google Play"));
    EXPECT_EQ(storeRequests(), 0);
}

// source_info stops at the step during which its caller stopped it: the error, and no
// request after.
TEST_F(ModuleCheck, AStoppedSourceInfoAsksNothingMore)
{
    build({{QStringLiteral("python-store"), {}}});
    const ActionRegistry registry(m_services);
    ActionCallContext context;
    // The token is held by pointer, so cancelling through this copy reaches the one in the
    // context.
    const auto token = context.token;
    QStringList progress;
    // Cancels at the first report. The step that reported still has its one request counted below,
    // and a second step would show as a second report.
    context.progress = [&](std::optional<int>, std::optional<int>, std::optional<QString> text) {
        progress.append(text.value_or(QString()));
        token->cancel();
    };
    const ToolArgs args{{"source", "python-store"}, {"store", "appStore"}, {"check", true}};
    try {
        awaitTask(runAction(registry, QStringLiteral("source_info"), args, context));
        // Reached only when runAction() returned normally, which would mean that the cancelled
        // token was ignored.
        ADD_FAILURE() << "the stopped check answered";
    } catch (const OperationError &error) {
        EXPECT_EQ(operationErrorToJson(error).dump(), R"({"kind":"stopped","message":"Stopped before it was done."})");
    }
    ASSERT_EQ(progress.size(), 1);
    EXPECT_TRUE(
        progress[0].startsWith(QStringLiteral("Python store \u00B7 App Store \u00B7 \u201cstep counter\u201d, ")))
        << progress[0].toStdString();
    EXPECT_EQ(storeRequests(), 1);
}
