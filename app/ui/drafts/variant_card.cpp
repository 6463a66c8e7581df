/*
 * Shows one draft variant as four stacked areas (heading, actions, fields, details) and keeps them
 * in step with the `VariantCardValues` handed in. After construction `setValues` compares the old
 * values with the new ones and rebuilds just the areas whose inputs differ. While `editing` is set
 * the fields area holds editors: typed text leaves through the `edited` signal, and a new
 * assessment arriving through `setValues` changes the editors' findings and, where possible, the
 * details in place. The buttons of the actions area emit signals and leave the card's values
 * alone. Colours are picked while an area is built, so a theme change builds the areas again,
 * except for live editors, which recolour themselves.
 */
#include "app/ui/drafts/variant_card.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/listings/listing_field_issues.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/card_line_list.h"
#include "app/ui/drafts/folded_text.h"
#include "app/ui/drafts/pending_figures.h"
#include "app/ui/drafts/variant_card_text_column.h"
#include "app/ui/drafts/variant_card_labels.h"
#include "app/ui/drafts/variant_card_texts.h"
#include "app/ui/drafts/variant_field_editor.h"
#include "app/ui/drafts/variant_review_section.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/keywords/wrap_layout.h"
#include "app/ui/listing/cut_text_label.h"
#include "app/ui/listing/listing_field_row.h"
#include "app/ui/marks/placeholders.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The description's lines before "Show all".
constexpr int descriptionLines = 8;

// Asked for at each use rather than kept, so a rebuilt area takes the translations in force at
// that moment.
const texts::Translations &strings()
{
    return texts::currentTranslations();
}

