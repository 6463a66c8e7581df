// Hostile or broken answers to a module's fetch: each ends in a clear failure
// (or the body limit), never a hang, a partial body taken for an answer, or
// the memory filled.

#include "app/sources/script_http/script_fetcher.h"

#include "app/sources/script_http/script_fetch_request.h"
#include "loopback_http_server.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

namespace quorvel {
namespace {

using nlohmann::ordered_json;
using test::LoopbackHttpServer;

ModuleManifest manifestNaming(QStringList addresses)
{
    ModuleManifest manifest;
    manifest.addresses = std::move(addresses);
    return manifest;
}

struct Outcome
{
    std::optional<ordered_json> response;
    std::optional<ScriptFetchError> failure;
    QStringList log;
};

Outcome fetchFrom(const ModuleManifest &manifest, const ordered_json &request)
{
    ScriptFetcher fetcher;
    Outcome outcome;
    try {
        outcome.response =
            test::awaitTask(fetcher.fetch(manifest, request, [&outcome](const QString &line) { outcome.log << line; }));
    } catch (const ScriptFetchError &error) {
        outcome.failure = error;
    }
    return outcome;
}

TEST(ScriptFetcherBadInput, RedirectLoopsEndAtTheSixthHopAnswered)
{
    // "/a" to itself, and "/a" and "/b" to each other.
    const struct
    {
        const char *name;
        QByteArray (*next)(const QByteArray &path);
    } cases[] = {
        {"to itself", [](const QByteArray &) { return QByteArray("/a"); }},
        {"between two", [](const QByteArray &path) { return QByteArray(path == "/a" ? "/b" : "/a"); }},
    };
    for (const auto &c : cases) {
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Received &received) {
            return LoopbackHttpServer::Answer{302, {{"Location", c.next(received.path)}}, {}};
        });
        const Outcome outcome = fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/a").toStdString()}});
        ASSERT_TRUE(outcome.response) << c.name;
        EXPECT_EQ((*outcome.response)["status"], 302) << c.name;
        EXPECT_EQ(server.received().size(), ScriptFetcher::redirectLimit + 1) << c.name;
        const QByteArray last = server.received().last().path;
        EXPECT_EQ((*outcome.response)["url"], server.address(last).toStdString()) << c.name;
        EXPECT_EQ((*outcome.response)["location"], server.address(c.next(last)).toStdString()) << c.name;
    }
}

// A server that announces a longer body than it sends: the cut answer is no
// answer, whether the server closes or goes quiet.
TEST(ScriptFetcherBadInput, AServerStoppingMidBodyGivesNoAnswer)
{
    const struct
    {
        const char *name;
        bool silent;
        const char *kind;
    } cases[] = {
        {"closes", false, "RemoteHostClosedError"},
        {"goes silent", true, "TimeoutError"},
    };
    for (const auto &c : cases) {
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Received &) {
            LoopbackHttpServer::Answer answer{200, {{"Content-Type", "text/plain"}}, QByteArray(100'000, 'x')};
            answer.cutAt = 1000;
            answer.silent = c.silent;
            return answer;
        });
        QElapsedTimer took;
        took.start();
        const Outcome outcome =
            fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/cut").toStdString()}, {"timeout", 0.5}});
        EXPECT_LT(took.elapsed(), 5000) << c.name;
        ASSERT_TRUE(outcome.failure) << c.name << ": answered "
                                     << (outcome.response ? outcome.response->dump(0).substr(0, 80) : "");
        EXPECT_TRUE(outcome.failure->offline()) << c.name;
        EXPECT_TRUE(outcome.failure->message().startsWith("127.0.0.1 does not answer: "))
            << c.name << ": " << outcome.failure->message().toStdString();
        ASSERT_EQ(outcome.log.size(), 1) << c.name;
        EXPECT_TRUE(outcome.log[0].startsWith("no answer · GET " + server.address("/cut") + ": " + c.kind + ", "))
            << c.name << ": " << outcome.log[0].toStdString();
    }
}

