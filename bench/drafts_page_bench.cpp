// The drafts tab over a draft of 20 variants, 70 measured phrases and 5 review fixes each,
// offscreen at 1280 x 800, ours and the reference in turn, 15 turns:
// (a) a keystroke in the name editor of a variant to the next painted frame that shows
//     the evaluation of the typed text, beside a plain QLineEdit whose textChanged runs
//     the same evaluateDraft and sets 20 QLabel texts; the latest a 1 ms timer fired
//     during the turns is printed beside it;
// (b) opening the tab, from the read of the stored draft to the first painted frame with
//     its cards, what a user sees first (their figures still pending: the evaluation
//     starts once that frame is painted), beside a QScrollArea of 20 QLabel groups over a
//     QTableView of the 70 rows made from the same draft;
// (b2) opening the tab to the page settled with every card made and its evaluation
//     shown, beside the same scroll area that also runs evaluateDraft on its thread and
//     puts each variant's figures in its group;
// (c) the heap the open page holds (mallinfo2) once it has made all its cards, beside the
//     reference's; the latest a 1 ms timer fired while the page made them is printed.
// (d) a switch of the workspace to another language, from the switch to the page settled
//     with all its cards and pieces painted (the evaluation, weighed on a worker, comes
//     after), to a draft whose first variant has a name and
//     a description of 10,000 code points (emoji and right-to-left words) and whose
//     dropped variant has a name of 10,000 emoji, beside a switch to the same draft with
//     texts of the usual length.
// Goals: (a) within 1.5x and the timer never late by over 33 ms; (b) within 2x, on one
// core and on three; (c) at most 1.5x; (d) within 1.5x. (b2) shows what the evaluation
// costs the opening in all.
#include "app/core/controllers/settings_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_store.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_tables.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/drafts/drafts_page.h"
#include "app/ui/drafts/drafts_tab.h"
#include "app/ui/drafts/variant_actions.h"

#include "bench/bench_reporter.h"
#include "bench/process_figures.h"
#include "tests/app/keywords/drafts/drafts_page_world.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace quorvel;

