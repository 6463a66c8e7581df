/*
 * Asks for a new app idea in a dialog layer and hands back what was entered, or nothing on cancel.
 * openIdeaDialog builds the layer, shows it and awaits its result; IdeaDialogBody holds the fields
 * and IdeaDialogState decides which store, markets and category apply. Choices made in the body go
 * into the state first, then refresh writes the state back to the labels and emits layoutChanged,
 * which makes the layer lay itself out again. Text fields are not mirrored in the state; result
 * reads them on creation. When the store in force is not enabled, the body holds a notice and no
 * fields.
 */
#include "app/ui/adding/idea_dialog.h"

#include "app/keywords/ideas/store_categories.h"

#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/store_source_notices.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/lifecycle/error_notice.h"
#include "app/core/util/enum_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/store_labels.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

constexpr double fieldTextSize = 13.5;

// Widgets take whole pixel sizes: a fractional size goes to the nearest whole one.
QFont widgetFont(double pixels, int weight = 400)
{
    // std::round takes halves away from zero, so 13.5 becomes 14 and 12.5 becomes 13.
    return LogicalFont(std::round(pixels), weight).font();
}
constexpr int aboutLines = 6;
constexpr int phraseLines = 4;

// A multi-line field on the plain fill with the text field's corner, its outline the
// strong border while it has the focus.
class TextAreaBox : public QWidget
{
public:
    TextAreaBox(QPlainTextEdit *edit, int lines, QWidget *parent = nullptr) : QWidget(parent), m_edit(edit)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 6, 10, 6);
        layout->addWidget(edit);
        edit->setParent(this);
        edit->setFrameShape(QFrame::NoFrame);
        edit->setFont(widgetFont(fieldTextSize));
        edit->setTabChangesFocus(true);
        edit->viewport()->setAutoFillBackground(false);
        edit->setAutoFillBackground(false);
        // The focus lies on the edit, not on this box, so its focus events have to be watched to
        // repaint the outline.
        edit->installEventFilter(this);
        takeColours();
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        // Line heights plus the layout's margins of 6 above and 6 below, the document's margin on
        // both sides and 4 more pixels. Six lines of 17 with a document margin of 4 give 102 + 12
        // + 8 + 4 = 126.
        setFixedHeight(lines * lineHeight + 12 + 2 * int(edit->document()->documentMargin()) + 4);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            takeColours();
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        painter.fillPath(shape, paletteFill(this));
        if (m_edit->hasFocus())
            painter.strokePath(shape, QPen(paletteStrongBorder(this), 1.5));
    }

private:
    // Gives the edit the colours of the theme at this box. The base is transparent so that the
    // fill painted in paintEvent shows through. The palette is set on the child, not on this box,
    // which keeps changeEvent from setting itself off again.
    void takeColours()
    {
        QPalette colours = m_edit->palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, paletteText(this));
        colours.setColor(QPalette::PlaceholderText, paletteTextSecondary(this));
        m_edit->setPalette(colours);
    }

    QPlainTextEdit *m_edit;
};

// A 16-pixel icon in the secondary text colour.
class RowIcon : public QWidget
{
public:
    RowIcon(AppIcon icon, QWidget *parent = nullptr) : QWidget(parent), m_icon(icon) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, m_icon, QRectF(rect()), paletteTextSecondary(this));
    }

private:
    AppIcon m_icon;
};

// The label has no parent yet; the layout it is added to gives it one. Plain text keeps app and
// category names with markup characters from being read as rich text.
QLabel *textLabel(const QString &name, double size, int weight = 400)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(widgetFont(size, weight));
    return label;
}

void colourLabel(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

PillButton *smallButton(const QString &name, std::function<void()> action)
{
    auto *button = new PillButton(QString(), std::move(action), PillButtonOptions{.padding = {12, 4, 12, 4}});
    button->setObjectName(name);
    button->setMinimumWidth(48);
    return button;
}

// Icon, label taking the free width (at most two lines), the small button.
QWidget *pickerRow(AppIcon icon, QLabel *label, PillButton *button)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(new RowIcon(icon), 0, Qt::AlignVCenter);
    // Measured from the label's font, which must therefore be set before the row is built.
    label->setMaximumHeight(2 * QFontMetrics(label->font()).lineSpacing());
    line->addWidget(label, 1, Qt::AlignVCenter);
    line->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

// The enumerator's name is the code with which isStoreEnabled is asked about a store.
QString storeCode(EStore store)
{
    return enumName(store);
}

} // namespace

