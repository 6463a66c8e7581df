// Backups nested to any depth, wherever the depth sits, restored through the console's
// door: each is refused with the restore's own words, the process goes on, its memory
// stays small and the database keeps every byte.
#include "app/core/exchange/backup_service.h"
#include "platform/json/bounded_json.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/app/core/backup/backup_home.h"
#include "tests/support/deep_json.h"
#include "tests/support/peak_memory.h"

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

const QByteArray deepMark = "\"@deep@\"";

enum class Place { header, settingsLine, keyword, note, row, firstKey, lastKey };

struct PlaceCase
{
    Place place;
    const char *name;
};

constexpr PlaceCase places[] = {
    {Place::header, "the header"},
    {Place::settingsLine, "the settings line"},
    {Place::keyword, "a keyword"},
    {Place::note, "a note"},
    {Place::row, "a row"},
    {Place::firstKey, "the first key of a line"},
    {Place::lastKey, "the last key of a line"},
};

Json lineJson(const QByteArray &line)
{
    return parseBoundedJson(line, maxBackupLineBytes);
}

QByteArray lineBytes(const Json &line)
{
    return QByteArray::fromStdString(line.dump());
}

// The good backup's lines with the mark where the place is; the mark is then replaced by
// the deep value as bytes, so the test itself never builds the deep value as JSON.
QByteArray markedBackup(QList<QByteArray> lines, Place place)
{
    qsizetype keywordLine = -1;
    for (qsizetype i = 2; i < lines.size() && keywordLine < 0; ++i)
        if (lines[i].contains("\"t\":\"d_b_keyword_items\""))
            keywordLine = i;
    EXPECT_GE(keywordLine, 0);
    Json line;
    switch (place) {
    case Place::header:
        line = lineJson(lines[0]);
        line["createdAt"] = "@deep@";
        lines[0] = lineBytes(line);
        break;
    case Place::settingsLine:
        line = lineJson(lines[1]);
        line["r"]["look"] = "@deep@";
        lines[1] = lineBytes(line);
        break;
    case Place::keyword:
    case Place::note:
        line = lineJson(lines[keywordLine]);
        line["r"][place == Place::keyword ? "phrase" : "note"] = "@deep@";
        lines[keywordLine] = lineBytes(line);
        break;
    case Place::row:
        line = lineJson(lines[keywordLine]);
        line["r"] = "@deep@";
        lines[keywordLine] = lineBytes(line);
        break;
    case Place::firstKey: {
        Json first = Json::object();
        first["a"] = "@deep@";
        Json rest = lineJson(lines[keywordLine]);
        for (auto &[key, value] : rest.items())
            first[key] = std::move(value);
        lines[keywordLine] = lineBytes(first);
        break;
    }
    case Place::lastKey:
        line = lineJson(lines[keywordLine]);
        line["z"] = "@deep@";
        lines[keywordLine] = lineBytes(line);
        break;
    }
    return lines.join('\n') + '\n';
}

} // namespace

TEST(HostileRestore, DeepJsonAnywhereIsRefusedAndChangesNothing)
{
    QTemporaryDir outside;
    BackupHome home(true);
    const Json saved = home.runFileAction(QStringLiteral("backup_save"),
                                          {{"path", outside.filePath(QStringLiteral("good")).toStdString()}});
    ASSERT_TRUE(saved.contains("path")) << saved.dump();
    const QByteArray good = fileBytes(QString::fromStdString(saved.at("path").get<std::string>()));
    QList<QByteArray> lines = good.split('\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    ASSERT_GT(lines.size(), 3);
    const QByteArray before = home.databaseHash();
    const QString hostile = outside.filePath(QStringLiteral("hostile.quorvel-backup"));
    const Json args = {{"path", hostile.toStdString()}, {"settings", true}};

    for (const PlaceCase &at : places) {
        const QByteArray marked = markedBackup(lines, at.place);
        ASSERT_TRUE(marked.contains(deepMark)) << at.name;
        const std::string message =
            at.place == Place::header ? "The file is not a backup of this app." : "The copy is damaged or cut short.";
        for (const int depth : hostileDepths) {
            for (const bool objects : {false, true}) {
                SCOPED_TRACE(std::string(at.name) + (objects ? ", objects " : ", arrays ") + std::to_string(depth) +
                             " deep");
                QByteArray bytes = marked;
                bytes.replace(deepMark, objects ? nestedObjects(depth) : nestedArrays(depth));
                writeFileBytes(hostile, bytes);
                const PeakMemoryProbe memory;
                ASSERT_TRUE(memory.isReady());
                const Json answer = home.runFileAction(QStringLiteral("backup_restore"), args);
                EXPECT_EQ(answer.dump(), Json({{"kind", "unreadable"}, {"message", message}}).dump());
                if (peakMemoryIsMeaningful) {
                    EXPECT_LT(memory.growthKiB(), 64 * 1024);
                }
                EXPECT_EQ(home.copies(), QStringList());
            }
        }
        // Every byte of the database as it was, read with the services stopped.
        EXPECT_EQ(home.databaseHash(), before) << at.name;
    }
    // The same door restores the good file: the refusals above are the depth's.
    writeFileBytes(hostile, good);
    const Json restored = home.runFileAction(QStringLiteral("backup_restore"), args);
    EXPECT_TRUE(restored.contains("restored")) << restored.dump().substr(0, 300);
}

// A backup whose rows read but do not go into the tables: the restore's own words, while
// SQLite's statement and the database's path stay in the log.
TEST(HostileRestore, RowsTheTablesRefuseAreToldInTheRestoresWords)
{
    QTemporaryDir outside;
    BackupHome home(true);
    const Json saved = home.runFileAction(QStringLiteral("backup_save"),
                                          {{"path", outside.filePath(QStringLiteral("good")).toStdString()}});
    ASSERT_TRUE(saved.contains("path")) << saved.dump();
    QList<QByteArray> lines = fileBytes(QString::fromStdString(saved.at("path").get<std::string>())).split('\n');
    QList<qsizetype> keywordLines;
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (lines[i].contains("\"t\":\"d_b_keyword_items\""))
            keywordLines << i;
    ASSERT_GE(keywordLines.size(), 2);
    const QByteArray before = home.databaseHash();

    // The same keyword twice (the counts still met), and a truth value that is a text.
    QList<QByteArray> twice = lines;
    twice[keywordLines[1]] = lines[keywordLines[0]];
    QList<QByteArray> wrongKind = lines;
    Json row = lineJson(lines[keywordLines[0]]);
    row["r"]["brand"] = "yes";
    wrongKind[keywordLines[0]] = lineBytes(row);
    const QString path = outside.filePath(QStringLiteral("refused.quorvel-backup"));
    for (const auto &[name, bytes] : {std::pair{"a keyword twice", twice.join('\n')},
                                      std::pair{"a text for a truth value", wrongKind.join('\n')}}) {
        SCOPED_TRACE(name);
        writeFileBytes(path, bytes);
        const Json answer = home.runFileAction(QStringLiteral("backup_restore"), {{"path", path.toStdString()}});
        EXPECT_EQ(answer.dump(),
                  Json({{"kind", "unreadable"}, {"message", "The copy is damaged or cut short."}}).dump());
        EXPECT_EQ(home.copies(), QStringList());
    }
    EXPECT_EQ(home.databaseHash(), before);
}
