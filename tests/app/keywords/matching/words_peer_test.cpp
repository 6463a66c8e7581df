#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

QByteArray outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

QString unescape(QString text)
{
    static const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
    for (QRegularExpressionMatch match = escape.match(text); match.hasMatch(); match = escape.match(text))
        text.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toUShort(nullptr, 16)));
    return text;
}

// The table's words in every main language of the markets, with the tricky
// letters (İ/ı, final sigma, ß/ẞ, decomposed text, full-width forms, Indic and
// Thai marks, kana with an ideographic space, ZWJ emoji, astral letters),
// through our code and through Python's Unicode tables: every line alike.
TEST(WordsPeer, EveryStepAgreesWithPythonsUnicodeTables)
{
    const QString table = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/keywords/words.tsv");
    const QByteArray ours = outputOf(QStringLiteral(QUORVEL_WORDS_PROBE), {table});
    const QByteArray peer =
        outputOf(QStringLiteral("python3"), {QStringLiteral(QUORVEL_SOURCE_DIR "/tests/tools/words_peer.py"), table});
    const QList<QByteArray> ourLines = ours.split('\n');
    const QList<QByteArray> peerLines = peer.split('\n');
    ASSERT_GT(ourLines.size(), 100);
    ASSERT_EQ(ourLines.size(), peerLines.size());
    QByteArray row;
    for (qsizetype i = 0; i < ourLines.size(); ++i) {
        if (ourLines[i].startsWith("row "))
            row = ourLines[i];
        EXPECT_EQ(ourLines[i].toStdString(), peerLines[i].toStdString()) << row.toStdString();
    }

    // Where Python's casefold or isspace would go further, the row says what we give.
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(file.readAll()).split('\n');
    const QStringList output = QString::fromUtf8(ours).split('\n');
    int number = 0;
    int expectations = 0;
    for (const QString &line : rows) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        ++number;
        const QStringList cells = line.split('\t');
        if (cells.size() < 6 || cells[5].isEmpty())
            continue;
        const QString step = cells[5].section('=', 0, 0);
        const QString expected = unescape(cells[5].section('=', 1));
        const qsizetype at = output.indexOf(QStringLiteral("row %1").arg(number));
        ASSERT_GE(at, 0);
        // The first line of the step is the title's.
        const auto found = std::find_if(output.begin() + at, output.end(),
                                        [&](const QString &printed) { return printed.startsWith(step + '\t'); });
        ASSERT_NE(found, output.end()) << step.toStdString();
        EXPECT_EQ(found->section('\t', 1).toStdString(), expected.toStdString()) << "row " << number;
        ++expectations;
    }
    EXPECT_GE(expectations, 6);
}

} // namespace
