#include "app/core/settings/notice_service.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/drafts_export_dialog.h"
#include "app/ui/settings_page/file_chooser_service.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/drafts/drafts_export_world.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Answers the file dialogs as the test says and keeps the titles asked with.
class AnsweringChooser : public FileChooserService
{
public:
    // Empty by default, which the dialog sees as no path chosen. Set it before the click: both
    // pickers answer at once, without suspending.
    std::optional<QString> answer;
    QStringList asked;

    QCoro::Task<std::optional<QString>> pickFolder(QWidget *, QString title) override
    {
        asked << title;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *, QString title, QString suggested, QString) override
    {
        asked << title;
        suggestions << suggested;
        co_return answer;
    }
    QStringList suggestions;
};

struct DialogFixture
{
    ThemedWindow window{false, false};
    NoticeService notices;
    std::vector<Notice> shown;
    AnsweringChooser chooser;
    std::optional<QString> clipboard; // none: the clipboard refuses
    // When false, the copy function reports failure and leaves the clipboard member empty.
    bool clipboardWorks = true;
    // Shared with the coroutine started in open(), which may still be waiting when the fixture
    // goes, as in a test that never closes its dialog.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);

    DialogFixture()
    {
        QObject::connect(&notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { shown.push_back(notice); });
    }
    DraftsExportServices services()
    {
        return {&notices, &chooser, [this](const QString &text) {
                    if (clipboardWorks)
                        clipboard = text;
                    return clipboardWorks;
                }};
    }
    // Returns null if the window cannot be shown or no layer turns up in time, so callers assert
    // on the result. The layer is looked up in the window even when another widget is the host.
    DialogLayer *open(ChosenExportPlan plan, QWidget *host = nullptr)
    {
        if (!window.show(QSize(1000, 800)))
            return nullptr;
        if (!host)
            host = window.widget();
        // The lambda captures nothing on purpose: parameters are kept in the coroutine's frame,
        // while captures would die with the temporary lambda at the end of this statement, before
        // the task is done.
        [](QCoro::Task<void> task, std::shared_ptr<bool> flag) -> QCoro::Task<void> {
            co_await std::move(task);
            *flag = true;
        }(openDraftsExportDialog(host, std::move(plan), services()), done);
        DialogLayer *layer = nullptr;
        spinUntil([&] { return (layer = DialogLayer::openIn(window.widget())) != nullptr; });
        return layer;
    }
    // The ASSERT macros need a function returning void, and a failure here leaves only this
    // helper; the calling test goes on.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Clicks 8 pixels from the left edge, on the indicator. A radio button reacts only within its
    // own click area, which the centre of a wide button with a short text can miss.
    static void pick(QRadioButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
};

// Searches the whole subtree and gives an empty list when no label has the name.
QStringList lineTexts(QWidget *root, const char *name)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(QString::fromLatin1(name)))
        texts << label->text();
    return texts;
}

} // namespace

TEST(DraftsExportDialog, ListsTheLeftOutAndAsksForThePick)
{
    DialogFixture f;
    DialogLayer *layer = f.open(twoGroupPlan());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Export the chosen variants");
    EXPECT_EQ(lineTexts(layer, "unchosenLine"), QStringList{"No variant chosen: Germany"});
    EXPECT_EQ(lineTexts(layer, "refusedLine"),
              QStringList{"Not exported, breaks a rule: France — Name is 31 characters, the limit is 30"});
    EXPECT_EQ(lineTexts(layer, "unplacedLine"),
              QStringList{"The store has no localization for the language of ZZ: not exported"});
    EXPECT_EQ(layer->findChildren<QRadioButton *>().size(), 2);
    EXPECT_NE(layer->findChild<QWidget *>("fastlane"), nullptr);

    // Copy without a pick: the reason, the dialog open, nothing copied.
    f.click(layer->findChild<PillButton *>("copyText"));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::plain);
    EXPECT_TRUE(f.shown[0].text.startsWith("Choose one of the variants for App Store"));
    EXPECT_FALSE(f.clipboard);
    EXPECT_EQ(DialogLayer::openIn(f.window.widget()), layer);

    // The object name holds the group and then the option, both counted from zero: pick_1_1 is the
    // second option of the second group, the same pair picks() reports below.
    f.pick(layer->findChild<QRadioButton *>("pick_1_1"));
    auto *body = layer->findChild<DraftsExportBody *>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->picks(), (ExportPicks{{1, 1}}));
    f.click(layer->findChild<PillButton *>("copyText"));
    ASSERT_TRUE(f.clipboard);
    EXPECT_EQ(*f.clipboard, chosenVariantsText(twoGroupPlan().groups, {{1, 1}}));
    // The notice from the refused first click is still in the list, so the newest one is read.
    EXPECT_EQ(f.shown.back().text, "Copied");
    EXPECT_TRUE(spinUntil([&] { return *f.done; }));
}

TEST(DraftsExportDialog, ARefusingClipboardIsToldAndTheDialogCloses)
{
    DialogFixture f;
    f.clipboardWorks = false;
    ChosenExportPlan plan = twoGroupPlan();
    // Removes the group with two options. What is left needs no pick, so the copy click goes
    // straight through to the clipboard.
    plan.groups.pop_back();
    DialogLayer *layer = f.open(plan);
    ASSERT_NE(layer, nullptr);
    f.click(layer->findChild<PillButton *>("copyText"));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::error);
    EXPECT_EQ(f.shown[0].text, "Could not put it on the clipboard");
    // A refused copy still ends the dialog, unlike a failed folder write, which leaves it open.
    EXPECT_TRUE(spinUntil([&] { return *f.done; }));
}

