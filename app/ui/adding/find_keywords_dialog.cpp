/*
 * Builds the dialog's body, keeps the user's choice in its members and hands that choice back
 * through the dialog layer's result. Changes of markets, sources, hints, brands, steer text or
 * settings end in refresh(), which rewrites the summary, shows or hides the sections and emits
 * stateChanged. The builder listens to that signal to enable the confirm button and lay the panel
 * out again. showFindKeywordsDialog builds the layer, shows it and waits, while
 * confirmFindKeywords decides whether the layer may finish. The set of chosen markets and the set
 * of chosen sources have no order, so results are put in order by walking the offered lists.
 */
#include "app/ui/adding/find_keywords_dialog.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/settings_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_check_list.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/shell/settings_opener.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A line across the details, centred in 16 pixels of height.
class OptionsSeparator : public QWidget
{
public:
    explicit OptionsSeparator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("optionsSeparator"));
        setFixedHeight(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With the fixed height of 16 the line is one pixel high at y = 8. The colour is looked up
        // at painting time, so a repaint is enough after a theme change.
        QPainter painter(this);
        painter.fillRect(QRect(0, height() / 2, width(), 1), paletteBorder(this));
    }
};

// Room for a module's name beside its box inside the panel's padding.
constexpr int sourceNameWidth = FindKeywordsDialogBody::dialogWidth - 2 * 20 - 40;

// A text the user or a module chose, cut for the one summary line.
QString summaryPiece(const QString &text)
{
    constexpr qsizetype longest = 60;
    if (text.size() <= longest)
        return text;
    // One place is kept for the ellipsis: a text of 61 units becomes 59 units and the ellipsis, 60
    // in all. If the 59th unit is the first half of a surrogate pair, it is dropped too and the
    // result has 59.
    qsizetype cut = longest - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QChar(0x2026);
}

// A set has no stable order, so the offered list is walked instead. Chosen codes that are not
// offered drop out on the way.
QStringList inOfferedOrder(const QStringList &offered, const QSet<QString> &chosen)
{
    QStringList ordered;
    for (const QString &code : offered)
        if (chosen.contains(code))
            ordered.append(code);
    return ordered;
}

} // namespace

QString findKeywordsSummary(const FindKeywordsSummaryInput &input)
{
    const auto &texts = texts::currentTranslations().keywords().find();
    QStringList parts;
    const QStringList markets = inOfferedOrder(input.offered, input.chosenMarkets);
    // The count decides the wording. With five markets the text gets the count 5, the first three
    // names and "and more" with 5 - 3 = 2; with exactly three, the names stand alone.
    if (markets.isEmpty()) {
        parts.append(texts.noCountry());
    } else if (markets.size() == 1) {
        parts.append(texts.country({countryDisplayName(markets.front())}));
    } else {
        QStringList names;
        for (const QString &code : markets.mid(0, 3))
            names.append(countryDisplayName(code));
        QString list = names.join(QStringLiteral(", "));
        if (markets.size() > 3)
            list += QLatin1Char(' ') + texts.andMore({qint64(markets.size() - 3)});
        parts.append(texts.countries({qint64(markets.size()), list}));
    }
    // These parts describe options that are shown just with a smart AI connection, so without one
    // they stay out of the line even if their values are set. A steer text of nothing but spaces
    // counts as none.
    if (input.smartAi) {
        parts.append(input.useHints ? texts.confirmedOnly() : texts.withUnconfirmed());
        const QString seed = input.seedText.trimmed();
        if (!seed.isEmpty())
            parts.append(texts.steer({summaryPiece(seed)}));
        // An idea has no own brand to leave out, so its line never says so.
        if (!input.isIdea && !input.brands.own)
            parts.append(texts.withoutOwnBrand());
        if (input.brands.others)
            parts.append(texts.withOtherBrands());
    }
    QStringList sourceNames;
    for (const ModuleSourceChoice &source : input.sources)
        if (input.chosenSources.contains(source.id))
            sourceNames.append(summaryPiece(source.name));
    if (!sourceNames.isEmpty())
        parts.append(texts.withModules({sourceNames.join(QStringLiteral(", "))}));
    return parts.join(QStringLiteral(" · "));
}