// Splits at line breaks, commas and the Unicode line and paragraph separators, trims the pieces
// and drops blank ones. A line "notes, to do", a blank line and a line "plan," give the three
// phrases notes, to do and plan. Repeated phrases stay, in the order typed.
QStringList ideaPhrasesOf(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r,\\x{2028}\\x{2029}]"));
    QStringList phrases;
    for (const QString &piece : text.split(breaks)) {
        const QString phrase = piece.trimmed();
        if (!phrase.isEmpty())
            phrases << phrase;
    }
    return phrases;
}

QString defaultMarketOfStore(EStore store)
{
    switch (store) {
    case EStore::appStore:
        return QStringLiteral("us");
    case EStore::googlePlay:
        return QStringLiteral("gp-us");
    case EStore::ruStore:
        return QStringLiteral("rs-ru");
    }
    // Reached only by a value outside the enumerators, as a cast from an int can produce.
    return QStringLiteral("us");
}

// The sample app starts as the preset one but is kept apart from it: m_presets.basedOn goes on
// deciding the store, while m_basedOn can be replaced or dropped.
IdeaDialogState::IdeaDialogState(IdeaDialogPresets presets, const AppSettings &settings)
    : m_presets(std::move(presets))
    , m_settings(settings)
    , m_basedOn(m_presets.basedOn)
{}

std::vector<EStore> IdeaDialogState::offeredStores() const
{
    // A preset sample app ties the idea to its market's store, so no stores are offered to choose
    // from. A sample picked later in the dialog does not do this.
    if (m_presets.basedOn)
        return {};
    return storesWithSources(m_settings.sourceRoles);
}

// Takes the first that applies: the store chosen here, the preset sample's store, the preferred
// store if enabled, the first store with sources, and last the preferred store or the App Store.
// With Google Play preferred but disabled and RuStore alone having sources, the answer is RuStore.
EStore IdeaDialogState::storeInForce() const
{
    if (m_chosenStore)
        return *m_chosenStore;
    if (m_presets.basedOn)
        return storeOfMarketCode(m_presets.basedOn->marketCode);
    if (m_presets.preferredStore && isStoreEnabled(m_settings, storeCode(*m_presets.preferredStore)))
        return *m_presets.preferredStore;
    const std::vector<EStore> stores = storesWithSources(m_settings.sourceRoles);
    if (!stores.empty())
        return stores.front();
    return m_presets.preferredStore.value_or(EStore::appStore);
}

bool IdeaDialogState::storeInForceEnabled() const
{
    return isStoreEnabled(m_settings, storeCode(storeInForce()));
}

// Picks are kept per store, so switching to another store and back brings the earlier pick back.
// Before a pick, preset markets count for the preferred store only; otherwise the starter markets
// from the settings are narrowed to the store.
QStringList IdeaDialogState::marketsInForce(EStore store) const
{
    if (const auto picked = m_marketsByStore.find(store); picked != m_marketsByStore.end())
        return picked->second;
    if (m_presets.preferredStore == store && !m_presets.markets.isEmpty())
        return m_presets.markets;
    return marketCodesFor(store, m_settings.starterMarkets);
}

// A chosen category wins even when it is empty, since an empty id means no category. Until
// something is chosen, the preset applies only while the preferred store is in force, because
// categories are listed per store.
QString IdeaDialogState::categoryInForce() const
{
    if (m_category)
        return *m_category;
    if (m_presets.preferredStore == storeInForce())
        return m_presets.category;
    return {};
}

// The carried keywords and rivals go with the preferred store, so the line disappears while
// another store is in force and comes back with it.
bool IdeaDialogState::presetCountsShown() const
{
    return (m_presets.keywordCount > 0 || m_presets.rivalCount > 0) && m_presets.preferredStore == storeInForce();
}

// Choosing the store already in force changes nothing. A real change clears the category and the
// sample app, which go with the old store. The category becomes a set but empty string rather than
// nullopt, so going back to the preferred store does not revive the preset category; the sample
// does not return either.
void IdeaDialogState::chooseStore(EStore store)
{
    if (store == storeInForce())
        return;
    m_chosenStore = store;
    m_category = QString();
    m_basedOn.reset();
}