TEST(DraftsExportDialog, WritesTheFolderAndTheTableItIsAskedFor)
{
    // Declared before the fixture, so the folder is deleted only after the dialog and its window
    // are gone.
    QTemporaryDir folder;
    DialogFixture f;
    DialogLayer *layer = f.open(twoGroupPlan());
    ASSERT_NE(layer, nullptr);
    f.pick(layer->findChild<QRadioButton *>("pick_1_0"));
    f.chooser.answer = folder.path();
    f.click(layer->findChild<PillButton *>("fastlane"));
    ASSERT_TRUE(spinUntil([&] { return *f.done; }));
    EXPECT_EQ(f.chooser.asked, QStringList{"Choose the metadata folder…"});
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::success);
    EXPECT_EQ(f.shown[0].text, "Written: 7 files in " + folder.path());
    EXPECT_TRUE(QFile::exists(folder.filePath("en-US/description.txt")));

    // The table: the chooser offers the default name with the format's extension.
    DialogFixture table;
    layer = table.open(twoGroupPlan());
    ASSERT_NE(layer, nullptr);
    table.pick(layer->findChild<QRadioButton *>("pick_1_0"));
    // Given without an extension; the file is expected as out.xlsx, so the format's extension is
    // added to the chosen path.
    table.chooser.answer = folder.filePath("out");
    table.click(layer->findChild<PillButton *>("tableXlsx"));
    ASSERT_TRUE(spinUntil([&] { return *table.done; }));
    EXPECT_EQ(table.chooser.suggestions, QStringList{QDir::home().filePath("listing drafts.xlsx")});
    ASSERT_EQ(table.shown.size(), 1u);
    EXPECT_EQ(table.shown[0].text, "Saved: " + folder.filePath("out.xlsx"));
    EXPECT_TRUE(QFile::exists(folder.filePath("out.xlsx")));
}

TEST(DraftsExportDialog, AFailedWriteIsAnErrorAndTheDialogStays)
{
    QTemporaryDir folder;
    DialogFixture f;
    ChosenExportPlan plan = twoGroupPlan();
    plan.groups.pop_back();
    DialogLayer *layer = f.open(plan);
    ASSERT_NE(layer, nullptr);
    // A path inside the temporary folder that is never created, so the write has nowhere to go.
    f.chooser.answer = folder.filePath("removed");
    f.click(layer->findChild<PillButton *>("fastlane"));
    // Waits for a notice and not for the done flag, which stays false until the dialog is closed
    // at the end.
    ASSERT_TRUE(spinUntil([&] { return !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].kind, NoticeKind::error);
    EXPECT_EQ(f.shown[0].text, "There is no such folder: " + folder.filePath("removed"));
    EXPECT_EQ(DialogLayer::openIn(f.window.widget()), layer);
    EXPECT_FALSE(*f.done);
    // The buttons come back for another try.
    EXPECT_TRUE(spinUntil([&] { return layer->findChild<PillButton *>("fastlane")->isEnabled(); }));
    f.click(layer->findChild<PillButton *>("closeButton"));
    EXPECT_TRUE(spinUntil([&] { return *f.done; }));
}

TEST(DraftsExportDialog, RuStoreAndAnEmptyPlan)
{
    DialogFixture f;
    ChosenExportPlan plan;
    plan.store = EStore::ruStore;
    // The plan has an unchosen market but no groups, so there is nothing to export and the copy
    // and table buttons are disabled.
    plan.unchosen = {QStringLiteral("rs-ru")};
    DialogLayer *layer = f.open(plan);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->findChild<QWidget *>("fastlane"), nullptr);
    EXPECT_EQ(lineTexts(layer, "noFastlane"), QStringList{"RuStore has no fastlane: the text and the table only."});
    EXPECT_EQ(lineTexts(layer, "nothingLine"),
              QStringList{"No country has a chosen variant that passes the store's rules yet."});
    EXPECT_FALSE(layer->findChild<PillButton *>("copyText")->isEnabled());
    EXPECT_FALSE(layer->findChild<PillButton *>("tableCsv")->isEnabled());
}

TEST(DraftsExportDialog, APageClosedDuringAWriteGetsNoNotice)
{
    QTemporaryDir folder;
    DialogFixture f;
    // A separate host inside the window, so it can be deleted while the window stays. Being a
    // child, it is freed with the window if an assertion ends the test early.
    auto *page = new QWidget(f.window.widget());
    page->resize(1000, 800);
    page->show();
    ChosenExportPlan plan = twoGroupPlan();
    plan.groups.pop_back();
    DialogLayer *layer = f.open(plan, page);
    ASSERT_NE(layer, nullptr);
    f.chooser.answer = folder.path();
    f.click(layer->findChild<PillButton *>("fastlane"));
    // Deleted straight after the click, with no wait in between, so the write may be unstarted,
    // running or finished at this point.
    delete page;
    EXPECT_TRUE(spinUntil([&] { return *f.done; }));
    // The worker ends, stopped or done; its answer finds no page to tell.
    QThreadPool::globalInstance()->waitForDone();
    // Delivers whatever the worker queued for this thread; without it an empty notice list would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.shown.empty());
    // The locale folder must hold all four files or none. Hidden files are listed too, so a
    // leftover of a half-done write would also show up.
    const QStringList written = QDir(folder.filePath("en-US")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(written.isEmpty() || written.size() == 4) << written.join(",").toStdString();
}
