#include "app/core/db/local_database.h"
#include "app/core/exchange/backup_file.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/data_section.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSemaphore>

#include "tests/app/ui/exchange/exchange_services_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class SaveChooser : public FileChooserService
{
public:
    QString answer;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickOpenFile(QWidget *, QString, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *, QString, QString, QString) override
    {
        co_return answer;
    }
};

struct BackupSaveFixture : ExchangeServicesFixture<SaveChooser>
{
    BackupSaveFixture()
    {
        chooser.answer = db.home.filePath(QStringLiteral("copies/today"));
        QDir().mkpath(db.home.filePath(QStringLiteral("copies")));
    }
    QStringList copies() const { return QDir(db.home.filePath(QStringLiteral("copies"))).entryList(QDir::Files); }
};

} // namespace

// The save shows its share and a stop; stopped while the database is still busy, it ends
// at once, leaves no file, nor a temporary one, and says the copy was not saved.
TEST(BackupSave, AStopLeavesNoFileAndSaysSo)
{
    BackupSaveFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    // The database's thread is held until the stop is pressed: the save waits behind it.
    QSemaphore release;
    QFuture<void> held = f.db.db.run([&release](SqliteSession &) { release.acquire(); });
    const auto done = started(saveBackup(f.window.widget(), &f.services));
    DialogLayer *layer = f.openDialog();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->findChild<QLabel *>("backupSaving")->text(), "Saving… 0%");
    f.click(layer->findChild<PillButton *>("stopBackup"));
    // It ends at once, the database's thread still busy.
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    release.release();
    held.waitForFinished();
    f.db.db.run([](SqliteSession &) {}).waitForFinished();
    EXPECT_TRUE(f.copies().isEmpty()) << f.copies().join(", ").toStdString();
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "The copy was not saved.");
    EXPECT_TRUE(f.spinUntil([&] { return !f.window.widget()->findChild<DialogLayer *>(); }));
}

TEST(BackupSave, SavedWholeItIsToldWithItsCounts)
{
    BackupSaveFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    const auto done = started(saveBackup(f.window.widget(), &f.services));
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(f.copies(), QStringList{"today.quorvel-backup"});
    const BackupContents written = readBackupFile(f.db.home.filePath(QStringLiteral("copies/today.quorvel-backup")));
    EXPECT_EQ(std::count_if(written.rows.begin(), written.rows.end(),
                            [](const BackupRow &row) { return row.table == "d_b_keyword_items"; }),
              2);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::success);
    EXPECT_EQ(f.shown[0].text, "Copy saved: apps — 0, ideas — 0, keywords — 2, answers of the stores — 0.");
}

// The session ends while the copy is written: the save still ends and closes its dialog,
// but tells nothing, as the notices went with the session's services.
TEST(BackupSave, ASaveThatEndsAfterTheSessionEndedTellsNothing)
{
    BackupSaveFixture f;
    ASSERT_TRUE(f.window.show(QSize(1000, 800)));
    QSemaphore release;
    QFuture<void> held = f.db.db.run([&release](SqliteSession &) { release.acquire(); });
    const auto done = started(saveBackup(f.window.widget(), &f.services));
    ASSERT_NE(f.openDialog(), nullptr);
    const auto disposed = started(f.services.disposeAll());
    ASSERT_TRUE(f.spinUntil([&] { return *disposed; }));
    release.release();
    held.waitForFinished();
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_TRUE(f.shown.empty()) << f.shown.front().text.toStdString();
    EXPECT_TRUE(f.spinUntil([&] { return !f.window.widget()->findChild<DialogLayer *>(); }));
}
