// A typed name to ten found-app rows painted: Enter in the add-app dialog's field, the
// search through the find-an-app form and the Python store module over the fake store,
// the results rebuilt and the body rendered; beside the same findApps call through the
// source calls alone, awaited. Both ask the same module of the same store, so the
// difference is what the form, the rows and the paint add.
// The form works on worker threads and the call alone on one, so the pair runs again with the
// process pinned to one processor and prints its second ratio.

#include "app/core/controllers/find_app_form_controller.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/settings/settings_store.h"
#include "app/sources/routing/operation_calls.h"
#include "app/sources/routing/source_use_cases.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/shared/translation_provider.h"
#include "bench/bench_reporter.h"

#include "tests/app/ui/adding/store_home.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonArray>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int searches = 50;

// Runs the event loop until the condition holds, sleeping while no event comes (as the
// reference's wait does, so neither side takes the cores the module needs); false after 20 s.
bool runUntil(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    QTimer tick; // wakes the wait now and then, so the limit is seen
    tick.start(100);
    while (!done()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The fake store and the module, started once for both sides and ended before the
// application is.
std::unique_ptr<test::StoreHome> &sharedHome()
{
    static std::unique_ptr<test::StoreHome> home;
    return home;
}

test::StoreHome &home()
{
    std::unique_ptr<test::StoreHome> &shared = sharedHome();
    if (!shared) {
        shared = std::make_unique<test::StoreHome>();
        QJsonArray ten;
        for (int i = 1000; i < 1010; ++i)
            ten.append(QString::number(i));
        shared->store().setAnswers(
            QJsonObject{{"apps", test::storeAppsOfEachStore()}, {"phrases", QJsonObject{{"chess", ten}}}});
    }
    return *shared;
}

void BM_Ours_TypedNameToRows(benchmark::State &state)
{
    test::StoreHome &store = home();
    if (!store.isReady()) {
        state.SkipWithError("the fake store did not start");
        return;
    }
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    ServiceScope::install(&window, store.sharedContainer());
    auto *provider = new texts::TranslationProvider(&window);
    provider->setContentBuilder([](const texts::Translations &) { return new QWidget; });
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
    auto form = store.container().make<FindAppFormController>();
    form->formOpen = true;
    AddAppDialogOptions options;
    options.title = QStringLiteral("Add an app");
    options.allowStoreChange = true;
    options.askKind = true;
    AddAppDialogBody body(form, store.container().resolve<SettingsController>(), options, {},
                          texts::uiTextsOf(provider));
    body.setParent(&window);
    body.setGeometry(0, 0, 560, 440);
    window.resize(600, 480);
    window.show();
    test::spinUntil([&] { return body.searchRow() != nullptr; });
    TextField *field = body.searchRow()->field();
    QImage image(body.size(), QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        // A new text each time, so each search is a fresh answer.
        field->setText(round++ % 2 ? QStringLiteral("chess") : QStringLiteral("Chess"));
        QTest::keyClick(field, Qt::Key_Return);
        const bool shown = runUntil([&] {
            return !form->busy.value() && form->searched.value() && body.findChildren<FoundAppRow *>().size() == 10 &&
                body.findChildren<FoundAppRow *>().front()->isVisible();
        });
        if (!shown) {
            const std::string why = QStringLiteral("no ten rows: %1 rows, error %2")
                                        .arg(body.findChildren<FoundAppRow *>().size())
                                        .arg(form->error.value().value_or(QString()))
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        QPainter painter(&image);
        body.render(&painter);
    }
}

void BM_Reference_FindAppsCall(benchmark::State &state)
{
    test::StoreHome &store = home();
    if (!store.isReady()) {
        state.SkipWithError("the fake store did not start");
        return;
    }
    const SourceForMarket sources(store.container().resolve<SettingsStore>(),
                                  store.container().resolve<ModuleManager>());
    int round = 0;
    for (auto _ : state) {
        ResolvedSource source = sources.resolve(QStringLiteral("us"), DataKind::findApps);
        const QString term = round++ % 2 ? QStringLiteral("chess") : QStringLiteral("Chess");
        const std::vector<AppCard> found =
            test::awaitTask(findAppsFromSource(std::move(source), term, QStringLiteral("us"), 10));
        if (found.size() != 10)
            state.SkipWithError("the store did not find ten apps");
    }
}

BENCHMARK(BM_Ours_TypedNameToRows)->Iterations(searches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_FindAppsCall)->Iterations(searches)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::printf("A typed name to ten rows painted through the find-an-app form and the Python module, beside "
                "the same findApps call through the source calls alone, %d searches a run "
                "(goal: within 1.1x, at most 16 ms added):\n",
                searches);
    const int exitCode =
        quorvel::bench::runPairs(argc, argv,
                                 {
                                     {"typed name to ten rows", "BM_Ours_TypedNameToRows", "BM_Reference_FindAppsCall",
                                      Ratio::Time, quorvel::bench::Cores::AlsoPinned},
                                 });
    sharedHome().reset();
    return exitCode;
}