// Drops what the area showed and its layout.
void emptyArea(QWidget *area)
{
    // A button of the area may be the one whose press led here: it goes once its event
    // is done. The rest goes at once, as taking a widget off its window walks the whole
    // window's focus chain.
    for (QWidget *old : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The two button types are tested separately, first on the widget itself and then below
        // it; `findChild` searches all depths, so a button inside a nested row counts too.
        const bool holdsButton = qobject_cast<QAbstractButton *>(old) || qobject_cast<PressableControl *>(old) ||
            old->findChild<QAbstractButton *>() || old->findChild<PressableControl *>();
        if (!holdsButton) {
            delete old;
            continue;
        }
        old->hide();
        // Without a parent the widget is out of the area at once, so lookups among the area's
        // children no longer find it while its deletion waits for the event loop. No parent will
        // delete it from here on, so `deleteLater` is what frees it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // A widget that still has a layout does not accept another, so the old one must go before the
    // callers make theirs. On the first build there is none, and deleting null does nothing.
    delete area->layout();
}

// Drops what the area showed and gives it an empty column.
QVBoxLayout *emptiedColumn(QWidget *area, int spacing)
{
    emptyArea(area);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Drops what the area showed and gives it an empty row that wraps.
WrapLayout *emptiedRow(QWidget *area)
{
    emptyArea(area);
    return new WrapLayout(8, 6, area);
}

// The shared look of the card's pill buttons; `filled` is asked for by the save button alone.
PillButtonOptions smallButton(bool filled = false)
{
    PillButtonOptions options;
    options.filled = filled;
    options.padding = QMarginsF(10, 4, 10, 4);
    return options;
}

// Only whether each side is set counts. A move with just a `before` is a loss and takes the low
// score colour, one with just an `after` is a gain and takes the high one; with both or neither it
// stays in the secondary colour.
QColor moveColour(const PhraseMove &move, const QWidget *widget)
{
    if (move.before && !move.after)
        return paletteScoreLow(widget);
    if (!move.before && move.after)
        return paletteScoreHigh(widget);
    return paletteTextSecondary(widget);
}

// Two to four uses take the high score colour; none, or seven and more, take the middle one. The
// counts between these bands, 1, 5 and 6, stay in the secondary colour.
QColor phraseCountColour(int count, const QWidget *widget)
{
    if (count >= 2 && count <= 4)
        return paletteScoreHigh(widget);
    if (count == 0 || count >= 7)
        return paletteScoreMid(widget);
    return paletteTextSecondary(widget);
}

QColor verdictColour(CoverageVerdict verdict, const QWidget *widget)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new verdict. The return after the switch serves a value outside the enumerators.
    switch (verdict) {
    case CoverageVerdict::better:
        return paletteScoreHigh(widget);
    case CoverageVerdict::same:
        return paletteText(widget);
    case CoverageVerdict::worse:
        return paletteScoreLow(widget);
    }
    return paletteText(widget);
}

// Gives one line per move, in the assessment's order. Both the first build of the details and
// their update in place take their lines from here, so the two agree.
QList<CardLine> moveLines(const VariantAssessment &assessment, EStore store, const QWidget *widget)
{
    QList<CardLine> lines;
    for (const PhraseMove &move : assessment.moves)
        lines.append({phraseChangeLine(move, store), moveColour(move, widget)});
    return lines;
}

// What the evaluation found, one text each: the findings not of one field with their
// signs, the comparison with the listing now, the rename's gain and the coverage.
QList<CardTextEntry> summaryEntries(const VariantCardValues &values, const QWidget *widget)
{
    QList<CardTextEntry> entries;
    // No assessment gives an empty list, for which `buildDetails` makes no column. With an
    // assessment the coverage line is added in every case, so the summary column exists then and
    // `updateEditingDetails` can expect to find it.
    if (!values.assessment)
        return entries;
    const VariantAssessment &assessment = *values.assessment;
    for (const ListingFinding &finding : assessment.findings) {
        // A finding tied to a field is shown at that field's row or editor and would otherwise
        // appear twice.
        if (finding.field)
            continue;
        const bool violation = finding.severity == EListingSeverity::violation;
        entries.append({.name = QStringLiteral("finding"),
                        .text = listingIssueText(finding, values.store),
                        .colour = violation ? paletteScoreLow(widget) : paletteScoreMid(widget),
                        .sign = violation ? QStringLiteral("\u26D4") : QStringLiteral("\u26A0")});
    }
    if (assessment.comparison)
        entries.append({.name = QStringLiteral("versusLine"),
                        .text = versusLine(assessment),
                        .colour = verdictColour(assessment.comparison->verdict, widget),
                        .weight = QFont::DemiBold});
    if (assessment.renameGain)
        entries.append(
            {.name = QStringLiteral("renameGainLine"),
             .text = renameGainLine(*assessment.renameGain),
             .colour = assessment.renameGain->enough ? paletteTextSecondary(widget) : paletteScoreMid(widget)});
    // Without a comparison the coverage stands in its place, as strong.
    entries.append({.name = QStringLiteral("coverageLine"),
                    .text = coverageLine(assessment.coverage, values.listingCoverage),
                    .colour = assessment.comparison ? paletteTextSecondary(widget) : paletteText(widget),
                    .weight = assessment.comparison ? QFont::Normal : QFont::DemiBold});
    return entries;
}

// The similar variant shows as the heading's badge from its number alone: a new one
// leaves the fields and details as they are.
bool sameShownAssessment(const std::optional<VariantAssessment> &a, const std::optional<VariantAssessment> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Past the check above, an empty `a` means that `b` is empty too. When `similarTo` agrees as
    // well, the plain comparison is enough and no copy is made.
    if (!a || a->similarTo == b->similarTo)
        return a == b;
    // Levelling `similarTo` in a copy lets the type's own comparison decide about the rest. Two
    // assessments that differ in `similarTo` alone count as the same here.
    VariantAssessment other = *b;
    other.similarTo = a->similarTo;
    return *a == other;
}

// What decides which lines the details hold while the variant is edited; the lines'
// texts and colours may differ.
auto editingDetailsShape(const VariantCardValues &values)
{
    // Needs an assessment to be present; `updateEditingDetails` checks that for both sides before
    // it calls this.
    const VariantAssessment &assessment = *values.assessment;
    QList<ListingFinding> general;
    for (const ListingFinding &finding : assessment.findings)
        if (!finding.field)
            general.append(finding);
    // Moves go in by number only, since the line list is handed all its lines anew; going from 3
    // moves to 3 others keeps the shape, going from 3 to 4 does not. The rationale and the removed
    // words go in whole, because the update in place does not touch the notes column that shows
    // them. The tuple holds copies, so it does not depend on the local list.
    return std::tuple{general,
                      assessment.comparison.has_value(),
                      assessment.renameGain.has_value(),
                      assessment.moves.size(),
                      values.variant.rationale,
                      values.variant.removed,
                      values.store};
}

} // namespace

