// A keystroke in the store market picker over the 175 App Store markets, to the next frame,
// beside a QListView on a QSortFilterProxyModel of the same rows (flag and country, the
// language under it, a check box) under a QLineEdit that filters it. The keys cycle
// "u", "s", Backspace, Backspace, so the list shrinks to the markets holding "u", then
// "us", and grows back; each frame is the posted layout work and a render of the body.
// A second pair renders the whole window with the dialog over it.

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/store_widgets/market_search_field.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/shared/translation_provider.h"
#include "bench/bench_reporter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// The picker's body inside a 440 × 540 dialog.
constexpr QSize bodySize(400, 432);
constexpr QSize windowSize(900, 700);

QImage &frameImage(QSize size)
{
    static QImage image;
    if (image.size() != size)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void frame(QWidget &widget)
{
    QCoreApplication::sendPostedEvents();
    QPainter painter(&frameImage(widget.size()));
    widget.render(&painter);
}

// The next key of the cycle, pressed and released on the field.
void keystroke(QWidget *field, int &step)
{
    static const std::array<std::pair<Qt::Key, QString>, 4> keys = {{{Qt::Key_U, QStringLiteral("u")},
                                                                     {Qt::Key_S, QStringLiteral("s")},
                                                                     {Qt::Key_Backspace, QString()},
                                                                     {Qt::Key_Backspace, QString()}}};
    const auto &[key, text] = keys[std::size_t(step++ % int(keys.size()))];
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

const QStringList &initialCodes()
{
    static const QStringList codes = {QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de")};
    return codes;
}

struct OurPicker
{
    OurPicker()
    {
        ThemeScope::install(&window, buildAppTheme(true, false));
        window.setAutoFillBackground(true);
        window.resize(bodySize);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        picker = new StoreMarketPicker(initialCodes(), EStore::appStore, texts::currentTranslations());
        column->addWidget(picker);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    StoreMarketPicker *picker;
};

class ReferenceFilter : public QSortFilterProxyModel
{
public:
    QString query;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QString q = query.trimmed().toLower();
        if (q.isEmpty())
            return true;
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return index.data(Qt::UserRole).toString() == q || index.data(Qt::UserRole + 1).toString().contains(q);
    }
};

// The same rows as a model: the label, the language on a second line, the box.
struct ReferencePicker
{
    ReferencePicker()
    {
        for (const Market &market : marketsOfStore(EStore::appStore)) {
            auto *item = new QStandardItem(marketFlagAndName(market.code) + QLatin1Char('\n') +
                                           marketLanguageLabel(market.code));
            item->setCheckable(true);
            item->setCheckState(initialCodes().contains(market.code) ? Qt::Checked : Qt::Unchecked);
            item->setData(market.country, Qt::UserRole);
            item->setData((countryDisplayName(market.code) + QLatin1Char(' ') + market.name + QLatin1Char(' ') +
                           marketLanguageLabel(market.code))
                              .toLower(),
                          Qt::UserRole + 1);
            model.appendRow(item);
        }
        filter.setSourceModel(&model);
        view.setModel(&filter);
        view.setUniformItemSizes(true);
        // The app's face, as the picker's rows have it.
        view.setFont(LogicalFont(13).font());
        field.setFont(LogicalFont(13).font());
        window.resize(bodySize);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(&field);
        column->addWidget(&view, 1);
        QObject::connect(&field, &QLineEdit::textChanged, &filter, [this](const QString &text) {
            filter.query = text;
            filter.invalidate();
        });
        window.show();
        QApplication::processEvents();
    }
    QStandardItemModel model;
    ReferenceFilter filter;
    QWidget window;
    QLineEdit field;
    QListView view;
};

void BM_Ours_Keystroke(benchmark::State &state)
{
    OurPicker picker;
    int step = 0;
    for (auto _ : state) {
        keystroke(picker.picker->searchField(), step);
        frame(picker.window);
    }
}

void BM_Reference_Keystroke(benchmark::State &state)
{
    ReferencePicker picker;
    int step = 0;
    for (auto _ : state) {
        keystroke(&picker.field, step);
        frame(picker.window);
    }
}

// The picker as opened for the user: over a window, in its dialog.
void BM_Ours_KeystrokeInDialog(benchmark::State &state)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    window.setAutoFillBackground(true);
    window.resize(windowSize);
    auto *provider = new texts::TranslationProvider(&window);
    QWidget *host = nullptr;
    provider->setContentBuilder([&host](const texts::Translations &) { return host = new QWidget; });
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(provider);
    window.show();
    QApplication::processEvents();
    QStringList codes = initialCodes();
    auto task = pickStoreMarkets(host, std::move(codes), QStringLiteral("Countries"));
    QApplication::processEvents();
    auto *picker = window.findChild<StoreMarketPicker *>();
    int step = 0;
    for (auto _ : state) {
        keystroke(picker->searchField(), step);
        frame(window);
    }
    DialogLayer::openIn(&window)->finish(std::nullopt);
}

void BM_Reference_KeystrokeInWindow(benchmark::State &state)
{
    QWidget window;
    window.resize(windowSize);
    ReferencePicker picker;
    picker.window.setParent(&window);
    picker.window.setGeometry(250, 134, bodySize.width(), bodySize.height());
    window.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        keystroke(&picker.field, step);
        frame(window);
    }
}

BENCHMARK(BM_Ours_Keystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Keystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_KeystrokeInDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_KeystrokeInWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides in the app's style, as the program sets it before its first window.
    QApplication::setStyle(sharedAppStyle());
    registerAppFonts();
    using quorvel::bench::Ratio;
    std::printf("A keystroke in the market picker (175 App Store markets) to the next frame, beside a "
                "QListView on a QSortFilterProxyModel (goal: within 2x, under 16 ms):\n");
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"keystroke to frame", "BM_Ours_Keystroke", "BM_Reference_Keystroke", Ratio::Time},
            {"keystroke to frame, whole window", "BM_Ours_KeystrokeInDialog", "BM_Reference_KeystrokeInWindow",
             Ratio::Time},
        });
}
