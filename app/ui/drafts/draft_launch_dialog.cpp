/*
 * Asks for what one drafting task needs: a market for new variants, a goal for one more variant,
 * and instructions in every case. The kind of launch decides which sections the constructor builds
 * and which fields result() fills. openDraftLaunch collects the inputs from the page and keeps the
 * form in step with the open app, so the hint about a missing description can come or go while the
 * dialog is open. showDraftLaunchDialog takes ready inputs and does not follow the app. Both wait
 * for the layer to finish and turn its value into a result or none.
 */
#include "app/ui/drafts/draft_launch_dialog.h"

#include "app/core/util/enum_names.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/draft_glyph.h"
#include "app/ui/drafts/draft_instructions_field.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/wrap_layout.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/store_widgets/market_chip.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Whole pixel sizes: the wrapped label draws its font unscaled.
WrappedLabel *textLine(const QString &text, int pixels, int weight, PaletteRole role, double lineHeight,
                       const char *name)
{
    auto *label = new WrappedLabel(pixels, weight, role, lineHeight);
    // Escaped because the label reads markup, while the texts passed in are plain.
    label->setRichText(text.toHtmlEscaped());
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// No open app counts as not an idea.
bool isIdea(const std::optional<TrackedApp> &app)
{
    return app && app->kind == EAppKind::idea;
}

} // namespace

// One more variant has the same title whether or not it replaces something. The variants kind
// leaves the switch for the shared return at the end.
QString draftLaunchTitle(DraftLaunchKind kind, bool replacing)
{
    const auto &drafts = texts::currentTranslations().drafts();
    switch (kind) {
    case DraftLaunchKind::description:
        return replacing ? drafts.description().rewrite() : drafts.description().write();
    case DraftLaunchKind::more:
        return drafts.more();
    case DraftLaunchKind::variants:
        break;
    }
    return replacing ? drafts.writeAgain() : drafts.write();
}

bool hasUneditedChosenVariant(const std::optional<ListingDraft> &draft)
{
    if (!draft)
        return false;
    // A chosen id that matches no variant gives null here, and the answer is then false.
    const DraftVariant *chosen = draftVariantById(*draft, draft->chosen);
    // False for a variant of the user's own and for one with edits; only a chosen variant still as
    // it was drafted counts.
    return chosen && chosen->goal != EDraftGoal::own && !chosen->edited;
}

// Tells whether too little is known about the app to write from. Text of only spaces counts as
// empty. An idea without an about text always needs the hint, while for other apps a filled store
// description is enough: a blank about with a description of "Track your runs" gives false, and
// with a blank description it gives true.
bool needsAboutHint(const std::optional<TrackedApp> &open, const std::optional<StoreListing> &listing)
{
    if (!open || !open->about.trimmed().isEmpty())
        return false;
    if (open->kind == EAppKind::idea)
        return true;
    return !listing || listing->description.trimmed().isEmpty();
}