VariantCard::VariantCard(const VariantCardValues &values, NoticeService *notices, QWidget *parent)
    : QWidget(parent)
    , m_values(values)
    , m_notices(notices)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_heading = new QWidget(m_content);
    m_actions = new QWidget(m_content);
    m_fields = new QWidget(m_content);
    m_details = new QWidget(m_content);
    m_fields->setObjectName(QStringLiteral("variantFields"));
    m_details->setObjectName(QStringLiteral("variantDetails"));
    // The order here is the order on the card. The areas stay for the card's whole life; the build
    // methods swap only what is inside them.
    for (QWidget *area : {m_heading, m_actions, m_fields, m_details})
        column->addWidget(area);
    outer->addWidget(
        new SurfacePanel(m_content, {.padding = QMargins(16, 14, 16, 14), .lightThemeBorder = true}, this));

    // Must be set before `buildEditors`, which reads it to decide on a description editor.
    m_hasDescription = values.variant.description.has_value();
    buildHeading();
    buildActions();
    if (values.editing)
        buildEditors();
    else
        buildFieldRows();
    buildDetails();
    // Disabling the content disables everything inside it, while a button that was disabled for
    // its own reason stays so when the content is enabled again.
    m_content->setEnabled(!values.waits);
    m_built = true;
}

VariantCard::~VariantCard() = default;

void VariantCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The theme in force is known once the card is in its window.
    const ThemeScope *scope = ThemeScope::nearest(this);
    // A show event comes each time the card is shown again, so an unchanged scope keeps its
    // connection instead of gaining a second one.
    if (scope == m_scope)
        return;
    // Without this a card moved to another scope would go on following the old one as well. A card
    // that finds no scope ends up following none.
    disconnect(m_scopeWatch);
    m_scope = scope;
    if (scope)
        m_scopeWatch = connect(scope, &ThemeScope::themeChanged, this, &VariantCard::followTheme);
}

void VariantCard::followTheme()
{
    buildHeading();
    buildActions();
    // Editors are kept and told to recolour themselves: building them anew would lose the focus,
    // the cursor and the undo history of someone typing. Field rows hold no such state and are
    // simply rebuilt.
    if (m_values.editing) {
        for (VariantFieldEditor *editor : m_editors)
            editor->followTheme();
    } else {
        buildFieldRows();
    }
    buildDetails();
}

