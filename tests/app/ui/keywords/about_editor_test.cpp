// The description editor over a real database file: the text typed in and saved is the
// app's row as python3's sqlite3 reads it (trimmed, otherwise byte for byte); a cancel
// writes nothing; a write refused by a trigger is an error notice and the row stays.
#include "app/core/db/apps_repository.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/keywords/about_editor_dialog.h"
#include "tests/app/keywords/ops/ops_fixture.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

bool spinFor(const std::function<bool()> &done)
{
    for (int i = 0; i < 400 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

void clickWidgetCentre(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void runSql(const QString &path, const QString &sql)
{
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import sqlite3, sys\n"
                  "c = sqlite3.connect(sys.argv[1])\n"
                  "c.executescript(sys.argv[2])\n"
                  "c.commit()\n",
                  path, sql});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace

TEST(AboutEditor, TheTypedTextIsStoredTrimmedAndAFailedWriteKeepsTheRow)
{
    KeywordOpsFixture fixture;
    AppsRepository apps(fixture.db);
    TrackedApp app;
    app.id = "app-1";
    app.name = "Recipe Box";
    app.about = "old text";
    app.markets = {"us"};
    awaitTask(apps.addApp(app));
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(900, 700)));
    NoticeService notices;
    QList<Notice> shown;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &n) { shown << n; });
    const AboutEditing editing{.openApp = [&]() { return apps.cached("app-1"); },
                               .updateApp = [&](TrackedApp changed) { return apps.updateApp(std::move(changed)); },
                               .notices = &notices};
    const auto storedAbout = [&] {
        return QString::fromStdString(
            pythonRows(fixture.path, "SELECT about FROM d_b_app_items WHERE id = 'app-1'").at(0).at("about"));
    };

    // Typed in and saved: trimmed, otherwise as typed.
    bool done = false;
    [](QWidget *context, AboutEditing e, bool *finished) -> QCoro::Task<void> {
        co_await editAppAbout(context, std::move(e));
        *finished = true;
    }(window.widget(), editing, &done);
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->panelWidth(), 480);
    auto *editor = layer->findChild<QPlainTextEdit *>("aboutField");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), "old text");
    EXPECT_EQ(editor->height(), editor->minimumHeight());
    editor->selectAll();
    QTest::keyClicks(editor, "  Recipes & <b>notes</b>");
    // Keys beyond ASCII cannot be typed by the test's keyboard: they are pasted in.
    editor->insertPlainText(QString::fromUtf8(" — «кухня» 🍲  "));
    clickWidgetCentre(layer->findChild<PillButton *>("saveButton"));
    ASSERT_TRUE(spinFor([&] { return done; }));
    EXPECT_EQ(storedAbout(), QString::fromUtf8("Recipes & <b>notes</b> — «кухня» 🍲"));
    EXPECT_TRUE(shown.isEmpty());

    // A refused write: the error notice, the row as it was.
    runSql(fixture.path,
           "CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items "
           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
    done = false;
    [](QWidget *context, AboutEditing e, bool *finished) -> QCoro::Task<void> {
        co_await editAppAbout(context, std::move(e));
        *finished = true;
    }(window.widget(), editing, &done);
    layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    editor = layer->findChild<QPlainTextEdit *>("aboutField");
    editor->selectAll();
    QTest::keyClicks(editor, "lost");
    clickWidgetCentre(layer->findChild<PillButton *>("saveButton"));
    ASSERT_TRUE(spinFor([&] { return done; }));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().kind, NoticeKind::error);
    EXPECT_EQ(storedAbout(), QString::fromUtf8("Recipes & <b>notes</b> — «кухня» 🍲"));

    // Cancelled: nothing asked of the store.
    done = false;
    [](QWidget *context, AboutEditing e, bool *finished) -> QCoro::Task<void> {
        co_await editAppAbout(context, std::move(e));
        *finished = true;
    }(window.widget(), editing, &done);
    layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    clickWidgetCentre(layer->findChild<PillButton *>("cancelButton"));
    ASSERT_TRUE(spinFor([&] { return done; }));
    EXPECT_EQ(shown.size(), 1);
}
