/*
 * Searches store hints for a typed term in one market, shows them as numbered check boxes and
 * hands the ticked ones on to be tracked. Typing, Enter and a change of market lead to
 * searchStoreHints, which starts runSearch; a generation number decides whether its answer still
 * counts. showState draws from the search flag, the error and the hints, so these must be set
 * before it is called. The dialog functions wait for the layer to finish with the picks, and
 * addChosenHints stores them and shows a notice.
 */
#include "app/ui/keywords/store_hints_panel.h"

#include "app/core/util/text_utils.h"
#include "app/keywords/ops/keyword_adding.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace quorvel {

// Phrases are compared in this form, so "Photo Editor" and "photo editor" are the same hint.
// Tracked forms must be built with it too, or isTracked misses them; the picks also hold it, so
// phrases are added in lower case.
QString hintForm(const QString &phrase)
{
    return collapseSpaces(phrase).toLower();
}

StoreHintsPanel::StoreHintsPanel(QString marketCode, QSet<QString> trackedForms, Fetch fetch, QWidget *parent)
    : QWidget(parent)
    , m_market(std::move(marketCode))
    , m_tracked(std::move(trackedForms))
    , m_fetch(std::move(fetch))
    , m_field(new TextField(this))
    , m_searchRow(new QHBoxLayout)
    , m_wait(new ClockWait(this))
    , m_list(new QVBoxLayout)
    , m_state(new QLabel(this))
{
    const auto &texts = texts::currentTranslations().keywords().hints();
    m_field->setPlaceholderText(texts.termHint());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_searchRow->setSpacing(8);
    m_searchRow->addWidget(m_field, 1);
    column->addLayout(m_searchRow);
    column->addWidget(m_state);
    column->addLayout(m_list);
    column->addStretch();
    m_state->setWordWrap(true);
    m_state->setAlignment(Qt::AlignCenter);

    // Typing restarts the wait; Enter searches at once.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_wait->start(searchDelay); });
    connect(m_field, &QLineEdit::returnPressed, this, &StoreHintsPanel::searchStoreHints);
    connect(m_wait, &ClockWait::elapsed, this, &StoreHintsPanel::searchStoreHints);
    showState();
}

bool StoreHintsPanel::isTracked(const QString &hint) const
{
    return m_tracked.contains(hintForm(hint));
}

void StoreHintsPanel::searchStoreHints()
{
    // Without this, Enter pressed during the typing wait would be followed by a second search for
    // the same term.
    m_wait->stop();
    const QString query = m_field->text().trimmed();
    // A blank term leaves the generation alone, so a search already running may still deliver and
    // the hints on show stay.
    if (query.isEmpty())
        return;
    // A search started as 4 finds 5 here when its answer comes, and drops it.
    ++m_generation;
    m_searching = true;
    m_error.reset();
    showState();
    runSearch(query, m_generation);
}

// The query is taken by value because the coroutine goes on after searchStoreHints has returned
// and its own string is gone.
QCoro::Task<> StoreHintsPanel::runSearch(QString query, int generation)
{
    // The panel may be deleted during the wait. The guarded pointer is then null, and it is tested
    // before a member is touched again.
    QPointer<StoreHintsPanel> self = this;
    std::optional<QStringList> answer;
    QString failure;
    try {
        answer = co_await m_fetch(query, m_market);
    } catch (const std::exception &error) {
        // The text stays in a local until the lateness test below, so a late failure cannot
        // replace the state of a newer search.
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("The store gave no answer");
    }
    // A closed dialog or a newer search: this answer is late.
    if (!self || generation != m_generation)
        co_return;
    m_searching = false;
    if (answer) {
        m_hints = *answer;
        // The picks belong to the list before, so a new list starts with none. A failed search
        // leaves both the earlier hints and the picks in place.
        m_chosen.clear();
        emit chosenChanged();
    } else {
        m_error = failure;
    }
    showState();
}