void VariantCard::setValues(const VariantCardValues &values)
{
    if (values == m_values)
        return;
    // A copy, because `m_values` is overwritten next. The build methods read `m_values`, not the
    // argument, so the new values must be in place before the first of them runs.
    const VariantCardValues before = m_values;
    m_values = values;
    const bool editingChanged = before.editing != values.editing;
    // What the field rows show of the variant.
    const auto fieldsOf = [](const VariantCardValues &v) {
        // `std::tie` holds references, so comparing two of these copies no text; both sets of
        // values outlive the comparison.
        return std::tie(v.variant.name, v.variant.subtitle, v.variant.keywords, v.variant.descriptionPhrases);
    };
    // Settled as an edit begins and not touched by later keystrokes, so the number of editors
    // stays the same for the whole edit. It has to come before the call of `buildEditors` below.
    if (editingChanged && values.editing)
        m_hasDescription = values.variant.description.has_value();

    // The texts the heading and actions show barely change while one types; rebuild them
    // only when they do, so a keystroke redraws little.
    const auto headingOf = [](const VariantCardValues &v) {
        // `similarOrdinal` belongs here because the heading's badge shows it, while
        // `sameShownAssessment` deliberately overlooks a change of the similar variant.
        return std::tuple{v.ordinal, v.variant.goal,   v.isIdea,        v.recommended,
                          v.chosen,  v.variant.edited, v.similarOrdinal};
    };
    if (headingOf(before) != headingOf(values))
        buildHeading();
    const auto actionsOf = [](const VariantCardValues &v) {
        return std::tuple{v.editing, v.chosen, v.isIdea, v.otherEditing, v.variant.goal};
    };
    if (actionsOf(before) != actionsOf(values))
        buildActions();

    // Entering or leaving an edit swaps rows for editors. During an edit only the findings are
    // refreshed, as writing the texts back would disturb the typing. Outside an edit the rows are
    // made anew, and only if a text, the shown assessment or the store differs.
    if (editingChanged) {
        if (values.editing)
            buildEditors();
        else
            buildFieldRows();
    } else if (values.editing) {
        updateEditorFindings();
    } else if (fieldsOf(before) != fieldsOf(values) || !sameShownAssessment(before.assessment, values.assessment) ||
               before.store != values.store) {
        buildFieldRows();
    }
    // Wrapped labels are dear to lay out: the details are made anew only when what they
    // show changed. While editing they show no fields, review or description.
    const bool detailsChanged = editingChanged || !sameShownAssessment(before.assessment, values.assessment) ||
        before.weighing != values.weighing || before.listingCoverage != values.listingCoverage ||
        before.store != values.store ||
        (values.editing
             ? before.variant.rationale != values.variant.rationale || before.variant.removed != values.variant.removed
             : before.variant != values.variant || before.chosen != values.chosen || before.busy != values.busy);
    // The order of the two conditions matters: the update in place is tried only when something
    // shown has changed, and the full build runs only when that update declines. A keystroke that
    // leaves the assessment, the notes and the other listed values equal touches no detail at all.
    if (detailsChanged && !updateEditingDetails(before))
        buildDetails();
    m_content->setEnabled(!values.waits);
}

// Tells whether the details now show the new values. Each false is returned before anything is
// changed, so the caller can build from scratch. Expects `m_values` to hold the new values
// already.
bool VariantCard::updateEditingDetails(const VariantCardValues &before)
{
    // While one types the same lines stay with new numbers: changed in place, the labels
    // keep what they measured and only the changed ones are laid out again.
    if (!before.editing || !m_values.editing || !before.assessment || !m_values.assessment ||
        editingDetailsShape(before) != editingDetailsShape(m_values))
        return false;
    const VariantAssessment &assessment = *m_values.assessment;
    // The object names must match those given in `buildDetails`. The lookup stops at direct
    // children, so a nested widget with the same name cannot be taken by mistake.
    auto *summary =
        m_details->findChild<CardTextColumn *>(QStringLiteral("variantSummary"), Qt::FindDirectChildrenOnly);
    auto *moves = m_details->findChild<CardLineList *>(QStringLiteral("variantMoves"), Qt::FindDirectChildrenOnly);
    // An assessment without moves has no line list, so a missing one only matters when there are
    // moves to show.
    if (!summary || (!assessment.moves.empty() && !moves))
        return false;
    summary->setEntries(summaryEntries(m_values, this));
    // The list's title, which holds the number of moves, can stay as it is: the shape check above
    // has already ruled out a different number.
    if (moves)
        moves->setLines(moveLines(assessment, m_values.store, this));
    return true;
}

void VariantCard::buildHeading()
{
    WrapLayout *row = emptiedRow(m_heading);
    QWidget *holder = m_heading;
    const auto &drafts = strings().drafts();
    // The former label went with the area's old contents, so `m_title` has to be pointed at the
    // new one on each build. Ordinal 2 reads as "2 · " followed by the goal's label.
    m_title =
        cardLabel(QString::number(m_values.ordinal) + QStringLiteral(" · ") +
                      draftGoalLabel(m_values.variant.goal, m_values.isIdea),
                  {.colour = paletteText(this), .pixelSize = 15, .weight = QFont::DemiBold, .wrap = false}, holder);
    m_title->setObjectName(QStringLiteral("variantTitle"));
    row->addWidget(m_title);
    // The badges in this list were dropped when the row was emptied; without clearing it the old
    // pointers would stay in front of the new ones.
    m_badges.clear();
    const auto addBadge = [&](const QString &name, const QString &text, std::optional<QRgb> colour) {
        auto *badge = new TagBadge(text, colour, holder);
        badge->setObjectName(name);
        m_badges.append(badge);
        row->addWidget(badge);
    };
    if (m_values.recommended)
        addBadge(QStringLiteral("recommendedBadge"), drafts.recommended(), paletteScoreHigh(this).rgba());
    if (m_values.chosen)
        addBadge(QStringLiteral("chosenBadge"), drafts.chosen(), paletteText(this).rgba());
    // A variant whose goal is `own` gets no such badge, even when it is marked as edited.
    if (m_values.variant.edited && m_values.variant.goal != EDraftGoal::own)
        addBadge(QStringLiteral("editedBadge"), drafts.edited(), std::nullopt);
    // The badge names the other variant by the number its card shows, not by its id.
    if (m_values.similarOrdinal)
        addBadge(QStringLiteral("similarBadge"), drafts.similar({.variant = *m_values.similarOrdinal}),
                 paletteScoreMid(this).rgba());
}

