// The Data section's "Restore…" over backups nested to any depth: pressed as a user presses
// it, the file is refused in the section's words (a deep header before the question, a deep
// row after it), the window goes on and the data stays as it was.
#include "app/core/exchange/backup_file.h"
#include "app/texts/translation_settings.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/data_section.h"
#include "app/ui/settings_page/file_chooser_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include "tests/app/ui/exchange/exchange_services_fixture.h"
#include "tests/support/deep_json.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class OpenChooser : public FileChooserService
{
public:
    QString answer;
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickOpenFile(QWidget *, QString, QString) override
    {
        // A copy: the task's return moves what it is given.
        std::optional<QString> picked = answer;
        co_return picked;
    }
    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *, QString, QString, QString) override
    {
        co_return std::nullopt;
    }
};

// A press of the left button at the control's place in the window, as the system gives it.
void pressAt(QWidget *window, QWidget *control)
{
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
}

struct DataRestoreFixture : ExchangeServicesFixture<OpenChooser>
{
    PillButton *restoreButton = nullptr;

    DataRestoreFixture()
    {
        // The section's restore entry, as the settings page builds it.
        SettingsPageContext context;
        context.screen = window.widget();
        context.texts = &texts::currentTranslations();
        context.services = &services;
        const SettingsSection section = dataSettingsSection(context);
        auto *column = new QVBoxLayout(window.widget());
        const std::vector<SettingsGroup> groups = section.groups();
        for (const SettingsEntry &entry : groups.front().entries)
            column->addWidget(entry.row(window.widget()));
        restoreButton = window.widget()->findChild<PillButton *>(QStringLiteral("restoreBackup"));
    }
    qint64 keywords()
    {
        return db.db
            .run([](SqliteSession &s) {
                return std::get<qint64>(
                    s.query(QStringLiteral("SELECT COUNT(*) FROM d_b_keyword_items")).rows.at(0).at(0));
            })
            .result();
    }
};

} // namespace

TEST(DataRestore, DeepBackupsAreRefusedInTheSectionsWords)
{
    DataRestoreFixture f;
    ASSERT_NE(f.restoreButton, nullptr);
    ASSERT_TRUE(f.window.show(QSize(900, 300)));
    const QString path = f.db.home.filePath(QStringLiteral("deep.quorvel-backup"));
    f.chooser.answer = path;
    const QByteArray header = R"({"format":"quorvel-backup","version":1,"counts":{"d_b_keyword_items":1},)"
                              R"("ideas":0,"settings":false)";
    for (const bool inTheHeader : {true, false}) {
        for (const int depth : hostileDepths) {
            SCOPED_TRACE(std::string(inTheHeader ? "the header" : "a row") + " nested " + std::to_string(depth));
            QByteArray bytes;
            if (inTheHeader)
                bytes = header + R"(,"createdAt":)" + nestedObjects(depth) + "}\n";
            else
                bytes = header + R"(,"createdAt":"2026-12-30T09:00:00.000Z"})" + "\n" +
                    R"({"t":"d_b_keyword_items","r":{"uid":"k9","phrase":)" + nestedArrays(depth) + "}}\n";
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            f.shown.clear();
            pressAt(f.window.widget(), f.restoreButton);
            if (!inTheHeader) {
                // The header reads: the question comes, and Replace runs the restore.
                DialogLayer *question = f.openDialog();
                ASSERT_NE(question, nullptr);
                auto *replace = question->findChild<PillButton *>(QStringLiteral("confirmButton"));
                ASSERT_NE(replace, nullptr);
                pressAt(f.window.widget(), replace);
            }
            ASSERT_TRUE(f.spinUntil([&] { return !f.shown.empty(); }));
            EXPECT_EQ(f.shown.front().kind, NoticeKind::error);
            EXPECT_EQ(f.shown.front().text,
                      inTheHeader ? "The file is not a backup of this app. Nothing was changed."
                                  : "The copy is damaged or cut short. Nothing was changed.");
            ASSERT_TRUE(f.spinUntil([&] { return !DialogLayer::openIn(f.window.widget()); }));
            EXPECT_EQ(f.keywords(), 2);
        }
    }
}