void StoreHintsPanel::setMarket(const QString &marketCode, QSet<QString> trackedForms)
{
    // The market and its tracked forms are replaced first, because the search started at the end
    // reads the market and showState reads the forms. With a blank term that search does nothing,
    // and the opening note stays on show.
    m_market = marketCode;
    m_tracked = std::move(trackedForms);
    m_hints.reset();
    m_chosen.clear();
    ++m_generation; // an answer for the market before is late now
    m_searching = false;
    m_error.reset();
    // There is no pill when offerMarkets was not called or had fewer than two markets.
    if (m_marketChoice)
        m_marketChoice->setLabel(marketFlagAndName(marketCode));
    emit chosenChanged();
    emit marketChanged(marketCode);
    showState();
    searchStoreHints();
}

void StoreHintsPanel::offerMarkets(const QStringList &marketCodes, TrackedForms trackedForms)
{
    // A single market leaves nothing to choose, and a second call must not add a second pill.
    if (marketCodes.size() < 2 || m_marketChoice)
        return;
    QList<MenuEntry> entries;
    for (const QString &code : marketCodes)
        entries.append({marketFlag(code) + QStringLiteral("  ") + countryDisplayName(code), code, true});
    m_marketChoice = new DropdownPill(
        marketFlagAndName(m_market), m_market, entries,
        [this, trackedForms](const QVariant &value) {
            const QString code = value.toString();
            // Picking the market already shown would otherwise throw away its hints and picks.
            if (code != m_market)
                setMarket(code, trackedForms(code));
        },
        texts::currentTranslations().keywords().hints().marketHint(), 200, this);
    m_searchRow->addWidget(m_marketChoice);
    m_marketChoice->show();
}

// The picks keep the order in which they were ticked. The boxes are not redrawn, as the clicked
// one has already changed its own mark.
void StoreHintsPanel::toggle(const QString &form)
{
    if (m_chosen.contains(form))
        m_chosen.removeAll(form);
    else
        m_chosen.append(form);
    emit chosenChanged();
}

// A label inside a panel that is not on screen counts as not visible, so this is empty until the
// panel is shown, whatever text is set.
QString StoreHintsPanel::stateText() const
{
    return m_state->isVisible() ? m_state->text() : QString();
}

void StoreHintsPanel::showState()
{
    // The boxes are deleted at once and not later, so this must not run from a box's own click;
    // toggle leaves it out.
    qDeleteAll(m_boxes);
    m_boxes.clear();
    const auto &texts = texts::currentTranslations().keywords().hints();
    QString state;
    PaletteRole colour = PaletteRole::muted;
    // The order decides what wins: a running search hides an earlier error, and an error hides
    // earlier hints. No hints yet gives the note, while an empty answer gives the text for no
    // hits.
    if (m_searching) {
        state = QStringLiteral("…");
    } else if (m_error) {
        state = *m_error;
        colour = PaletteRole::scoreLow;
    } else if (!m_hints) {
        state = texts.note();
    } else if (m_hints->isEmpty()) {
        state = texts.none();
    }
    m_state->setText(state);
    followTextColour(m_state, colour);
    m_state->setVisible(!state.isEmpty());
    if (!state.isEmpty() || !m_hints)
        return;
    // The number shown is the hint's place in the answer, counted from 1; tracked hints are
    // counted as well.
    int number = 0;
    for (const QString &hint : std::as_const(*m_hints)) {
        const QString form = hintForm(hint);
        const bool tracked = m_tracked.contains(form);
        auto *box = new QCheckBox(QString::number(++number) + QStringLiteral("  ") + hint +
                                      (tracked ? QStringLiteral(" · ") + texts.tracked() : QString()),
                                  this);
        // A tracked hint is ticked but disabled, so it cannot be clicked into the picks. An
        // untracked one gets its tick back from the picks after a redraw.
        box->setChecked(tracked || m_chosen.contains(form));
        box->setEnabled(!tracked);
        // setChecked does not send clicked, so restoring a tick does not toggle the pick.
        connect(box, &QCheckBox::clicked, this, [this, form] { toggle(form); });
        m_list->addWidget(box);
        m_boxes.append(box);
    }
}

} // namespace quorvel