void IdeaDialogState::chooseMarkets(EStore store, QStringList codes)
{
    // An empty pick is ignored, so the store keeps the markets it had before.
    if (!codes.isEmpty())
        m_marketsByStore[store] = std::move(codes);
}

void IdeaDialogState::chooseCategory(QString id)
{
    m_category = std::move(id);
}

void IdeaDialogState::chooseBasedOn(IdeaBasedOn app)
{
    m_basedOn = std::move(app);
}

// Members are initialised in the order the class declares them; m_state has to read
// services.settings before services is moved into m_services.
IdeaDialogBody::IdeaDialogBody(QWidget *context, IdeaDialogPresets presets, IdeaDialogServices services)
    : m_context(context)
    , m_texts(&texts::uiTextsOf(context))
    , m_state(std::move(presets), services.settings)
    , m_services(std::move(services))
{
    const texts::Translations &texts = *m_texts;
    const auto &ideas = texts.ideas();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (!m_state.storeInForceEnabled()) {
        // The add-app dialog's notice: the store by name, or none while no store has sources.
        const bool anyStore = !storesWithSources(m_services.settings.sourceRoles).empty();
        const std::optional<EStore> named = anyStore ? std::optional<EStore>(m_state.storeInForce()) : std::nullopt;
        column->addWidget(new NoSourcesNotice(named, m_services.openSources, texts));
        // No field is created on this path, so the methods that run later test their widget
        // pointers before use; refresh takes m_about as the sign for all of them.
        return;
    }
    const IdeaDialogPresets &given = m_state.presets();

    QLabel *aboutTitle = textLabel(QStringLiteral("aboutLabel"), 13, 600);
    aboutTitle->setText(ideas.about());
    column->addWidget(aboutTitle);
    column->addSpacing(6);
    m_about = new QPlainTextEdit;
    m_about->setObjectName(QStringLiteral("aboutField"));
    m_about->setPlaceholderText(ideas.aboutHint());
    m_about->setPlainText(given.about);
    column->addWidget(new TextAreaBox(m_about, aboutLines));
    // Connected after the preset text is set, so only later edits are announced; the Create button
    // follows this signal.
    connect(m_about, &QPlainTextEdit::textChanged, this, &IdeaDialogBody::aboutChanged);
    column->addSpacing(12);

    const std::vector<EStore> stores = m_state.offeredStores();
    if (stores.size() >= 2) {
        QList<SegmentOption> options;
        for (const EStore store : stores)
            options << SegmentOption{QVariant::fromValue(int(store)), storeDisplayName(store), std::nullopt};
        m_storeChoice = new SegmentedChoice(options, QVariant::fromValue(int(m_state.storeInForce())),
                                            [this](const QVariant &value) {
                                                m_state.chooseStore(EStore(value.toInt()));
                                                refresh();
                                            });
        m_storeChoice->setObjectName(QStringLiteral("storeChoice"));
        column->addWidget(m_storeChoice, 0, Qt::AlignLeft);
        column->addSpacing(8);
    }

    m_marketsLabel = textLabel(QStringLiteral("marketsLabel"), 13);
    m_marketsButton = smallButton(QStringLiteral("marketsButton"), [this] { pickMarkets(); });
    m_marketsButton->setText(texts.common().change());
    m_marketsButton->setEnabled(bool(m_services.pickMarkets));
    column->addWidget(pickerRow(AppIcon::globe, m_marketsLabel, m_marketsButton));
    column->addSpacing(8);

    m_moreToggle = new MoreSettingsToggle(false, [this] { setMoreOpen(!m_moreOpen); });
    m_moreToggle->setObjectName(QStringLiteral("moreToggle"));
    column->addWidget(m_moreToggle, 0, Qt::AlignLeft);

    m_more = new QWidget;
    m_more->setObjectName(QStringLiteral("moreSection"));
    auto *more = new QVBoxLayout(m_more);
    more->setContentsMargins(0, 8, 0, 0);
    more->setSpacing(0);
    m_name = new TextField;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setFont(widgetFont(fieldTextSize));
    m_name->setPlaceholderText(m_services.aiReady ? ideas.nameHint() : ideas.nameHintNoAi());
    m_name->setText(given.name);
    more->addWidget(m_name);
    more->addSpacing(8);
    m_categoryLabel = textLabel(QStringLiteral("categoryLabel"), 13);
    m_categoryButton = smallButton(QStringLiteral("categoryButton"), [this] { pickCategory(); });
    m_categoryButton->setEnabled(bool(m_services.categoriesOf));
    more->addWidget(pickerRow(AppIcon::category, m_categoryLabel, m_categoryButton));
    more->addSpacing(8);
    m_basedOnLabel = textLabel(QStringLiteral("basedOnLabel"), 13);
    m_basedOnButton = smallButton(QStringLiteral("basedOnButton"), [this] { pickBasedOn(); });
    m_basedOnButton->setEnabled(bool(m_services.pickBasedOn));
    more->addWidget(pickerRow(AppIcon::genericApp, m_basedOnLabel, m_basedOnButton));
    m_countsLine = textLabel(QStringLiteral("countsLine"), 12.5);
    // The counts come from the presets and do not change, so the text is set once; refresh only
    // shows or hides the line.
    m_countsLine->setText(
        ideas.carried({.phrases = texts.common().keywordsCount({.count = qint64(given.keywordCount)}),
                       .competitors = texts.common().appsCount({.count = qint64(given.rivalCount)})}));
    more->addSpacing(8);
    more->addWidget(m_countsLine);
    more->addSpacing(12);
    QLabel *phrasesTitle = textLabel(QStringLiteral("phrasesLabel"), 13, 600);
    phrasesTitle->setText(ideas.phrases());
    more->addWidget(phrasesTitle);
    more->addSpacing(6);
    m_phrases = new QPlainTextEdit;
    m_phrases->setObjectName(QStringLiteral("phrasesField"));
    m_phrases->setPlaceholderText(ideas.phrasesHint());
    more->addWidget(new TextAreaBox(m_phrases, phraseLines));
    column->addWidget(m_more);

    // The section starts open when a preset fills something inside it, so that nothing carried
    // over is hidden; an about text alone leaves it shut. m_moreOpen is set directly and has to be
    // set before refresh, which passes it to the toggle.
    m_moreOpen = !given.name.isEmpty() || !given.category.isEmpty() || given.basedOn || given.keywordCount > 0 ||
        given.rivalCount > 0;
    m_more->setVisible(m_moreOpen);
    refresh();
}

