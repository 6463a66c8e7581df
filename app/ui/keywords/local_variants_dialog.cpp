/*
 * Lets a user bring keywords into other markets and passes the picked markets on for queuing.
 * showLocalVariantsDialog reads the open app, builds the layer, shows it and waits; a finished
 * value goes to queueLocalVariants, while a cancel ends there. The market functions are plain
 * filters used on both sides of that wait: first to decide which rows can be ticked, then to
 * filter the answer. Eligible markets are a subset of the listed ones, and both keep the app's
 * order.
 */
#include "app/ui/keywords/local_variants_dialog.h"

#include "app/keywords/meanings/phrase_languages.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/keywords/market_check_list.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// False for empty sources, and for a market that is the keywords' only one, since it has nothing
// else to be filled from.
bool holdsAnother(const QStringList &sources, const QString &market)
{
    return std::any_of(sources.begin(), sources.end(), [&](const QString &s) { return s != market; });
}

// The market itself is skipped, as it would otherwise match its own language.
bool sharesLanguageWithAnother(const QStringList &sources, const QString &market)
{
    return std::any_of(sources.begin(), sources.end(),
                       [&](const QString &s) { return s != market && sameLanguage(s, market); });
}

} // namespace

// With source US and an app in US and DE, only DE is listed; with sources US and DE both are, as
// each can be filled from the other.
QStringList listedVariantMarkets(const QStringList &sourceMarkets, const QStringList &appMarkets)
{
    QStringList listed;
    for (const QString &market : appMarkets)
        if (holdsAnother(sourceMarkets, market))
            listed.append(market);
    return listed;
}

QStringList eligibleVariantMarkets(const QStringList &sourceMarkets, const QStringList &appMarkets,
                                   bool smartConnection)
{
    QStringList eligible;
    for (const QString &market : listedVariantMarkets(sourceMarkets, appMarkets))
        if (smartConnection || sharesLanguageWithAnother(sourceMarkets, market))
            eligible.append(market);
    return eligible;
}

QStringList sourceMarketsOf(const std::vector<TrackedKeyword> &keywords)
{
    QStringList markets;
    for (const TrackedKeyword &keyword : keywords)
        if (!markets.contains(keyword.marketCode))
            markets.append(keyword.marketCode);
    return markets;
}

DialogLayer *buildLocalVariantsDialog(QWidget *context, const std::vector<TrackedKeyword> &keywords,
                                      const QStringList &appMarkets, bool smartConnection)
{
    const auto &texts = texts::currentTranslations();
    const auto &bring = texts.keywords().bring();
    const QStringList sources = sourceMarketsOf(keywords);
    const QStringList eligible = eligibleVariantMarkets(sources, appMarkets, smartConnection);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *explanation = new QLabel(smartConnection ? bring.note() : bring.noteNoAi(), body);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setFont(LogicalFont(13).font());
    followTextColour(explanation, PaletteRole::textSecondary);
    column->addWidget(explanation);
    QList<MarketCheckEntry> entries;
    // Markets that are not eligible still get a row, disabled and with a note, so the user sees
    // what a smart connection would open.
    for (const QString &market : listedVariantMarkets(sources, appMarkets)) {
        const bool open = eligible.contains(market);
        entries.append({market, open, open ? QString() : bring.needsAi()});
    }
    auto *list = new MarketCheckList(entries, {}, body);
    column->addWidget(list);

    auto *dialog = new AppDialog(bring.title({qint64(keywords.size())}), body, 440, 560);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *go = new PillButton(
        bring.confirm(),
        [layer, list] {
            // Checked again at the press, so the layer never finishes with an empty list; a cancel
            // finishes with no value at all.
            if (!list->chosen().isEmpty())
                layer->finish(list->chosen());
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    go->setObjectName(QStringLiteral("bringButton"));
    dialog->addAction(cancel);
    dialog->addAction(go);
    const auto update = [go, list] { go->setEnabled(!list->chosen().isEmpty()); };
    // Run once by hand because the list starts unticked and signals nothing until a box changes;
    // otherwise the button would start enabled.
    update();
    QObject::connect(list, &MarketCheckList::chosenChanged, go, update);
    layer->relayout();
    return layer;
}

// Keywords and services are taken by value so the coroutine owns them across the wait; the context
// pointer is not used after it. Without a context, an open app or keywords no dialog appears.
QCoro::Task<void> showLocalVariantsDialog(QWidget *context, std::vector<TrackedKeyword> keywords,
                                          KeywordRowServices services)
{
    const std::optional<TrackedApp> app = services.openApp ? services.openApp() : std::nullopt;
    if (!context || !app || keywords.empty())
        co_return;
    const bool smart = services.hasSmartConnection && services.hasSmartConnection();
    DialogLayer *layer = buildLocalVariantsDialog(context, keywords, app->markets, smart);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    const std::optional<QVariant> value = co_await result;
    if (value)
        queueLocalVariants(services, keywords, value->toStringList());
}

void queueLocalVariants(const KeywordRowServices &services, const std::vector<TrackedKeyword> &keywords,
                        const QStringList &chosen)
{
    // App and connection are read anew rather than carried over from the dialog, as either may
    // change while it is open. A chosen market that is no longer eligible is dropped without a
    // word as long as another remains.
    const std::optional<TrackedApp> app = services.openApp ? services.openApp() : std::nullopt;
    if (!app || keywords.empty())
        return;
    const bool smart = services.hasSmartConnection && services.hasSmartConnection();
    const QStringList eligible = eligibleVariantMarkets(sourceMarketsOf(keywords), app->markets, smart);
    QStringList kept;
    for (const QString &market : chosen)
        if (eligible.contains(market))
            kept.append(market);
    // An empty choice lands here too. The notices service must be set, since it is used without a
    // check.
    if (kept.isEmpty()) {
        services.notices->showNotice(texts::currentTranslations().keywords().messages().needAiToBring());
        return;
    }
    reportActionError(*services.notices, [&] { services.queueBring(*app, keywords, kept); });
}

} // namespace quorvel
