// The settings page at 1280 × 800, each beside its reference in the same run: a keystroke of
// the search over every section's entries (the general section and an AI section of 20
// connections) to the next drawn frame, beside a QListView over a QSortFilterProxyModel of
// the same texts; opening the page at the AI section to its first frame, beside a
// QScrollArea of as many plain QLabel rows; and what 50 openings and closings leave behind:
// the live QObjects and the heap in use beside after one.
// Our keystroke runs on worker threads too and the list view on one, so the keystroke pair runs
// again with the process pinned to one processor and prints its second ratio.

#include "app/core/services/service_container.h"
#include "app/core/settings/settings_sections.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings/general_section.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_search_field.h"
#include "app/ui/shell/settings_opener.h"
#include "bench/bench_reporter.h"
#include "bench/settings_text_measures.h"
#include "bench/process_figures.h"

#include "app/ui/controls/square_icon_button.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QThreadPool>
#include <QStringListModel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <mutex>
#include <unordered_set>

// Qt's debugging hooks (what tools that list live objects use): each QObject made and
// destroyed is announced to the functions at these places.
extern Q_CORE_EXPORT quintptr qtHookData[];

using namespace quorvel;

namespace {

constexpr int connections = 20;

SettingsEntry plainEntry(const QString &id, const QString &title, const QString &description)
{
    SettingsEntry entry;
    entry.key = id;
    entry.title = title;
    entry.description = description;
    entry.row = [title, description](QWidget *parent) -> QWidget * {
        return new SettingsEntryRow(title, description, new QLabel(QStringLiteral("Edit")), false, parent);
    };
    return entry;
}

// An AI section the size of a heavy setup: 20 connections, then the roles.
SettingsSection aiSection(const SettingsPageContext &context)
{
    SettingsSection section;
    section.id = ESettingsSection::ai;
    section.title = settingsSectionTitle(*context.texts, ESettingsSection::ai);
    section.icon = settingsSectionIconName(ESettingsSection::ai);
    section.groups = [] {
        SettingsGroup linked;
        linked.heading = QStringLiteral("Connections");
        for (int i = 0; i < connections; ++i)
            linked.entries.push_back(plainEntry(QStringLiteral("ai/connection/%1").arg(i),
                                                QStringLiteral("Connection %1 · model-%2").arg(i).arg(i * 7),
                                                QStringLiteral("https://host%1.example/v1 · key saved").arg(i)));
        SettingsGroup roles;
        roles.heading = QStringLiteral("Roles");
        for (const QString &role : {QStringLiteral("Keyword search"), QStringLiteral("Meanings"),
                                    QStringLiteral("Translations"), QStringLiteral("Idea reports")})
            roles.entries.push_back(plainEntry(QStringLiteral("ai/role/") + role, role, QStringLiteral("Model")));
        return std::vector<SettingsGroup>{linked, roles};
    };
    return section;
}

SettingsSectionRegistry &benchRegistry()
{
    static SettingsSectionRegistry registry = [] {
        SettingsSectionRegistry made;
        made.registerSection(ESettingsSection::general, &generalSection);
        made.registerSection(ESettingsSection::ai, &aiSection);
        return made;
    }();
    return registry;
}

// Every titled entry's texts, as the page's search reads them.
QStringList entryTexts()
{
    SettingsPageContext context;
    context.texts = &texts::currentTranslations();
    QStringList lines;
    for (const SettingsSection &section : benchRegistry().buildSections(context))
        if (section.groups)
            for (const SettingsGroup &group : section.groups())
                for (const SettingsEntry &entry : group.entries)
                    if (!entry.title.isEmpty())
                        lines.append(entry.title + QLatin1Char(' ') + entry.description);
    return lines;
}

struct Window
{
    Window()
    {
        ThemeScope::install(&window, buildAppTheme(true, false));
        window.setAutoFillBackground(true);
        window.resize(1280, 800);
        holder = new QWidget(&window);
        holder->resize(window.size());
        ServiceScope::install(holder, container);
        window.show();
        QApplication::processEvents();
    }
    void drawFrame()
    {
        static QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        window.render(&painter);
    }
    QWidget window;
    QWidget *holder = nullptr;
    std::shared_ptr<ServiceContainer> container = std::make_shared<ServiceContainer>();
};

const QStringList &keystrokes()
{
    static const QStringList typed{QStringLiteral("c"),    QStringLiteral("co"), QStringLiteral("con"),
                                   QStringLiteral("conn"), QStringLiteral("co"), QStringLiteral("")};
    return typed;
}

void BM_SearchKeystroke(benchmark::State &state)
{
    Window page;
    SettingsPageLayer *layer = openSettingsAt(page.holder, ESettingsSection::ai, &benchRegistry());
    SettingsFrame *frame = layer->frame();
    frame->rebuildNow();
    int at = 0;
    for (auto _ : state) {
        frame->searchField()->setText(keystrokes().at(at++ % keystrokes().size()));
        frame->rebuildNow();
        // The layouts that rows shown or hidden asked to redo, as the next turn would.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        page.drawFrame();
    }
    delete layer;
    QApplication::processEvents();
}

void BM_ProxyListKeystroke(benchmark::State &state)
{
    Window page;
    auto *model = new QStringListModel(entryTexts(), &page.window);
    auto *proxy = new QSortFilterProxyModel(&page.window);
    proxy->setSourceModel(model);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    auto *list = new QListView(&page.window);
    list->setModel(proxy);
    list->setGeometry(SettingsFrame::boxIn(page.window.size()));
    list->show();
    QApplication::processEvents();
    int at = 0;
    for (auto _ : state) {
        proxy->setFilterFixedString(keystrokes().at(at++ % keystrokes().size()));
        page.drawFrame();
    }
}

// With `firstInSession`, every opening measures its texts afresh, as the first one after
// the app starts; otherwise the texts measured by the openings before are kept.
void openAtAi(benchmark::State &state, bool firstInSession)
{
    Window page;
    for (auto _ : state) {
        if (firstInSession) {
            state.PauseTiming();
            bench::forgetKeptTextMeasures();
            state.ResumeTiming();
        }
        SettingsPageLayer *layer = openSettingsAt(page.holder, ESettingsSection::ai, &benchRegistry());
        layer->frame()->rebuildNow();
        page.drawFrame();
        state.PauseTiming();
        delete layer;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_OpenAtAi(benchmark::State &state)
{
    openAtAi(state, false);
}

void BM_OpenAtAiFirst(benchmark::State &state)
{
    openAtAi(state, true);
}

void BM_OpenLabelRows(benchmark::State &state)
{
    Window page;
    const QStringList rows = entryTexts();
    for (auto _ : state) {
        auto *area = new QScrollArea(&page.window);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        for (const QString &row : rows)
            layout->addWidget(new QLabel(row));
        area->setWidget(column);
        area->setWidgetResizable(true);
        area->setGeometry(SettingsFrame::boxIn(page.window.size()));
        area->show();
        page.drawFrame();
        state.PauseTiming();
        delete area;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// Live QObjects, kept over Qt's hooks (they are called on any thread).
constexpr int addQObjectHook = 3;
constexpr int removeQObjectHook = 4;
std::mutex liveLock;
std::unordered_set<QObject *> &liveObjects()
{
    static auto *objects = new std::unordered_set<QObject *>;
    return *objects;
}

void countLiveObjects()
{
    qtHookData[addQObjectHook] = reinterpret_cast<quintptr>(+[](QObject *object) {
        const std::lock_guard<std::mutex> hold(liveLock);
        liveObjects().insert(object);
    });
    qtHookData[removeQObjectHook] = reinterpret_cast<quintptr>(+[](QObject *object) {
        const std::lock_guard<std::mutex> hold(liveLock);
        liveObjects().erase(object);
    });
}

// The live QObjects of the window's thread, once the global thread pool (some pieces draw
// on it) has ended its workers: they would otherwise wait 30 s for more work.
long long liveWindowObjects()
{
    QThreadPool::globalInstance()->waitForDone();
    const std::lock_guard<std::mutex> hold(liveLock);
    long long count = 0;
    for (QObject *object : liveObjects())
        if (object->thread() == qApp->thread())
            ++count;
    return count;
}

// Opens the page at AI, draws it, and closes it as its close button does, until it is gone.
void openAndClose(Window &page)
{
    QPointer<SettingsPageLayer> layer = openSettingsAt(page.holder, ESettingsSection::ai, &benchRegistry());
    layer->frame()->rebuildNow();
    page.drawFrame();
    layer->frame()->closeButton()->click();
    for (int turn = 0; turn < 100 && layer; ++turn) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (layer)
        std::printf("the page did not close\n");
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// glibc keeps freed small blocks in a per-thread cache that mallinfo2 counts as in use; run
// with GLIBC_TUNABLES=glibc.malloc.tcache_count=0 to see the heap without it. A second 50
// tells a cache that fills and stays from a leak that goes on.
void printWhatOpeningsLeave()
{
    QThreadPool::globalInstance()->setExpiryTimeout(0);
    Window page;
    openAndClose(page);
    const long long objectsAfterOne = liveWindowObjects();
    const size_t heapAfterOne = bench::heapInUse();
    for (int i = 0; i < 50; ++i)
        openAndClose(page);
    const long long objectsAfterFifty = liveWindowObjects();
    const size_t heapAfterFifty = bench::heapInUse();
    for (int i = 0; i < 50; ++i)
        openAndClose(page);
    const long long objectsAfterHundred = liveWindowObjects();
    const size_t heapAfterHundred = bench::heapInUse();
    const auto growth = [heapAfterOne](size_t bytes) {
        return 100.0 * (double(bytes) - double(heapAfterOne)) / double(heapAfterOne);
    };
    std::printf("openings and closings at AI (goal: 50 leave what one leaves): live QObjects of the window's thread "
                "%lld after one, %lld after 50 more, %lld after 100 more; heap in use %zu bytes after one, %zu after "
                "50 more (%+.2f %%), %zu after 100 more (%+.2f %%)\n",
                objectsAfterOne, objectsAfterFifty, objectsAfterHundred, heapAfterOne, heapAfterFifty,
                growth(heapAfterFifty), heapAfterHundred, growth(heapAfterHundred));
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
}

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProxyListKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAtAi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAtAiFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLabelRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    countLiveObjects();
    QApplication app(argc, argv);
    registerAppFonts();
    // The app's style for ours and the references, as the app sets it before its first
    // window: the scroll bars are the app's thin thumbs, not the stock ones.
    QApplication::setStyle(sharedAppStyle());
    setDeveloperSectionOffered(false);
    using quorvel::bench::Ratio;
    std::printf("The settings page (goals: a keystroke within 2x the proxy list and under 16 ms; opening at AI "
                "within 1.5x the label rows):\n");
    const int result = quorvel::bench::runPairs(
        argc, argv,
        {
            {"search keystroke to the frame vs a filtered QListView", "BM_SearchKeystroke", "BM_ProxyListKeystroke",
             Ratio::Time, quorvel::bench::Cores::AlsoPinned},
            {"open at AI to the first frame vs QLabel rows", "BM_OpenAtAi", "BM_OpenLabelRows", Ratio::Time},
            {"first opening of a session at AI vs QLabel rows", "BM_OpenAtAiFirst", "BM_OpenLabelRows", Ratio::Time},
        });
    printWhatOpeningsLeave();
    return result;
}
