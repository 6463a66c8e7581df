// The sidebar over 1,000 own apps in 50 folders of 20, in a shown window, beside a QListView
// over a QSortFilterProxyModel of the same 1,000 rows in a window of the same size: a search
// keystroke to the next painted frame that repaints the list (typing "7" into the empty field,
// and erasing it), and a drop of an app onto another folder to the next such frame (the
// reference moves the row in its model); our drop is a mouse drag on the shown list. The
// database is a real SQLite file seeded through the repositories; the sidebar is the real
// panel over the real shell controller; both windows are under the app's style, as in the
// app. Only the keystroke or drop and the frame after it are timed; the saving, reloading and
// deleting that follow settle untimed.
// Our drop works on worker threads and the reference on one, so the drop runs again with the
// process pinned to one processor and prints its second ratio.

#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/local_database.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/sidebar_row_widgets.h"
#include "bench/bench_reporter.h"
#include "bench/process_figures.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace quorvel;

namespace {

constexpr int folderCount = 50;
constexpr int appsPerFolder = 20;
constexpr QSize windowSize(300, 900);
constexpr Qt::Key searchKey = Qt::Key_7;

// A top-level window that counts the frames it has finished painting: Qt paints a window's
// dirty widgets in one pass when the window handles its update request.
class FrameCountingWindow : public QWidget
{
public:
    FrameCountingWindow()
    {
        ThemeScope::install(this, buildAppTheme(true, false));
        setAutoFillBackground(true);
        resize(windowSize);
    }
    int frames() const { return m_frames; }
    // The list whose repaint shows the change: a frame counts as showing it only when the
    // list was painted in it (a QListView lays its rows out a turn after the model changes,
    // so the first frame after a change may show only the search field).
    void watchList(QWidget *list) { list->installEventFilter(this); }
    int listFrames() const { return m_listFrames; }
    // When the last frame that painted the watched list was done: the events the loop
    // handles after it in the same pass (a save posted behind the frame) come later.
    std::chrono::steady_clock::time_point listFrameEnd() const { return m_listFrameEnd; }
    // Time spent painting frames since the last call, in ms.
    double takePaintTime()
    {
        const double ms = m_paintNs / 1e6;
        m_paintNs = 0;
        return ms;
    }

    // Runs the loop until a frame that painted the watched list comes after `before`
    // (a value of listFrames()); false when none comes.
    bool waitForListFrameAfter(int before) const
    {
        QElapsedTimer clock;
        clock.start();
        while (m_listFrames == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (clock.elapsed() > 5000)
                return false;
        }
        return true;
    }

    // Runs the loop until the condition holds and no frame came for 30 ms: what a change
    // leaves behind (saves, reloads, deleted rows) is done before the next is timed.
    bool settle(const std::function<bool()> &done = {}) const
    {
        QElapsedTimer clock, quiet;
        clock.start();
        quiet.start();
        int seen = m_frames;
        while (quiet.elapsed() < 30 || (done && !done())) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (m_frames != seen) {
                seen = m_frames;
                quiet.restart();
            }
            if (clock.elapsed() > 10000)
                return false;
            QThread::usleep(200);
        }
        return true;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QWidget::event(event);
        QElapsedTimer clock;
        clock.start();
        const int listPaints = m_listPaints;
        const bool handled = QWidget::event(event);
        m_paintNs += clock.nsecsElapsed();
        ++m_frames;
        if (m_listPaints != listPaints) {
            ++m_listFrames;
            m_listFrameEnd = std::chrono::steady_clock::now();
        }
        return handled;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_listPaints;
        return QWidget::eventFilter(watched, event);
    }

private:
    int m_frames = 0;
    int m_listPaints = 0;
    int m_listFrames = 0;
    std::chrono::steady_clock::time_point m_listFrameEnd;
    qint64 m_paintNs = 0;
};