void IdeaDialogBody::showEvent(QShowEvent *event)
{
    // Done here rather than in the constructor, since the body has its place in the layer only
    // now.
    takeColours();
    QWidget::showEvent(event);
    // The scroll area decides on its bar again once the panel has its final height:
    // decided while the panel was still being placed, a bar could stay with nothing to
    // scroll.
    QTimer::singleShot(0, this, [this] {
        updateGeometry();
        emit layoutChanged();
    });
}

void IdeaDialogBody::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        takeColours();
    QWidget::changeEvent(event);
}

// The secondary lines follow the theme of the layer the body lies in.
void IdeaDialogBody::takeColours()
{
    if (m_countsLine)
        colourLabel(m_countsLine, paletteTextSecondary(this));
}

void IdeaDialogBody::setMoreOpen(bool open)
{
    if (!m_more || open == m_moreOpen)
        return;
    m_moreOpen = open;
    m_more->setVisible(open);
    refresh();
}

bool IdeaDialogBody::aboutGiven() const
{
    return m_about && !m_about->toPlainText().trimmed().isEmpty();
}

// Store, markets and category come from the state, so they include presets and defaults the user
// did not touch; the texts come straight from the fields, trimmed.
IdeaDialogResult IdeaDialogBody::result() const
{
    const EStore store = m_state.storeInForce();
    return IdeaDialogResult{.about = m_about ? m_about->toPlainText().trimmed() : QString(),
                            .category = m_state.categoryInForce(),
                            .markets = m_state.marketsInForce(store),
                            .name = m_name ? m_name->text().trimmed() : QString(),
                            .phrases = m_phrases ? ideaPhrasesOf(m_phrases->toPlainText()) : QStringList(),
                            .basedOn = m_state.basedOnApp(),
                            .store = store};
}

