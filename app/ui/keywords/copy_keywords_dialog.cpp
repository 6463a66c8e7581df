/*
 * Lets the user pick a target app and its markets, then copies the keywords' phrases there. The
 * dialog is shown at once with a waiting text while showCopyKeywordsDialog loads the apps;
 * setCandidates then fills the body and picks the first one. Each pick rebuilds the market list
 * and emits stateChanged, which switches the copy button. The choice leaves the dialog as a map in
 * the layer's result, and the copy runs after the wait has ended.
 */
#include "app/ui/keywords/copy_keywords_dialog.h"

#include "app/keywords/ops/keyword_adding.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_check_list.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

#include <exception>

namespace quorvel {

QStringList preselectedTargetMarkets(const std::vector<TrackedKeyword> &keywords, const TrackedApp &target)
{
    // Markets are matched by country and not by code, so two markets of one country count as the
    // same here. Keywords from countries A and B and target markets in A, C and B give the first
    // and the third.
    QSet<QString> countries;
    for (const TrackedKeyword &keyword : keywords)
        countries.insert(marketOrFail(keyword.marketCode).country);
    QStringList chosen;
    for (const QString &code : target.markets)
        if (countries.contains(marketOrFail(code).country))
            chosen.append(code);
    // With no country in common one market is still ticked. A target without markets gives an
    // empty list, which keeps copying disabled.
    if (chosen.isEmpty() && !target.markets.isEmpty())
        chosen.append(target.markets.front());
    return chosen;
}

QString copyTargetLabel(const TrackedApp &app)
{
    if (app.kind == EAppKind::idea)
        return texts::currentTranslations().keywords().copy().idea({app.name});
    return app.name;
}

CopyKeywordsBody::CopyKeywordsBody(std::vector<TrackedKeyword> keywords, QWidget *parent)
    : QWidget(parent)
    , m_keywords(std::move(keywords))
    , m_column(new QVBoxLayout(this))
    , m_state(new QLabel(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_state->setWordWrap(true);
    m_state->setTextFormat(Qt::PlainText);
    m_state->setAlignment(Qt::AlignCenter);
    followTextColour(m_state, paletteMuted);
    m_state->setText(QStringLiteral("…")); // the apps are loading
    m_column->addWidget(m_state);
    m_column->addStretch();
}

void CopyKeywordsBody::setCandidates(std::vector<TrackedApp> apps)
{
    // Stored before the pill is built, because the pill's callback searches this list for the
    // chosen id. Meant to be called once, since each call with apps adds another pill.
    m_candidates = std::move(apps);
    if (m_candidates->empty()) {
        m_state->setText(texts::currentTranslations().keywords().copy().noOtherApp());
        emit stateChanged();
        return;
    }
    m_state->hide();
    QList<MenuEntry> entries;
    for (const TrackedApp &app : *m_candidates)
        entries.append({copyTargetLabel(app), app.id, true});
    const auto &texts = texts::currentTranslations().keywords().copy();
    m_choice = new DropdownPill(
        texts.chooseApp(), QVariant(), entries,
        [this](const QVariant &value) {
            for (const TrackedApp &app : *m_candidates)
                if (app.id == value.toString())
                    pickApp(app);
        },
        texts.appHint(), 280, this);
    // No entry is current yet; pickApp below sets the label and the current id.
    m_choice->setMenuOptions(
        MenuOptions{.current = std::nullopt, .maxSize = QSize(280, DropdownPill::menuMaximumHeight)});
    // Place 1 lies between the state label and the stretch at the end.
    m_column->insertWidget(1, m_choice, 0, Qt::AlignLeft);
    m_choice->show(); // at once: the dialog is shown already
    pickApp(m_candidates->front());
}

void CopyKeywordsBody::pickApp(const TrackedApp &app)
{
    // The target is set even if the preselection below throws; nothing is ticked then, so canCopy
    // stays false until a market is ticked by hand.
    m_target = app;
    QStringList chosen;
    // A market the tables do not know ticks nothing and says so; it never escapes a click.
    try {
        chosen = preselectedTargetMarkets(m_keywords, app);
        // Clears the error text a former pick may have left.
        m_state->hide();
    } catch (const std::exception &error) {
        m_state->setText(QString::fromUtf8(error.what()));
        m_state->show();
    }
    if (m_choice) {
        m_choice->setLabel(copyTargetLabel(app));
        m_choice->setMenuOptions(
            MenuOptions{.current = QVariant(app.id), .maxSize = QSize(280, DropdownPill::menuMaximumHeight)});
    }
    // The list belongs to the former target. Deleting it also takes it out of the column and ends
    // its connection, and on the first pick the pointer is null, which delete accepts.
    delete m_markets;
    QList<MarketCheckEntry> entries;
    for (const QString &code : app.markets)
        entries.append({code, true, {}});
    m_markets = new MarketCheckList(entries, chosen, this);
    connect(m_markets, &MarketCheckList::chosenChanged, this, &CopyKeywordsBody::stateChanged);
    // The stretch is the last item, so the list goes just before it: with label, pill and stretch
    // the count is 3 and the list gets place 2.
    m_column->insertWidget(m_column->count() - 1, m_markets);
    m_markets->show();
    emit stateChanged();
}

QStringList CopyKeywordsBody::chosenMarkets() const
{
    return m_markets ? m_markets->chosen() : QStringList();
}

int CopyKeywordsBody::phraseCount() const
{
    // One phrase tracked in several markets counts once: a phrase in three markets and another in
    // one give 2.
    QSet<QString> phrases;
    for (const TrackedKeyword &keyword : m_keywords)
        phrases.insert(keyword.phrase);
    return int(phrases.size());
}

bool CopyKeywordsBody::canCopy() const
{
    return m_target && !chosenMarkets().isEmpty() && phraseCount() > 0;
}

QString CopyKeywordsBody::stateText() const
{
    // isHidden tells whether the label was hidden explicitly, so the text is also right before the
    // dialog is shown, when isVisible would be false.
    return m_state->isHidden() ? QString() : m_state->text();
}

DialogLayer *buildCopyKeywordsDialog(QWidget *context, CopyKeywordsBody *body)
{
    const auto &texts = texts::currentTranslations();
    auto *dialog = new AppDialog(texts.keywords().copy().title({qint64(body->phraseCount())}), body, 440, 560);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // canCopy is checked again on the click, as target() is read without a further test and must
    // hold an app.
    auto *copy = new PillButton(
        texts.common().copy(),
        [layer, body] {
            // The choice travels in the result: the body goes with the layer.
            if (body->canCopy())
                layer->finish(QVariantMap{{QStringLiteral("app"), body->target()->id},
                                          {QStringLiteral("markets"), body->chosenMarkets()}});
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    copy->setObjectName(QStringLiteral("copyButton"));
    dialog->addAction(cancel);
    dialog->addAction(copy);
    const auto update = [copy, body] { copy->setEnabled(body->canCopy()); };
    update();
    // The button is the context object, so the connection ends when the button is destroyed.
    QObject::connect(body, &CopyKeywordsBody::stateChanged, copy, update);
    layer->relayout();
    return layer;
}

// The arguments are taken by value because the caller does not wait: the coroutine must own them
// across its own wait.
QCoro::Task<void> copyKeywordsAndTell(KeywordRowServices services, std::vector<TrackedKeyword> keywords,
                                      TrackedApp target, QStringList markets)
{
    const auto &texts = texts::currentTranslations().keywords().messages();
    try {
        // Zero means each phrase was there already, which is told as a plain notice and not as a
        // success.
        const int added = co_await copyKeywordsToApp(*services.keywords, std::move(keywords), target.id, markets);
        if (added > 0)
            services.notices->showSuccessNotice(texts.addedTo({target.name, qint64(added)}));
        else
            services.notices->showNotice(texts.alreadyTracked());
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> showCopyKeywordsDialog(QWidget *context, std::vector<TrackedKeyword> keywords,
                                         KeywordRowServices services)
{
    if (!context || keywords.empty())
        co_return;
    // The body gets a copy, since the list itself is moved into the copy task at the end.
    auto *body = new CopyKeywordsBody(keywords);
    DialogLayer *layer = buildCopyKeywordsDialog(context, body);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    // The user may close the dialog while the apps load, so the body is reached only through a
    // guarded pointer after that wait.
    QPointer<CopyKeywordsBody> shown = body;
    const std::optional<TrackedApp> open = services.openApp ? services.openApp() : std::nullopt;
    std::vector<TrackedApp> others;
    try {
        for (TrackedApp &app : co_await services.loadApps())
            if (!open || app.id != open->id)
                others.push_back(std::move(app));
    } catch (const std::exception &error) {
        // After a failed load the list is empty, so the body then shows that there is no other
        // app, beside this notice.
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
    // A dialog already finished while loading gets no candidates; the wait below then returns its
    // result.
    if (shown && !result.isFinished())
        shown->setCandidates(others);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return;
    const QVariantMap choice = value->toMap();
    for (const TrackedApp &app : others)
        if (app.id == choice.value(QStringLiteral("app")).toString()) {
            // Started, not awaited: the dialog is closed already and the notice tells the end.
            copyKeywordsAndTell(services, std::move(keywords), app,
                                choice.value(QStringLiteral("markets")).toStringList());
            // The loop must stop here, as the keywords were moved away by the call above.
            break;
        }
}

} // namespace quorvel