namespace {

constexpr int turns = 15;
constexpr int variantCount = 20;
constexpr int phraseCount = 70;
constexpr int fixCount = 5;
const QSize pageSize(1280, 800);
const QStringList words = {
    QStringLiteral("habit"),   QStringLiteral("tracker"), QStringLiteral("daily"),   QStringLiteral("planner"),
    QStringLiteral("goals"),   QStringLiteral("streak"),  QStringLiteral("routine"), QStringLiteral("mood"),
    QStringLiteral("journal"), QStringLiteral("focus"),   QStringLiteral("timer"),   QStringLiteral("reminder"),
    QStringLiteral("water"),   QStringLiteral("sleep"),   QStringLiteral("fitness"), QStringLiteral("garden"),
};

QString wordAt(int i)
{
    return words[i % words.size()];
}

ListingDraft benchDraft(const QString &appId)
{
    ListingDraft d;
    d.appId = appId;
    d.marketCode = QStringLiteral("us");
    d.createdAt = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    d.baseName = QStringLiteral("Habit Garden");
    d.lists = DraftBrandWords{{QStringLiteral("garden")}, {}, {}};
    for (int p = 0; p < phraseCount; ++p) {
        PhrasePlanRow phrase;
        phrase.phrase = wordAt(p) + QLatin1Char(' ') + wordAt(p / words.size() + p + 1);
        phrase.volume = 10 + p % 60;
        phrase.difficulty = 20 + p % 50;
        phrase.rank = p % 3 == 0 ? std::optional<int>(1 + p % 40) : std::nullopt;
        d.evidence.push_back(phrase);
    }
    for (int v = 0; v < variantCount; ++v) {
        DraftVariant variant;
        variant.id = QStringLiteral("v%1").arg(v);
        variant.goal = EDraftGoal(v % 4);
        variant.name = QStringLiteral("Habit Garden: %1 %2").arg(wordAt(v), wordAt(v + 3));
        variant.subtitle = QStringLiteral("%1 %2 and %3").arg(wordAt(v + 1), wordAt(v + 5), wordAt(v + 7));
        QStringList keywords;
        for (int k = 0; k < 9; ++k)
            keywords << wordAt(v + k * 2);
        variant.keywords = keywords.join(QLatin1Char(','));
        variant.rationale = QStringLiteral("Takes the phrases of the most demand.");
        variant.review = EDraftReview::done;
        for (int f = 0; f < fixCount; ++f) {
            const bool subtitle = f % 2 == 0;
            variant.fixes.push_back(DraftChange{subtitle ? EListingField::subtitle : EListingField::keywords,
                                                subtitle ? variant.subtitle : variant.keywords,
                                                subtitle ? variant.subtitle + QLatin1Char(' ') + wordAt(f + 9)
                                                         : variant.keywords + QLatin1Char(',') + wordAt(f),
                                                QStringLiteral("adds a phrase"), false});
        }
        d.variants.push_back(variant);
    }
    d.aiPick = QStringLiteral("v0");
    return d;
}

StoreListing benchListing(const QString &appId)
{
    StoreListing listing;
    listing.appId = appId;
    listing.marketCode = QStringLiteral("us");
    listing.name = QStringLiteral("Habit Garden");
    listing.subtitle = QStringLiteral("Daily planner");
    listing.keywords = QStringLiteral("streak,goals,routine");
    listing.readAt = QDateTime::fromSecsSinceEpoch(1'779'000'000, Qt::UTC);
    return listing;
}

AppSettings smartAiSettings()
{
    AppSettings settings;
    settings.aiMode = EAiMode::ai;
    AiConnection connection;
    connection.id = QStringLiteral("smart");
    connection.service = EAiService::otherService;
    connection.name = QStringLiteral("Smart");
    connection.address = QStringLiteral("http://127.0.0.1:9/v1");
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("smart"), QStringLiteral("m-1"), EAiEffort::auto_};
    return settings;
}

// The real services over a fresh home with the app, its listing and its stored draft.
struct DraftsHome
{
    DraftsHome()
    {
        world.container->resolve<SettingsController>().settings().set(smartAiSettings());
        app = world.addApp(QStringLiteral("app"), {QStringLiteral("us")});
        test::awaitTask(world.container->resolve<ListingsStore>().saveListing(benchListing(app.id)));
        world.save(benchDraft(app.id));
        workspace = world.openWorkspace(app);
    }
    ~DraftsHome() { workspace->dispose(); }

    test::DraftsPageWorld world;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
};

// Made and ended in main: ending it waits on the event loop, which needs the application.
std::unique_ptr<DraftsHome> theHome;

DraftsHome &home()
{
    return *theHome;
}

void paintNow(QWidget *window)
{
    QApplication::processEvents();
    window->repaint();
    QApplication::processEvents();
}

// Waits for the page's first frame with its cards.
bool showsCards(DraftsPage *page)
{
    return test::spinUntil([&] {
        QWidget *card = page->piece(QStringLiteral("card:v1"));
        return card && card->isVisible();
    });
}

// A 1 ms timer that notes how late it fired at worst.
struct LatenessWatch
{
    LatenessWatch()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last - 1'000'000);
            last = now;
        });
        clock.start();
        last = clock.nsecsElapsed();
        timer.start();
    }
    double worstMs() const { return double(worst) / 1e6; }

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
};

double worstLateOurs = 0;
double worstLateReference = 0;

// Each key typed, then what shows its result painted: the reference evaluates in its
// textChanged; the page weighs off the GUI thread, so it waits for the evaluation of the
// typed text first.
void typeAndPaint(QWidget *window, QWidget *editor, const std::function<void()> &awaitResult = {})
{
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Backspace}) {
        QTest::keyClick(editor, key);
        if (awaitResult)
            awaitResult();
        paintNow(window);
    }
}

