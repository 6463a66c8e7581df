// Keyword files and pasted tables from outside: JSON nested past the bound wherever it
// sits, paths that are no file, lists larger than a keyword list is. Each gets its
// refusal (or is read for what it is), the reader's stack and memory stay bounded.

#include "app/core/util/failures.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/export/keyword_import.h"
#include "platform/json/bounded_json.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/deep_json.h"
#include "tests/support/peak_memory.h"
#include "tests/app/keywords/import/two_market_app.h"
#include "tests/support/test_support.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// What a read came to: its plan in short, or the refusal's kind.
QString outcomeOf(const std::function<ParsedKeywordFile()> &read)
{
    try {
        const KeywordImportPlan plan = planKeywordImport(read(), twoMarketNotesApp());
        const auto count = [&plan](const char *market) {
            const auto found = plan.byMarket.find(QString::fromLatin1(market));
            return found == plan.byMarket.end() ? 0 : int(found->second.size());
        };
        return QStringLiteral("lines %1, us %2, de %3, invalid %4")
            .arg(plan.lines)
            .arg(count("us"))
            .arg(count("de"))
            .arg(plan.invalid);
    } catch (const KeywordFileException &error) {
        return QStringLiteral("refused: ") + enumName(error.kind());
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
}

QString writtenFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray exportWith(const QByteArray &itemMembers, const QByteArray &first = {}, const QByteArray &last = {})
{
    return "{" + first + R"("format":"quorvel-export","version":1,"keywords":[{)" + itemMembers + "}]" + last + "}";
}

// Where the deep value sits, and what the file is then: each place makes a whole document
// nested `depth` deep from a value nested as deep as its place leaves room for.
struct Place
{
    const char *name;
    const char *suffix;
    int levelsAround; // the levels of the document around the deep value
    QByteArray (*make)(const QByteArray &deep);
};

const Place places[] = {
    {"a keyword", "json", 3, [](const QByteArray &deep) { return exportWith(R"("market":"us","keyword":)" + deep); }},
    {"a note", "json", 3,
     [](const QByteArray &deep) { return exportWith(R"("keyword":"chess","market":"us","note":)" + deep); }},
    {"the first key", "json", 1,
     [](const QByteArray &deep) { return exportWith(R"("keyword":"chess","market":"us")", R"("x":)" + deep + ","); }},
    {"the last key", "json", 1,
     [](const QByteArray &deep) { return exportWith(R"("keyword":"chess","market":"us")", {}, R"(,"x":)" + deep); }},
    {"a row of a list", "json", 1, [](const QByteArray &deep) { return R"(["chess",)" + deep + "]"; }},
    {"the head of a table", "csv", 0, [](const QByteArray &deep) { return deep + ",country\nchess,us\n"; }},
    {"a row of a table", "csv", 0, [](const QByteArray &deep) { return "keyword,country\n" + deep + ",us\n"; }},
};

// What each place comes to: JSON within the bound is read for what it is, past it is
// refused; a table's cell is never read as JSON.
QString expectedOutcome(const QString &place, bool arrays, int depth)
{
    const QString refused = QStringLiteral("refused: json");
    if (place == "a row of a table")
        return QStringLiteral("lines 1, us 0, de 0, invalid 1"); // a phrase far too long
    if (place == "a row of a list" || depth > maxJsonDepth)
        return refused;
    if (place == "a keyword")
        return QStringLiteral("lines 1, us 0, de 0, invalid 1"); // no phrase
    if (place == "the head of a table")
        // Brackets and more after them are no JSON: a table of two lines without a head.
        return arrays ? QStringLiteral("lines 2, us 0, de 0, invalid 1") : refused;
    return QStringLiteral("lines 1, us 1, de 0, invalid 0");
}

} // namespace

TEST(KeywordFileBadInput, NestingPastTheBoundAnywhereIsRefusedWithBoundedMemory)
{
    QTemporaryDir folder;
    for (const Place &place : places) {
        for (const bool arrays : {true, false}) {
            for (const int depth : hostileDepths) {
                const int inner = depth - place.levelsAround;
                const QByteArray bytes = place.make(arrays ? nestedArrays(inner) : nestedObjects(inner));
                const QString path = writtenFile(folder, QStringLiteral("list.") + place.suffix, bytes);
                const QString text = QString::fromUtf8(bytes);
                const QString expected = expectedOutcome(QString::fromLatin1(place.name), arrays, depth);
                for (const char *door : {"file", "paste"}) {
                    SCOPED_TRACE(std::string(door) + ": " + place.name + (arrays ? ", arrays " : ", objects ") +
                                 std::to_string(depth) + " deep");
                    const PeakMemoryProbe memory;
                    ASSERT_TRUE(memory.isReady());
                    const QString outcome = door == std::string("file")
                        ? outcomeOf([&path] { return parseKeywordFile(path); })
                        : outcomeOf([&text] { return parseKeywordText(text); });
                    EXPECT_EQ(outcome.toStdString(), expected.toStdString());
                    if (peakMemoryIsMeaningful) {
                        EXPECT_LT(memory.growthKiB(), 64 * 1024);
                    }
                }
            }
        }
    }
}