void IdeaDialogBody::refresh()
{
    if (!m_about)
        return;
    const texts::Translations &texts = *m_texts;
    const auto &ideas = texts.ideas();
    const EStore store = m_state.storeInForce();
    if (m_storeChoice)
        m_storeChoice->setCurrent(QVariant::fromValue(int(store)));
    m_marketsLabel->setText(texts.common().countriesCount({.count = qint64(m_state.marketsInForce(store).size())}));
    const QString category = m_state.categoryInForce();
    // An empty category reads as left to the AI when the AI is ready, and otherwise as none.
    m_categoryLabel->setText(category.isEmpty()
                                 ? (m_services.aiReady ? ideas.categoryByAi() : ideas.noCategory())
                                 : ideas.categoryIs({.category = storeCategoryLabel(store, category, texts)}));
    m_categoryButton->setText(category.isEmpty() ? texts.common().choosePlain() : texts.common().change());
    const std::optional<IdeaBasedOn> &basedOn = m_state.basedOnApp();
    m_basedOnLabel->setText(basedOn ? ideas.sampleIs({.name = basedOn->name}) : ideas.noSample());
    m_basedOnButton->setText(basedOn ? texts.common().change() : texts.common().choosePlain());
    m_countsLine->setVisible(m_state.presetCountsShown());
    m_moreToggle->setOpen(m_moreOpen);
    updateGeometry();
    emit layoutChanged();
}

QCoro::Task<void> IdeaDialogBody::pickMarkets()
{
    if (!m_services.pickMarkets || !m_context)
        co_return;
    // The body can be destroyed while the picker is open; the guarded pointer tells this after the
    // await, before a member is touched.
    QPointer<IdeaDialogBody> self(this);
    // The store is fixed before the wait so that the answer is filed under the store it was asked
    // for.
    const EStore store = m_state.storeInForce();
    auto picking =
        m_services.pickMarkets(m_context, m_state.marketsInForce(store), m_texts->ideas().countriesTitle(), store);
    const std::optional<QStringList> codes = co_await picking;
    if (!self || !codes)
        co_return;
    m_state.chooseMarkets(store, *codes);
    refresh();
}

QCoro::Task<void> IdeaDialogBody::pickCategory()
{
    if (!m_services.categoriesOf || !m_context)
        co_return;
    QPointer<IdeaDialogBody> self(this);
    auto picking =
        pickStoreCategory(m_context, m_services.categoriesOf(m_state.storeInForce()), m_state.categoryInForce());
    const std::optional<QString> id = co_await picking;
    // An empty id is a valid answer, the choice of no category; nullopt alone means the picker was
    // left without one.
    if (!self || !id)
        co_return;
    m_state.chooseCategory(*id);
    refresh();
}

QCoro::Task<void> IdeaDialogBody::pickBasedOn()
{
    if (!m_services.pickBasedOn || !m_context)
        co_return;
    QPointer<IdeaDialogBody> self(this);
    // This refers into the state and is used only before the await, after which the body may be
    // gone.
    const std::optional<IdeaBasedOn> &current = m_state.basedOnApp();
    // The picker opens on the present sample's market, or on the default market of the store in
    // force, such as gp-us for Google Play.
    const QString market = current ? current->marketCode : defaultMarketOfStore(m_state.storeInForce());
    std::optional<IdeaBasedOn> app;
    try {
        auto picking = m_services.pickBasedOn(m_context, market);
        app = co_await picking;
    } catch (const std::exception &error) {
        // A picker that cannot open (its services missing) says so instead of doing nothing.
        showErrorNotice(QString::fromUtf8(error.what()));
    }
    if (!self || !app)
        co_return;
    m_state.chooseBasedOn(*app);
    refresh();
}

