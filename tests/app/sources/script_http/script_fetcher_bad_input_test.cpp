// Hostile or broken answers to a module's fetch: each ends in a clear failure
// (or the body limit), never a hang, a partial body taken for an answer, or
// the memory filled.

#include "app/sources/script_http/script_fetcher.h"

#include "app/sources/script_http/script_fetch_request.h"
#include "app/texts/translation_settings.h"
#include "loopback_http_server.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <zlib.h>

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

// One fetch's end. Exactly one of response and failure is set, which the tests rely on when they
// print the failure because the response is missing.
struct Outcome
{
    std::optional<ordered_json> response;
    std::optional<ScriptFetchError> failure;
    QStringList log;
};

// Fetches with a new fetcher, so nothing carries over between calls, and waits for the end. The
// log callback may hold a reference to the outcome because the task is over before this returns.
// Exceptions other than ScriptFetchError pass through.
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
        // Maps the path asked to the path it redirects to.
        QByteArray (*next)(const QByteArray &path);
    } cases[] = {
        {"to itself", [](const QByteArray &) { return QByteArray("/a"); }},
        {"between two", [](const QByteArray &path) { return QByteArray(path == "/a" ? "/b" : "/a"); }},
    };
    for (const auto &c : cases) {
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Received &received) {
            // The target is a bare path, which the fetcher must resolve against the address it
            // just asked.
            return LoopbackHttpServer::Answer{302, {{"Location", c.next(received.path)}}, {}};
        });
        const Outcome outcome = fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/a").toStdString()}});
        // Too many redirects are no failure: the script gets the last redirect itself as the
        // answer, with its status and its target.
        ASSERT_TRUE(outcome.response) << c.name;
        EXPECT_EQ((*outcome.response)["status"], 302) << c.name;
        // The first request is no redirect, hence one more than the limit.
        EXPECT_EQ(server.received().size(), ScriptFetcher::redirectLimit + 1) << c.name;
        // Which of the two paths comes last depends on whether the limit is odd or even, so it is
        // read from the server.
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
            // Announces 100,000 bytes, of which only the first 1000 are sent.
            LoopbackHttpServer::Answer answer{200, {{"Content-Type", "text/plain"}}, QByteArray(100'000, 'x')};
            answer.cutAt = 1000;
            answer.silent = c.silent;
            return answer;
        });
        QElapsedTimer took;
        took.start();
        // The short timeout is what ends the silent case; the closing one ends by itself.
        const Outcome outcome =
            fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/cut").toStdString()}, {"timeout", 0.5}});
        // Far above the 0.5 s asked but below the default of 20 s, so a fetch that ignores its
        // timeout is caught.
        EXPECT_LT(took.elapsed(), 5000) << c.name;
        ASSERT_TRUE(outcome.failure) << c.name << ": answered "
                                     << (outcome.response ? outcome.response->dump(0).substr(0, 80) : "");
        // Half an answer counts as none, so both cases are reported like a server that cannot be
        // reached.
        EXPECT_TRUE(outcome.failure->offline()) << c.name;
        EXPECT_TRUE(outcome.failure->message().startsWith("127.0.0.1 does not answer: "))
            << c.name << ": " << outcome.failure->message().toStdString();
        ASSERT_EQ(outcome.log.size(), 1) << c.name;
        EXPECT_TRUE(outcome.log[0].startsWith("no answer · GET " + server.address("/cut") + ": " + c.kind + ", "))
            << c.name << ": " << outcome.log[0].toStdString();
    }
}