// The hints and brands are initialised from m_options, not from the moved-from parameter; this
// relies on m_options being declared before them. The widgets are made next, and refresh() runs
// last because it touches nearly all of them.
FindKeywordsDialogBody::FindKeywordsDialogBody(FindKeywordsDialogOptions options, ReactiveValue<AppSettings> *settings,
                                               QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_settings(settings)
    , m_useHints(m_options.hintsAvailable)
    , m_brands{.own = !m_options.isIdea, .others = false}
{
    // Preselected codes that are not offered are dropped here, so the set starts as a subset of
    // the offered markets. The comparison of sizes in toggleAllMarkets() and refresh() depends on
    // that.
    for (const QString &code : m_options.preselected)
        if (m_options.appMarkets.contains(code))
            m_chosenMarkets.insert(code);
    for (const ModuleSourceChoice &source : m_options.sources)
        m_chosenSources.insert(source.id);

    const auto &texts = texts::currentTranslations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_summary = toneLabel(QString(), LogicalFont(13), PaletteRole::textSecondary, this);
    m_summary->setObjectName(QStringLiteral("findSummary"));
    m_summary->setTextFormat(Qt::RichText); // for the line height; the texts go in escaped
    m_summary->setWordWrap(true);
    // A word longer than the panel wraps anywhere rather than widening the dialog.
    m_summary->setMinimumWidth(1);
    column->addWidget(m_summary);
    column->addSpacing(4);
    m_toggle = new MoreSettingsToggle(
        false, [this] { setDetailsOpen(!m_detailsOpen); }, this);
    m_toggle->setObjectName(QStringLiteral("moreSettingsToggle"));
    column->addWidget(m_toggle, 0, Qt::AlignLeft);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("findDetails"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 8, 0, 0);
    details->setSpacing(8);
    if (m_options.appMarkets.size() > 1) {
        m_allMarkets = new TextButton(
            QString(), [this] { toggleAllMarkets(); }, m_details);
        m_allMarkets->setObjectName(QStringLiteral("allMarketsButton"));
        details->addWidget(m_allMarkets, 0, Qt::AlignLeft);
    }
    QList<MarketCheckEntry> entries;
    for (const QString &code : m_options.appMarkets)
        entries.append({code, true, {}});
    m_markets = new MarketCheckList(entries, inOfferedOrder(m_options.appMarkets, m_chosenMarkets), m_details);
    // The list holds the truth about markets: the set is rebuilt from it on each change, not
    // patched code by code.
    connect(m_markets, &MarketCheckList::chosenChanged, this, [this] {
        const QStringList chosen = m_markets->chosen();
        m_chosenMarkets = QSet<QString>(chosen.begin(), chosen.end());
        refresh();
    });
    details->addWidget(m_markets);

    if (!m_options.sources.empty()) {
        details->addWidget(new OptionsSeparator(m_details));
        m_sourcesHeading =
            toneLabel(texts.keywords().find().modules(), LogicalFont(12), PaletteRole::textSecondary, m_details);
        m_sourcesHeading->setObjectName(QStringLiteral("sourcesHeading"));
        details->addWidget(m_sourcesHeading);
        for (const ModuleSourceChoice &source : m_options.sources) {
            auto *box = new QCheckBox(m_details);
            box->setObjectName(QStringLiteral("source:") + source.id);
            box->setFont(LogicalFont(13).font());
            // A module names itself: a long name is cut to the panel and shown whole on hover.
            const QString shown = box->fontMetrics().elidedText(source.name, Qt::ElideRight, sourceNameWidth);
            box->setText(shown);
            if (shown != source.name)
                new HoverHint(box, source.name);
            // Checked before the signal is connected. Otherwise the first check would reach
            // setSourceChosen() and its refresh(), which uses the AI section and the steer field
            // before they exist.
            box->setChecked(true);
            connect(box, &QCheckBox::toggled, this, [this, id = source.id](bool on) { setSourceChosen(id, on); });
            details->addWidget(box);
            m_sourceBoxes.emplace_back(source.id, box);
        }
    }

    m_aiSection = new QWidget(m_details);
    m_aiSection->setObjectName(QStringLiteral("aiOptions"));
    auto *ai = new QVBoxLayout(m_aiSection);
    ai->setContentsMargins(0, 0, 0, 0);
    ai->setSpacing(8);
    ai->addWidget(new OptionsSeparator(m_aiSection));
    m_findOptions = new FindOptions(
        m_useHints, m_options.hintsAvailable, m_options.seedText,
        [this](bool on) {
            m_useHints = on;
            refresh();
        },
        m_aiSection);
    connect(m_findOptions->steerField(), &QLineEdit::textChanged, this, [this] { refresh(); });
    ai->addWidget(m_findOptions);
    ai->addWidget(new OptionsSeparator(m_aiSection));
    m_brandOptions = new BrandOptions(
        m_brands, !m_options.isIdea,
        [this](BrandKeep brands) {
            m_brands = brands;
            refresh();
        },
        m_aiSection);
    ai->addWidget(m_brandOptions);
    details->addWidget(m_aiSection);
    column->addWidget(m_details);
    m_details->hide();

    // Without settings there is nothing to watch, and hasSmartAi() stays false.
    if (m_settings)
        connect(m_settings.data(), &SharedValueBase::changed, this, [this] { refresh(); });
    // Nobody listens to stateChanged yet at this first call, so the builder has to set the confirm
    // button and the layout once by itself.
    refresh();
}

bool FindKeywordsDialogBody::hasSmartAi() const
{
    // Read from the settings at each call, not cached, so a connection made while the dialog is
    // open counts at once. Settings that were destroyed meanwhile leave the pointer null and count
    // as no connection.
    return m_settings && hasSmartAiConnection(m_settings->value());
}

FindKeywordsChoice FindKeywordsDialogBody::choice() const
{
    // The hints, brands and steer text are filled in whether or not a smart AI connection exists;
    // the choice does not say which case it was. Ids in the chosen set that match no offered
    // source are left out.
    FindKeywordsChoice choice;
    choice.brands = m_brands;
    choice.useHints = m_useHints;
    choice.seedText = m_findOptions->steerField()->text().trimmed();
    choice.markets = inOfferedOrder(m_options.appMarkets, m_chosenMarkets);
    for (const ModuleSourceChoice &source : m_options.sources)
        if (m_chosenSources.contains(source.id))
            choice.sources.append(source.id);
    return choice;
}

QString FindKeywordsDialogBody::summary() const
{
    FindKeywordsSummaryInput input;
    input.offered = m_options.appMarkets;
    input.chosenMarkets = m_chosenMarkets;
    input.smartAi = hasSmartAi();
    input.useHints = m_useHints;
    // Passed as typed, since findKeywordsSummary() trims it, while choice() trims its own copy.
    input.seedText = m_findOptions->steerField()->text();
    input.isIdea = m_options.isIdea;
    input.brands = m_brands;
    input.sources = m_options.sources;
    input.chosenSources = m_chosenSources;
    return findKeywordsSummary(input);
}

void FindKeywordsDialogBody::setDetailsOpen(bool open)
{
    if (open == m_detailsOpen)
        return;
    m_detailsOpen = open;
    refresh();
}

void FindKeywordsDialogBody::setMarketChosen(const QString &code, bool chosen)
{
    // Works through the check box and leaves m_chosenMarkets alone; the set follows when the list
    // reports its change. A code without a box is ignored.
    if (QCheckBox *box = m_markets->boxOf(code))
        box->setChecked(chosen);
}

void FindKeywordsDialogBody::setSourceChosen(const QString &id, bool chosen)
{
    if (chosen)
        m_chosenSources.insert(id);
    else
        m_chosenSources.remove(id);
    // Called both by a box the user toggled and directly by code. In the first case the box
    // already agrees and is skipped; in the second it is brought in line with the set.
    for (const auto &[boxId, box] : m_sourceBoxes)
        if (boxId == id && box->isChecked() != chosen) {
            // Without the blocker, setChecked() would emit toggled and enter this method again,
            // giving a second refresh for one change.
            const QSignalBlocker quiet(box);
            box->setChecked(chosen);
        }
    refresh();
}

void FindKeywordsDialogBody::toggleAllMarkets()
{
    // Worked out once before the loop, because the set can change while the boxes are being
    // switched. With 3 of 5 chosen the result is false and all five get checked; with 5 of 5 they
    // are all cleared, which leaves nothing to confirm. Comparing sizes needs the offered codes to
    // be distinct.
    const bool all = m_chosenMarkets.size() == m_options.appMarkets.size();
    for (const QString &code : m_options.appMarkets)
        setMarketChosen(code, !all);
}

QCheckBox *FindKeywordsDialogBody::sourceBox(const QString &id) const
{
    for (const auto &[boxId, box] : m_sourceBoxes)
        if (boxId == id)
            return box;
    return nullptr;
}

void FindKeywordsDialogBody::refresh()
{
    // The label reads rich text, and the summary can contain a steer text and module names, so it
    // is escaped before it goes into the markup. Otherwise a "<" in a name would be taken as a
    // tag.
    m_summary->setText(QStringLiteral("<div style=\"line-height:145%\">%1</div>").arg(summary().toHtmlEscaped()));
    m_toggle->setOpen(m_detailsOpen);
    // Null with fewer than two offered markets. The wording uses the same test as
    // toggleAllMarkets(), so the button names what a click will do.
    if (m_allMarkets) {
        const bool all = m_chosenMarkets.size() == m_options.appMarkets.size();
        const auto &common = texts::currentTranslations().common();
        m_allMarkets->setText(all ? common.clear() : common.selectAll());
    }
    m_aiSection->setVisible(hasSmartAi());
    m_details->setVisible(m_detailsOpen);
    // Emitted last, so that a listener measuring the panel sees the new text and the new
    // visibility.
    emit stateChanged();
}

void FindKeywordsDialogBody::changeEvent(QEvent *event)
{
    // The labels carry colours set when they were made, so they are tinted again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        retintLabels(this);
    QWidget::changeEvent(event);
}

DialogLayer *buildFindKeywordsDialog(QWidget *context, FindKeywordsDialogOptions options,
                                     ReactiveValue<AppSettings> *settings)
{
    const auto &texts = texts::currentTranslations();
    // The title and the closing text must be taken out before the options are moved into the body
    // below.
    const QString title = options.title.value_or(texts.keywords().find().title());
    const QString closeText = options.closeText.value_or(texts.common().cancel());
    // Pieces take their colours when made: make them under the theme of the context.
    QWidget themed;
    // This temporary parent lives on the stack and gives the body a theme while its pieces are
    // made. Qt deletes children with their parent, so the body must have moved into the dialog
    // before this function returns.
    ThemeScope::install(&themed, themeOf(context));
    auto *body = new FindKeywordsDialogBody(std::move(options), settings, &themed);
    auto *dialog = new AppDialog(title, body, FindKeywordsDialogBody::dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    retintLabels(body);
    auto *close = new PillButton(closeText, [layer] { layer->finish(std::nullopt); });
    close->setObjectName(QStringLiteral("closeButton"));
    // Guarded pointers, because confirming may wait for an answer and the layer or the body can be
    // gone by then.
    QPointer<DialogLayer> guardedLayer = layer;
    QPointer<FindKeywordsDialogBody> guardedBody = body;
    auto *confirm = new PillButton(
        texts.keywords().find().start(),
        [guardedLayer, guardedBody] { confirmFindKeywords(guardedLayer, guardedBody); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(close);
    dialog->addAction(confirm);
    // The body's first stateChanged was emitted in its constructor, before the connection below,
    // so the starting state is set by hand. With no valid preselected market the button starts
    // disabled.
    confirm->setEnabled(body->canConfirm());
    // The layer is the connection's context, so the function is no longer called once the layer is
    // destroyed.
    QObject::connect(body, &FindKeywordsDialogBody::stateChanged, layer, [layer, body, confirm] {
        confirm->setEnabled(body->canConfirm());
        // The details and the AI's options change the panel's height.
        layer->relayout();
    });
    layer->relayout();
    return layer;
}

QCoro::Task<void> confirmFindKeywords(QPointer<DialogLayer> layer, QPointer<FindKeywordsDialogBody> body)
{
    // The checks are repeated here because the function is public and can be called without the
    // button. A layer that already has its result is not finished a second time.
    if (!layer || !body || !body->canConfirm() || layer->result().isFinished())
        co_return;
    // Taken before any waiting, so the dialog finishes with what was chosen at the click, and the
    // body is not needed after the question.
    FindKeywordsChoice choice = body->choice();
    if (!body->hasSmartAi()) {
        const EStore store = body->options().store;
        const bool hints = body->options().hintsAvailable;
        const std::optional<bool> answer = co_await showNoAiDialog(layer, store, hints, !choice.sources.isEmpty());
        // No answer means the question was dismissed. The layer is checked again because it may
        // have been closed or destroyed while the question was open.
        if (!answer || !layer || layer->result().isFinished())
            co_return;
        // The answer false leads to the settings and leaves the layer unfinished, so the user can
        // confirm again later. The answer true falls through and finishes without AI.
        if (!*answer) {
            // The dialog stays beneath the settings, as the user left it.
            openSettingsAt(layer, ESettingsSection::ai);
            co_return;
        }
    }
    layer->finish(QVariant::fromValue(choice));
}

QCoro::Task<std::optional<FindKeywordsChoice>> showFindKeywordsDialog(QWidget *context,
                                                                      FindKeywordsDialogOptions options)
{
    if (!context)
        co_return std::nullopt;
    ReactiveValue<AppSettings> &settings = settingsControllerOf(context).settings();
    DialogLayer *layer = buildFindKeywordsDialog(context, std::move(options), &settings);
    // The result is held in the coroutine itself, so after the wait nothing has to be read through
    // the layer pointer.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    const std::optional<QVariant> value = co_await result;
    // Cancelling finishes the layer without a value, which ends here as no choice. The type check
    // also turns a value of another type into none instead of a default choice that looks real.
    if (!value || !value->canConvert<FindKeywordsChoice>())
        co_return std::nullopt;
    co_return value->value<FindKeywordsChoice>();
}

} // namespace quorvel