TrackedApp seededApp(int index, const QString &folderId)
{
    const QString number = QStringLiteral("%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    TrackedApp app;
    app.id = QStringLiteral("app-") + number;
    app.store = index % 2 == 0 ? EStore::appStore : EStore::googlePlay;
    app.storeId = QStringLiteral("com.example.app") + number;
    app.name = QStringLiteral("Sample App ") + number;
    app.developer = QStringLiteral("Studio %1").arg(index % 40 + 1);
    app.kind = EAppKind::mine;
    app.folderId = folderId;
    app.markets = {index % 2 == 0 ? QStringLiteral("us") : QStringLiteral("gp-us")};
    app.since = QDateTime::fromSecsSinceEpoch(1'700'000'000 + index * 60, QTimeZone::utc());
    app.order = index % appsPerFolder;
    return app;
}

// The home of the run: a real database file with the 1,000 apps in 50 folders, written
// through the repositories the app uses.
struct SeededHome
{
    SeededHome()
    {
        for (int f = 0; f < folderCount; ++f) {
            const FolderRecord folder =
                QCoro::waitFor(folders.createFolder(QStringLiteral("Folder %1").arg(f + 1, 2, 10, QLatin1Char('0'))));
            for (int a = 0; a < appsPerFolder; ++a)
                QCoro::waitFor(apps.addApp(seededApp(f * appsPerFolder + a, folder.id)));
        }
    }

    QTemporaryDir dir;
    LocalDatabase database{dir.filePath(QStringLiteral("db.sqlite"))};
    AppsRepository apps{database};
    FoldersRepository folders{database};
};

// Made on first use and dropped before the application ends (they hold widgets and the
// database's thread).
std::unique_ptr<SeededHome> seededHome;

SeededHome &home()
{
    if (!seededHome)
        seededHome = std::make_unique<SeededHome>();
    return *seededHome;
}

// Ours: the sidebar panel over the shell controller, under the translation provider the
// app's window has.
struct OurSidebar
{
    OurSidebar()
    {
        auto *provider = new texts::TranslationProvider(&window);
        provider->setContentBuilder([this, provider](const texts::Translations &) {
            panel = new SidebarPanel(&shell, {}, provider); // reads its texts from the provider
            return panel;
        });
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show();
        if (panel)
            window.watchList(panel->list());
        ready = QTest::qWaitForWindowExposed(&window) &&
            window.settle([this] { return !shell.loading.value() && !shell.reloadPending(); }) &&
            panel->shownKeys().filter(QStringLiteral("app ")).size() == folderCount * appsPerFolder;
        panel->searchField()->setFocus();
    }

    ShellController shell{ShellServices{&home().apps, &home().folders}};
    FrameCountingWindow window;
    SidebarPanel *panel = nullptr;
    bool ready = false;
};

std::unique_ptr<OurSidebar> ourSidebar;

OurSidebar &ours()
{
    if (!ourSidebar)
        ourSidebar = std::make_unique<OurSidebar>();
    return *ourSidebar;
}

// The reference: a search line over a QListView of the same rows in the same order, filtered
// by a QSortFilterProxyModel on the same name, developer and store id.
struct ReferenceList
{
    ReferenceList()
    {
        QFont font(appFontFamily);
        font.setPixelSize(13);
        for (int i = 0; i < folderCount * appsPerFolder; ++i) {
            const TrackedApp app = seededApp(i, {});
            auto *item = new QStandardItem(app.name);
            item->setData(app.name + QLatin1Char('\n') + app.developer + QLatin1Char('\n') + *app.storeId,
                          Qt::UserRole);
            item->setData(QSize(200, SidebarAppRow::rowHeight), Qt::SizeHintRole);
            item->setFont(font);
            model.appendRow(item);
        }
        proxy.setSourceModel(&model);
        proxy.setFilterRole(Qt::UserRole);
        proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        auto *search = new QLineEdit(&window);
        auto *view = new QListView(&window);
        view->setModel(&proxy);
        view->setUniformItemSizes(true);
        window.watchList(view->viewport());
        QObject::connect(search, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 62, 12, 52);
        layout->addWidget(search);
        layout->addWidget(view, 1);
        field = search;
        window.show();
        ready = QTest::qWaitForWindowExposed(&window) && window.settle();
        field->setFocus();
    }

    FrameCountingWindow window;
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QLineEdit *field = nullptr;
    bool ready = false;
};

std::unique_ptr<ReferenceList> referenceList;

ReferenceList &reference()
{
    if (!referenceList)
        referenceList = std::make_unique<ReferenceList>();
    return *referenceList;
}

// Every timed keystroke or drop of each benchmark, for the goals printed after the table.
std::map<std::string, std::vector<double>> &samples()
{
    static std::map<std::string, std::vector<double>> times;
    return times;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sets the iteration's time, from the start to the end of the frame, and keeps it.
void recordTime(benchmark::State &state, const char *benchmark, std::chrono::steady_clock::time_point start,
                const FrameCountingWindow &window)
{
    const double seconds = std::chrono::duration<double>(window.listFrameEnd() - start).count();
    state.SetIterationTime(seconds);
    samples()[benchmark].push_back(seconds * 1000);
}

// The goals: ours within twice the reference and under one 60 Hz frame, from the medians
// of every timed keystroke or drop.
void printGoals(const std::vector<std::pair<std::string, std::string>> &pairs)
{
    constexpr double frameBudget = 16.0;
    std::printf("\nGoals over every timed operation (ms): within 2x of the reference, under %.0f ms\n", frameBudget);
    std::printf("%-24s %8s %10s %7s %9s %9s\n", "benchmark", "ours", "reference", "ratio", "within 2x", "<16 ms");
    for (const auto &[ours, reference] : pairs) {
        const auto o = samples().find(ours), r = samples().find(reference);
        if (o == samples().end() || r == samples().end())
            continue;
        const double mine = bench::median(o->second), theirs = bench::median(r->second);
        std::printf("%-24s %8.3f %10.3f %7.2f %9s %9s\n", ours.c_str(), mine, theirs, mine / theirs,
                    mine <= 2 * theirs ? "yes" : "no", mine < frameBudget ? "yes" : "no");
    }
}

// A keystroke in the field to the next frame. Each iteration types the key into the empty
// field and erases it; `timeTyping` says which of the two is timed.
void searchKeystroke(benchmark::State &state, const char *benchmark, FrameCountingWindow &window, QLineEdit *field,
                     bool timeTyping, const std::function<int()> &shownRows)
{
    const int all = shownRows();
    double handled = 0; // the part spent before the key's handler returned
    double painted = 0; // the part spent painting the frame
    for (auto _ : state) {
        for (const Qt::Key key : {searchKey, Qt::Key_Backspace}) {
            const bool timed = (key == searchKey) == timeTyping;
            const int before = window.listFrames();
            window.takePaintTime();
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(field, key);
            if (timed)
                handled += secondsSince(start);
            if (!window.waitForListFrameAfter(before)) {
                state.SkipWithError("no frame after the keystroke");
                return;
            }
            if (timed) {
                recordTime(state, benchmark, start, window);
                painted += window.takePaintTime();
            }
            window.settle();
        }
    }
    // The field shows every row again, and the key did narrow them.
    QTest::keyClick(field, searchKey);
    window.settle();
    const int narrowed = shownRows();
    QTest::keyClick(field, Qt::Key_Backspace);
    window.settle();
    if (narrowed >= all || shownRows() != all)
        state.SkipWithError("the search did not narrow the rows and bring them back");
    state.counters["handled_ms"] = handled * 1000 / double(state.iterations());
    state.counters["paint_ms"] = painted / double(state.iterations());
    state.counters["rows"] = all;
    state.counters["matching"] = narrowed;
}

int ourShownApps()
{
    return int(ours().panel->shownKeys().filter(QStringLiteral("app ")).size());
}

int referenceShownRows()
{
    return reference().proxy.rowCount();
}

void BM_Ours_SearchTypeKey(benchmark::State &state)
{
    if (!ours().ready)
        return state.SkipWithError("the sidebar did not show 1,000 apps");
    searchKeystroke(state, __func__, ours().window, ours().panel->searchField(), true, ourShownApps);
}
BENCHMARK(BM_Ours_SearchTypeKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Reference_SearchTypeKey(benchmark::State &state)
{
    if (!reference().ready)
        return state.SkipWithError("the reference list did not show");
    searchKeystroke(state, __func__, reference().window, reference().field, true, referenceShownRows);
}
BENCHMARK(BM_Reference_SearchTypeKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Ours_SearchEraseKey(benchmark::State &state)
{
    if (!ours().ready)
        return state.SkipWithError("the sidebar did not show 1,000 apps");
    searchKeystroke(state, __func__, ours().window, ours().panel->searchField(), false, ourShownApps);
}
BENCHMARK(BM_Ours_SearchEraseKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Reference_SearchEraseKey(benchmark::State &state)
{
    if (!reference().ready)
        return state.SkipWithError("the reference list did not show");
    searchKeystroke(state, __func__, reference().window, reference().field, false, referenceShownRows);
}
BENCHMARK(BM_Reference_SearchEraseKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::optional<TrackedApp> ourApp(const QString &id)
{
    for (const TrackedApp &app : ours().shell.apps.value())
        if (app.id == id)
            return app;
    return std::nullopt;
}

// Scrolls the sidebar's list so the row is in view, and gives its centre in the list.
QPoint bringIntoView(SidebarPanel *panel, const QString &key)
{
    SidebarList *list = panel->list();
    auto *area = qobject_cast<QScrollArea *>(list->parentWidget()->parentWidget());
    const QRect box = list->rowBox(key);
    if (area && !box.isEmpty())
        area->ensureVisible(box.center().x(), box.center().y(), 0, box.height());
    return box.center();
}

// The first app of the second folder dragged with the mouse onto the third folder's row and
// back onto the second's, each drop to the next frame. The press and the moves (the list
// scrolled between them, as the edge scrolling would) are untimed; the release is timed to
// the next painted frame; the save and the reload it causes settle untimed.
void BM_Ours_DropOnFolder(benchmark::State &state)
{
    OurSidebar &sidebar = ours();
    if (!sidebar.ready)
        return state.SkipWithError("the sidebar did not show 1,000 apps");
    const std::vector<FolderRecord> folders = sidebar.shell.folders.value();
    const QString movedId = QStringLiteral("app-%1").arg(appsPerFolder + 1, 4, 10, QLatin1Char('0'));
    const std::optional<TrackedApp> first = ourApp(movedId);
    if (!first || folders.size() < 3)
        return state.SkipWithError("the seeded folders are not there");
    const QString home = *first->folderId;
    const auto other = std::find_if(folders.begin(), folders.end(),
                                    [&](const FolderRecord &f) { return f.id != home && f.order == 2; });
    const QString targets[] = {other->id, home};
    SidebarList *list = sidebar.panel->list();
    double handled = 0; // the part spent before the release returned
    double painted = 0; // the part spent painting the frame
    for (auto _ : state) {
        for (const QString &target : targets) {
            const QString from = QStringLiteral("app ") + movedId;
            const QString onto = QStringLiteral("folder ") + target;
            QTest::mousePress(list, Qt::LeftButton, {}, bringIntoView(sidebar.panel, from));
            QTest::mouseMove(list, list->rowBox(from).center() + QPoint(0, 12));
            const QPoint end = bringIntoView(sidebar.panel, onto);
            QTest::mouseMove(list, end);
            sidebar.window.settle();
            if (list->markedKey() != onto)
                return state.SkipWithError("the folder row shows no drop mark");
            const int before = sidebar.window.listFrames();
            sidebar.window.takePaintTime();
            const auto start = std::chrono::steady_clock::now();
            QTest::mouseRelease(list, Qt::LeftButton, {}, end);
            handled += secondsSince(start);
            if (!sidebar.window.waitForListFrameAfter(before))
                return state.SkipWithError("no frame after the drop");
            recordTime(state, __func__, start, sidebar.window);
            painted += sidebar.window.takePaintTime();
            const bool stored = sidebar.window.settle([&] {
                const std::optional<TrackedApp> now = ourApp(movedId);
                return !sidebar.shell.reloadPending() && now && now->folderId == target;
            });
            if (!stored)
                return state.SkipWithError("the dropped app did not stay in its new folder");
        }
    }
    state.counters["handled_ms"] = handled * 1000 / double(2 * state.iterations());
    state.counters["paint_ms"] = painted / double(2 * state.iterations());
}
BENCHMARK(BM_Ours_DropOnFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The same drop on the reference: the row taken out of the model and put after the last row
// of the third folder, then back.
void BM_Reference_DropOnFolder(benchmark::State &state)
{
    ReferenceList &list = reference();
    if (!list.ready)
        return state.SkipWithError("the reference list did not show");
    const int from = appsPerFolder;
    const int into = 3 * appsPerFolder - 1;
    double painted = 0; // the part spent painting the frame
    for (auto _ : state) {
        for (const auto &[take, put] : {std::pair(from, into), std::pair(into, from)}) {
            const int before = list.window.listFrames();
            list.window.takePaintTime();
            const auto start = std::chrono::steady_clock::now();
            list.model.insertRow(put, list.model.takeRow(take));
            if (!list.window.waitForListFrameAfter(before))
                return state.SkipWithError("no frame after the drop");
            recordTime(state, __func__, start, list.window);
            painted += list.window.takePaintTime();
            list.window.settle();
        }
    }
    state.counters["paint_ms"] = painted / double(2 * state.iterations());
    if (list.model.item(from)->text() != seededApp(from, {}).name)
        state.SkipWithError("the moved row did not come back");
}
BENCHMARK(BM_Reference_DropOnFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    registerAppFonts();
    // The app's style for both, as the app sets it before its first window: the sidebar's
    // scroll bar is the app's thin thumb, not the stock one.
    QApplication::setStyle(sharedAppStyle());
    using bench::Pair;
    using bench::Ratio;
    const int code = bench::runPairs(
        argc, argv,
        {
            Pair{"search: type a key", "BM_Ours_SearchTypeKey", "BM_Reference_SearchTypeKey", Ratio::Time},
            Pair{"search: erase the key", "BM_Ours_SearchEraseKey", "BM_Reference_SearchEraseKey", Ratio::Time},
            Pair{"drop on a folder", "BM_Ours_DropOnFolder", "BM_Reference_DropOnFolder", Ratio::Time,
                 quorvel::bench::Cores::AlsoPinned},
        });
    printGoals({{"BM_Ours_SearchTypeKey", "BM_Reference_SearchTypeKey"},
                {"BM_Ours_SearchEraseKey", "BM_Reference_SearchEraseKey"},
                {"BM_Ours_DropOnFolder", "BM_Reference_DropOnFolder"}});
    referenceList.reset();
    ourSidebar.reset();
    seededHome.reset();
    return code;
}