// A gzip stream of `mebibytes` MiB of zeros, built from one flushed deflate
// block repeated: about a kilobyte per MiB, made in no time.
QByteArray gzipOfZeros(int mebibytes)
{
    // The count must be at least 1, as the first MiB is always written.
    const QByteArray mebibyte(1 << 20, '\0');
    z_stream stream{};
    // The 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const auto deflateSome = [&stream](const QByteArray &in, int flush) {
        // Must hold all the output of one call, the flush marker included, since there is no loop
        // to fetch a rest.
        QByteArray out(deflateBound(&stream, uLong(in.size())) + 64, Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        stream.avail_in = uInt(in.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        // What zlib left unused is cut off.
        out.truncate(out.size() - stream.avail_out);
        return out;
    };
    QByteArray gzip = deflateSome(mebibyte, Z_FULL_FLUSH); // the header and the first MiB
    // A full flush forgets the window, so every further MiB compresses alike.
    const QByteArray repeated = deflateSome(mebibyte, Z_FULL_FLUSH);
    // With no input left, this holds just the closing block and the trailer.
    QByteArray ending = deflateSome({}, Z_FINISH);
    deflateEnd(&stream);
    ending.chop(8); // its trailer counts two MiB only
    for (int i = 1; i < mebibytes; ++i)
        gzip += repeated;
    gzip += ending;
    const uLong crcOfMebibyte = crc32(0, reinterpret_cast<const Bytef *>(mebibyte.data()), uInt(mebibyte.size()));
    uLong crc = crcOfMebibyte;
    // Joins two checksums by arithmetic from the length of the second part, so 2 GiB of zeros need
    // not be read to get theirs.
    for (int i = 1; i < mebibytes; ++i)
        crc = crc32_combine(crc, crcOfMebibyte, 1 << 20);
    // A gzip stream ends in the checksum and the inflated length, 4 bytes each. The shift is done
    // in 64 bits because 2048 MiB is 2147483648, one more than an int holds.
    const quint32 trailer[2] = {quint32(crc), quint32(quint64(mebibytes) << 20)};
    gzip.append(reinterpret_cast<const char *>(trailer), sizeof trailer); // little endian, as on this machine
    return gzip;
}

// The highest memory use of the process so far, which Linux gives in KiB. It never falls, so a
// difference shows only growth beyond the earlier peak.
qint64 peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ScriptFetcherBadInput, CompressedBodiesAreHeldToTheLimitInflated)
{
    QByteArray broken = gzipOfZeros(3);
    // A gzip header without extras takes 10 bytes, so byte 20 lies in the compressed data and the
    // stream still starts as valid gzip.
    broken[20] = char(~broken[20]);
    // The limit itself is allowed: 8 MiB comes through whole and 9 MiB does not.
    const struct
    {
        const char *name;
        QByteArray body;
        qsizetype inflated; // -1: the limit text; -2: no answer
    } cases[] = {
        {"3 MiB", gzipOfZeros(3), 3 << 20},
        {"at the limit", gzipOfZeros(8), ScriptFetcher::bodyLimit},
        {"one MiB over", gzipOfZeros(9), -1},
        {"a 2 GiB bomb", gzipOfZeros(2048), -1},
        {"broken", broken, -2},
    };
    for (const auto &c : cases) {
        // Even 2 GiB of zeros is small as sent, so a limit counted on the compressed bytes would
        // let every case through.
        ASSERT_LT(c.body.size(), 4 << 20) << c.name;
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Received &) {
            return LoopbackHttpServer::Answer{
                200, {{"Content-Encoding", "gzip"}, {"Content-Type", "text/plain"}}, c.body};
        });
        // Read after the bodies are built, so their memory is not counted against the fetch.
        const qint64 peakBefore = peakResidentKiB();
        QElapsedTimer took;
        took.start();
        const Outcome outcome = fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/z").toStdString()}});
        EXPECT_LT(took.elapsed(), 10'000) << c.name;
        // Inflating the bomb whole would take 2 GiB; cut near the limit, a few times 8 MiB.
        EXPECT_LT(peakResidentKiB() - peakBefore, 256 * 1024) << c.name;
        // The script asked for no encoding, so this header is the fetcher's own offer, and then it
        // must inflate the body. Taking value(0) gives an empty record instead of stopping the run
        // if no request came.
        EXPECT_EQ(server.received().value(0).headers["accept-encoding"], "gzip, deflate") << c.name;
        if (c.inflated >= 0) {
            ASSERT_TRUE(outcome.response) << c.name << ": " << outcome.failure->message().toStdString();
            // The sizes are given explicitly because the text is all zero bytes, which would end a
            // C string at once.
            EXPECT_EQ((*outcome.response)["text"].get<std::string>(), std::string(size_t(c.inflated), '\0')) << c.name;
            continue;
        }
        ASSERT_TRUE(outcome.failure) << c.name << ": answered";
        if (c.inflated == -1) {
            EXPECT_EQ(outcome.failure->message().toStdString(), "127.0.0.1: the answer is over 8 MiB") << c.name;
            // The server did answer, so a body over the limit is not reported as being offline,
            // while the broken one below is.
            EXPECT_FALSE(outcome.failure->offline()) << c.name;
        } else {
            EXPECT_EQ(outcome.failure->message().toStdString(),
                      "127.0.0.1 does not answer: the compressed body is broken")
                << c.name;
            EXPECT_TRUE(outcome.failure->offline()) << c.name;
        }
    }
}

// The two failures of a compressed body read in the user's language.
TEST(ScriptFetcherBadInput, ABodyOverTheLimitOrBrokenSaysSoInTheUsersLanguage)
{
    // One MiB is enough here, as the damage is met near the start.
    QByteArray broken = gzipOfZeros(1);
    broken[20] = char(~broken[20]);
    const struct
    {
        texts::AppLocale language;
        QByteArray body;
        const char *message;
    } cases[] = {
        {texts::AppLocale::en, gzipOfZeros(9), "127.0.0.1: the answer is over 8 MiB"},
        {texts::AppLocale::en, broken, "127.0.0.1 does not answer: the compressed body is broken"},
        {texts::AppLocale::ru, gzipOfZeros(9), "127.0.0.1: ответ больше 8 МиБ"},
        {texts::AppLocale::ru, broken, "127.0.0.1 не отвечает: сжатое тело ответа повреждено"},
    };
    // The language belongs to the whole process, not to this test.
    auto &languages = texts::TranslationSettings::instance();
    // Puts English back even when an assertion leaves the test early; other tests compare English
    // messages.
    const auto english = qScopeGuard([&languages] { QCoro::waitFor(languages.setAppLanguage(texts::AppLocale::en)); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The change must be finished before the fetch makes its message.
        QCoro::waitFor(languages.setAppLanguage(c.language));
        LoopbackHttpServer server([&c](const LoopbackHttpServer::Received &) {
            return LoopbackHttpServer::Answer{200, {{"Content-Encoding", "gzip"}}, c.body};
        });
        const Outcome outcome = fetchFrom(manifestNaming({"127.0.0.1"}), {{"url", server.address("/z").toStdString()}});
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->message().toStdString(), c.message);
    }
}

