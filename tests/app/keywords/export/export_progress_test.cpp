// The progress an export with history tells the window and the console while it reads.
#include "app/core/tasks/cancel_token.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "tests/app/keywords/export/seeded_export.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorvel {
namespace {

// After each group of 40 phrases, in order: the us's 40 and 2, then de's; every keyword's
// history is read before the file is written.
TEST(ExportProgress, TellsTheKeywordsReadAfterEachGroup)
{
    test::SeededExport file;
    const KeywordExportUseCase exporting{std::make_shared<ExportRowsUseCase>(ExportRowsUseCase{file.sources()}),
                                         std::make_shared<ExportFileUseCase>()};
    std::vector<std::pair<int, int>> told;
    bool writtenBeforeTheEnd = false;
    const QString path = file.home.filePath(QStringLiteral("export"));
    const std::function<void(int, int)> progress = [&](int done, int total) {
        told.emplace_back(done, total);
        writtenBeforeTheEnd = writtenBeforeTheEnd || QFile::exists(path + QStringLiteral(".zip"));
    };
    std::map<QString, double> scales;
    const QString written = test::awaitTask(exporting(file.keywords(), std::move(scales), EExportFormat::csv, true,
                                                      std::nullopt, path, std::make_shared<CancelToken>(), progress));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_FALSE(writtenBeforeTheEnd);
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{40, 84}, {42, 84}, {82, 84}, {84, 84}}));

    // Without history nothing is read, so nothing is told.
    told.clear();
    test::awaitTask(exporting(file.keywords(), {}, EExportFormat::json, false, std::nullopt, path,
                              std::make_shared<CancelToken>(), progress));
    EXPECT_TRUE(told.empty());
}

} // namespace
} // namespace quorvel