// Runs the event loop until the page holds the evaluation of its newest inputs.
void awaitSettledEvaluation(DraftsPageController &page)
{
    if (!page.isEvaluating())
        return;
    QEventLoop loop;
    QObject::connect(&page, &DraftsPageController::evaluationSettled, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for the evaluation with the text just typed; the rebuild it asks for runs in the
// paint after.
void awaitEvaluationOf(DraftsPageController &page, const QLineEdit *name)
{
    awaitSettledEvaluation(page);
    if (!page.editedVariant.value() || page.editedVariant.value()->name != name->text() || !page.evaluation.value())
        qFatal("the page does not weigh the typed name");
}

void BM_KeystrokeDraftsPage(benchmark::State &state)
{
    DraftsHome &h = home();
    auto *page = static_cast<DraftsPage *>(makeDraftsPage(*h.world.container, *h.workspace));
    page->resize(pageSize);
    page->show();
    QTest::qWaitForWindowExposed(page);
    showsCards(page);
    startVariantEdit(page->controller(), page->controller().draft.value()->variants[1]);
    QLineEdit *name = nullptr;
    test::spinUntil([&] {
        QWidget *card = page->piece(QStringLiteral("card:v1"));
        name = card ? card->findChild<QLineEdit *>() : nullptr;
        return name && name->isVisible();
    });
    name->setFocus();
    name->end(false);
    // The edit's first evaluation shown before the typing starts.
    awaitSettledEvaluation(page->controller());
    paintNow(page);
    LatenessWatch watch;
    for (auto _ : state)
        typeAndPaint(page, name, [&] { awaitEvaluationOf(page->controller(), name); });
    worstLateOurs = std::max(worstLateOurs, watch.worstMs());
    delete page;
}
BENCHMARK(BM_KeystrokeDraftsPage)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_KeystrokePlainEditor(benchmark::State &state)
{
    DraftsHome &h = home();
    const ListingDraft draft = benchDraft(h.app.id);
    const std::optional<StoreListing> listing = benchListing(h.app.id);
    const DraftEvaluator evaluate = *h.world.container->make<DraftEvaluator>();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *name = new QLineEdit(draft.variants[1].name, &window);
    column->addWidget(name);
    QList<QLabel *> labels;
    for (int i = 0; i < variantCount; ++i) {
        labels << new QLabel(&window);
        column->addWidget(labels.back());
    }
    QObject::connect(name, &QLineEdit::textChanged, &window, [&](const QString &text) {
        ListingDraft typed = draft;
        typed.variants[1].name = text;
        const DraftEvaluation evaluation = evaluate(typed, h.app, listing);
        for (int i = 0; i < variantCount; ++i) {
            const VariantAssessment &assessment = evaluation.variants.at(typed.variants[size_t(i)].id);
            labels[i]->setText(typed.variants[size_t(i)].name + QStringLiteral(" · ") +
                               QString::number(qRound64(assessment.coverage.winnable)) + QStringLiteral(" · ") +
                               QString::number(assessment.findings.size()));
        }
    });
    window.resize(pageSize);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    name->setFocus();
    name->end(false);
    LatenessWatch watch;
    for (auto _ : state)
        typeAndPaint(&window, name);
    worstLateReference = std::max(worstLateReference, watch.worstMs());
}
BENCHMARK(BM_KeystrokePlainEditor)->Iterations(turns)->Unit(benchmark::kMillisecond);

// Runs the event loop until a variant's card is painted: the frame that paints it, once
// painted, is the page's first frame with cards. Waiting on the paint itself keeps the
// loop's later turns (and a poll's sleeps) out of the time.
class CardPaintWatch : public QObject
{
public:
    CardPaintWatch() { QApplication::instance()->installEventFilter(this); }
    ~CardPaintWatch() override { QApplication::instance()->removeEventFilter(this); }

    // False when no card was painted within the limit.
    bool awaitPaint()
    {
        if (!painted) {
            QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->objectName().startsWith(QLatin1String("card:"))) {
            painted = true;
            loop.quit(); // after the frame being painted
        }
        return false;
    }

private:
    bool painted = false;
    QEventLoop loop;
};

// The page made, its draft read and shown with its cards, up to its first frame with
// them: what it makes on later turns is (c)'s.
std::unique_ptr<DraftsPage> openPage()
{
    DraftsHome &h = home();
    CardPaintWatch watch;
    std::unique_ptr<DraftsPage> page(static_cast<DraftsPage *>(makeDraftsPage(*h.world.container, *h.workspace)));
    page->resize(pageSize);
    page->show();
    if (!watch.awaitPaint())
        std::fprintf(stderr, "the drafts page painted no card\n");
    if (!showsCards(page.get()))
        std::fprintf(stderr, "the drafts page shows no card of the second variant\n");
    return page;
}

double worstLateSettling = 0;
int settledWidgets = 0;

// The page opened and left to make the cards below its first screen.
std::unique_ptr<DraftsPage> openSettledPage()
{
    std::unique_ptr<DraftsPage> page = openPage();
    LatenessWatch watch;
    QSignalSpy settled(page.get(), &DraftsPage::settled);
    if (!page->isSettled() && !settled.wait(10'000))
        std::fprintf(stderr, "the drafts page did not make all its cards\n");
    worstLateSettling = std::max(worstLateSettling, watch.worstMs());
    // What the page let go of (stand-ins, released pieces) is not what it holds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settledWidgets = int(page->findChildren<QWidget *>().size());
    return page;
}

// The page opened, then left to make every card and show the evaluation in them.
std::unique_ptr<DraftsPage> openEvaluatedPage()
{
    std::unique_ptr<DraftsPage> page = openPage();
    const DraftsPageController &c = page->controller();
    while (c.isEvaluating() || !c.evaluation.value() || !page->isSettled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    paintNow(page.get());
    return page;
}

// The same draft read, as 20 label groups over a table of its 70 phrases; evaluated,
// each group with a line of its variant's figures from evaluateDraft run in line.
std::unique_ptr<QWidget> openReference(bool evaluated = false)
{
    DraftsHome &h = home();
    const std::optional<ListingDraft> draft =
        test::awaitTask(h.world.container->resolve<DraftStore>().readSavedDraft(h.app.id, QStringLiteral("us")));
    std::optional<DraftEvaluation> evaluation;
    if (evaluated) {
        const std::optional<StoreListing> listing = benchListing(h.app.id);
        evaluation = (*h.world.container->make<DraftEvaluator>())(*draft, h.app, listing);
    }
    auto window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    auto *scroll = new QScrollArea(window.get());
    scroll->setWidgetResizable(true);
    auto *groups = new QWidget;
    auto *groupColumn = new QVBoxLayout(groups);
    for (const DraftVariant &variant : draft->variants) {
        auto *group = new QWidget(groups);
        auto *lines = new QVBoxLayout(group);
        for (const QString &text : {variant.name, variant.subtitle, variant.keywords, variant.rationale})
            lines->addWidget(new QLabel(text, group));
        if (evaluation) {
            const VariantAssessment &assessment = evaluation->variants.at(variant.id);
            lines->addWidget(new QLabel(QString::number(qRound64(assessment.coverage.winnable)) +
                                            QStringLiteral(" · ") + QString::number(assessment.findings.size()),
                                        group));
        }
        groupColumn->addWidget(group);
    }
    auto *model = new QStandardItemModel(int(draft->evidence.size()), 4, window.get());
    for (int row = 0; row < int(draft->evidence.size()); ++row) {
        const PhrasePlanRow &phrase = draft->evidence[size_t(row)];
        model->setItem(row, 0, new QStandardItem(phrase.phrase));
        model->setItem(row, 1, new QStandardItem(QString::number(phrase.volume.value_or(0))));
        model->setItem(row, 2, new QStandardItem(QString::number(phrase.difficulty.value_or(0))));
        model->setItem(row, 3, new QStandardItem(phrase.rank ? QString::number(*phrase.rank) : QString()));
    }
    auto *table = new QTableView(groups);
    table->setModel(model);
    groupColumn->addWidget(table);
    scroll->setWidget(groups);
    column->addWidget(scroll);
    window->resize(pageSize);
    window->show();
    paintNow(window.get());
    return window;
}

void BM_OpenDraftsTab(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<DraftsPage> page = openPage();
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDraftsTab)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_OpenReference(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = openReference();
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenReference)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_OpenDraftsTabEvaluated(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<DraftsPage> page = openEvaluatedPage();
        state.PauseTiming();
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDraftsTabEvaluated)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_OpenReferenceEvaluated(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> window = openReference(true);
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenReferenceEvaluated)->Iterations(turns)->Unit(benchmark::kMillisecond);

// A text of the given number of code points, emoji and words that run right to left.
QString longText(int codePoints, bool emojiOnly)
{
    const QList<char32_t> pieces = emojiOnly
        ? QList<char32_t>{0x1F600, 0x1F331}
        : QList<char32_t>{0x1F600, 0x05E9, 0x05DC, 0x05D5, 0x05DD, ' ', 0x1F331, 0x0645, 0x0631, ' '};
    QString text;
    for (int i = 0; i < codePoints; ++i)
        text += QString::fromUcs4(&pieces[i % pieces.size()], 1);
    return text;
}

// The bench draft for the market with one dropped variant; `long` gives its first variant
// a name and a description, and the dropped one a name, of 10,000 code points.
ListingDraft switchDraft(const QString &appId, const QString &market, bool longTexts)
{
    ListingDraft draft = benchDraft(appId);
    draft.marketCode = market;
    DraftVariant &first = draft.variants.front();
    first.description = longTexts ? longText(10'000, false) : QStringLiteral("Grow habits that stay, day by day.");
    if (longTexts)
        first.name = longText(10'000, false);
    DraftVariant dropped = draft.variants.back();
    dropped.id = QStringLiteral("dropped");
    dropped.name = longTexts ? longText(10'000, true) : QStringLiteral("Habit Garden: best habit app");
    draft.dropped = {dropped};
    return draft;
}

// An app in three languages: the one its page starts in, one whose draft holds the long
// texts and one whose draft does not.
struct SwitchHome
{
    SwitchHome()
    {
        DraftsPageWorld &world = home().world;
        QStringList keys;
        for (const Market &market : marketsOfStore(EStore::appStore)) {
            if (keys.contains(listingKeyOfMarket(market.code)))
                continue;
            keys << listingKeyOfMarket(market.code);
            markets << market.code;
            if (markets.size() == 3)
                break;
        }
        app = world.addApp(QStringLiteral("switcher"), markets);
        world.save(switchDraft(app.id, markets[0], false));
        world.save(switchDraft(app.id, markets[1], true));
        world.save(switchDraft(app.id, markets[2], false));
        workspace = world.openWorkspace(app);
        workspace->selectMarket(markets[0]);
        page.reset(static_cast<DraftsPage *>(makeDraftsPage(*world.container, *workspace)));
        page->resize(pageSize);
        page->show();
        switchTo(markets[0], true);
    }
    ~SwitchHome()
    {
        page.reset();
        workspace->dispose();
    }
    using DraftsPageWorld = test::DraftsPageWorld;

    // Switches the workspace's market; ends once the page shows the market's draft with
    // all its cards and pieces, painted, and when asked, once its evaluation is shown too
    // (it is weighed on a worker: the window does not wait for it).
    void switchTo(const QString &market, bool evaluated)
    {
        DraftsPageController &c = page->controller();
        // The build that follows the market's draft, and any after its evaluation.
        int buildsAtDraft = -1;
        const QMetaObject::Connection watch = QObject::connect(&c.draft, &SharedValueBase::changed, [&] {
            if (c.draft.value() && c.draft.value()->marketCode == market)
                buildsAtDraft = page->builder()->buildCount();
        });
        // Already there (the page's first read): the builds since it are enough.
        if (c.draft.value() && c.draft.value()->marketCode == market)
            buildsAtDraft = 0;
        workspace->selectMarket(market);
        const auto shown = [&] {
            return buildsAtDraft >= 0 && page->builder()->buildCount() > buildsAtDraft &&
                (!evaluated || !c.isEvaluating()) && page->isSettled();
        };
        QTimer wake;
        wake.start(5);
        while (!shown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(watch);
        paintNow(page.get());
        paintNow(page.get());
    }

    QStringList markets;
    TrackedApp app;
    std::shared_ptr<WorkspaceController> workspace;
    std::unique_ptr<DraftsPage> page;
};

void switchTurns(benchmark::State &state, int target)
{
    SwitchHome h;
    for (auto _ : state) {
        h.switchTo(h.markets[size_t(target)], false);
        state.PauseTiming();
        h.switchTo(h.markets[0], true);
        state.ResumeTiming();
    }
}

void BM_SwitchToLongTexts(benchmark::State &state)
{
    switchTurns(state, 1);
}
BENCHMARK(BM_SwitchToLongTexts)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_SwitchToUsualTexts(benchmark::State &state)
{
    switchTurns(state, 2);
}
BENCHMARK(BM_SwitchToUsualTexts)->Iterations(turns)->Unit(benchmark::kMillisecond);

template <typename Open>
double medianHeapGrowth(Open open)
{
    std::vector<double> growths;
    for (int i = 0; i < turns; ++i) {
        QApplication::processEvents();
        malloc_trim(0);
        const std::size_t before = bench::heapInUse();
        auto opened = open();
        growths.push_back(double(bench::heapInUse()) - double(before));
        opened.reset();
        QApplication::processEvents();
    }
    std::sort(growths.begin(), growths.end());
    return growths[growths.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    theHome = std::make_unique<DraftsHome>();
    const int code = bench::runPairs(argc, argv,
                                     {{"(a) keystroke in a name to its frame, drafts page vs plain editor",
                                       "BM_KeystrokeDraftsPage", "BM_KeystrokePlainEditor", bench::Ratio::Time},
                                      {"(b) opening the tab to its first frame with cards, figures pending",
                                       "BM_OpenDraftsTab", "BM_OpenReference", bench::Ratio::Time},
                                      {"(b2) opening the tab to its cards all made and evaluated",
                                       "BM_OpenDraftsTabEvaluated", "BM_OpenReferenceEvaluated", bench::Ratio::Time},
                                      {"(d) a language switch to a draft of 10,000-code-point texts vs one without",
                                       "BM_SwitchToLongTexts", "BM_SwitchToUsualTexts", bench::Ratio::Time}});
    std::printf("(a) latest 1 ms timer while typing: ours %.1f ms, reference %.1f ms (goal under 33 ms)\n",
                worstLateOurs, worstLateReference);
    const double ours = medianHeapGrowth(openSettledPage);
    const double reference = medianHeapGrowth([] { return openReference(); });
    std::printf("(c) heap of the open page: ours %.0f bytes, reference %.0f bytes, %.2fx (goal at most 1.5x)\n", ours,
                reference, ours / reference);
    std::printf("    the process then: %s\n", bench::describe(bench::memoryNow()).c_str());
    std::printf("(c) latest 1 ms timer while the page made its cards: %.1f ms (goal under 33 ms)\n", worstLateSettling);
    std::printf("(c) widgets of the settled page: %d\n", settledWidgets);
    std::fflush(stdout);
    theHome.reset();
    return code;
}
