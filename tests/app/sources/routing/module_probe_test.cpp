/*
 * Runs the module probe as a child process and checks its exit code and the JSON it prints. The
 * first test writes one settings file for each of five modules, points them at the same fake store
 * and expects identical answers to identical calls. It needs the HTTP server running first,
 * because the port it reports goes into a manifest that the settings are then built from. The
 * second test covers settings the probe refuses and a call without arguments.
 */
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/sources/modules/manifest_file.h"
#include "app/sources/routing/source_routing.h"

#include "tests/app/sources/fake_store.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace quorvel;

namespace {

struct ProbeRun
{
    int exitCode = -1;
    QString output;
};

// Exit code and output are read after a wait of at most a minute; only standard output is kept,
// trimmed so that a final newline does not matter in comparisons.
ProbeRun runProbe(const QStringList &arguments)
{
    QProcess probe;
    probe.start(QUORVEL_MODULE_PROBE, arguments);
    probe.waitForFinished(60000);
    return {probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput()).trimmed()};
}

// A settings document with one module, every route of its stores given to it.
QString writeSettings(const QTemporaryDir &folder, const QString &name, const QString &id, const QString &path,
                      const QString &storeUrl)
{
    AppSettings settings = defaultSettings();
    settings.dayStartUtcHour = 0;
    // std::get throws if the manifest could not be read, so a broken fixture ends the test here
    // rather than giving a settings file without routes.
    ModuleManifest manifest = std::get<ModuleManifest>(readManifestFile(path));
    settings =
        settingsWithModule(settings, {id, path, {"apiKey"}, std::nullopt}, manifest, QDateTime::currentDateTimeUtc());
    ModuleSetting storeSetting;
    storeSetting.key = "storeUrl";
    settings.moduleSettings.set(moduleSettingKey(storeSetting), storeUrl);
    // The file is closed when this function returns, so its text is on disk before a probe is
    // started on it.
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
    return file.fileName();
}

TEST(ModuleProbe, FiveModuleFormsPrintTheSameRecords)
{
    test::FakeStore store;
    ASSERT_TRUE(store.isRunning());
    if (!QFile::exists(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/node_modules/@modelcontextprotocol/sdk/package.json")))
        GTEST_SKIP() << "the MCP SDK is not installed (scripts/deps.sh)";
    QProcess server;
    server.start("node", {test::fixtureModule("mcp-store/server.mjs"), "--http"});
    ASSERT_TRUE(server.waitForStarted() && server.waitForReadyRead(20000));
    // The server's first output line is its port number, which is why the test waits for output
    // and not just for the start.
    const int port = server.readLine().trimmed().toInt();

    QTemporaryDir folder;
    // The HTTP module's address names the port of this run.
    const QString httpModule = folder.filePath("mcp-http-store");
    QDir().mkpath(httpModule);
    QFile manifest(test::fixtureModule("mcp-http-store/quorvel-module.json"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QFile copy(httpModule + "/quorvel-module.json");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // The slash is part of the match, so only port 1 itself is replaced: with port 40123, ":1/"
    // becomes ":40123/".
    copy.write(manifest.readAll().replace("127.0.0.1:1/", QStringLiteral("127.0.0.1:%1/").arg(port).toUtf8()));
    // Closing writes the text out; writeSettings reads this manifest back just below.
    copy.close();

    const QStringList settingsFiles{
        writeSettings(folder, "python.json", "python-store", test::fixtureModule("python-store"), store.address()),
        writeSettings(folder, "node.json", "node-store", test::fixtureModule("node-store"), store.address()),
        writeSettings(folder, "mcp.json", "mcp-store", test::fixtureModule("mcp-store"), store.address()),
        writeSettings(folder, "http.json", "mcp-http-store", httpModule, store.address()),
        writeSettings(folder, "dava.json", "dava-store", test::fixtureModule("dava-store"), store.address()),
    };
    // Each call is a market, an operation and its arguments. The id 999 is one the store does not
    // know: its listing still ends with exit code 0, as an answer and not a failure.
    const QStringList calls[] = {
        {"us", "results", "chess"},    {"gp-de", "hints", "su"}, {"us", "cards", "1000", "1006", "1003", "999"},
        {"us", "listing", "1004"},     {"us", "listing", "999"}, {"us", "findApps", "budget"},
        {"rs-ru", "results", "chess"},
    };
    for (const QStringList &call : calls) {
        QStringList outputs;
        for (const QString &settings : settingsFiles) {
            const ProbeRun run = runProbe(QStringList{settings} + call);
            // The exit code goes in front of the output, so one string comparison covers both.
            outputs << QString::number(run.exitCode) + " " + run.output;
        }
        // The Python module's output, at index 0, is the reference for the other four.
        for (qsizetype i = 1; i < outputs.size(); ++i)
            EXPECT_EQ(outputs[i].toStdString(), outputs[0].toStdString())
                << call.join(' ').toStdString() << " in " << settingsFiles[i].toStdString();
        // No module here serves this market, so the probe ends with 1 and a JSON error. That text
        // names no module, which lets it be equal across the five.
        if (call[0] == "rs-ru")
            EXPECT_TRUE(outputs[0].startsWith(R"(1 {"error":{"kind":"unusable","message":"Nothing does)"))
                << outputs[0].toStdString();
        else
            EXPECT_TRUE(outputs[0].startsWith("0 ")) << outputs[0].toStdString();
    }
    EXPECT_EQ(runProbe({settingsFiles[0], "us", "hints", "ch"}).output, R"(["chess","chess clock","chess puzzles"])");

    // The store's wait in seconds comes out in milliseconds: 7 becomes 7000.
    store.plan(QJsonObject{{"status", 429}, {"retryAfter", 7}, {"count", 1}});
    EXPECT_EQ(
        runProbe({settingsFiles[0], "us", "hints", "ch"}).output,
        R"({"error":{"kind":"limited","message":"Python store: too many requests, the source turns them away","retryAfterMs":7000}})");
    // A 503 that carries a wait is reported as "limited" too, just like a 429, here through the
    // last settings file's module.
    store.plan(QJsonObject{{"status", 503}, {"retryAfter", 4}, {"count", 1}});
    EXPECT_EQ(
        runProbe({settingsFiles[4], "us", "hints", "ch"}).output,
        R"({"error":{"kind":"limited","message":"Dava store: too many requests, the source turns them away","retryAfterMs":4000}})");
    // Closing the server's input tells it to end; the wait gives it up to five seconds.
    server.closeWriteChannel();
    server.waitForFinished(5000);
}

TEST(ModuleProbe, BadSettingsAndUnknownKinds)
{
    QTemporaryDir folder;
    QFile bad(folder.filePath("bad.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Well-formed JSON with a number as the theme mode. Only exit code 1 and the start of a JSON
    // error are checked, not the error's kind.
    bad.write(R"({"themeMode": 3})");
    bad.close();
    const ProbeRun unreadable = runProbe({bad.fileName(), "us", "hints", "x"});
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_TRUE(unreadable.output.startsWith(R"({"error":{"kind":)")) << unreadable.output.toStdString();
    // A call without arguments has an exit code of its own, apart from the 1 of a reported error.
    EXPECT_EQ(runProbe({}).exitCode, 2);
}

} // namespace
