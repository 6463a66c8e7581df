// A restore reads its backup as a stream: its peak memory stays a fraction of the file,
// whatever the file's size (bench/restore_memory_bench measures a 400 MB one).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include "tests/app/core/backup/backup_home.h"
#include "tests/support/peak_memory.h"

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

TEST(RestoreMemory, ThePeakStaysUnderOneAndAHalfTimesTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine multiply what a process holds";
#endif
    QTemporaryDir outside;
    // Ten times the default phrases and three times the days, to get a backup large enough for the
    // size check below.
    BackupHome home(true, 300, 30);
    const Json saved = home.runFileAction(QStringLiteral("backup_save"),
                                          {{"path", outside.filePath(QStringLiteral("big")).toStdString()}});
    ASSERT_TRUE(saved.contains("path")) << saved.dump();
    const QString backup = QString::fromStdString(saved.at("path").get<std::string>());
    const qint64 fileKiB = QFileInfo(backup).size() / 1024;
    // Above 20480 KiB, so that memory a restore needs whatever the file's size weighs little in
    // the ratio.
    ASSERT_GT(fileKiB, 20 * 1024);

    // Created after the seeding and the save, so the growth is taken around the restore.
    const PeakMemoryProbe memory;
    ASSERT_TRUE(memory.isReady());
    const Json restored = home.runFileAction(QStringLiteral("backup_restore"), {{"path", backup.toStdString()}});
    ASSERT_TRUE(restored.contains("restored")) << restored.dump().substr(0, 300);
    const qint64 growthKiB = memory.growthKiB();
    std::printf("restore of a %lld KiB backup: peak growth %lld KiB (%.2fx the file)\n", qlonglong(fileKiB),
                qlonglong(growthKiB), double(growthKiB) / double(fileKiB));
    // Multiplied before dividing, as 3 / 2 alone is 1 in whole numbers: a file of 20481 KiB gives
    // a limit of 30721 KiB.
    EXPECT_LT(growthKiB, fileKiB * 3 / 2);
}