// Builds the layer without showing it. The answer is shared with the caller: Create writes the
// idea there, while the layer's own result merely tells created from cancelled.
DialogLayer *buildIdeaDialog(QWidget *context, IdeaDialogPresets presets, IdeaDialogServices services,
                             std::shared_ptr<std::optional<IdeaDialogResult>> answer)
{
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto *body = new IdeaDialogBody(context, std::move(presets), std::move(services));
    auto *dialog = new AppDialog(texts.ideas().newTitle(), body, IdeaDialogBody::dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    dialog->addAction(cancel);
    if (body->canCreate()) {
        auto *create = new PillButton(
            texts.ideas().create(),
            [layer, body, answer] {
                if (!body->aboutGiven())
                    return;
                *answer = body->result();
                // The answer must be written before this call, since the waiting caller reads it
                // once the result arrives.
                layer->finish(true);
            },
            PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
        create->setObjectName(QStringLiteral("createButton"));
        // The first state is set by hand, because aboutChanged reports only edits made after the
        // body was built.
        create->setEnabled(body->aboutGiven());
        QObject::connect(body, &IdeaDialogBody::aboutChanged, create,
                         [create, body] { create->setEnabled(body->aboutGiven()); });
        dialog->addAction(create);
    }
    QObject::connect(body, &IdeaDialogBody::layoutChanged, layer, [layer] { layer->relayout(); });
    // The body's own refresh ran before the signal was connected, so the first layout is asked for
    // here.
    layer->relayout();
    return layer;
}

// Returns the chosen category id, an empty string for no category, or nullopt when cancelled or
// without a context.
QCoro::Task<std::optional<QString>> pickStoreCategory(QWidget *context, std::vector<IdeaCategoryOption> categories,
                                                      QString current)
{
    if (!context)
        co_return std::nullopt;
    const texts::Translations &texts = texts::uiTextsOf(context);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *dialog = new AppDialog(texts.ideas().categoryTitle(), body, 400);
    auto *layer = new DialogLayer(context, dialog);
    // The added first entry has an empty id, so an empty current marks it as selected.
    categories.insert(categories.begin(), IdeaCategoryOption{QString(), texts.ideas().noCategory()});
    for (const IdeaCategoryOption &category : categories) {
        auto *choice = new PillButton(
            category.label, [layer, id = category.id] { layer->finish(id); },
            PillButtonOptions{.selected = category.id == current});
        choice->setObjectName(QStringLiteral("category:") + category.id);
        column->addWidget(choice, 0, Qt::AlignLeft);
    }
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    dialog->addAction(cancel);
    layer->relayout();
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

// Fills in the services the dialog needs. Market and category picking are set up without a service
// scope; the settings, the AI state, the sample picker and the opener of the source settings need
// one and otherwise keep their defaults.
IdeaDialogServices ideaDialogServicesOf(QWidget *context)
{
    IdeaDialogServices services;
    // The coroutine lambda captures nothing, so its body does not depend on the closure object
    // still existing when it resumes.
    services.pickMarkets = [](QWidget *at, QStringList initial, QString title,
                              EStore store) -> QCoro::Task<std::optional<QStringList>> {
        auto picking = pickStoreMarkets(at, std::move(initial), std::move(title), store);
        co_return co_await picking;
    };
    // The store's categories in the window's language, read when the list opens.
    QPointer<QWidget> textsAt(context);
    services.categoriesOf = [textsAt](EStore store) {
        std::vector<IdeaCategoryOption> options;
        if (!textsAt)
            return options;
        for (const CategoryChoice &category : storeCategories(store, texts::uiTextsOf(textsAt)))
            options.push_back(IdeaCategoryOption{category.id, category.name});
        return options;
    };
    if (!context || !ServiceScope::nearest(context))
        return services;
    services.settings = settingsControllerOf(context).settings().value();
    services.aiReady = isAiReadyFor(services.settings, AiPurpose::smart);
    // The sample app: found in the store of the market it opens on, no store change.
    services.pickBasedOn = [](QWidget *at, QString market) -> QCoro::Task<std::optional<IdeaBasedOn>> {
        AddAppDialogOptions options;
        options.title = texts::uiTextsOf(at).ideas().samplePick();
        options.marketCode = std::move(market);
        auto showing = showAddAppDialog(at, std::move(options));
        const std::optional<AddAppChoice> choice = co_await showing;
        if (!choice)
            co_return std::nullopt;
        co_return IdeaBasedOn{choice->marketCode, choice->card.name, choice->card.id};
    };
    services.openSources = sourceSettingsOpener(context);
    return services;
}

QCoro::Task<std::optional<IdeaDialogResult>> openIdeaDialog(QWidget *context, IdeaDialogPresets presets,
                                                            IdeaDialogServices services)
{
    if (!context)
        co_return std::nullopt;
    // Held by both this coroutine and the Create button's action, so it stays valid whichever ends
    // first.
    auto answer = std::make_shared<std::optional<IdeaDialogResult>>();
    DialogLayer *layer = buildIdeaDialog(context, std::move(presets), std::move(services), answer);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    // When the notice is shown there is no about field to focus.
    if (auto *body = qobject_cast<IdeaDialogBody *>(layer->dialog()->body()); body && body->aboutField())
        body->aboutField()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return *answer;
}

} // namespace quorvel
