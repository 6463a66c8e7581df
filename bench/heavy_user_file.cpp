/*
 * Gives benchmarks a large seeded database that is costly to write and cheap to reuse. The sizes
 * are taken from the command line first, because they become part of the file name; the path built
 * from them then decides whether the file is written or found. Files of single runs share that
 * name as a prefix, which is how they are found and removed.
 */
#include "bench/heavy_user_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel::bench {

namespace {

// "exchange_bench-150x5x365": the bench and the sizes its seeded file was written for.
QString sizedName(const QString &benchName, const seed::HeavyUserSizes &sizes)
{
    // Only the number of markets enters the name, not which markets they are.
    return QStringLiteral("%1-%2x%3x%4").arg(benchName).arg(sizes.phrases).arg(sizes.markets.size()).arg(sizes.days);
}

} // namespace

void takeHeavyUserSizeOptions(int &argc, char **argv, seed::HeavyUserSizes &sizes)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // Kept arguments move down in place; `kept` never passes `i`, so none is overwritten
        // before it is read. atoi gives 0 for text that is no number, so "--seed_days=x" ends as 2
        // days.
        if (std::strncmp(argv[i], "--seed_days=", 12) == 0)
            sizes.days = std::max(2, std::atoi(argv[i] + 12));
        else if (std::strncmp(argv[i], "--seed_phrases=", 15) == 0)
            sizes.phrases = std::max(1, std::atoi(argv[i] + 15));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

QString heavyUserFilePath(const QString &benchName, const seed::HeavyUserSizes &sizes)
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(sizedName(benchName, sizes) + QStringLiteral(".sqlite"));
}

QString heavyUserRunFilePath(const QString &benchName, const seed::HeavyUserSizes &sizes, const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(sizedName(benchName, sizes) + QLatin1Char('-') + name);
}

void removeHeavyUserRunFiles(const QString &benchName, const seed::HeavyUserSizes &sizes)
{
    // The seeded file and its journal ("….sqlite-wal") have no '-' after the sizes, so the
    // filter never takes them.
    QDir folder(QCoreApplication::applicationDirPath());
    const QStringList filters{sizedName(benchName, sizes) + QStringLiteral("-*")};
    for (const QString &name : folder.entryList(filters, QDir::Files))
        if (!folder.remove(name))
            std::fprintf(stderr, "not removed: %s\n", qPrintable(name));
}

void writeHeavyUserOnce(const QString &path, const seed::HeavyUserSizes &sizes)
{
    if (QFileInfo::exists(path))
        return;
    std::printf("Writing the heavy user's file (%lld searches; once per size)...\n", seed::seededSnapshotCount(sizes));
    std::fflush(stdout);
    const QString part = path + QStringLiteral(".part");
    seed::writeHeavyUser(part, sizes);
    // The final name appears only after the writing returned, and the exists check above looks at
    // that name alone.
    QFile::rename(part, path);
}

} // namespace quorvel::bench
