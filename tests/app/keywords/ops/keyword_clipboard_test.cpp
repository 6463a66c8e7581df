// Copied keyword rows as another program reads them: the probe serves the clipboard of
// a private X display, xclip reads it, python's csv module parses the table.

#include "tests/program/x_display.h"
#include "tests/support/test_support.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorvel::test;

namespace {

// Starts from the system environment so that PATH and the like survive, then points the child at
// the private display. Without the xcb platform plugin a Qt program could run without touching
// that display's clipboard.
QProcessEnvironment onDisplay(const XDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

// Runs the probe, waits for its count, reads the clipboard with xclip while the probe
// still serves it.
struct Copied
{
    // Stays -1 only if the probe never got going; output that is no number reads as 0.
    int count = -1;
    QByteArray text;
};

Copied copyAndRead(const XDisplay &display, const QStringList &arguments)
{
    Copied copied;
    QProcess probe;
    probe.setProcessEnvironment(onDisplay(display));
    probe.start(QStringLiteral(QUORVEL_BINARY_DIR "/tests/tools/keyword_clipboard_probe"), arguments);
    // The spin also ends when the probe exits, so a crash on startup does not use up the whole
    // wait. Its missing line then reads as a count of 0.
    if (!probe.waitForStarted(10000) ||
        !spinUntil([&] { return probe.canReadLine() || probe.state() != QProcess::Running; })) {
        ADD_FAILURE() << "the probe did not start";
        return copied;
    }
    // The count has to be read before xclip starts: it is the sign that the probe has reached the
    // point of serving the clipboard.
    copied.count = probe.readLine().trimmed().toInt();
    QProcess xclip;
    xclip.setProcessEnvironment(onDisplay(display));
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    // The probe answers the selection request from its event loop while we spin ours.
    if (!spinUntil([&] { return xclip.state() == QProcess::NotRunning; }, std::chrono::seconds(20)))
        ADD_FAILURE() << "xclip did not end";
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    copied.text = xclip.readAllStandardOutput();
    // On X11 the copied data lives in the process that owns the selection, so the probe's input is
    // closed only once xclip's output is in hand.
    probe.closeWriteChannel();
    if (!probe.waitForFinished(10000))
        probe.kill();
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return copied;
}

// Bytes go in through stdin and come back as JSON. newline='' keeps line ends as they are, which
// csv needs to tell a break inside a quoted cell from the end of a row; json.dumps escapes
// non-ASCII, so the locale of python's stdout does not matter.
nlohmann::json excelTabRows(const QByteArray &text)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, io, json, sys\n"
                                 "text = sys.stdin.buffer.read().decode('utf-8')\n"
                                 "print(json.dumps(list(csv.reader(io.StringIO(text, newline=''), "
                                 "dialect='excel-tab'))))\n")});
    python.write(text);
    // The script reads to the end of its input and would wait for ever without this.
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        // An empty array makes the caller's check of the row count stop the test before it indexes
        // any row.
        return nlohmann::json::array();
    }
    return nlohmann::json::parse(python.readAllStandardOutput().toStdString());
}

// One display serves the whole suite, created before the first test and deleted after the last. A
// fatal failure in SetUp keeps the test body from running.
class KeywordClipboard : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_display = new XDisplay(640, 480); }
    static void TearDownTestSuite()
    {
        delete s_display;
        s_display = nullptr;
    }
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_FAIL() << "xclip is missing: scripts/deps.sh installs it";
        ASSERT_TRUE(s_display->isRunning()) << "Xvfb did not start";
    }
    static XDisplay *s_display;
};

XDisplay *KeywordClipboard::s_display = nullptr;

// Tab, quote and line break need quoting in a table, a leading "=", "-" or "@" could be taken for
// a formula, and the rest tests UTF-8, emoji and right-to-left text with an invisible mark at its
// end.
const QStringList trickyPhrases = {QStringLiteral("tab\there"),         QStringLiteral("say \"hi\""),
                                   QStringLiteral("two\nlines"),        QStringLiteral("=1+1"),
                                   QStringLiteral("налоги и сборы"),    QStringLiteral("家計簿 アプリ"),
                                   QStringLiteral("-5 tips"),           QStringLiteral("@home & away"),
                                   QStringLiteral("chess ♟️ 👑"), QStringLiteral("שחמט & דמקה\u200F")};

} // namespace