// One more variant never replaces a draft, so the flag is dropped for that kind. The market is
// read from m_inputs because the parameter has been moved from, so m_inputs must be declared
// before m_market, and m_hint before m_hintColumn.
DraftLaunchDialog::DraftLaunchDialog(DraftLaunchInputs inputs, DraftLaunchKind kind, bool replacing, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_kind(kind)
    , m_replacing(kind != DraftLaunchKind::more && replacing)
    , m_market(m_inputs.selectedMarket)
    , m_hint(new QWidget)
    , m_hintColumn(new QVBoxLayout(m_hint))
{
    const auto &texts = texts::currentTranslations();
    const auto &drafts = texts.drafts();
    const auto &launch = drafts.launch();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The callback may be unset or may return no widget; neither case leaves a gap behind.
    if (m_inputs.notice) {
        if (QWidget *notice = m_inputs.notice()) {
            column->addWidget(notice);
            column->addSpacing(12);
        }
    }

    m_hint->setObjectName(QStringLiteral("aboutHint"));
    m_hintColumn->setContentsMargins(0, 0, 0, 0);
    m_hintColumn->setSpacing(0);
    // The holder stays in the column for the dialog's whole life, even when hidden. buildHint
    // swaps only its content, so a hint that comes back later appears in the same place.
    column->addWidget(m_hint);
    buildHint();

    if (m_kind == DraftLaunchKind::variants && m_replacing && hasUneditedChosenVariant(m_inputs.draft)) {
        column->addWidget(textLine(drafts.rewriteNote(), 13, 400, PaletteRole::textSecondary, 1.45, "rewriteNote"));
        column->addSpacing(12);
    }

    // A single market leaves nothing to pick, so no pills are shown, and m_market keeps the
    // selected market, which result() still returns.
    const bool severalMarkets = m_inputs.markets.size() >= 2;
    if (m_kind == DraftLaunchKind::variants && severalMarkets) {
        column->addWidget(textLine(launch.forCountry(), 12, 600, PaletteRole::textSecondary, 1, "marketHeading"));
        column->addSpacing(6);
        auto *pills = new QWidget;
        pills->setObjectName(QStringLiteral("marketPills"));
        auto *wrap = new WrapLayout(6, 6, pills);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const QString &code : std::as_const(m_inputs.markets)) {
            // A market without an entry in the counts is shown with 0.
            const auto count = m_inputs.keywordCounts.find(code);
            auto *pill =
                new MarketChip(marketFlagAndName(code), count == m_inputs.keywordCounts.end() ? 0 : count->second,
                               QString(), code == m_market, [this, code] { pickMarket(code); });
            // pickMarket compares this property to tell which pill to select.
            pill->setProperty("marketCode", code);
            m_pills.append(pill);
            wrap->addWidget(pill);
        }
        column->addWidget(pills);
        column->addSpacing(6);
        column->addWidget(textLine(launch.forCountryNote(), 12, 400, PaletteRole::muted, 1.4, "marketNote"));
        column->addSpacing(12);
    }

    // The other kinds work on an existing draft, so its market is only stated, not offered as a
    // choice. With one market or no draft the line is left out.
    if (m_kind != DraftLaunchKind::variants && severalMarkets && m_inputs.draft) {
        column->addWidget(textLine(launch.draftCountry({.country = marketFlagCountryLabel(m_inputs.draft->marketCode)}),
                                   13, 400, PaletteRole::textSecondary, 1.45, "draftMarketLine"));
        column->addSpacing(12);
    }

    if (m_kind == DraftLaunchKind::more) {
        column->addWidget(textLine(drafts.moreTitle(), 12, 600, PaletteRole::textSecondary, 1, "goalHeading"));
        column->addSpacing(4);
        m_goals = new QButtonGroup(this);
        const bool idea = isIdea(m_inputs.openApp);
        // These are the goals on offer; EDraftGoal::own is not among them.
        for (const EDraftGoal goal : {EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand, EDraftGoal::free}) {
            auto *radio = new QRadioButton(draftGoalLabel(goal, idea));
            QFont font = radio->font();
            font.setPixelSize(13);
            radio->setFont(font);
            radio->setObjectName(QStringLiteral("goal_%1").arg(enumName(goal)));
            // Shows the goal that m_goal starts with, so that Start without a click returns the
            // goal the user sees marked.
            radio->setChecked(goal == m_goal);
            // The button's id is the goal's number, which lets the click handler turn an id into a
            // goal and pickGoal find the button of a goal.
            m_goals->addButton(radio, int(goal));
            column->addWidget(radio);
            WrappedLabel *subtitle =
                textLine(goalDescription(goal, idea), 12, 400, PaletteRole::textSecondary, 1.3, "goalSubtitle");
            // The subtitle starts below the radio button's text: an indicator 16 wide gives a left
            // margin of 22.
            subtitle->setContentsMargins(radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 6, 0, 0, 2);
            column->addWidget(subtitle);
        }
        // idClicked is sent for clicks and not for setChecked, so pickGoal can check the button
        // without being called again. Negative ids are those Qt gives to buttons added without one
        // and stand for no goal.
        connect(m_goals, &QButtonGroup::idClicked, this, [this](int id) {
            if (id >= 0)
                pickGoal(EDraftGoal(id));
        });
        column->addSpacing(10);
    }

    m_instructions = new DraftInstructionsField(m_inputs.lastInstructions);
    column->addWidget(m_instructions);
    column->addSpacing(6);
    column->addWidget(textLine(launch.notesNote(), 12, 400, PaletteRole::muted, 1.4, "instructionsHint"));
}

