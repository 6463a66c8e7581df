// The formula editor's Check over the app's services: an app of 45 searched keywords, a
// formula that fails on every one of them, the Check pressed where it is shown. The
// result lists the summary, the error once, 40 table lines each with its market's flag
// and the count of the rest; a check that cannot run says why in the editor.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/settings_numbers/formula_editor.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/settings/settings_home.h"
#include "tests/app/ui/settings/settings_page_window.h"
#include "tests/support/await_task.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The settings page's window over the home's services.
struct EditorWindow : SettingsPageWindow
{
    using SettingsPageWindow::SettingsPageWindow;

    void type(const QString &text)
    {
        for (const QChar letter : text)
            QTest::keyClick(window.widget()->windowHandle(), letter.toLatin1());
    }
};

TrackedApp boardApp()
{
    TrackedApp app;
    app.id = QStringLiteral("app-board");
    app.name = QStringLiteral("Board Games");
    app.store = EStore::appStore;
    app.storeId = QStringLiteral("1000");
    app.markets = {QStringLiteral("us")};
    return app;
}

// The app with 45 keywords, each searched once today.
void addSearchedApp(ServiceContainer &services, const TrackedApp &app)
{
    awaitTask(services.resolve<AppsRepository>().addApp(app));
    std::vector<TrackedKeyword> keywords;
    for (int i = 0; i < 45; ++i) {
        TrackedKeyword keyword;
        keyword.uid = QStringLiteral("k-%1").arg(i, 2, 10, QLatin1Char('0'));
        keyword.appId = app.id;
        keyword.marketCode = QStringLiteral("us");
        keyword.phrase = QStringLiteral("board game %1").arg(i, 2, 10, QLatin1Char('0'));
        keywords.push_back(keyword);
        SearchSnapshot snapshot;
        snapshot.phrase = keyword.phrase;
        snapshot.marketCode = keyword.marketCode;
        snapshot.day = QDate::currentDate().toString(Qt::ISODate);
        snapshot.source = QStringLiteral("python-store");
        snapshot.ranking = {QStringLiteral("1000"), QStringLiteral("1001")};
        snapshot.takenAt = QDateTime::currentDateTimeUtc();
        awaitTask(services.resolve<SnapshotsStore>().storeSnapshotRow(snapshotToRow(snapshot)));
    }
    awaitTask(services.resolve<KeywordsStore>().addKeywordRows(keywords));
}

template <typename W>
QList<W *> shownChildren(QWidget *root, const QString &name)
{
    QList<W *> shown;
    for (W *widget : root->findChildren<W *>(name))
        if (widget->isVisibleTo(root))
            shown << widget;
    return shown;
}

// Waits for the check to end and its result to be shown. The results' layout shows the
// lines it was given on the event loop's next turn, so an ended check is not yet a
// shown one.
bool checkShown(FormulaEditorBody *editor)
{
    return spinUntil([&] {
        if (editor->isChecking() || (!editor->lastCheck() && !editor->checkFailure()))
            return false;
        const QWidgetList lines = editor->results()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return !lines.isEmpty() && std::ranges::none_of(lines, [](QWidget *line) { return line->isHidden(); });
    });
}

// Opens a new formula's editor from the numbers section by presses, its kind switched
// to the simple one and its volume typed.
FormulaEditorBody *openEditorWithVolume(EditorWindow &shown, const QString &volume)
{
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::numbers);
    if (!layer)
        return nullptr;
    PillButton *add = nullptr;
    if (!spinUntil([&] { return (add = shownChildren<PillButton>(layer->frame(), "newFormula").value(0)) != nullptr; }))
        return nullptr;
    if (!shown.pressAt(add))
        return nullptr;
    FormulaEditorBody *editor = nullptr;
    if (!spinUntil([&] { return (editor = shown.window.widget()->findChild<FormulaEditorBody *>()) != nullptr; }))
        return nullptr;
    SegmentTab *simple = nullptr;
    for (SegmentTab *tab : editor->kindSwitch()->findChildren<SegmentTab *>())
        if (tab->option().label == "Simple")
            simple = tab;
    if (!simple || !shown.pressAt(simple) || !spinUntil([&] { return !editor->isScript(); }))
        return nullptr;
    if (!spinUntil([&] { return editor->volumeField()->isVisible(); }) || !shown.pressAt(editor->volumeField()))
        return nullptr;
    shown.type(volume);
    if (editor->volumeField()->toPlainText() != volume)
        return nullptr;
    return editor;
}

} // namespace

TEST(FormulaCheckScreen, TheCheckShowsTheTableOfAFormulaThatFailsOnEveryRow)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    addSearchedApp(home.container(), boardApp());
    EditorWindow shown(home);
    FormulaEditorBody *editor = openEditorWithVolume(shown, "nothing + 1");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(spinUntil([&] { return editor->checkButton() && editor->checkButton()->isEnabled(); }));
    EXPECT_EQ(editor->chosenApp(), boardApp().id);
    ASSERT_TRUE(shown.pressAt(editor->checkButton()));
    ASSERT_TRUE(checkShown(editor));
    ASSERT_FALSE(editor->checkFailure()) << editor->checkFailure()->toStdString();

    QWidget *results = editor->results();
    const QList<QLabel *> summary = shownChildren<QLabel>(results, "checkSummary");
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary.front()->text(), "45 keywords searched: the formula gave numbers for 0.");
    const QList<QLabel *> problems = shownChildren<QLabel>(results, "checkProblem");
    ASSERT_EQ(problems.size(), 1) << "the same error of every row is shown once";
    EXPECT_TRUE(problems.front()->text().contains("nothing")) << problems.front()->text().toStdString();
    const QList<QLabel *> lines = shownChildren<QLabel>(results, "checkRow");
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines.front()->text(), QStringLiteral("\U0001F1FA\U0001F1F8 board game 00"));
    EXPECT_EQ(lines.back()->text(), QStringLiteral("\U0001F1FA\U0001F1F8 board game 39"));
    const QList<QLabel *> more = shownChildren<QLabel>(results, "checkMore");
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(more.front()->text(), "and 5 more keywords");
    EXPECT_TRUE(shown.notices.empty()) << shown.notices.front().text.toStdString();
}

// The app goes while the editor is open: the check says in the editor that it did not
// run and why, and no notice is shown.
TEST(FormulaCheckScreen, ACheckThatCannotRunSaysWhyInTheEditor)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    addSearchedApp(home.container(), boardApp());
    EditorWindow shown(home);
    FormulaEditorBody *editor = openEditorWithVolume(shown, "ours.volume");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(spinUntil([&] { return editor->checkButton() && editor->checkButton()->isEnabled(); }));
    awaitTask(home.container().resolve<AppsRepository>().deleteApp(boardApp()));
    ASSERT_TRUE(shown.pressAt(editor->checkButton()));
    ASSERT_TRUE(checkShown(editor));
    const QList<QLabel *> failed = shownChildren<QLabel>(editor->results(), "checkFailed");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.front()->text().startsWith("The check did not run: ")) << failed.front()->text().toStdString();
    EXPECT_FALSE(failed.front()->text().contains("make()")) << failed.front()->text().toStdString();
    EXPECT_TRUE(shown.notices.empty()) << shown.notices.front().text.toStdString();
}