namespace quorvel {

// Finishing with no value means closed, and finishing with the picks means add; the waiting
// callers tell the two apart by this.
DialogLayer *buildStoreHintsDialog(QWidget *context, StoreHintsPanel *panel)
{
    const auto &texts = texts::currentTranslations();
    auto *dialog = new AppDialog(texts.keywords().hints().title(), panel, 460, 600);
    auto *layer = new DialogLayer(context, dialog);
    auto *close = new PillButton(texts.common().close(), [layer] { layer->finish(std::nullopt); });
    close->setObjectName(QStringLiteral("closeButton"));
    auto *add = new PillButton(
        texts.keywords().hints().add({qint64(0)}), [layer, panel] { layer->finish(panel->chosen()); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    add->setObjectName(QStringLiteral("addButton"));
    dialog->addAction(close);
    dialog->addAction(add);
    const auto updateAdd = [add, panel] {
        const qint64 count = panel->chosen().size();
        add->setText(texts::currentTranslations().keywords().hints().add({count}));
        add->setEnabled(count > 0);
    };
    // The first call is made by hand, since no change of the picks has been signalled yet; it
    // leaves the button disabled at a count of 0.
    updateAdd();
    // The button is the context of the connection, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(panel, &StoreHintsPanel::chosenChanged, add, updateAdd);
    layer->relayout();
    return layer;
}

// This form gives the picks back to its caller and stores nothing; no value means the dialog was
// closed without adding.
QCoro::Task<std::optional<QStringList>> showStoreHintsDialog(QWidget *context, QString marketCode,
                                                             QSet<QString> trackedForms, StoreHintsPanel::Fetch fetch)
{
    auto *panel = new StoreHintsPanel(std::move(marketCode), std::move(trackedForms), std::move(fetch));
    DialogLayer *layer = buildStoreHintsDialog(context, panel);
    // The result is held on its own, so the layer is not needed once the wait is over.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    panel->field()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return value->toStringList();
}

} // namespace quorvel

namespace quorvel {

// Forms of one market only: a phrase tracked in another market can still be picked here.
QSet<QString> trackedPhrasesOfMarket(const std::vector<KeywordRow> &rows, const QString &marketCode)
{
    QSet<QString> forms;
    for (const KeywordRow &row : rows)
        if (row.keyword.marketCode == marketCode)
            forms.insert(hintForm(row.keyword.phrase));
    return forms;
}

// The arguments are copies because the dialog below starts this without waiting for it, and its
// own values may be gone before the adding ends.
QCoro::Task<void> addChosenHints(KeywordRowServices services, QStringList phrases, QString marketCode)
{
    const std::optional<TrackedApp> app = services.openApp ? services.openApp() : std::nullopt;
    // The app is asked for again here, so one closed in the meantime ends this without a notice.
    if (!app || phrases.isEmpty())
        co_return;
    const auto &messages = texts::currentTranslations().keywords().messages();
    const QStringList markets{marketCode};
    try {
        const int added =
            co_await addPhrasesToMarkets(*services.keywords, app->id, phrases, markets, EKeywordProof::confirmed);
        // A count of 0 is not an error: it brings the plain notice that the phrases are already
        // tracked.
        if (added > 0)
            services.notices->showSuccessNotice(messages.added({qint64(added)}));
        else
            services.notices->showNotice(messages.alreadyTracked());
    } catch (const std::exception &error) {
        services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

// Unlike the form above, this one takes the tracked phrases and markets from the open app, lets
// the market be changed and adds the picks itself.
QCoro::Task<void> showStoreHintsDialog(QWidget *context, KeywordRowServices services, QString marketCode)
{
    const std::optional<TrackedApp> app = services.openApp ? services.openApp() : std::nullopt;
    if (!context || !app)
        co_return;
    const auto rows = services.rows;
    // The rows are read anew at each change of market, so phrases added since the dialog opened
    // count as tracked. Without a rows function no phrase does.
    const auto trackedOf = [rows](const QString &code) {
        return trackedPhrasesOfMarket(rows ? rows() : std::vector<KeywordRow>{}, code);
    };
    auto *panel = new StoreHintsPanel(marketCode, trackedOf(marketCode), services.fetchHints);
    panel->offerMarkets(app->markets, trackedOf);
    // The market shown when add is pressed: the panel goes with the dialog.
    auto market = std::make_shared<QString>(marketCode);
    QObject::connect(panel, &StoreHintsPanel::marketChanged, panel, [market](const QString &code) { *market = code; });
    DialogLayer *layer = buildStoreHintsDialog(context, panel);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    panel->field()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (value)
        addChosenHints(services, value->toStringList(), *market); // not awaited: the notice tells the end
}

} // namespace quorvel
