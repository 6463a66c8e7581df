// The language dialog of each store, opened over a window with the language provider: its
// rows, the filter, and the map save gives (empty when every market keeps its first).
#include "app/sources/markets/market_tables.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/store_widgets/market_language_dialog.h"
#include "app/ui/store_widgets/market_search_field.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using Answer = std::optional<std::optional<QHash<QString, QString>>>;

// Runs the dialog and stores its outcome. The coroutine keeps its own share of the answer, so a
// late result still has somewhere to go. The outer optional is empty while the dialog is open, the
// inner one when it was cancelled; otherwise there is a map, which may be empty.
QCoro::Task<void> chooseInto(std::shared_ptr<Answer> answer, QWidget *context, EStore store)
{
    *answer = co_await showMarketLanguageDialog(context, store);
}

// A window holding a translation provider, over which one language dialog is opened and answered.
// Call open first: press needs the layer that open finds.
struct LanguageDialogWindow
{
    LanguageDialogWindow() : window(false, false)
    {
        auto *provider = new texts::TranslationProvider(window.widget());
        // The widget built here is kept as the context the dialog is opened from, so that it lies
        // inside the provider. The builder must have run before open uses it.
        provider->setContentBuilder([this](const texts::Translations &) { return host = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(QSize(900, 700));
    }
    // Returns null if no layer appeared in time or if it holds no language dialog, so callers
    // assert on the result.
    MarketLanguageDialog *open(EStore store)
    {
        chooseInto(answer, host, store);
        // The layer is looked up again on each turn and kept in the member once it is found.
        spinUntil([&] { return (layer = DialogLayer::openIn(window.widget())) != nullptr; });
        return layer ? layer->findChild<MarketLanguageDialog *>() : nullptr;
    }
    // Clicks a button by its object name and waits for the answer, so it suits only the buttons
    // that end the dialog.
    void press(const char *name)
    {
        auto *button = layer->findChild<PillButton *>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        spinUntil([&] { return answer->has_value(); });
    }

    ThemedWindow window;
    QWidget *host = nullptr;
    DialogLayer *layer = nullptr;
    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
};

// Keeps the order of the markets, so comparing with the codes shown checks the order of the rows
// too.
QStringList codesOf(const std::vector<Market> &markets)
{
    QStringList codes;
    for (const Market &market : markets)
        codes.append(market.code);
    return codes;
}

} // namespace

// Per store: the rows are the markets of two or more languages; a market chosen back to
// its first language leaves the map, so picking nothing else saves an empty map.
TEST(MarketLanguageDialog, EachStoreListsItsMultiLanguageMarketsAndSavesTheChanges)
{
    struct Case
    {
        EStore store;
        const char *title;
        // Null for a store where no market has two languages; that case checks the empty list and
        // ends early.
        const char *market; // one with two languages, or none
        const char *second;
    };
    const Case cases[] = {
        {EStore::appStore, "Languages of the countries in App Store", "ca", "fr-CA"},
        {EStore::googlePlay, "Languages of the countries in Google Play", "gp-ca", "fr"},
        {EStore::ruStore, "Languages of the countries in RuStore", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        LanguageDialogWindow shown;
        MarketLanguageDialog *dialog = shown.open(c.store);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(shown.layer->findChild<AppDialog *>()->title(), c.title);
        const QStringList expected = codesOf(multiLanguageMarkets(c.store));
        EXPECT_EQ(dialog->shownCodes(), expected);
        // Goes through all markets of the store, so a market wrongly left out fails just as one
        // wrongly listed does.
        for (const Market &market : marketsOfStore(c.store))
            EXPECT_EQ(expected.contains(market.code), market.languages.size() >= 2) << market.code.toStdString();
        if (!c.market) {
            EXPECT_TRUE(expected.isEmpty());
            EXPECT_TRUE(dialog->nothingFound()->isVisible());
            shown.press("saveButton");
            // Both levels must hold a value: the dialog has ended, and it was saved rather than
            // cancelled. Only then does an empty map mean "no changes".
            ASSERT_TRUE(shown.answer->has_value() && shown.answer->value().has_value());
            EXPECT_TRUE(shown.answer->value()->isEmpty());
            continue;
        }
        EXPECT_FALSE(dialog->nothingFound()->isVisible());
        const Market market = *marketByCode(QString::fromLatin1(c.market));
        DropdownPill *button = dialog->languageButton(c.market);
        const QString firstLabel = button->label();
        dialog->choose(c.market, c.second);
        EXPECT_NE(button->label(), firstLabel) << "the button shows the choice";
        EXPECT_EQ(dialog->result(), (QHash<QString, QString>{{c.market, c.second}}));
        // The map holds only departures from a market's first language, so choosing that one must
        // remove the entry, not store it.
        dialog->choose(c.market, market.languages.front().locale);
        EXPECT_TRUE(dialog->result().isEmpty()) << "the first language again leaves the map";
        // A locale the market does not have is not taken, and the first language stays the choice.
        dialog->choose(c.market, "xx-XX");
        EXPECT_EQ(dialog->choiceOf(c.market), market.languages.front().locale) << "a language the market lacks";
        // A filter hides rows, yet their choices are saved too.
        dialog->choose(c.market, c.second);
        dialog->searchField()->setText("zzzz");
        EXPECT_TRUE(dialog->shownCodes().isEmpty());
        EXPECT_TRUE(dialog->nothingFound()->isVisible());
        shown.press("saveButton");
        ASSERT_TRUE(shown.answer->has_value() && shown.answer->value().has_value());
        EXPECT_EQ(*shown.answer->value(), (QHash<QString, QString>{{c.market, c.second}}));
    }
}

// The filter: trimmed and lowered; a country name, the country code whole, or a language.
TEST(MarketLanguageDialog, TheFilterFindsCountriesCodesAndLanguages)
{
    LanguageDialogWindow shown;
    MarketLanguageDialog *dialog = shown.open(EStore::appStore);
    ASSERT_NE(dialog, nullptr);
    // The rows without a filter, the measure for each filtered list below.
    const QStringList all = dialog->shownCodes();
    struct Case
    {
        const char *query;
        const char *holds;
        const char *lacks;
    };
    // "french" finds "ca" by a language that is not its first. "c" is no whole code, so "ca" must
    // be found by a text instead. Where a query could fit other rows too, no code is named as
    // lacking.
    const Case cases[] = {
        {"  CANADA ", "ca", "ch"}, {"switzerland", "ch", "ca"}, {"ch", "ch", nullptr},
        {"french", "ca", nullptr}, {"c", "ca", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        dialog->searchField()->setText(c.query);
        const QStringList shownCodes = dialog->shownCodes();
        EXPECT_TRUE(shownCodes.contains(c.holds)) << shownCodes.join(',').toStdString();
        if (c.lacks)
            EXPECT_FALSE(shownCodes.contains(c.lacks)) << shownCodes.join(',').toStdString();
        // A filter may only take rows away, never bring in a market that was not listed.
        for (const QString &code : shownCodes)
            EXPECT_TRUE(all.contains(code));
    }
    // An empty filter brings back all rows in their first order.
    dialog->searchField()->setText(QString());
    EXPECT_EQ(dialog->shownCodes(), all);
    shown.press("cancelButton");
    ASSERT_TRUE(shown.answer->has_value());
    EXPECT_FALSE(shown.answer->value().has_value()) << "cancel gives none";
}
