/*
 * Runs a script in another language as a separate process to get a second opinion on a schema. The
 * schema and samples go in as one JSON object on standard input, and the verdicts come back as
 * JSON on standard output.
 */
#include "tests/app/keywords/meanings/schema_peers.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

SchemaVerdicts runPeer(const QString &program, const QString &script, const nlohmann::ordered_json &schema,
                       const std::vector<nlohmann::json> &samples)
{
    nlohmann::json input{{"schema", nlohmann::json::parse(schema.dump())}, {"samples", samples}};
    QProcess peer;
    peer.start(program, {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/tools/") + script});
    peer.write(QByteArray::fromStdString(input.dump()));
    // Marks the end of the input; a script that reads to the end would otherwise keep waiting.
    peer.closeWriteChannel();
    SchemaVerdicts verdicts;
    // Also true when the program can't be started. The result then keeps compiled at false, so
    // callers that check it stop there.
    if (!peer.waitForFinished(60000) || peer.exitCode() != 0) {
        ADD_FAILURE() << script.toStdString() << ": " << peer.readAllStandardError().toStdString();
        return verdicts;
    }
    const auto answer = nlohmann::json::parse(peer.readAllStandardOutput().toStdString());
    verdicts.compiled = answer["compiled"];
    verdicts.error = answer.value("error", "");
    if (verdicts.compiled)
        verdicts.verdicts = answer["verdicts"].get<std::vector<bool>>();
    return verdicts;
}

} // namespace

SchemaVerdicts ajvVerdicts(const nlohmann::ordered_json &schema, const std::vector<nlohmann::json> &samples)
{
    return runPeer(QStringLiteral("node"), QStringLiteral("schema_check_peer.mjs"), schema, samples);
}

SchemaVerdicts pythonVerdicts(const nlohmann::ordered_json &schema, const std::vector<nlohmann::json> &samples)
{
    return runPeer(QStringLiteral("python3"), QStringLiteral("schema_check_peer.py"), schema, samples);
}

} // namespace quorvel::test
