/*
 * Shows the dialog in which the user searches a store for an app and picks one. showAddAppDialog
 * prepares the form controller, puts the body into a dialog layer and waits for that layer's
 * result; a picked row stores its choice in a shared slot and then finishes the layer. In the
 * body, an outer builder follows the market and the settings and lays out the store choice,
 * reminder and search row, while an inner one follows the search's state and shows the results.
 * The typed text and the chosen kind are held by the body, so a newly made search row can start
 * from them.
 */
#include "app/ui/adding/add_app_dialog.h"

#include "app/core/controllers/find_app_form_controller.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/services/service_container.h"
#include "app/core/util/enum_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translations.h"
#include "app/ui/adding/found_app_row.h"
#include "app/ui/adding/market_flag_picker.h"
#include "app/ui/adding/store_source_notices.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/shared/translation_provider.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int searchIconSide = 18;
// The space seen between two boxes; the halo margins around the rows do not count towards it.
constexpr int rowGap = 4;

// The order matters: it is the order of the segments, and the first enabled entry is the store a
// dialog falls back to.
const std::array<EStore, 3> allStores{EStore::appStore, EStore::googlePlay, EStore::ruStore};

bool storeOn(const AppSettings &settings, EStore store)
{
    return isStoreEnabled(settings, enumName(store));
}

// Keeps the order of allStores; empty when no store is enabled.
std::vector<EStore> storesOn(const AppSettings &settings)
{
    std::vector<EStore> stores;
    for (EStore store : allStores)
        if (storeOn(settings, store))
            stores.push_back(store);
    return stores;
}

QString storeHint(EStore store, const texts::Translations &texts)
{
    switch (store) {
    case EStore::googlePlay:
        return texts.apps().hintGooglePlay();
    case EStore::ruStore:
        return texts.apps().hintRuStore();
    case EStore::appStore:
        // Leaves the switch so that the last return serves this case and also a value outside the
        // listed ones.
        break;
    }
    return texts.apps().hintAppStore();
}