// A script that asks for an encoding itself gets the body as it was sent.
TEST(ScriptFetcherBadInput, AScriptAskingForAnEncodingGetsTheBodyAsSent)
{
    const QByteArray compressed = gzipOfZeros(1);
    LoopbackHttpServer server([&compressed](const LoopbackHttpServer::Received &) {
        return LoopbackHttpServer::Answer{200, {{"Content-Encoding", "gzip"}}, compressed};
    });
    const Outcome outcome =
        fetchFrom(manifestNaming({"127.0.0.1"}),
                  {{"url", server.address("/z").toStdString()}, {"headers", {{"Accept-Encoding", "gzip"}}}});
    ASSERT_TRUE(outcome.response);
    // The script's value replaces the fetcher's offer of gzip and deflate and is not merged with
    // it.
    EXPECT_EQ(server.received()[0].headers.at("accept-encoding"), "gzip");
    // Not UTF-8, so its faults are replaced; the length shows it was not inflated.
    EXPECT_LT((*outcome.response)["text"].get<std::string>().size(), size_t(compressed.size()) * 3 + 1);
    // A replaced byte takes up to 3 bytes in UTF-8, hence the factor above: about 1 KB sent stays
    // near 3 KB, while the inflated text would have 1048576. This line rules out an empty text,
    // which would pass that check too.
    EXPECT_GT((*outcome.response)["text"].get<std::string>().size(), 0u);
}

// A key and a self-signed certificate for 127.0.0.1, made by the openssl tool.
struct SelfSigned
{
    QSslKey key;
    QSslCertificate certificate;
};

// Needs the openssl program on the search path. Key and certificate are read into memory before
// the folder is deleted at the end of the function.
SelfSigned makeSelfSigned()
{
    QTemporaryDir dir;
    QProcess openssl;
    // The certificate names the address as its alternative name, so the host matches and missing
    // trust is the one thing left to refuse. The key is written without a passphrase, so it can be
    // read back without one.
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
    // The type must match the ec key asked for above, or the key comes out null.
    return {QSslKey(keyFile.readAll(), QSsl::Ec), QSslCertificate(certificateFile.readAll())};
}

QSslConfiguration serverConfiguration(const SelfSigned &identity)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPrivateKey(identity.key);
    tls.setLocalCertificate(identity.certificate);
    // The server asks the client for no certificate. This does not touch the client's own check of
    // the server, which is what the tests are about.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Certificate errors are never ignored: a loopback server with a certificate
// nobody vouches for gets no request.
TEST(ScriptFetcherBadInput, ASelfSignedServerGivesNoAnswer)
{
    const SelfSigned identity = makeSelfSigned();
    // A null key or certificate would break the handshake as well, and the test would pass for the
    // wrong reason.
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
    // The refusal comes during the handshake, so not even the path or the headers reached the
    // server.
    EXPECT_TRUE(server.received().isEmpty());
}

// Trusting the test's certificate for this test only, https redirected to
// plain http is followed on this computer and answered, not followed, elsewhere.
TEST(ScriptFetcherBadInput, HttpsRedirectedToHttpGoesOnlyToThisComputer)
{
    const SelfSigned identity = makeSelfSigned();
    // Kept to be put back at the end of the test.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(identity.certificate);
    // The default holds for the whole process, and the fetcher has no other way here to learn of
    // the certificate, so this must come before the first fetch.
    QSslConfiguration::setDefaultConfiguration(trusting);
    struct Restore
    {
        QSslConfiguration configuration;
        // Runs on every way out, a failed assertion included, so later tests do not go on trusting
        // this certificate.
        ~Restore() { QSslConfiguration::setDefaultConfiguration(configuration); }
    } restore{before};

    LoopbackHttpServer plain([](const LoopbackHttpServer::Received &) {
        return LoopbackHttpServer::Answer{200, {}, "plain"};
    });
    // The manifest below names both targets, the second through its star pattern. Plain http to
    // another computer is therefore what stops it, not an unnamed host.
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
        // The plain server is shared by the cases, so only the requests added by this one are
        // counted.
        const qsizetype plainBefore = plain.received().size();
        const Outcome outcome =
            fetchFrom(manifestNaming({"127.0.0.1", "*.shop.test"}), {{"url", secure.address("/start").toStdString()}});
        ASSERT_TRUE(outcome.response) << c.target.toStdString() << ": " << outcome.failure->message().toStdString();
        EXPECT_EQ(secure.received().size(), 1);
        EXPECT_EQ((*outcome.response)["status"], c.status) << c.target.toStdString();
        // The target is handed to the script only when the redirect was not followed; after a
        // followed one the answer is the final page's.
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
