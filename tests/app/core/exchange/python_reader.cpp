/*
 * Runs a helper script under python3 in a child process and hands back its standard output as
 * parsed JSON, with object keys in the order they were printed.
 */
#include "tests/app/core/exchange/python_reader.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace quorvel::test {

nlohmann::ordered_json readByPython(const char *kind, const QString &path)
{
    QProcess python;
    // The system interpreter: the Debian packages (openpyxl) are its modules.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORVEL_TEST_SOURCE_DIR "/read_export.py"), QString::fromLatin1(kind), path});
    // The expectations are non-fatal, so the parse still runs and throws on invalid JSON.
    EXPECT_TRUE(python.waitForFinished(int(scaledWaitLimit(std::chrono::seconds(120)).count())));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return nlohmann::ordered_json::parse(python.readAllStandardOutput().toStdString());
}

} // namespace quorvel::test