// Builds the hint anew on each call, from the constructor and again whenever the open app changes.
// Deleting the old content also takes it out of the holder's layout, together with its child
// widgets.
void DraftLaunchDialog::buildHint()
{
    delete m_hintContent;
    // Cleared at once, because the early return below would otherwise leave a dangling pointer for
    // the next call to delete again.
    m_hintContent = nullptr;
    if (!needsAboutHint(m_inputs.openApp, m_inputs.listing)) {
        // Hiding the holder as well lets the column close up where the hint was.
        m_hint->hide();
        return;
    }
    const auto &texts = texts::currentTranslations();
    const bool idea = isIdea(m_inputs.openApp);
    m_hintContent = new QWidget;
    auto *column = new QVBoxLayout(m_hintContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new DraftGlyph(AppIcon::info, 15, PaletteRole::scoreMid), 0, Qt::AlignTop);
    const QString hint = idea ? texts.drafts().launch().knowsLittleIdea() : texts.drafts().launch().knowsLittle();
    row->addWidget(textLine(hint, 13, 400, PaletteRole::scoreMid, 1.45, "aboutHintText"), 1);
    column->addLayout(row);
    column->addSpacing(6);
    auto *edit = new PillButton(
        texts.workspace().menu().about(),
        [this] {
            // With aboutEditing.openApp unset, a click does nothing.
            if (m_inputs.aboutEditing.openApp)
                editAppAbout(this, m_inputs.aboutEditing);
        },
        PillButtonOptions{.selected = false, .filled = false, .padding = {0, 2, 0, 2}, .hint = {}});
    edit->setObjectName(QStringLiteral("editAboutButton"));
    column->addWidget(edit, 0, Qt::AlignLeft);
    column->addSpacing(6);
    m_hintColumn->addWidget(m_hintContent);
    m_hint->show();
}

// Only the hint is rebuilt, so the picked market, the goal and the typed instructions survive an
// edit of the app made while the dialog is open. The market pills and goal labels keep what they
// were built with.
void DraftLaunchDialog::setOpenApp(const std::optional<TrackedApp> &open)
{
    m_inputs.openApp = open;
    buildHint();
    // The open panel is as tall as its content: it shrinks or grows with the hint.
    if (DialogLayer *layer = DialogLayer::openIn(this))
        layer->relayout();
}

// Sets the goal and marks its button. The buttons exist only for one more variant; for the other
// kinds the goal is kept but result() leaves it out.
void DraftLaunchDialog::pickGoal(EDraftGoal goal)
{
    m_goal = goal;
    if (m_goals)
        if (QAbstractButton *button = m_goals->button(int(goal)))
            button->setChecked(true);
}

void DraftLaunchDialog::pickMarket(const QString &code)
{
    m_market = code;
    // Goes through all pills, so that the one selected before is cleared in the same pass.
    for (MarketChip *pill : std::as_const(m_pills))
        pill->setSelected(pill->property("marketCode").toString() == code);
}

// Fills only what the kind uses: a goal for one more variant, a market for new variants, and just
// the instructions for a description. Callers must therefore treat the goal as optional.
DraftLaunchResult DraftLaunchDialog::result() const
{
    DraftLaunchResult result;
    if (m_kind == DraftLaunchKind::more)
        result.goal = m_goal;
    if (m_kind == DraftLaunchKind::variants)
        result.marketCode = m_market;
    result.instructions = m_instructions->trimmedText();
    return result;
}

