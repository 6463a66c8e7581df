// The listing tab of a heavy user (1,500 tracked phrases in the market), offscreen at
// 1280 x 800, 15 turns: (a) a keystroke in a Google Play description of 4,000 characters
// to its painted frame, beside a plain QPlainTextEdit of the same text whose QLabel counter
// follows textChanged; (b) the listing check of that listing with its measured phrases
// beside one phrase-spot pass over the same phrases.
// Goals: (a) within 3x of its reference; (b) printed with its ratio, its median at most
// half of (a)'s. Our keystroke runs on worker threads too and the plain editor on one, so (a)
// runs again with the process pinned to one processor and prints its second ratio.
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/listing_locales.h"
#include "app/ui/core/app_style.h"
#include "app/ui/listing/listing_field_editor.h"
#include "app/ui/listing/listing_page.h"

#include "bench/bench_reporter.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvel;

namespace {

constexpr int phraseCount = 1500;
constexpr int turns = 15;
const QStringList words = {
    QStringLiteral("budget"),  QStringLiteral("money"),  QStringLiteral("expense"), QStringLiteral("tracker"),
    QStringLiteral("savings"), QStringLiteral("goal"),   QStringLiteral("bill"),    QStringLiteral("planner"),
    QStringLiteral("finance"), QStringLiteral("coin"),   QStringLiteral("wallet"),  QStringLiteral("debt"),
    QStringLiteral("income"),  QStringLiteral("report"), QStringLiteral("family"),  QStringLiteral("receipt"),
};

QString phraseAt(int i)
{
    return words[i % words.size()] + QLatin1Char(' ') + words[(i / words.size()) % words.size()] +
        QString::number(i / (words.size() * words.size()));
}

std::vector<KeywordRow> heavyRows()
{
    std::vector<KeywordRow> rows;
    for (int i = 0; i < phraseCount; ++i) {
        KeywordRow row;
        row.keyword.phrase = phraseAt(i);
        row.keyword.favorite = i % 50 == 0;
        row.editSearch().day = QStringLiteral("2026-12-01");
        row.builtIn.volume = 5 + i % 90;
        rows.push_back(std::move(row));
    }
    return rows;
}

QString descriptionText()
{
    QString text;
    for (int i = 0; text.size() < 4000; ++i)
        text += phraseAt(i * 7) + QStringLiteral(". ");
    text.truncate(4000);
    return text;
}

StoreListing heavyListing()
{
    return StoreListing{"a1",
                        "gp-us",
                        "Budget Buddy: money planner",
                        "Track spending, bills and savings goals",
                        {},
                        std::nullopt,
                        descriptionText(),
                        std::nullopt};
}

// The page over a workspace fed by hand: no stores, the rows and the listing set.
struct HeavyPage
{
    HeavyPage()
    {
        TrackedApp app;
        app.id = "a1";
        app.storeId = "1006";
        app.store = EStore::googlePlay;
        app.name = "Budget Buddy";
        app.markets = {"gp-us"};
        workspace = std::make_shared<WorkspaceController>(app, WorkspaceServices{});
        workspace->marketCode.set("gp-us");
        workspace->openApp.set(app);
        workspace->marketRows.set(std::make_shared<const std::vector<KeywordRow>>(heavyRows()));
        auto controller = std::make_shared<ListingPageController>(workspace, ListingPageServices{});
        page = std::make_unique<ListingPage>(*workspace, controller);
        controller->listing.set(heavyListing());
        page->resize(1280, 800);
        page->show();
        QTest::qWaitForWindowExposed(page.get());
        QApplication::processEvents();
        box = static_cast<QPlainTextEdit *>(page->descriptionEditor()->editor());
        box->setFocus();
        box->moveCursor(QTextCursor::End);
    }

    std::shared_ptr<WorkspaceController> workspace;
    std::unique_ptr<ListingPage> page;
    QPlainTextEdit *box = nullptr;
};

// One typed character and its removal, each to its painted frame.
void typeAndPaint(QWidget *window, QWidget *box)
{
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Backspace}) {
        QTest::keyClick(box, key);
        window->repaint();
        QApplication::processEvents();
    }
}

void BM_KeystrokeListingPage(benchmark::State &state)
{
    HeavyPage heavy;
    for (auto _ : state)
        typeAndPaint(heavy.page.get(), heavy.box);
}
BENCHMARK(BM_KeystrokeListingPage)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_KeystrokePlainEditor(benchmark::State &state)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *box = new QPlainTextEdit(&window);
    auto *counter = new QLabel(&window);
    column->addWidget(counter);
    column->addWidget(box);
    QObject::connect(box, &QPlainTextEdit::textChanged, counter,
                     [box, counter] { counter->setText(QString::number(codePointLength(box->toPlainText()))); });
    box->setPlainText(descriptionText());
    window.resize(1280, 800);
    window.show();
    QTest::qWaitForWindowExposed(&window);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    for (auto _ : state)
        typeAndPaint(&window, box);
}
BENCHMARK(BM_KeystrokePlainEditor)->Iterations(turns)->Unit(benchmark::kMillisecond);

QList<MeasuredPhrase> measured()
{
    QList<MeasuredPhrase> phrases;
    for (const KeywordRow &row : heavyRows())
        phrases.append({row.keyword.phrase, row.builtIn.volume});
    return phrases;
}

void BM_CheckListing(benchmark::State &state)
{
    const StoreListing listing = heavyListing();
    ListingCheckInput input;
    input.measuredPhrases = measured();
    for (auto _ : state) {
        // Twice: the frame of (a) holds a typed character and its removal.
        for (int i = 0; i < 2; ++i)
            benchmark::DoNotOptimize(checkListing(listing, input));
    }
}
BENCHMARK(BM_CheckListing)->Iterations(turns)->Unit(benchmark::kMillisecond);

void BM_PhraseSpotPass(benchmark::State &state)
{
    const std::optional<StoreListing> listing = heavyListing();
    const QList<MeasuredPhrase> phrases = measured();
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            PhraseMatchCache cache = initPhraseMatchCache();
            for (const MeasuredPhrase &phrase : phrases)
                benchmark::DoNotOptimize(phraseSpotInListing(listing, phrase.phrase, &cache));
        }
    }
}
BENCHMARK(BM_PhraseSpotPass)->Iterations(turns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    installMarketLanguageLookup();
    return bench::runPairs(
        argc, argv,
        {{"(a) keystroke to frame, listing page vs plain editor", "BM_KeystrokeListingPage", "BM_KeystrokePlainEditor",
          bench::Ratio::Time, bench::Cores::AlsoPinned},
         {"(b) listing check vs one phrase-spot pass", "BM_CheckListing", "BM_PhraseSpotPass", bench::Ratio::Time},
         {"(b) listing check vs (a) keystroke to frame", "BM_CheckListing", "BM_KeystrokeListingPage",
          bench::Ratio::Time}});
}
