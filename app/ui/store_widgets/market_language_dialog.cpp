/*
 * Lists markets with a language menu each, filters them by a search text and collects the picks.
 * The constructor builds the rows and keeps choices, rows and buttons in hashes keyed by market
 * code. A menu pick goes through choose(), which updates the choice and its button; typing goes
 * through setQuery(), which hides or shows rows and leaves the choices alone; result() compares
 * the choices with each market's first language. showMarketLanguageDialog() wraps the widget in a
 * dialog layer, waits for cancel or save, and turns the answer back into a map.
 */
#include "app/ui/store_widgets/market_language_dialog.h"

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_style.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/store_widgets/market_search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int dialogWidth = 460;
constexpr int dialogHeight = 560;

// Menu entries, button labels and the search in matches() all take the name from here, so a
// language is found by the same text the user reads.
QString languageShown(const MarketLanguage &language)
{
    return languageDisplayName(language.locale, language.name);
}

} // namespace

std::vector<Market> multiLanguageMarkets(EStore store)
{
    std::vector<Market> markets;
    for (Market &market : marketsOfStore(store))
        if (market.languages.size() >= 2)
            markets.push_back(std::move(market));
    return markets;
}

MarketLanguageDialog::MarketLanguageDialog(std::vector<Market> markets, const texts::Translations &texts,
                                           QWidget *parent)
    : QWidget(parent)
    , m_texts(texts)
    , m_markets(std::move(markets))
    , m_search(new MarketSearchField(texts.markets().searchHint(), this))
    , m_scroll(new QScrollArea(this))
    , m_nothing(new QLabel(texts.common().nothingMatches(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_search);
    column->addSpacing(10);
    column->addWidget(m_scroll, 1);
    // The label and the scroll area have the same stretch and take turns: setQuery() shows exactly
    // one of them, which then fills the space under the search line.
    column->addWidget(m_nothing, 1);
    m_nothing->setObjectName(QStringLiteral("nothingFound"));
    m_nothing->setAlignment(Qt::AlignCenter);
    QFont font = m_nothing->font();
    font.setPixelSize(13);
    m_nothing->setFont(font);
    followTextColour(m_nothing, paletteTextSecondary);

    m_scroll->setObjectName(QStringLiteral("languageRows"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setStyle(sharedAppStyle());
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    const QString tooltip = texts.settings().look().chooseLanguage();
    for (const Market &market : m_markets) {
        const QString code = market.code;
        // The starting choice is the main language, which need not be the first in the list. It is
        // stored before the button is made, because the button reads it back as its current value.
        m_choices.insert(code, mainLanguageOfMarket(market).locale);
        auto *row = new QWidget(list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(12);
        auto *name = new QLabel(row);
        name->setText(marketFlagAndName(code));
        name->setToolTip(name->text());
        QFont nameFont = name->font();
        nameFont.setPixelSize(13);
        name->setFont(nameFont);
        // With no minimum width and an ignored size hint, a long name gives way to the button
        // instead of widening the row; the scroll area has no horizontal bar to reach what would
        // stick out. The tooltip still holds the full name.
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);

        QList<MenuEntry> items;
        for (std::size_t i = 0; i < market.languages.size(); ++i) {
            const MarketLanguage &language = market.languages[i];
            // Only the first language gets the "by default" wording, and only inside the menu. The
            // button itself shows the plain name, both here and after choose().
            const QString label = i == 0
                ? texts.settings().countryLanguages().byDefault({.value = languageShown(language)})
                : languageShown(language);
            items.append(MenuEntry{.text = label, .value = language.locale});
        }
        auto *button = new DropdownPill(
            languageShown(mainLanguageOfMarket(market)), m_choices.value(code), items,
            [this, code](const QVariant &value) { choose(code, value.toString()); }, tooltip, 200, row);
        button->setObjectName(QStringLiteral("language-") + code);
        line->addWidget(button);
        rows->addWidget(row);
        m_rows.insert(code, row);
        m_buttons.insert(code, button);
    }
    // The stretch takes up the spare height, so a few rows left by a search stay at the top at
    // their own height.
    rows->addStretch(1);
    m_scroll->setWidget(list);
    list->setAutoFillBackground(false); // setWidget turns it on
    connect(m_search, &QLineEdit::textChanged, this, &MarketLanguageDialog::setQuery);
    // Sets the first state through the same path as typing: an empty query shows every row, and an
    // empty market list shows the label. It has to come after the loop, as setQuery() looks up a
    // row for each market.
    setQuery(QString());
}

QStringList MarketLanguageDialog::shownCodes() const
{
    QStringList codes;
    for (const Market &market : m_markets)
        if (!m_rows.value(market.code)->isHidden())
            codes.append(market.code);
    return codes;
}

void MarketLanguageDialog::choose(const QString &code, const QString &locale)
{
    // Both the market and the locale must be found before anything is stored, so an unknown code
    // or locale leaves the choice, the label and the menu as they were.
    for (const Market &market : m_markets) {
        if (market.code != code)
            continue;
        for (const MarketLanguage &language : market.languages) {
            if (language.locale != locale)
                continue;
            m_choices.insert(code, locale);
            DropdownPill *button = m_buttons.value(code);
            button->setLabel(languageShown(language));
            // The menu's current entry is set anew with the label, so the next opening marks the
            // new choice.
            button->setMenuOptions(MenuOptions{.current = locale, .maxSize = QSize(QWIDGETSIZE_MAX, 420)});
            return;
        }
    }
}

QHash<QString, QString> MarketLanguageDialog::result() const
{
    QHash<QString, QString> chosen;
    for (const Market &market : m_markets) {
        const QString choice = m_choices.value(market.code);
        // Compared with the first language, not with the choice the dialog opened with. With
        // languages en, fr and a main language fr, an untouched row still gives fr; choosing en
        // leaves the market out of the map.
        if (!market.languages.empty() && choice != market.languages.front().locale)
            chosen.insert(market.code, choice);
    }
    return chosen;
}

void MarketLanguageDialog::setQuery(const QString &text)
{
    // Trimmed and lowered once here; matches() lowers the other side, so " Fre " finds "French".
    const QString query = text.trimmed().toLower();
    bool any = false;
    for (const Market &market : m_markets) {
        const bool shown = matches(market, query);
        m_rows.value(market.code)->setHidden(!shown);
        any = any || shown;
    }
    m_scroll->setVisible(any);
    m_nothing->setVisible(!any);
}

bool MarketLanguageDialog::matches(const Market &market, const QString &query) const
{
    if (query.isEmpty())
        return true;
    // Names match on any part, but the country must equal the whole query, so a short query is not
    // a hit just because it is a piece of that field.
    if (countryDisplayName(market.code).toLower().contains(query) || market.name.toLower().contains(query) ||
        market.country.toLower() == query)
        return true;
    for (const MarketLanguage &language : market.languages)
        if (languageShown(language).toLower().contains(query) || language.name.toLower().contains(query))
            return true;
    return false;
}

QCoro::Task<std::optional<QHash<QString, QString>>> showMarketLanguageDialog(QWidget *context, EStore store)
{
    if (!context)
        co_return std::nullopt;
    const texts::Translations &texts = texts::uiTextsOf(context);
    // Made without a parent and handed to the dialog below; the save button keeps a plain pointer
    // to it and asks it for the result only when pressed.
    auto *body = new MarketLanguageDialog(multiLanguageMarkets(store), texts);
    auto *dialog = new AppDialog(texts.settings().countryLanguages().dialogTitle({.store = storeDisplayName(store)}),
                                 body, dialogWidth, dialogHeight);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *save = new PillButton(
        texts.common().save(),
        [layer, body] {
            // The layer carries its answer as a QVariant, so the map is packed as a QVariantHash
            // here and unpacked after the wait.
            QVariantHash map;
            const QHash<QString, QString> chosen = body->result();
            for (auto it = chosen.cbegin(); it != chosen.cend(); ++it)
                map.insert(it.key(), it.value());
            layer->finish(QVariant(map));
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    save->setObjectName(QStringLiteral("saveButton"));
    dialog->addAction(cancel);
    dialog->addAction(save);
    layer->relayout();
    // Taken before the layer is shown, so the wait below holds its own result object and does not
    // go through the layer pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    body->searchField()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    // No value means cancelled. Saving with every market on its first language gives an empty map
    // instead, and callers must tell the two apart.
    if (!value)
        co_return std::nullopt;
    QHash<QString, QString> chosen;
    const QVariantHash map = value->toHash();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        chosen.insert(it.key(), it.value().toString());
    co_return chosen;
}

} // namespace quorvel