DialogLayer *buildDraftLaunchDialog(QWidget *context, DraftLaunchInputs inputs, DraftLaunchKind kind, bool replacing)
{
    const auto &texts = texts::currentTranslations();
    auto *body = new DraftLaunchDialog(std::move(inputs), kind, replacing);
    body->setObjectName(QStringLiteral("draftLaunchDialog"));
    auto *dialog = new AppDialog(draftLaunchTitle(kind, replacing), body, DraftLaunchDialog::dialogWidth);
    auto *layer = new DialogLayer(context, dialog);
    // Finishing without a value reaches the waiting coroutine as no choice.
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Start has no condition to meet: a goal and a market are preset, and nothing here asks for
    // instructions.
    auto *start = new PillButton(
        texts.drafts().launch().start(), [layer, body] { layer->finish(QVariant::fromValue(body->result())); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    start->setObjectName(QStringLiteral("startButton"));
    dialog->addAction(cancel);
    dialog->addAction(start);
    // Runs after both buttons are added, so the layer is laid out with them in place.
    layer->relayout();
    return layer;
}

QCoro::Task<std::optional<DraftLaunchResult>> showDraftLaunchDialog(QWidget *context, DraftLaunchInputs inputs,
                                                                    DraftLaunchKind kind, bool replacing)
{
    if (!context)
        co_return std::nullopt;
    DialogLayer *layer = buildDraftLaunchDialog(context, std::move(inputs), kind, replacing);
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    if (auto *body = layer->findChild<DraftLaunchDialog *>())
        body->instructions()->editor()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    // A value of another type is treated like a cancelled dialog.
    if (!value || !value->canConvert<DraftLaunchResult>())
        co_return std::nullopt;
    co_return value->value<DraftLaunchResult>();
}

// The page is checked once at the start, which is enough for the setup because nothing suspends
// before the wait for the dialog. After that wait the page is not touched here, so callers must
// check it again themselves.
QCoro::Task<std::optional<DraftLaunchResult>> openDraftLaunch(QWidget *context, QPointer<DraftsPageController> page,
                                                              DraftLaunchKind kind, bool replacing,
                                                              DraftLaunchWiring wiring)
{
    if (!context || !page || page->isDisposed())
        co_return std::nullopt;
    WorkspaceController &workspace = page->workspace();
    DraftLaunchInputs inputs;
    inputs.openApp = workspace.openApp.value();
    inputs.draft = page->draft.value();
    inputs.listing = page->savedListing.value();
    inputs.markets = listingMarketsOfApp(*page);
    // Without an open app the selected market is worked out from an empty list and the last
    // instructions are empty.
    const QStringList appMarkets = inputs.openApp ? inputs.openApp->markets : QStringList();
    inputs.selectedMarket = selectedListingMarket(appMarkets, workspace.marketCode.value());
    inputs.lastInstructions = inputs.openApp ? lastDraftInstructions(inputs.openApp->id) : QString();
    // The counts are optional; without the callback every pill shows 0.
    if (wiring.keywordCounts)
        inputs.keywordCounts = wiring.keywordCounts();
    inputs.notice = wiring.notice;
    inputs.aboutEditing = wiring.aboutEditing;

    DialogLayer *layer = buildDraftLaunchDialog(context, std::move(inputs), kind, replacing);
    auto *body = layer->findChild<DraftLaunchDialog *>();
    // The body is the context of the connection, so the connection ends when the dialog is
    // destroyed and a later app change cannot reach it. This is what updates the hint after the
    // about text has been edited from inside the dialog.
    QObject::connect(&workspace.openApp, &SharedValueBase::changed, body,
                     [body, &workspace] { body->setOpenApp(workspace.openApp.value()); });
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    body->instructions()->editor()->setFocus(Qt::OtherFocusReason);
    // Waits until the layer is finished; from here on only the value is used, not the layer or the
    // body.
    const std::optional<QVariant> value = co_await result;
    if (!value || !value->canConvert<DraftLaunchResult>())
        co_return std::nullopt;
    co_return value->value<DraftLaunchResult>();
}

} // namespace quorvel