TEST_F(KeywordClipboard, PhrasesGoOnceJoinedByTheChosenSeparator)
{
    const std::vector<std::pair<const char *, QString>> separators = {
        {"comma", ","}, {"commaSpace", ", "}, {"newline", "\n"}, {"semicolon", ";"}, {"tab", "\t"}};
    for (const auto &[name, separator] : separators) {
        SCOPED_TRACE(name);
        const Copied copied =
            copyAndRead(*s_display, QStringList{QStringLiteral("phrases"), QString::fromLatin1(name)} + trickyPhrases);
        // The first phrase is in two markets: copied once, counted once.
        EXPECT_EQ(copied.count, trickyPhrases.size());
        // Phrases are joined raw, without quoting: with the tab separator, the tab inside
        // "tab\there" looks just like the ones between phrases.
        EXPECT_EQ(QString::fromUtf8(copied.text), trickyPhrases.join(separator));
    }
}

TEST_F(KeywordClipboard, TheTableReadsBackCellForCellInASpreadsheetDialect)
{
    const Copied copied = copyAndRead(*s_display, QStringList{QStringLiteral("table")} + trickyPhrases);
    EXPECT_EQ(copied.count, trickyPhrases.size());
    EXPECT_TRUE(copied.text.endsWith("\r\n"));
    const auto rows = excelTabRows(copied.text);
    // The header and one row per phrase. "two\nlines" would split into two rows if its cell were
    // not quoted.
    ASSERT_EQ(rows.size(), size_t(trickyPhrases.size() + 1));
    const std::vector<std::string> header = {"Keyword",
                                             "Country",
                                             "Store",
                                             "Rank",
                                             "Rank before",
                                             "Change",
                                             "Move",
                                             "Volume",
                                             "Difficulty",
                                             "Verdict",
                                             "In the listing",
                                             "Starred",
                                             "Brand",
                                             "Suggestions",
                                             "Hidden",
                                             "Note",
                                             "Meaning",
                                             "Added",
                                             "Scanned",
                                             "Apps in the answer",
                                             "Rank: =Rival \"One\""};
    EXPECT_EQ(rows[0].get<std::vector<std::string>>(), header);
    for (qsizetype i = 0; i < trickyPhrases.size(); ++i) {
        const auto &row = rows[size_t(i + 1)];
        SCOPED_TRACE(trickyPhrases[i].toStdString());
        ASSERT_EQ(row.size(), rows[0].size());
        const std::string phrase = trickyPhrases[i].toStdString();
        // "=1+1", "-5 tips" and "@home & away" get a leading apostrophe, so that a spreadsheet
        // takes them as text. The rival's header needs none, since its cell starts with "Rank".
        const bool formulaLike = QStringLiteral("=+-@").contains(trickyPhrases[i].front());
        EXPECT_EQ(row[0], formulaLike ? "'" + phrase : phrase);
        EXPECT_EQ(row[1], i % 2 ? "Japan" : "United States");
        EXPECT_EQ(row[2], "App Store");
        // A smaller rank is better: the first row goes from 4 to 2, which gives a change of 2 and
        // the move "Up".
        EXPECT_EQ(row[3], std::to_string(i + 2));
        EXPECT_EQ(row[4], std::to_string(i + 4));
        EXPECT_EQ(row[5], "2");
        EXPECT_EQ(row[6], "Up");
        EXPECT_EQ(row[7], std::to_string(41 + i));
        // An unknown difficulty is an empty cell, not a zero.
        EXPECT_EQ(row[8], "");
        EXPECT_EQ(row[15], "'+" + phrase); // the note starts with "+"
        EXPECT_EQ(row[17], "2026-03-01");
        EXPECT_EQ(row[18], "2026-03-02");
        EXPECT_EQ(row[19], "50");
        EXPECT_EQ(row[20], "2"); // the rival's place in the ranking
    }
}