QWidget *gap(int height)
{
    auto *space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

// A line of text in the middle of the results area.
QLabel *centredLine(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(LogicalFont(13, 400).font());
    label->setContentsMargins(24, 0, 24, 0);
    // The label takes the whole results area, so its centred text stands in the middle of that
    // area and not of a narrow strip.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return label;
}

// Paints the icon at the screen's density: at a ratio of 2 the pixmap has 36 by 36 pixels, while
// the drawing below still uses 18 by 18 units. The colour is the muted one at the time of the
// call, so the icon does not follow a later palette change by itself.
QIcon searchIcon(const QWidget *themed)
{
    const qreal ratio = themed->devicePixelRatioF();
    QPixmap pixmap(QSize(searchIconSide, searchIconSide) * ratio);
    // Set before the painter is opened, as the painter takes its scale from the pixmap.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, AppIcon::search, QRectF(0, 0, searchIconSide, searchIconSide), paletteMuted(themed));
    return QIcon(pixmap);
}

// The found apps' column: boxes 4 pixels apart, their focus halos overlapping the gaps.
class FoundAppColumn : public QWidget
{
public:
    // Takes over the rows and deletes the previous ones at once, so pointers to old rows must not
    // be kept.
    void setRows(QList<FoundAppRow *> rows)
    {
        qDeleteAll(m_rows);
        m_rows = std::move(rows);
        for (FoundAppRow *row : std::as_const(m_rows)) {
            row->setParent(this);
            // A child added to a parent that is already visible stays hidden until it is shown.
            row->show();
        }
        place();
    }
    QSize sizeHint() const override { return QSize(width(), columnHeight()); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // Row heights include a halo margin above and below, which neighbours share. With a margin of
    // 3 and two rows 60 high, each adds 60 - 6 + 4 = 58; the sum 116 less the last gap of 4, plus
    // the outer margins of 6, gives 118. That is where the second row ends, from 58 to 118.
    int columnHeight() const
    {
        int height = 0;
        for (const FoundAppRow *row : m_rows)
            height += row->height() - 2 * PressableControl::haloMargin + rowGap;
        // Without rows the formula would leave a stray height of margins less a gap, so an empty
        // column is 0 high.
        return m_rows.isEmpty() ? 0 : height - rowGap + 2 * PressableControl::haloMargin;
    }
    void place()
    {
        int top = 0;
        for (FoundAppRow *row : std::as_const(m_rows)) {
            row->setGeometry(0, top, width(), row->height());
            // The same step as in columnHeight(); the two must change together, or the last row is
            // cut off or followed by a blank strip.
            top += row->height() - 2 * PressableControl::haloMargin + rowGap;
        }
        // The scroll area resizes its content to the viewport, so this minimum is what makes a
        // long list scroll instead of being squeezed. It does not depend on the width, so setting
        // it during a resize settles at once.
        setMinimumHeight(columnHeight());
    }

    QList<FoundAppRow *> m_rows;
};

// The found apps, scrolling when they outgrow the area.
class FoundAppList : public QScrollArea
{
public:
    FoundAppList()
    {
        setObjectName(QStringLiteral("foundApps"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        m_column = new FoundAppColumn;
        column->addWidget(m_column);
        // Takes up the spare height, so a few rows stay at the top.
        column->addStretch(1);
        // QScrollArea::setWidget switches on background filling for its widget, so the content's
        // fill has to be switched off after this call.
        setWidget(content);
        // The rows stand on the dialog's own surface: the area and its content paint nothing.
        content->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Rows anew only when the cards, the market or their tracked marks changed.
    void setRows(const std::vector<AppCard> &cards, const QString &market, const QList<bool> &tracked,
                 const std::function<FoundAppRow *(const AppCard &, bool)> &make)
    {
        // The results are rebuilt whenever the search state changes, often with the same apps.
        // Keeping the rows then also keeps the focus on them. The market is compared because the
        // rows are made for its store.
        if (cards == m_cards && market == m_market && tracked == m_tracked)
            return;
        m_cards = cards;
        m_market = market;
        m_tracked = tracked;
        QList<FoundAppRow *> rows;
        // value() gives false for a card beyond the end of the tracked list.
        for (size_t i = 0; i < cards.size(); ++i)
            rows.append(make(cards[i], tracked.value(qsizetype(i))));
        m_column->setRows(std::move(rows));
    }

private:
    FoundAppColumn *m_column;
    std::vector<AppCard> m_cards;
    QString m_market;
    QList<bool> m_tracked;
};

} // namespace

// Builds the parts that stay for the row's whole life: the field and, when the kind is asked for,
// the kind choice. The market picker depends on the store and is added by showFor(). The texts are
// held by reference and must outlive the row.
AddAppSearchRow::AddAppSearchRow(bool askKind, EAppKind kind, std::function<void(const QString &)> pickMarket,
                                 std::function<void(EAppKind)> pickKind, const texts::Translations &texts,
                                 QWidget *parent)
    : QWidget(parent)
    , m_field(new TextField)
    , m_pickMarket(std::move(pickMarket))
    , m_texts(texts)
{
    setObjectName(QStringLiteral("searchRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The field carries room for its halo inside its own bounds, so that room is taken off to
    // leave 8 pixels to the eye.
    row->setSpacing(8 - TextField::haloRoom);
    m_field->setObjectName(QStringLiteral("appSearchField"));
    m_field->addAction(searchIcon(this), QLineEdit::LeadingPosition);
    row->addWidget(m_field, 1);
    if (askKind) {
        QList<SegmentOption> options{{int(EAppKind::mine), texts.apps().mine(), std::nullopt},
                                     {int(EAppKind::competitor), texts.apps().competitor(), std::nullopt}};
        m_kindChoice = new SegmentedChoice(
            options, QVariant(int(kind)),
            [this, pickKind = std::move(pickKind)](const QVariant &value) {
                const auto chosen = EAppKind(value.toInt());
                // Marks the pressed segment before the owner is told of the new kind.
                setKind(chosen);
                if (pickKind)
                    pickKind(chosen);
            },
            false);
        m_kindChoice->setObjectName(QStringLiteral("kindChoice"));
        row->addWidget(m_kindChoice);
    }
}

void AddAppSearchRow::setKind(EAppKind kind)
{
    // There is no choice to mark when the row was made without asking for the kind.
    if (m_kindChoice)
        m_kindChoice->setCurrent(QVariant(int(kind)));
}

// Brings the row in line with the form's store and market; called on every build, so it leaves a
// picker that already fits alone.
void AddAppSearchRow::showFor(EStore store, const QString &marketCode)
{
    m_field->setPlaceholderText(storeHint(store, m_texts));
    if (m_picker && store == m_store && marketCode == m_market)
        return;
    m_store = store;
    m_market = marketCode;
    // Deleting the widget also takes it out of the layout, so the next picker can go in at
    // position 1 again, between the field and the kind choice.
    delete m_picker;
    m_picker = nullptr;
    // A store with a single market leaves nothing to choose, so the row then has no picker.
    if (marketsOfStore(store).size() <= 1)
        return;
    // The callback is copied and not moved, as later pickers need it as well.
    m_picker = new MarketFlagPicker(store, marketCode, m_pickMarket);
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(1, m_picker);
}

// Sets up the builders and the state that outlives their children. The kind is read from m_options
// because the options parameter has been moved from by then. Settings and texts are held by
// reference and must outlive the body.
AddAppDialogBody::AddAppDialogBody(std::shared_ptr<FindAppFormController> form, SettingsController &settings,
                                   AddAppDialogOptions options, std::function<void(AddAppChoice)> pick,
                                   const texts::Translations &texts, std::function<void()> openSources, QWidget *parent)
    : QWidget(parent)
    , m_form(std::move(form))
    , m_settings(settings)
    , m_options(std::move(options))
    , m_pick(std::move(pick))
    , m_openSources(std::move(openSources))
    , m_texts(texts)
    , m_kind(m_options.kind)
{
    setObjectName(QStringLiteral("addAppBody"));
    // A preset card's id becomes the search text, which the field shows and a search at opening
    // uses.
    if (m_options.presetCard)
        m_text = m_options.presetCard->id;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    using Body = SharedValuePairBuilder<ReactiveValue<QString>, ReactiveValue<AppSettings>>;
    m_body = new Body(
        m_form->market, m_settings.settings(),
        [this](BuildScope &scope, const QString &market, const AppSettings &current) {
            const EStore store = m_form->services().storeOfMarket(market);
            const std::vector<EStore> routed = storesOn(current);
            if (!storeOn(current, store)) {
                // The notice names the form's store, except when the user could use another store
                // but none is enabled; then it speaks of no store in particular. With a preset
                // card the store is always named, since that card belongs to it.
                const bool general = m_options.allowStoreChange && !m_options.presetCard && routed.empty();
                const std::optional<EStore> named = general ? std::nullopt : std::optional<EStore>(store);
                scope.child<NoSourcesNotice>(
                    QStringLiteral("noSources/") + (named ? enumName(*named) : QString()),
                    [this, named] { return new NoSourcesNotice(named, m_openSources, m_texts); });
                // No search row or results are asked for on this path, which is why callers of
                // searchRow() check for null.
                return;
            }
            // Tells whether something stands above the search row, so the gaps appear only where
            // they part two things.
            bool above = false;
            if (m_options.allowStoreChange && routed.size() >= 2) {
                QStringList names;
                for (EStore each : routed)
                    names.append(enumName(each));
                // The segments are fixed when the choice is made, so the key lists the enabled
                // stores: a different set asks for a different child.
                auto *choice = scope.child<SegmentedChoice>(
                    QStringLiteral("storeChoice/") + names.join(QLatin1Char(',')), [this, routed] {
                        QList<SegmentOption> options;
                        for (EStore each : routed)
                            options.append({int(each), storeDisplayName(each), std::nullopt});
                        auto *made = new SegmentedChoice(
                            options, std::nullopt,
                            [this](const QVariant &value) {
                                // The store is switched first, so the search that follows runs the
                                // same text in the new store.
                                m_form->switchFormStore(EStore(value.toInt()));
                                search();
                            },
                            false);
                        made->setObjectName(QStringLiteral("storeChoice"));
                        made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
                        return made;
                    });
                // Set outside the maker, because a choice kept from an earlier build must also
                // move to the current store.
                choice->setCurrent(QVariant(int(store)));
                m_body->layout()->setAlignment(choice, Qt::AlignLeft);
                above = true;
            }
            // The form's store is enabled at this point, so the reminder lists one or two stores,
            // never all three.
            if (m_options.allowStoreChange && current.remindUnconnectedStores && routed.size() < allStores.size()) {
                QList<EStore> off;
                QStringList names;
                for (EStore each : allStores)
                    if (!storeOn(current, each)) {
                        off.append(each);
                        names.append(enumName(each));
                    }
                if (above)
                    scope.child<QWidget>(QStringLiteral("gap/reminder"), [] { return gap(6); });
                // Keyed by the listed stores for the same reason as the store choice: the reminder
                // gets its list once, when it is made.
                scope.child<UnconnectedStoresReminder>(
                    QStringLiteral("reminder/") + names.join(QLatin1Char(',')),
                    [this, off] { return new UnconnectedStoresReminder(off, m_openSources, m_texts); });
                above = true;
            }
            if (above)
                scope.child<QWidget>(QStringLiteral("gap/top"), [] { return gap(12); });
            // The key names neither store nor market, so the same row, with its text and cursor,
            // serves across those changes. A row made anew, after a notice stood in its place,
            // starts from m_text and m_kind.
            auto *row = scope.child<AddAppSearchRow>(QStringLiteral("search"), [this] {
                auto *made = new AddAppSearchRow(
                    m_options.askKind, m_kind,
                    [this](const QString &code) {
                        // As with the store, the market has to change before the search starts.
                        m_form->resetFormMarket(code);
                        search();
                    },
                    [this](EAppKind kind) { m_kind = kind; }, m_texts);
                made->field()->setText(m_text);
                connect(made->field(), &QLineEdit::textChanged, this, [this](const QString &text) { m_text = text; });
                connect(made->field(), &QLineEdit::returnPressed, this, [this] { search(); });
                return made;
            });
            // Applied on every build and not in the maker, so a kept row gets the new hint and
            // picker.
            row->showFor(store, market);
            scope.child<QWidget>(QStringLiteral("gap/results"), [] { return gap(12); });
            // A builder of its own, so the steps of a search redo the results and leave the search
            // row, where the user may be typing, untouched.
            scope.child<ValueBuilder>(QStringLiteral("pick/results"), [this] {
                auto *results = new SharedValueListBuilder(
                    {&m_form->foundApps, &m_form->busy, &m_form->searched, &m_form->error, &m_form->otherStore},
                    [this](BuildScope &inner) { buildResults(inner); });
                results->setObjectName(QStringLiteral("results"));
                results->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                return results;
            });
        });
    m_body->setObjectName(QStringLiteral("addAppBuilder"));
    column->addWidget(m_body, 1);
}

AddAppDialogBody::~AddAppDialogBody() = default;

// Null while a notice about missing sources takes the place of the search.
AddAppSearchRow *AddAppDialogBody::searchRow() const
{
    return qobject_cast<AddAppSearchRow *>(m_body->childByKey(QStringLiteral("search")));
}

ValueBuilder *AddAppDialogBody::resultsArea() const
{
    return qobject_cast<ValueBuilder *>(m_body->childByKey(QStringLiteral("pick/results")));
}

// Searches for m_text, which follows the field, so it works the same for the return key, a market
// or store change and a preset card.
void AddAppDialogBody::search()
{
    // Dropped on purpose: the form keeps only the newest search's answer.
    m_form->searchStoreApps(m_text, m_options.allowStoreChange);
}

// Picks one thing to show, in a fixed order: an answer pointing to another store, a running
// search, an error, the found apps, and last the prompt. While a new search runs with old apps
// still in the form, the spinner wins and the list stays hidden.
QWidget *AddAppDialogBody::buildResults(BuildScope &scope)
{
    const FindAppFormController &form = *m_form;
    const texts::Translations &texts = m_texts;
    // The list is kept while something else shows (the progress of the next search), hidden.
    auto *list = scope.child<FoundAppList>(QStringLiteral("rows"), [] { return new FoundAppList; });
    // Hidden first, so that just the branch with apps has to bring it back.
    list->hide();
    if (const std::optional<EStore> other = form.otherStore.value()) {
        const EStore store = *other;
        return scope.child<NoSourcesNotice>(QStringLiteral("otherStore/") + enumName(store), [this, store] {
            return new NoSourcesNotice(store, m_openSources, m_texts);
        });
    }
    if (form.busy.value()) {
        return scope.child<QWidget>(QStringLiteral("busy"), [] {
            auto *area = new QWidget;
            area->setObjectName(QStringLiteral("searching"));
            auto *box = new QVBoxLayout(area);
            box->addWidget(new BusySpinner(24), 0, Qt::AlignCenter);
            area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            return area;
        });
    }
    if (const std::optional<QString> error = form.error.value()) {
        auto *line = scope.child<QLabel>(QStringLiteral("error"), [] {
            QLabel *made = centredLine(QStringLiteral("searchError"));
            // Rich text only for the line height; the message itself is escaped.
            made->setTextFormat(Qt::RichText);
            return made;
        });
        // Colour and text are set on each build, as the label may be kept from an earlier error.
        setTextColour(line, paletteScoreLow(this));
        // The percent sign of the line height is followed by a quote and not a digit, so arg()
        // replaces %1 alone.
        line->setText(
            QStringLiteral("<div align=\"center\" style=\"line-height:145%\">%1</div>").arg(error->toHtmlEscaped()));
        return line;
    }
    if (!form.foundApps.value().empty()) {
        const QString market = form.market.value();
        const EStore store = form.services().storeOfMarket(market);
        QList<bool> tracked;
        // One mark per card, in the same order, as the rows are matched by index. Without an
        // isTracked function no card is marked.
        for (const AppCard &card : form.foundApps.value())
            tracked.append(m_options.isTracked && m_options.isTracked(card, market));
        list->setRows(form.foundApps.value(), market, tracked, [this, store](const AppCard &card, bool isTracked) {
            return new FoundAppRow(
                card, store, isTracked,
                [this, card] {
                    // The kind and the market are read at the moment of the pick, so a kind
                    // changed after the search counts without new rows. The card is a copy of the
                    // row's own, independent of the form's list.
                    if (m_pick)
                        m_pick(AddAppChoice{card, m_kind, m_form->market.value()});
                },
                m_texts);
        });
        list->show();
        return list;
    }
    auto *line = scope.child<QLabel>(QStringLiteral("empty"), [] {
        QLabel *made = centredLine(QStringLiteral("searchPrompt"));
        made->setTextFormat(Qt::PlainText);
        return made;
    });
    setTextColour(line, paletteMuted(this));
    // Tells a search that found nothing from a form that has not searched yet.
    line->setText(form.searched.value() ? texts.apps().nothingFound() : texts.apps().typeName());
    return line;
}

// Completes when the dialog closes: with the picked app, or with nothing when it was cancelled or
// there is no context widget. Services, settings and texts are looked up from the context before
// the wait.
QCoro::Task<std::optional<AddAppChoice>> showAddAppDialog(QWidget *context, AddAppDialogOptions options)
{
    if (!context)
        co_return std::nullopt;
    ServiceContainer &container = serviceContainerOf(context);
    SettingsController &settings = settingsControllerOf(context);
    std::shared_ptr<FindAppFormController> form = container.make<FindAppFormController>();

    // The form starts on the market asked for; a dialog that may change the store and has
    // no preset moves to the first store with sources when that market's store has none.
    form->resetFormMarket(options.marketCode);
    const AppSettings &current = settings.settings().value();
    if (options.allowStoreChange && !options.presetCard && !storeOn(current, form->formStore())) {
        const std::vector<EStore> routed = storesOn(current);
        if (!routed.empty())
            form->switchFormStore(routed.front());
    }
    // Worked out after the store may have changed and before the options are moved into the body.
    // A preset card whose store is disabled opens on the notice without a search.
    const bool searchAtOnce = options.presetCard && storeOn(current, form->formStore());

    // Shared by the pick callback, which fills it, and this function, which reads it once the
    // dialog has closed.
    auto picked = std::make_shared<std::optional<AddAppChoice>>();
    const QString title = options.title;
    // The body needs its pick callback before the layer exists, so the callback holds this box and
    // the layer is put in below. The QPointer turns null when the layer is destroyed.
    auto opened = std::make_shared<QPointer<DialogLayer>>();
    const texts::Translations &texts = texts::uiTextsOf(context);
    std::function<void()> openSources = sourceSettingsOpener(context);
    auto *body = new AddAppDialogBody(
        form, settings, std::move(options),
        [picked, opened](AddAppChoice choice) {
            *picked = std::move(choice);
            if (*opened)
                (*opened)->finish(QVariant(true));
        },
        texts, openSources);
    auto *dialog = new AppDialog(title, body, AddAppDialogBody::dialogWidth, AddAppDialogBody::dialogHeight);
    auto *layer = new DialogLayer(context, dialog);
    *opened = layer;
    QPointer<DialogLayer> guard(layer);
    // Finishing with no value is what marks a cancel; a pick finishes with true.
    auto *cancel = new PillButton(texts.common().cancel(), [guard] {
        if (guard)
            guard->finish(std::nullopt);
    });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    dialog->addAction(cancel);
    // The button was added after the layer had been made, so the layer is laid out again before it
    // is shown.
    layer->relayout();
    // Set before a search can start, as it is cleared again to end one.
    form->formOpen = true;
    // Taken before the layer is shown, so the wait below goes through this handle and not through
    // the layer pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    // Focus is given once the layer is shown; there is no row when a notice stands in its place.
    if (AddAppSearchRow *row = body->searchRow())
        row->field()->setFocus(Qt::OtherFocusReason);
    if (searchAtOnce)
        body->search();
    const std::optional<QVariant> value = co_await result;
    // Closing ends the search that runs: its module call stops and its answer is dropped.
    form->formOpen = false;
    // Done explicitly, because the body shares ownership of the form and may keep it alive for
    // longer.
    form->dispose();
    if (!value)
        co_return std::nullopt;
    // The pick callback fills the slot before it finishes the layer, so the choice is there once a
    // value arrives.
    co_return *picked;
}

} // namespace quorvel