// A key and a self-signed certificate for 127.0.0.1, made by the openssl tool.
struct SelfSigned
{
    QSslKey key;
    QSslCertificate certificate;
};

SelfSigned makeSelfSigned()
{
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1"});
    EXPECT_TRUE(openssl.waitForFinished(30'000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile keyFile(dir.filePath("key.pem"));
    QFile certificateFile(dir.filePath("cert.pem"));
    EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(certificateFile.open(QIODevice::ReadOnly));
    return {QSslKey(keyFile.readAll(), QSsl::Ec), QSslCertificate(certificateFile.readAll())};
}

QSslConfiguration serverConfiguration(const SelfSigned &identity)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(identity.key);
    tls.setLocalCertificate(identity.certificate);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Certificate errors are never ignored: a loopback server with a certificate
// nobody vouches for gets no request.
TEST(ScriptFetcherBadInput, ASelfSignedServerGivesNoAnswer)
{
    const SelfSigned identity = makeSelfSigned();
    ASSERT_FALSE(identity.key.isNull());
    ASSERT_FALSE(identity.certificate.isNull());
    LoopbackHttpServer server([](const LoopbackHttpServer::Received &) { return LoopbackHttpServer::Answer{}; },
                              serverConfiguration(identity));
    ASSERT_TRUE(server.address().startsWith("https://"));
    const Outcome outcome = fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/x").toStdString()}});
    ASSERT_TRUE(outcome.failure) << "answered over an untrusted certificate";
    EXPECT_TRUE(outcome.failure->offline());
    EXPECT_TRUE(outcome.failure->message().startsWith("127.0.0.1 does not answer: "))
        << outcome.failure->message().toStdString();
    ASSERT_EQ(outcome.log.size(), 1);
    EXPECT_TRUE(outcome.log[0].startsWith("no answer · GET " + server.address("/x") + ": SslHandshakeFailedError, "))
        << outcome.log[0].toStdString();
    EXPECT_TRUE(server.received().isEmpty());
}

// Trusting the test's certificate for this test only, https redirected to
// plain http is followed on this computer and answered, not followed, elsewhere.
TEST(ScriptFetcherBadInput, HttpsRedirectedToHttpGoesOnlyToThisComputer)
{
    const SelfSigned identity = makeSelfSigned();
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    struct Restore
    {
        QSslConfiguration configuration;
        ~Restore() { QSslConfiguration::setDefaultConfiguration(configuration); }
    } restore{before};

    LoopbackHttpServer plain([](const LoopbackHttpServer::Received &) {
        return LoopbackHttpServer::Answer{200, {}, "plain"};
    });
    const struct
    {
        QByteArray target;
        int status;
        bool followed;
    } cases[] = {
        {plain.address("/here"), 200, true},
        {"http://api.shop.test/x", 302, false},
    };
    for (const auto &c : cases) {
        LoopbackHttpServer secure(
            [&c](const LoopbackHttpServer::Received &) {
                return LoopbackHttpServer::Answer{302, {{"Location", c.target}}, "moved"};
            },
            serverConfiguration(identity));
        const qsizetype plainBefore = plain.received().size();
        const Outcome outcome =
            fetchFrom(manifestNaming({"127.0.0.1", "*.shop.test"}), {{"url", secure.address("/start").toStdString()}});
        ASSERT_TRUE(outcome.response) << c.target.toStdString() << ": " << outcome.failure->message().toStdString();
        EXPECT_EQ(secure.received().size(), 1);
        EXPECT_EQ((*outcome.response)["status"], c.status) << c.target.toStdString();
        EXPECT_EQ(outcome.response->contains("location"), !c.followed) << c.target.toStdString();
        EXPECT_EQ(plain.received().size() - plainBefore, c.followed ? 1 : 0) << c.target.toStdString();
        if (c.followed)
            EXPECT_EQ((*outcome.response)["text"], "plain");
        else
            EXPECT_EQ((*outcome.response)["location"], c.target.toStdString());
    }
}

} // namespace
} // namespace quorvel
