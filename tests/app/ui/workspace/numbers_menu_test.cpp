// The numbers menu's module items on an open app's page, over a copy of a small heavy user's
// file with two loopback modules in the settings (the Python numbers module, and a copy of
// it that only works out formulas): asking queues a task the task strip shows and the
// module's column fills with the stored numbers when it ends; recounting stops the running
// task and queues it again; a full queue gives the error notice and queues nothing.
#include "app/core/db/apps_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_json.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/history/keyword_history_services.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_task_rows.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keyword_task_strip.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/keywords/page_pill.h"
#include "tests/app/core/secrets/empty_credential_store.h"
#include "tests/app/ui/workspace/page_world.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using namespace std::chrono_literals;

// Each id also serves as the module's folder name under the home, as the sourceId of its tasks and
// as the source value in the database. The names have to match the shown texts exactly, because
// headers and menu rows are found by comparing whole strings.
const QString numbersModule = QStringLiteral("python-numbers");
const QString numbersName = QStringLiteral("Python numbers");
const QString formulaModule = QStringLiteral("python-formula");
const QString formulaName = QStringLiteral("Python formula");

QString fixtureModule(const QString &name)
{
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + name;
}

// The heavy user at a small size, written once for the run; each test works on a copy.
QString heavyUserFile()
{
    // The folder is declared before the path built in it, because function statics are initialised
    // in this order. Both last until the process ends, so every later call gets the same path to a
    // file that still exists. The lambda runs on the first call only.
    static QTemporaryDir folder;
    static const QString file = [] {
        seed::HeavyUserSizes sizes;
        sizes.phrases = 14;
        // With a single market the phrase alone can key the maps that volumeColumn and
        // storedVolumes build. A second market could give two lines of one phrase, and the later
        // would overwrite the earlier.
        sizes.markets = {QStringLiteral("us")};
        sizes.days = 3;
        sizes.rankingLength = 20;
        sizes.leaders = 3;
        sizes.recipePhrases = 3;
        sizes.hiddenRecipePhrases = 1;
        sizes.marketsWithoutBrand = {};
        const QString path = folder.filePath(QStringLiteral("heavy.sqlite"));
        seed::writeHeavyUser(path, sizes);
        return path;
    }();
    return file;
}