// Fills the row for one of two states: save and cancel during an edit, otherwise the choice,
// copying, editing and, depending on the goal and `isIdea`, trying and deleting. The pressed
// button may belong to the row being replaced, which `emptyArea` allows for.
void VariantCard::buildActions()
{
    WrapLayout *row = emptiedRow(m_actions);
    QWidget *holder = m_actions;
    // Old buttons may still be waiting for their deletion, but `actionButton` must not hand them
    // out any more.
    m_actionButtons.clear();
    // The handlers keep their own copy of the id, since they run at a later press, when `m_values`
    // may have been replaced.
    const QString id = m_values.variant.id;
    const auto add = [&](const QString &name, const QString &text, std::function<void()> action,
                         PillButtonOptions options = smallButton()) {
        auto *button = new PillButton(text, std::move(action), options, holder);
        button->setObjectName(name);
        m_actionButtons.append(button);
        row->addWidget(button);
        return button;
    };
    const auto &drafts = strings().drafts();
    const auto &common = strings().common();
    if (m_values.editing) {
        add(
            QStringLiteral("save"), common.save(), [this, id] { emit saveRequested(id); }, smallButton(true));
        add(QStringLiteral("cancel"), common.cancel(), [this, id] { emit cancelRequested(id); });
    } else {
        if (m_values.chosen)
            add(QStringLiteral("clearChoice"), drafts.unchoose(), [this] { emit clearChoiceRequested(); });
        else
            add(QStringLiteral("choose"), drafts.choose(), [this, id] { emit chooseRequested(id); });
        if (!m_values.isIdea)
            add(QStringLiteral("tryInListing"), drafts.tryInListing(), [this, id] { emit tryInListingRequested(id); });
        add(QStringLiteral("copy"), drafts.copy(), [this, id] { emit copyRequested(id); });
        PillButton *edit = add(QStringLiteral("edit"), drafts.edit(), [this, id] { emit editRequested(id); });
        // While `otherEditing` is set the button stays in its place but cannot be pressed. That
        // flag is among the values that make `setValues` rebuild the actions, so the button comes
        // back when it clears.
        edit->setEnabled(!m_values.otherEditing);
        if (m_values.variant.goal == EDraftGoal::own)
            add(QStringLiteral("delete"), common.delete_(), [this, id] { emit deleteRequested(id); });
    }
}