TEST(KeywordFileBadInput, APathThatIsNoFileIsRefusedBeforeItIsOpened)
{
    QTemporaryDir folder;
    const QString pipe = folder.filePath(QStringLiteral("list.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &path : {pipe, QStringLiteral("/dev/zero"), folder.path()}) {
        SCOPED_TRACE(path.toStdString());
        QFuture<QString> reading =
            QtConcurrent::run([path] { return outcomeOf([&] { return parseKeywordFile(path); }); });
        const bool answered = spinUntil([&reading] { return reading.isFinished(); }, std::chrono::seconds(30));
        if (!answered && path == pipe) {
            // A reader that waits for a writer is let go: the pool's thread must end.
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_TRUE(answered);
        reading.waitForFinished();
        EXPECT_EQ(reading.result().toStdString(), "refused: notAFile");
    }
}

TEST(KeywordFileBadInput, AListLargerThanTheBoundIsRefusedWithItsSize)
{
    QTemporaryDir folder;
    // A sparse file: its size without the disk it would take.
    const QString path = folder.filePath(QStringLiteral("large.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(100 * 1024 * 1024));
    }
    // Two bytes a character in UTF-8: the paste's size is its UTF-8 size.
    const QString pasted(40'000'000, QChar(0x044F));
    const struct
    {
        const char *door;
        std::function<ParsedKeywordFile()> read;
        const char *told;
    } cases[] = {
        {"file", [&path] { return parseKeywordFile(path); },
         "The list takes 100.0 MiB: a keyword list may take at most 64.0 MiB."},
        {"paste", [&pasted] { return parseKeywordText(pasted); },
         "The list takes 76.3 MiB: a keyword list may take at most 64.0 MiB."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.door);
        try {
            c.read();
            ADD_FAILURE() << "read";
        } catch (const KeywordFileException &error) {
            EXPECT_EQ(error.kind(), EKeywordFileTrouble::tooLarge);
            EXPECT_EQ(toOperationError(error).message().toStdString(), c.told);
        }
    }
}

TEST(KeywordFileBadInput, AListWhoseFirstLineOpensABracketIsJsonOnlyWhenItParses)
{
    const struct
    {
        const char *text;
        const char *outcome;
    } cases[] = {
        {"[beta] notes,us\nchess,de\n", "lines 2, us 1, de 1, invalid 0"},
        {"[draft]\nchess\n", "lines 2, us 0, de 0, invalid 0"},
        {R"(["notes", "chess"])", "lines 2, us 0, de 0, invalid 0"},
        {"[1, 2]", "refused: json"},
        {R"({"format":"other"})", "refused: json"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(outcomeOf([&text] { return parseKeywordText(text); }).toStdString(), c.outcome) << c.text;
    }
}

// An XML document or an HTML page, by the file or pasted, is refused before a line of it
// is read; a list that only holds an angle bracket is read as a list.
TEST(KeywordFileBadInput, MarkupIsRefusedAndAnAngleBracketInAListIsNot)
{
    QTemporaryDir folder;
    const struct
    {
        const char *text;
        const char *outcome;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<a>&x;</a>\n",
         "refused: markup"},
        {"\n  <!DOCTYPE html>\n<html><body>chess</body></html>\n", "refused: markup"},
        {"<!ENTITY x \"chess\">\nchess,us\n", "refused: markup"},
        {"<HTML>\nchess\n", "refused: markup"},
        {"<3 chess,us\nchess <pro>,de\n", "lines 2, us 1, de 1, invalid 0"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString path = writtenFile(folder, QStringLiteral("list.csv"), QByteArray(c.text));
        EXPECT_EQ(outcomeOf([&text] { return parseKeywordText(text); }).toStdString(), c.outcome) << c.text;
        EXPECT_EQ(outcomeOf([&path] { return parseKeywordFile(path); }).toStdString(), c.outcome) << c.text;
    }
}

TEST(KeywordFileBadInput, AFiftyMegabyteImportIsNotHeldAsCopiesOfItself)
{
    if (!peakMemoryIsMeaningful)
        GTEST_SKIP() << "AddressSanitizer multiplies what the process holds";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBFkeyword,country,volume\r\n");
        for (int i = 0; file.size() < 50'000'000; ++i)
            file.write(QStringLiteral("\"phrase %1, with a comma\",%2,%3\r\n")
                           .arg(i)
                           .arg(i % 2 ? QStringLiteral("us") : QStringLiteral("Germany"))
                           .arg(i * 7 % 1000)
                           .toUtf8());
    }
    const qint64 size = QFileInfo(path).size();
    const PeakMemoryProbe memory;
    ASSERT_TRUE(memory.isReady());
    {
        const KeywordImportPlan plan = planKeywordImport(parseKeywordFile(path), twoMarketNotesApp());
        EXPECT_GT(plan.lines, 1'000'000);
    }
    const double ratio = double(memory.growthKiB()) * 1024 / double(size);
    std::printf("peak growth of a %.1f MB import: %.2f times its size\n", double(size) / 1e6, ratio);
    // The lines are held as cells of their own, then as planned lines: well above the
    // file, and the bound says so; what it guards is that the file is never held twice
    // over, as text and copies of it.
    EXPECT_LT(ratio, 16.0);
}