// The fixture module copied into the home; `formulaOnly` makes it a module that only works
// out formulas, under its own id and name.
QString copyNumbersModule(const QString &home, bool formulaOnly)
{
    const QString folder = QDir(home).filePath(formulaOnly ? formulaModule : numbersModule);
    QDir().mkpath(folder);
    const QDir fixture(fixtureModule(numbersModule));
    // QFile::copy refuses to overwrite, so each target folder can be filled only once. A second
    // call with the same home and flag would fail these expectations.
    for (const char *name : {"numbers_module.py", "quorvel-module.json"})
        EXPECT_TRUE(QFile::copy(fixture.filePath(QLatin1String(name)), QDir(folder).filePath(QLatin1String(name))));
    if (formulaOnly) {
        QFile file(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        nlohmann::ordered_json manifest = nlohmann::ordered_json::parse(file.readAll().toStdString());
        // The same QFile is opened again below for writing, and open fails on a device that is
        // still open, so the read has to be closed first.
        file.close();
        manifest["module"]["id"] = formulaModule.toStdString();
        manifest["module"]["name"] = formulaName.toStdString();
        manifest.erase("numbers");
        // The braces make an object with one key whose value is an array: {"stores": ["appStore",
        // "googlePlay"]}. Together with the erase above, this leaves the copy with a formula
        // section and no numbers section.
        manifest["formula"] = {{"stores", {"appStore", "googlePlay"}}};
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The write is flushed when the QFile goes out of scope at the end of this block, so the
        // manifest is complete on disk before the folder is returned.
        file.write(QByteArray::fromStdString(manifest.dump()));
    }
    return folder;
}

// The page over the copy with the app's real services, the numbers tasks' rows among them.
struct NumbersMenuPage
{
    // The database copy, the module folders and the settings file are all in place before
    // registerServices runs, so services that read them while starting find them. The copy of the
    // database expects its target path to be free, since QFile::copy does not replace a file.
    NumbersMenuPage()
    {
        const QString target = LocalDatabase::defaultFilePath();
        QDir().mkpath(QFileInfo(target).path());
        EXPECT_TRUE(QFile::copy(heavyUserFile(), target));
        AppSettings settings;
        numbersFolder = copyNumbersModule(home.path(), false);
        formulaFolder = copyNumbersModule(home.path(), true);
        settings.modules = {{numbersModule, numbersFolder, {}, std::nullopt},
                            {formulaModule, formulaFolder, {}, std::nullopt}};
        QFile file(home.filePath(QStringLiteral("settings.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        // The QFile lives until the constructor ends, which is after the services are registered.
        // Without this close the text could still sit in its buffer when the settings are read.
        file.close();

        ServiceSeeds seeds;
        seeds.makeCredentialStore = [] { return emptyCredentialStore(); };
        addSourceSeeds(seeds);
        addKeywordNumberRows(seeds);
        addNumberTaskRows(seeds);
        addKeywordTableRows(seeds);
        addKeywordHistoryRows(seeds);
        addKeywordServiceRows(seeds);
        addScanRows(seeds);
        addWorkspaceRows(seeds);
        addScreenContextRow(seeds);
        container = awaitTask(registerServices(std::move(seeds)));
    }
    ~NumbersMenuPage()
    {
        // The page reads the controller and the controller uses the services, so they go in that
        // order. Deleting the page also takes it out of its parent widget, so the window does not
        // delete it again later. When open() gave up early the page is null and the delete does
        // nothing.
        delete page;
        controller.reset();
        awaitTask(container->disposeAll());
    }

    // Brings the page up in stages, each needing the one before: modules known, app found,
    // keywords loaded, page built, window shown, lines filled. It returns false at the first stage
    // that is not reached, so a test must assert the result before it uses keywords(), which reads
    // the page pointer unchecked.
    bool open()
    {
        ModuleManager &modules = container->resolve<ModuleManager>();
        if (!spinUntil([&] { return modules.module(numbersModule) && modules.module(formulaModule); }))
            return false;
        const std::optional<TrackedApp> app =
            awaitTask(container->resolve<AppsRepository>().findAppById(seed::seededAppId(0)));
        if (!app)
            return false;
        TrackedApp opened = *app;
        controller = container->makeWith<WorkspaceController>(opened);
        if (!spinUntil([&] { return !controller->keywordsLoading.value() && !controller->keywordsLoadRunning(); }, 60s))
            return false;
        KeywordsPageServices services = keywordsPageServicesOf(*container);
        // Connected before the page is built, so notices posted during its construction are kept
        // too. The lambda holds this fixture's address, so the fixture must stay where it was
        // made.
        QObject::connect(services.notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { notices.append(notice); });
        auto *provider = new texts::TranslationProvider(window.widget());
        QWidget *host = nullptr;
        // The layout and the page below use host straight away. This relies on setContentBuilder
        // running the builder before it returns; otherwise host would still be null there.
        provider->setContentBuilder([&host](const texts::Translations &) { return host = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        page = new WorkspacePage(*controller, services, host);
        auto *column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        if (!window.show(QSize(1500, 900)))
            return false;
        // The table can be missing or without lines for a while after the window is shown, hence
        // the null check before lines(). Tests that look for columns and cells start from a table
        // that already has lines.
        return spinUntil([&] { return keywords()->table() && !keywords()->table()->lines().isEmpty(); }, 60s);
    }
    KeywordsPage *keywords() const { return page->keywordsPage(); }
    TaskQueue &queue() const { return container->resolve<TaskQueue>(); }

    // Opens the numbers menu and clicks its item of the text; false when there is none.
    bool chooseInNumbersMenu(const QString &text)
    {
        auto *footer = keywords()->findChild<KeywordsFooter *>();
        if (!footer || !footer->numbersButton())
            return false;
        clickCentre(footer->numbersButton());
        MenuEntryRow *row = nullptr;
        // The menu is polled because it may not be there right after the click. openMenuRow also
        // scrolls the row into view, which the click on its centre needs when the menu is longer
        // than its room. On a timeout the failure lists the texts the menu did offer.
        if (!spinUntil([&] { return (row = openMenuRow(window.widget(), text)) != nullptr; }, 10s)) {
            ADD_FAILURE() << "menu: " << openMenuTexts(window.widget()).join(" | ").toStdString();
            return false;
        }
        // Failing here reports the entry's own hint. Clicking a disabled row would only show up
        // later as a wait that runs out with no reason given.
        if (!row->entry().enabled) {
            ADD_FAILURE() << text.toStdString() << " is disabled: " << row->entry().hint.toStdString();
            return false;
        }
        clickCentre(row);
        return true;
    }
    // The app is not compared, so another app's task for the same source is counted as well. That
    // is why the first test waits for two tasks: the one holding the lane and the page's own.
    QList<TaskRecord> tasksOf(const QString &source) const
    {
        QList<TaskRecord> found;
        for (const TaskRecord &task : queue().currentTaskList())
            if (task.kind == ETaskKind::numbers && task.sourceId == source)
                found << task;
        return found;
    }
    KeywordTaskStrip *taskStrip() const
    {
        // A strip may exist as a hidden widget, so visibility decides. Null therefore means that
        // no strip is shown, which is what the first test waits for once its task is over.
        for (KeywordTaskStrip *strip : keywords()->findChildren<KeywordTaskStrip *>())
            if (strip->isVisible())
                return strip;
        return nullptr;
    }
    // The volume column of the source: phrase → the middle of each line's cell under its
    // header; none when the table has no such column.
    std::optional<std::map<QString, std::optional<int>>> volumeColumn(const QString &name) const
    {
        KeywordTableView *table = keywords()->table();
        if (!table)
            return std::nullopt;
        // Positions are mapped into the table's coordinates because findChildren promises no
        // left-to-right order and headers may have different parents. With two visible headers of
        // the name at x 600 and 700, the one at 600 is kept whichever is met first.
        SortableHeader *header = nullptr;
        // The source's volume column stands before its difficulty column.
        for (SortableHeader *each : table->findChildren<SortableHeader *>())
            if (each->isVisible() && each->shownLabel() == name &&
                (!header || each->mapTo(table, QPoint()).x() < header->mapTo(table, QPoint()).x()))
                header = each;
        if (!header)
            return std::nullopt;
        const int left = header->mapTo(table, QPoint()).x();
        const int right = left + header->width();
        std::map<QString, std::optional<int>> cells;
        for (KeywordTableLine *line : table->lines()) {
            // Hidden lines and lines without a keyword row are left out. An empty map thus means
            // that the column stands but no keyword line is visible, while no map at all means
            // that the column is missing.
            if (!line->isVisible() || !line->entry().row)
                continue;
            std::optional<int> value;
            for (NumberCell *cell : line->findChildren<NumberCell *>()) {
                // For a header at 600 that is 80 wide, right is 680. A cell at 640 that is 40 wide
                // ends at 680 and belongs to the column; one starting at 690 does not. The end is
                // summed by hand because QRect::right() gives left + width - 1, here 679.
                const QRect box(cell->mapTo(table, QPoint()), cell->size());
                // The cell keeps to its header's room, aligned to its end.
                if (cell->isVisible() && box.left() >= left && box.left() + box.width() <= right)
                    value = cell->middleScore();
            }
            // A line with no matching cell, or with a cell that has no score, is still entered
            // with an empty value, so a half-filled column can be told from a full one.
            cells[line->phrase()] = value;
        }
        return cells;
    }
    // The number columns' tooltips and their lines' cells, for a failure's message.
    QString columnsShown() const
    {
        QStringList parts;
        if (KeywordTableView *table = keywords()->table())
            for (SortableHeader *each : table->findChildren<SortableHeader *>())
                parts << each->shownLabel() + QLatin1Char('@') + QString::number(each->mapTo(table, QPoint()).x()) +
                        (each->isVisible() ? QString() : QStringLiteral(" hidden"));
        if (const auto column = volumeColumn(numbersName))
            for (const auto &[phrase, value] : *column)
                parts << phrase + QLatin1Char('=') + (value ? QString::number(*value) : QStringLiteral("-"));
        // Counted from the controller's rows and not from the widgets, so a failure message tells
        // numbers that never reached the rows from numbers that did but were not drawn.
        int withNumbers = 0;
        for (const KeywordRow &row : controller->keywords().shownRows())
            withNumbers += row.numbersBySource.count(numbersModule) ? 1 : 0;
        parts << QStringLiteral("rows with its numbers: %1").arg(withNumbers);
        if (const auto &state = controller->numbersState.value())
            for (const NumberSourceChoice &choice : state->choices)
                parts << QStringLiteral("choice ") + choice.id;
        for (const NumberColumnPick &pick : controller->keywords().numberColumnPicks())
            parts << QStringLiteral("pick %1 %2").arg(pick.column.sourceId).arg(pick.shown);
        return parts.join(QStringLiteral(" | "));
    }
    QStringList noticesOf(NoticeKind kind) const
    {
        QStringList texts;
        for (const Notice &notice : notices)
            if (notice.kind == kind)
                texts << notice.text;
        return texts;
    }
    // The file is read by a separate sqlite3 process, so a query sees only what the app has
    // already committed.
    QString sql(const QString &query) const { return sqliteOf(LocalDatabase::defaultFilePath(), query); }
    // The volumes the module's answers stored, phrase → volume.
    std::map<QString, std::optional<int>> storedVolumes(const QString &source) const
    {
        std::map<QString, std::optional<int>> stored;
        // In SQLite, joining text with NULL gives NULL, which would lose the phrase as well.
        // IFNULL keeps the row, with nothing after the bar.
        const QString rows =
            sql(QStringLiteral("SELECT phrase || '|' || IFNULL(volume, '') FROM d_b_phrase_number_items "
                               "WHERE source = '%1' AND market_code = 'us'")
                    .arg(source));
        // A row "chess|41.6" is stored as chess → 42, rounded because the cells give whole
        // numbers, and "chess|" as chess with no value. The first bar ends the phrase, so phrases
        // here must not contain one.
        for (const QString &row : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString value = row.section(QLatin1Char('|'), 1);
            stored[row.section(QLatin1Char('|'), 0, 0)] =
                value.isEmpty() ? std::nullopt : std::optional<int>(qRound(value.toDouble()));
        }
        return stored;
    }

    // Declared first, so the home exists before the constructor's body writes into it and is
    // destroyed after the window, the controller and the container declared below.
    ScopedHome home;
    QString numbersFolder;
    QString formulaFolder;
    std::shared_ptr<ServiceContainer> container;
    ThemedWindow window{false, false};
    // Replaces the process-wide URL opener while the fixture lives and puts the previous one back
    // afterwards, so no test opens a real browser.
    RecordingOpener opener;
    std::shared_ptr<WorkspaceController> controller;
    WorkspacePage *page = nullptr;
    QList<Notice> notices;
};

// Keeps its place in the queue until someone stops it, which lets a test hold a lane or fill the
// queue for as long as it needs. The handle is taken by value so that it lives in the coroutine's
// frame across the wait.
QCoro::Task<TaskOutcome> untilStopped(TaskHandle handle)
{
    co_await handle.stopped();
    co_return TaskOutcome{};
}

QString askText(const QString &name)
{
    return QStringLiteral("%1: ask for the numbers of the phrases").arg(name);
}

} // namespace

TEST(NumbersMenu, AskQueuesATaskTheStripShowsAndTheModulesColumnFillsWhenItEnds)
{
    NumbersMenuPage p;
    ASSERT_TRUE(p.open());
    ASSERT_EQ(p.sql(QStringLiteral("SELECT COUNT(*) FROM d_b_phrase_number_items WHERE source = 'python-numbers'")),
              "0");
    EXPECT_FALSE(p.volumeColumn(numbersName)) << "a column before any number";

    // Another app's task holds the module's lane, so the page's task waits its turn.
    TrackedApp other;
    other.id = QStringLiteral("other-app");
    TaskParams lane;
    lane.sourceId = numbersModule;
    // Queued before the menu is used. With the lane free, the page's task could already be running
    // or done when its queued state and the strip are checked below.
    const TaskRecord holder = p.queue().enqueueTask(ETaskKind::numbers, other, untilStopped, lane);

    ASSERT_TRUE(p.chooseInNumbersMenu(askText(numbersName)));
    ASSERT_TRUE(spinUntil([&] { return p.tasksOf(numbersModule).size() == 2; }));
    TaskRecord task;
    // The page's task is told from the holder by id, so the order of the queue's list does not
    // matter.
    for (const TaskRecord &each : p.tasksOf(numbersModule))
        if (each.id != holder.id)
            task = each;
    EXPECT_EQ(task.appId, seed::seededAppId(0));
    EXPECT_EQ(task.sourceName, numbersName);
    EXPECT_EQ(task.state, ETaskState::queued);
    EXPECT_FALSE(task.automatic);
    // While it waits, the strip over the table names it; the other app's task is not told.
    KeywordTaskStrip *strip = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (strip = p.taskStrip()) != nullptr; }, 10s))
        << "the task strip does not show the numbers task";
    EXPECT_TRUE(strip->text().contains(numbersName)) << strip->text().toStdString();
    // The task is read from the queue again, since the copy above may be out of date. Comparing
    // the whole line, and not just a part of it, is what shows that the holder is left out.
    EXPECT_EQ(strip->text(), keywordTaskLine({*p.queue().findTaskById(task.id)})) << "more than the app's task";
    // Ends untilStopped and frees the lane, so the page's task can start. It has to come after the
    // checks that need that task still waiting.
    p.queue().stopTask(holder.id);

    // A task that failed or was stopped is no longer active either, so the end is awaited first
    // and the state is checked separately.
    ASSERT_TRUE(spinUntil([&] { return !p.queue().findTaskById(task.id)->isActive(); }, 60s));
    EXPECT_EQ(p.queue().findTaskById(task.id)->state, ETaskState::done);
    // Once it is over, the strip goes.
    EXPECT_TRUE(spinUntil([&] { return p.taskStrip() == nullptr; }));
    // Every phrase the list shows was asked and stored, but the one the module does not know.
    QSet<QString> shown;
    for (const KeywordRow &row : p.controller->keywords().shownRows())
        shown.insert(row.keyword.phrase);
    const std::map<QString, std::optional<int>> stored = p.storedVolumes(numbersModule);
    QSet<QString> storedPhrases;
    for (const auto &[phrase, volume] : stored)
        storedPhrases.insert(phrase);
    ASSERT_FALSE(shown.isEmpty());
    // If the list shows a, b and unknown, the stored set must be exactly a and b. Comparing sets
    // catches a phrase that was skipped as well as one stored without being shown.
    EXPECT_EQ(storedPhrases, shown - QSet<QString>{QStringLiteral("unknown")});
    EXPECT_EQ(p.queue().findTaskById(task.id)->count, int(stored.size()));

    // The column comes with its cells, each the stored number of its line's phrase.
    std::optional<std::map<QString, std::optional<int>>> column;
    ASSERT_TRUE(spinUntil([&] {
        // Each try reads the column afresh, and the last reading is the one compared below. The
        // check for an empty map is needed because all_of is true for no cells at all.
        column = p.volumeColumn(numbersName);
        return column && !column->empty() &&
            std::all_of(column->begin(), column->end(), [](const auto &cell) { return cell.second.has_value(); });
    })) << "the module's column did not fill: "
        << p.columnsShown().toStdString();
    for (const auto &[phrase, value] : *column) {
        SCOPED_TRACE(phrase.toStdString());
        // Asserted before the lookup, because at() throws for a phrase that is not in the map.
        ASSERT_TRUE(stored.count(phrase));
        EXPECT_EQ(value, stored.at(phrase));
    }
}

TEST(NumbersMenu, RecountStopsTheRunningTaskAndQueuesItAgain)
{
    NumbersMenuPage p;
    // The first formula request never answers; the later ones answer at once.
    QFile script(QDir(p.formulaFolder).filePath(QStringLiteral("script.json")));
    // The fixture's constructor has already made the module's folder, and the script is closed
    // before open() and the first menu click, so it is in place by the time a formula is asked
    // for.
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"([{"slow": true}])");
    script.close();
    ASSERT_TRUE(p.open());

    ASSERT_TRUE(p.chooseInNumbersMenu(QStringLiteral("%1: work out the new search results").arg(formulaName)));
    ASSERT_TRUE(spinUntil([&] {
        const QList<TaskRecord> tasks = p.tasksOf(formulaModule);
        return !tasks.isEmpty() && tasks.front().state == ETaskState::running;
    }));
    const QString first = p.tasksOf(formulaModule).front().id;
    // Its first request is out and held.
    ASSERT_TRUE(
        spinUntil([&] { return QFile::exists(QDir(p.formulaFolder).filePath(QStringLiteral("asked.jsonl"))); }));

    // The first task now waits for an answer that never comes, so it cannot finish by itself in
    // the meantime. Its stopped state below can then be put down to the recount.
    ASSERT_TRUE(p.chooseInNumbersMenu(QStringLiteral("%1: recount every search result kept").arg(formulaName)));
    ASSERT_TRUE(spinUntil([&] { return p.tasksOf(formulaModule).size() == 2; }))
        << p.tasksOf(formulaModule).size() << " tasks of the module";
    const QList<TaskRecord> tasks = p.tasksOf(formulaModule);
    // Found by its id differing from the first one's, because both tasks are in the list and their
    // order is not relied on.
    const auto again = std::find_if(tasks.begin(), tasks.end(), [&](const TaskRecord &t) { return t.id != first; });
    ASSERT_NE(again, tasks.end());
    ASSERT_TRUE(spinUntil([&] { return !p.queue().findTaskById(first)->isActive(); }, 30s));
    EXPECT_EQ(p.queue().findTaskById(first)->state, ETaskState::stopped);
    const QString second = again->id;
    ASSERT_TRUE(spinUntil([&] { return !p.queue().findTaskById(second)->isActive(); }, 60s));
    EXPECT_EQ(p.queue().findTaskById(second)->state, ETaskState::done);
    EXPECT_NE(p.sql(QStringLiteral("SELECT COUNT(*) FROM d_b_formula_result_items WHERE source = 'python-formula'")),
              "0");
    // The message reads back() too, but a GoogleTest message is evaluated only when the
    // expectation fails, and that happens only when there is at least one notice.
    EXPECT_TRUE(p.notices.isEmpty() || p.notices.back().kind != NoticeKind::error)
        << p.notices.back().text.toStdString();
}

TEST(NumbersMenu, AFullQueueGivesTheErrorNoticeAndQueuesNothing)
{
    NumbersMenuPage p;
    ASSERT_TRUE(p.open());
    TaskQueue &queue = p.queue();
    // The fillers are keyword checks, not numbers tasks, so tasksOf(numbersModule) stays empty
    // unless the menu click queues something. None of them ends by itself, so no place comes free
    // while the test runs.
    for (int i = 0; i < TaskQueue::limit; ++i) {
        TrackedApp filler;
        filler.id = QStringLiteral("filler-%1").arg(i);
        queue.enqueueTask(ETaskKind::checkKeywords, filler, untilStopped);
    }
    ASSERT_FALSE(queue.canQueueMoreTasks());

    // The item must still be enabled while the queue is full, since chooseInNumbersMenu fails on a
    // disabled row. The refusal is expected only after the click, as a notice.
    ASSERT_TRUE(p.chooseInNumbersMenu(askText(numbersName)));
    ASSERT_TRUE(spinUntil([&] { return !p.noticesOf(NoticeKind::error).isEmpty(); }));
    EXPECT_EQ(
        p.noticesOf(NoticeKind::error),
        QStringList{QStringLiteral("The queue is full: at most %1 tasks at a time. Wait until one of them is over.")
                        .arg(TaskQueue::limit)});
    // Checked after the notice has arrived, when the request has already been answered; checked
    // right after the click, an empty list would prove little.
    EXPECT_TRUE(p.tasksOf(numbersModule).isEmpty());
    // The fillers wait until they are stopped, so they are released here, before the fixture's
    // destructor disposes the services.
    queue.stopAllTasks();
}
