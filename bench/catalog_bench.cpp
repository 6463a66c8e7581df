// The module catalog: a search answer of 100 repositories read and shown in the painted
// list, beside a QListView over a QStandardItemModel of the same rows, in one run. Each
// round reads the answer's JSON, makes the rows and renders the list's first screen.

#include "app/core/settings/app_settings.h"
#include "app/sources/catalog/github_answers.h"
#include "app/sources/catalog/module_catalog_store.h"
#include "app/sources/catalog/catalog_use_cases.h"
#include "app/ui/catalog/catalog_list.h"
#include "app/ui/catalog/catalog_rows.h"
#include "app/ui/core/app_fonts.h"
#include "bench/bench_reporter.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr QSize listSize(340, 560);

// A search page as GitHub answers it: 100 repositories with their owners, descriptions,
// languages and licences.
const std::string &searchAnswer()
{
    static const std::string answer = [] {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (int i = 0; i < 100; ++i) {
            const std::string name = "module-" + std::to_string(i);
            items.push_back({{"id", 1000 + i},
                             {"name", name},
                             {"full_name", "owner" + std::to_string(i % 7) + "/" + name},
                             {"owner", {{"login", "owner" + std::to_string(i % 7)}}},
                             {"html_url", "https://github.com/owner/" + name},
                             {"description",
                              "Reads the search results and cards of a store, number " + std::to_string(i) +
                                  ", with <b>markup</b> & more words"},
                             {"default_branch", "main"},
                             {"language", i % 3 ? "Python" : "JavaScript"},
                             {"license", {{"spdx_id", "MIT"}}},
                             {"topics", {"quorvel-module"}},
                             {"stargazers_count", i * 3},
                             {"pushed_at", "2026-11-20T10:00:00Z"}});
        }
        return nlohmann::ordered_json{{"total_count", 100}, {"items", items}}.dump();
    }();
    return answer;
}

std::vector<ModuleEntry> entriesOfAnswer(const AppSettings &settings)
{
    const SearchAnswer answer = searchAnswerFromJson(nlohmann::ordered_json::parse(searchAnswer()));
    std::vector<ModuleEntry> entries;
    entries.reserve(answer.repos.size());
    for (const CatalogRepo &repo : answer.repos)
        entries.push_back(entryOfRepo(repo, settings));
    return entries;
}

AppSettings someTrust()
{
    AppSettings settings;
    for (int i = 0; i < 100; i += 10)
        settings.trustedRepos.push_back({1000 + i, QStringLiteral("owner/module-%1").arg(i)});
    return settings;
}

void BM_Ours_SearchToList(benchmark::State &state)
{
    const AppSettings settings = someTrust();
    CatalogList list({"trusted", "installed", "new version"});
    list.resize(listSize);
    QImage image(listSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::vector<CatalogListRow> rows;
        for (const ModuleEntry &entry : entriesOfAnswer(settings))
            rows.push_back(catalogRowOf(entry, settings, {}));
        list.setRows(std::move(rows));
        image.fill(Qt::transparent);
        list.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_Reference_SearchToListView(benchmark::State &state)
{
    const AppSettings settings = someTrust();
    QListView view;
    view.resize(listSize);
    QImage image(listSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto *model = new QStandardItemModel(&view);
        for (const ModuleEntry &entry : entriesOfAnswer(settings)) {
            // The same three lines and marks as one item's text.
            const CatalogListRow row = catalogRowOf(entry, settings, {});
            QString text = row.name;
            if (row.trusted)
                text += QStringLiteral("  [trusted]");
            auto *item = new QStandardItem(text + QLatin1Char('\n') + row.description + QLatin1Char('\n') + row.detail);
            item->setEditable(false);
            model->appendRow(item);
        }
        QAbstractItemModel *previous = view.model();
        view.setModel(model);
        if (previous && previous->parent() == &view)
            delete previous;
        image.fill(Qt::transparent);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_Ours_SearchToList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_SearchToListView)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::printf("The catalog's search to its painted list beside QListView (goal: within 2x):\n");
    return quorvel::bench::runPairs(
        argc, argv,
        {{"100 repositories to the list", "BM_Ours_SearchToList", "BM_Reference_SearchToListView", Ratio::Time}});
}