// Gives null for an action the present state does not offer, such as "save" outside an edit. A
// pointer from here is good only until the next `buildActions`, so it should be asked for again
// rather than kept.
PillButton *VariantCard::actionButton(const QString &name) const
{
    for (PillButton *button : m_actionButtons)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void VariantCard::buildFieldRows()
{
    // The editors go away with the area's contents. With the list empty, `editorTexts` falls back
    // on the variant's own texts and no other method reaches a deleted editor.
    m_editors.clear();
    QVBoxLayout *column = emptiedColumn(m_fields, 8);
    const EStore store = m_values.store;
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    const DraftVariant &variant = m_values.variant;
    const auto addRow = [&](const QString &label, const QString &value, std::optional<int> limit,
                            const QList<ListingFinding> &findings) {
        column->addWidget(new ListingFieldRow(label, value, limit, findings, store, m_notices, m_fields));
    };
    addRow(nameFieldLabel(store), variant.name, limits.name, fieldFindings(m_values.assessment, EListingField::name));
    addRow(subtitleFieldLabel(store), variant.subtitle, limits.subtitle,
           fieldFindings(m_values.assessment, EListingField::subtitle));
    // On the App Store the keywords row is there even when it is empty. Elsewhere the phrases
    // meant for the description take its place, without a limit or findings, and only if there are
    // any.
    if (store == EStore::appStore)
        addRow(strings().fields().keywords(), variant.keywords, limits.keywords,
               fieldFindings(m_values.assessment, EListingField::keywords));
    else if (!variant.descriptionPhrases.isEmpty())
        addRow(strings().drafts().forDescription(), variant.descriptionPhrases.join(QStringLiteral(", ")), std::nullopt,
               {});
}

void VariantCard::buildEditors()
{
    QVBoxLayout *column = emptiedColumn(m_fields, 10);
    m_editors.clear();
    const EStore store = m_values.store;
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    const DraftVariant &variant = m_values.variant;
    const auto add = [&](const VariantFieldEditorLook &look, const QString &text,
                         const QList<ListingFinding> &findings) {
        auto *editor = new VariantFieldEditor(look, text, findings, store, m_fields);
        // Connected after the editor has received its first text, so filling it in does not count
        // as typing and emits no `edited` from the card.
        connect(editor, &VariantFieldEditor::edited, this, &VariantCard::onEditorChanged);
        m_editors.append(editor);
        column->addWidget(editor);
    };
    // The order of these calls is a contract: 0 is the name, 1 the subtitle, 2 the keywords or the
    // description phrases, 3 the description if there is one. `updateEditorFindings` and
    // `editorTexts` reach the editors by these positions, so a new field means changing all three
    // methods.
    add({.label = nameFieldLabel(store), .limit = limits.name}, variant.name,
        fieldFindings(m_values.assessment, EListingField::name));
    add({.label = subtitleFieldLabel(store), .limit = limits.subtitle}, variant.subtitle,
        fieldFindings(m_values.assessment, EListingField::subtitle));
    // Unlike the field rows, the third editor is made even for an empty list of phrases. That lets
    // one type the first phrase and keeps the description at position 3 for either kind of store.
    if (store == EStore::appStore)
        add({.label = strings().fields().keywords(),
             .limit = limits.keywords,
             .hint = strings().listing().keywordsHint()},
            variant.keywords, fieldFindings(m_values.assessment, EListingField::keywords));
    else
        add({.label = strings().drafts().forDescription(), .hint = strings().drafts().phrasesHint()},
            variant.descriptionPhrases.join(QStringLiteral(", ")), {});
    if (m_hasDescription)
        add({.label = strings().drafts().description().title(), .limit = descriptionLimit, .lines = 10},
            variant.description.value_or(QString()), fieldFindings(m_values.assessment, EListingField::description));
}

void VariantCard::updateEditorFindings()
{
    const std::optional<VariantAssessment> &assessment = m_values.assessment;
    const bool appStore = m_values.store == EStore::appStore;
    // Fewer than three editors means that none are built, as `buildEditors` makes three or four.
    if (m_editors.size() < 3)
        return;
    m_editors[0]->setFindings(fieldFindings(assessment, EListingField::name));
    m_editors[1]->setFindings(fieldFindings(assessment, EListingField::subtitle));
    // Outside the App Store the third editor holds description phrases, which no finding is shown
    // for, so it is left alone.
    if (appStore)
        m_editors[2]->setFindings(fieldFindings(assessment, EListingField::keywords));
    if (m_editors.size() > 3)
        m_editors[3]->setFindings(fieldFindings(assessment, EListingField::description));
}

VariantEditorTexts VariantCard::editorTexts() const
{
    VariantEditorTexts result;
    const DraftVariant &variant = m_values.variant;
    // With no editors on the card the answer is the variant's own texts, in the same form: phrases
    // joined by a comma and a space, as the editor would show them.
    if (m_editors.size() < 3) {
        result = {variant.name, variant.subtitle, variant.keywords,
                  variant.descriptionPhrases.join(QStringLiteral(", ")), variant.description};
        return result;
    }
    result.name = m_editors[0]->text();
    result.subtitle = m_editors[1]->text();
    // The third editor stands for one of two fields. The one without an editor is passed on as the
    // variant has it, so an edit made for one store does not wipe the other's text.
    if (m_values.store == EStore::appStore) {
        result.keywords = m_editors[2]->text();
        result.descriptionPhrases = variant.descriptionPhrases.join(QStringLiteral(", "));
    } else {
        result.keywords = variant.keywords;
        result.descriptionPhrases = m_editors[2]->text();
    }
    // Without a description editor the description stays unset, which differs from an empty text:
    // an editor that was cleared still gives a value.
    if (m_editors.size() > 3)
        result.description = m_editors[3]->text();
    return result;
}

void VariantCard::onEditorChanged()
{
    // All the texts go out with each change, not just the field that was typed in, so the receiver
    // can build the whole variant from one signal.
    emit edited(m_values.variant.id, editorTexts());
}

void VariantCard::buildDetails()
{
    QVBoxLayout *column = emptiedColumn(m_details, 8);
    const std::optional<VariantAssessment> &assessment = m_values.assessment;
    const DraftVariant &variant = m_values.variant;
    const EStore store = m_values.store;
    const auto &drafts = strings().drafts();
    const auto addColumn = [&](const QString &name, const QList<CardTextEntry> &entries) {
        // An empty list adds no widget, so the column gets no stray gap from its spacing.
        if (entries.isEmpty())
            return;
        auto *texts = new CardTextColumn(m_details);
        texts->setObjectName(name);
        texts->setEntries(entries);
        column->addWidget(texts);
    };

    // There are three cases: no assessment yet but one on its way shows placeholders, an
    // assessment shows its figures, and neither shows nothing here. Earlier figures stay visible
    // while new ones are weighed, because the placeholders require the assessment to be missing.
    if (!assessment && m_values.weighing) {
        // The comparison with the listing now and the coverage, still to come.
        column->addWidget(pendingFigures({180, 120}, m_details));
    } else if (assessment) {
        addColumn(QStringLiteral("variantSummary"), summaryEntries(m_values, this));
        if (!assessment->moves.empty()) {
            // The moves under their title, one painted line each.
            auto *moves = new CardLineList(m_details);
            moves->setObjectName(QStringLiteral("variantMoves"));
            // The number is written into the title once, at this point: three moves end it with
            // "(3)". `editingDetailsShape` therefore has to include the number of moves, or an
            // update in place would leave an old figure standing.
            moves->setTitle({drafts.changes().title() + QStringLiteral(" (") +
                                 QString::number(assessment->moves.size()) + QLatin1Char(')'),
                             paletteTextSecondary(this)});
            moves->setLines(moveLines(*assessment, store, this));
            column->addWidget(moves);
        }
    }
    // The rationale and the removed words share one column, apart from the summary, and they are
    // shown with or without an assessment.
    QList<CardTextEntry> notes;
    if (!variant.rationale.isEmpty())
        notes.append(
            {.name = QStringLiteral("rationale"), .text = variant.rationale, .colour = paletteTextSecondary(this)});
    if (!variant.removed.empty()) {
        QStringList words;
        for (const RemovedWord &removed : variant.removed)
            words.append(removedWordLabel(removed));
        notes.append({.name = QStringLiteral("removedWords"),
                      .text = drafts.removed().title() + QLatin1Char(' ') + words.join(QStringLiteral(", ")),
                      .colour = paletteMuted(this)});
    }
    addColumn(QStringLiteral("variantNotes"), notes);
    // During an edit the card stops here, without the review and the description, whose text is
    // then in its own editor. `setValues` relies on this when it compares fewer values for a
    // variant being edited.
    if (m_values.editing)
        return;
    const QString id = variant.id;
    // The handler adds the id to the index and the `apply` flag it receives and passes both on
    // unchanged; the fix itself is not made in the card.
    for (QWidget *piece : reviewSection(
             variant, assessment, store, [this, id](int index, bool apply) { emit fixRequested(id, index, apply); },
             m_details))
        column->addWidget(piece);
    buildDescription(column);
}

void VariantCard::buildDescription(QVBoxLayout *column)
{
    const DraftVariant &variant = m_values.variant;
    const EStore store = m_values.store;
    const auto &described = strings().drafts().description();
    // A variant without a description skips this whole part, yet the row for writing one can still
    // follow below.
    if (variant.description) {
        const QString description = *variant.description;
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(
            cardLabel(described.title(), {.colour = paletteText(this), .weight = QFont::DemiBold}, m_details));
        // Counted in code points: QString's own size would count a character outside the basic
        // plane, such as many emoji, as two.
        const int length = codePointLength(description);
        // A length equal to the limit is still muted; the low score colour starts one code point
        // above it.
        QLabel *count =
            cardLabel(QString::number(length) + QLatin1Char('/') + QString::number(descriptionLimit),
                      {.colour = length > descriptionLimit ? paletteScoreLow(this) : paletteMuted(this), .wrap = false},
                      m_details);
        count->setObjectName(QStringLiteral("descriptionCount"));
        header->addWidget(count);
        header->addStretch(1);
        // The handler holds its own copies of the text and of the notice pointer, so it does not
        // read the card's values when pressed.
        auto *copy = new PillButton(
            strings().common().copy(), [description, notices = m_notices] { copyWithNotice(description, notices); },
            smallButton(), m_details);
        copy->setObjectName(QStringLiteral("copyDescription"));
        copy->setToolTip(strings().common().copy());
        header->addWidget(copy);
        column->addLayout(header);
        // However long, the description takes eight lines until one asks for all of it.
        auto *text = new FoldedText(description, descriptionLines, m_details);
        text->label()->setObjectName(QStringLiteral("descriptionText"));
        column->addWidget(text);
        // These are the findings that `summaryEntries` leaves out because they belong to a field;
        // outside an edit the description has no field row to carry them.
        for (const ListingFinding &finding : fieldFindings(m_values.assessment, EListingField::description))
            column->addWidget(new ListingFindingLine(finding, store, m_details));
        if (m_values.assessment && !m_values.assessment->descriptionCounts.empty()) {
            auto *chips = new QWidget(m_details);
            chips->setObjectName(QStringLiteral("descriptionCounts"));
            auto *row = new WrapLayout(6, 6, chips);
            row->setContentsMargins(0, 0, 0, 0);
            // Each phrase gets a chip coloured by its count: three uses take the high score
            // colour, seven the middle one.
            for (const PhraseCount &counted : m_values.assessment->descriptionCounts)
                row->addWidget(new TagBadge(phraseCountLabel(counted.phrase, counted.count),
                                            phraseCountColour(counted.count, this).rgba(), chips));
            column->addWidget(chips);
        }
    }
    // The button for writing and its note belong to the chosen variant only. Choosing or clearing
    // the choice changes `chosen`, on which `setValues` rebuilds the details, so the row comes and
    // goes with it.
    if (!m_values.chosen)
        return;
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // Taken once for both the button's label and the flag sent with the signal, so the two cannot
    // disagree. A description that arrives later changes the variant, and the details are then
    // built again.
    const bool rewrite = variant.description.has_value();
    const QString id = variant.id;
    auto *write = new PillButton(
        QStringLiteral("\u2728 ") + (rewrite ? described.rewrite() : described.write()),
        [this, id, rewrite] { emit writeDescriptionRequested(id, rewrite); }, smallButton(), m_details);
    write->setObjectName(QStringLiteral("writeDescription"));
    // Outside an edit a change of `busy` rebuilds the details, which is how the button becomes
    // usable again.
    write->setEnabled(!m_values.busy);
    row->addWidget(write, 0, Qt::AlignTop);
    const QString note = store == EStore::appStore ? described.appStoreNote()
                                                   : described.androidNote({.store = storeDisplayName(store)});
    QLabel *noteLabel = cardLabel(note, {.colour = paletteMuted(this)}, m_details);
    noteLabel->setObjectName(QStringLiteral("descriptionNote"));
    // The stretch gives the note the width the button leaves over; the button is aligned to the
    // top, so it stays level with the first line when the note wraps.
    row->addWidget(noteLabel, 1);
    column->addLayout(row);
}

} // namespace quorvel
