// The settings page's "Data sources" and "Numbers" sections at 1280 × 800 over a home of 20
// modules (15 giving numbers, 5 working out formulas, each a real folder with its manifest)
// and 10 formulas, the app's real services over a real SQLite file holding numbers of half
// the modules: the page opened at each section to its first drawn frame, beside a
// QScrollArea of a QFormLayout of as many rows (a label and a field each) in the same box.

#include "app/core/db/local_database.h"
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_json.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/numbers/number_services.h"
#include "app/keywords/numbers/number_task_rows.h"
#include "app/keywords/table/keyword_table_services.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings/settings_screen_rows.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_section_registry.h"
#include "app/ui/shell/settings_opener.h"
#include "bench/bench_reporter.h"
#include "bench/settings_text_measures.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>

using namespace quorvel;

namespace {

constexpr int numberModules = 15;
constexpr int formulaModules = 5;
constexpr int formulas = 10;
const QSize windowSize(1280, 800);

// A copy of a fixture module's folder under another id and name.
QString copyModule(const QString &fixture, const QString &folder, const QString &id, const QString &name)
{
    const QDir from(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/sources/modules/") + fixture);
    QDir().mkpath(folder);
    for (const QString &file : from.entryList(QDir::Files)) {
        QFile source(from.filePath(file));
        source.open(QIODevice::ReadOnly);
        QByteArray bytes = source.readAll();
        if (file == QLatin1String("quorvel-module.json")) {
            bytes.replace("\"id\": \"" + fixture.toUtf8() + "\"", "\"id\": \"" + id.toUtf8() + "\"");
            bytes.replace(QByteArray("\"name\": \"Python numbers\""), "\"name\": \"" + name.toUtf8() + "\"");
            bytes.replace(QByteArray("\"name\": \"Formula echo\""), "\"name\": \"" + name.toUtf8() + "\"");
        }
        QFile target(QDir(folder).filePath(file));
        target.open(QIODevice::WriteOnly);
        target.write(bytes);
    }
    return folder;
}

// The settings of the home: every module recorded with the routes it can serve, the
// formulas, and every module's and formula's numbers given a column of their own.
AppSettings homeSettings(const QString &home)
{
    AppSettings settings;
    const QDateTime moment(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < numberModules + formulaModules; ++i) {
        const bool numbers = i < numberModules;
        const QString id = QStringLiteral("%1-%2").arg(numbers ? "numbers" : "formula").arg(i, 2, 10, QLatin1Char('0'));
        const QString folder = copyModule(numbers ? QStringLiteral("python-numbers") : QStringLiteral("formula-echo"),
                                          QDir(home).filePath(QStringLiteral("modules/") + id), id,
                                          QStringLiteral("Module %1 of the bench").arg(i + 1));
        settings = settingsWithModule(settings, InstalledModule{id, folder, {}, std::nullopt}, readModuleFolder(folder),
                                      moment);
    }
    for (int i = 0; i < formulas; ++i)
        settings.formulas.push_back(Formula{QStringLiteral("f%1").arg(i), QStringLiteral("Formula %1").arg(i + 1),
                                            false, QStringLiteral("ours.volume * %1").arg(i + 2),
                                            QStringLiteral("ours.difficulty + %1").arg(i), QString()});
    return settings;
}

// Numbers of 300 phrases for every other number module, as a task stores them.
void storeNumbers(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO d_b_phrase_number_items (source, market_code, phrase, day, volume, difficulty, "
                       "read_at) VALUES (?, 'us', ?, '2026-12-30', ?, ?, 1798617600)",
                       -1, &insert, nullptr);
    for (int module = 0; module < numberModules; module += 2)
        for (int phrase = 0; phrase < 300; ++phrase) {
            const QByteArray source = QStringLiteral("numbers-%1").arg(module, 2, 10, QLatin1Char('0')).toUtf8();
            const QByteArray text = QStringLiteral("phrase %1").arg(phrase).toUtf8();
            sqlite3_bind_text(insert, 1, source.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, text.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, phrase % 100);
            sqlite3_bind_int(insert, 4, (phrase * 7) % 100);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::printf("a number was not stored: %s\n", sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The home, its services and a window that holds them, made once for every benchmark.
struct Home
{
    Home()
    {
        qputenv("QUORVEL_HOME", QFile::encodeName(dir.path()));
        QFile file(QDir(dir.path()).filePath(QStringLiteral("settings.json")));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(settingsToJson(homeSettings(dir.path())).dump()));
        file.close();
        ServiceSeeds seeds;
        addSourceSeeds(seeds);
        addKeywordNumberRows(seeds);
        addNumberTaskRows(seeds);
        addKeywordTableRows(seeds);
        addSettingsScreenRows(seeds);
        container = test::awaitTask(registerServices(std::move(seeds)));
        container->resolve<LocalDatabase>().ensureDatabaseOpen().waitForFinished();
        storeNumbers(LocalDatabase::defaultFilePath());

        ThemeScope::install(&window, buildAppTheme(true, false));
        window.setAutoFillBackground(true);
        window.resize(windowSize);
        holder = new QWidget(&window);
        holder->resize(window.size());
        ServiceScope::install(holder, container);
        window.show();
        QApplication::processEvents();
    }
    ~Home() { test::awaitTask(container->disposeAll()); }

    void drawFrame()
    {
        static QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        window.render(&painter);
    }
    // The section's entries, as the page makes a row of each.
    int rowsOf(ESettingsSection id)
    {
        SettingsPageContext context;
        context.texts = &texts::currentTranslations();
        context.services = container.get();
        context.settings = container->resolve<SettingsStore>().current();
        const SettingsSection section = settingsSectionRegistry().buildSection(context, id);
        int rows = 0;
        if (section.groups)
            for (const SettingsGroup &group : section.groups())
                rows += int(group.entries.size());
        return rows;
    }

    QTemporaryDir dir;
    std::shared_ptr<ServiceContainer> container;
    QWidget window;
    QWidget *holder = nullptr;
};

Home &home()
{
    static Home *made = new Home; // its services end with the process
    return *made;
}

// With `firstInSession`, every opening measures its texts afresh, as the first one after
// the app starts; otherwise the texts measured by the openings before are kept.
void openSection(benchmark::State &state, ESettingsSection id, bool firstInSession = false)
{
    Home &page = home();
    for (auto _ : state) {
        if (firstInSession) {
            state.PauseTiming();
            bench::forgetKeptTextMeasures();
            state.ResumeTiming();
        }
        SettingsPageLayer *layer = openSettingsAt(page.holder, id);
        layer->frame()->rebuildNow();
        page.drawFrame();
        state.PauseTiming();
        delete layer;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void formRows(benchmark::State &state, ESettingsSection id)
{
    Home &page = home();
    const int rows = page.rowsOf(id);
    state.counters["rows"] = rows;
    for (auto _ : state) {
        auto *area = new QScrollArea(&page.window);
        auto *column = new QWidget;
        auto *form = new QFormLayout(column);
        for (int row = 0; row < rows; ++row)
            form->addRow(new QLabel(QStringLiteral("Setting %1 of the section").arg(row + 1)),
                         new QLineEdit(QStringLiteral("value %1").arg(row + 1)));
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

void BM_OpenAtSources(benchmark::State &state)
{
    openSection(state, ESettingsSection::sources);
}
void BM_OpenAtSourcesFirst(benchmark::State &state)
{
    openSection(state, ESettingsSection::sources, true);
}
void BM_FormOfSourcesRows(benchmark::State &state)
{
    formRows(state, ESettingsSection::sources);
}
void BM_OpenAtNumbers(benchmark::State &state)
{
    openSection(state, ESettingsSection::numbers);
}
void BM_FormOfNumbersRows(benchmark::State &state)
{
    formRows(state, ESettingsSection::numbers);
}

BENCHMARK(BM_OpenAtSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAtSourcesFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormOfSourcesRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAtNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormOfNumbersRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAppFonts();
    // The app's style for ours and the references, as the app sets it before its first
    // window: the scroll bars are the app's thin thumbs, not the stock ones.
    QApplication::setStyle(sharedAppStyle());
    std::printf("The data sources and numbers sections over 20 modules and 10 formulas (goal: each within 2x a "
                "QFormLayout of as many rows):\n");
    std::printf("rows: data sources %d, numbers %d\n", home().rowsOf(ESettingsSection::sources),
                home().rowsOf(ESettingsSection::numbers));
    using quorvel::bench::Ratio;
    return quorvel::bench::runPairs(argc, argv,
                                    {
                                        {"open at data sources to the first frame vs a QFormLayout", "BM_OpenAtSources",
                                         "BM_FormOfSourcesRows", Ratio::Time},
                                        {"first opening of a session at data sources vs a QFormLayout",
                                         "BM_OpenAtSourcesFirst", "BM_FormOfSourcesRows", Ratio::Time},
                                        {"open at numbers to the first frame vs a QFormLayout", "BM_OpenAtNumbers",
                                         "BM_FormOfNumbersRows", Ratio::Time},
                                    });
}
