#pragma once
// One variant of the open draft: its number and goal with badges, the actions on it, its
// fields with their counts and findings (or editors while it is edited), what the
// evaluation found, its rationale and removed words, its review and full description.
// The card performs no action: each control emits a signal the page connects. New
// values update the card in place; an editor, once made, stays until editing ends.
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class NoticeService;
class PillButton;
class TagBadge;
class ThemeScope;
class VariantFieldEditor;

// What the page knows of one variant. While it is edited, variant is the page's edited
// copy and assessment that copy's.
struct VariantCardValues
{
    DraftVariant variant = {};
    int ordinal = 1; // position in the draft, from 1
    std::optional<VariantAssessment> assessment = std::nullopt;
    // Without an assessment: one is still to come, and what it feeds shows as pending.
    bool weighing = false;
    std::optional<ListingCoverage> listingCoverage = std::nullopt;
    bool recommended = false;
    bool chosen = false;
    bool editing = false;
    bool otherEditing = false; // another variant is being edited
    std::optional<int> similarOrdinal = std::nullopt;
    bool busy = false; // a draft task of the page is queued or running
    bool waits = false; // the page reads its draft again: every action waits for it
    EStore store = EStore::appStore;
    bool isIdea = false;
    bool operator==(const VariantCardValues &) const = default;
};

// The editors' texts as they stand; description only when the editor shows one.
struct VariantEditorTexts
{
    QString name;
    QString subtitle;
    QString keywords;
    QString descriptionPhrases; // one text, phrases separated by commas
    std::optional<QString> description;
    bool operator==(const VariantEditorTexts &) const = default;
};

class VariantCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int descriptionLimit = 4000;

    // notices: where copying the description and the field rows report; may be null.
    VariantCard(const VariantCardValues &values, NoticeService *notices, QWidget *parent = nullptr);
    ~VariantCard() override;

    QString variantId() const { return m_values.variant.id; }
    const VariantCardValues &values() const { return m_values; }
    // Shows the new values; the editors keep their text, caret, selection, undo and focus.
    void setValues(const VariantCardValues &values);
    VariantEditorTexts editorTexts() const;

    QLabel *title() const { return m_title; }
    QList<TagBadge *> badges() const { return m_badges; }
    // The action buttons as they stand now, in their order.
    QList<PillButton *> actionButtons() const { return m_actionButtons; }
    PillButton *actionButton(const QString &name) const;
    // Name, subtitle, keywords or phrases, description, as shown; empty when not editing.
    QList<VariantFieldEditor *> editors() const { return m_editors; }
    VariantFieldEditor *nameEditor() const { return m_editors.value(0); }
    // The widgets below the fields, by object name.
    QWidget *detailsArea() const { return m_details; }
    QWidget *fieldsArea() const { return m_fields; }

signals:
    void chooseRequested(const QString &variantId);
    void clearChoiceRequested();
    void tryInListingRequested(const QString &variantId);
    void copyRequested(const QString &variantId);
    void editRequested(const QString &variantId);
    void saveRequested(const QString &variantId);
    void cancelRequested(const QString &variantId);
    void deleteRequested(const QString &variantId);
    // True applies fix fixIndex of the variant, false undoes it.
    void fixRequested(const QString &variantId, int fixIndex, bool apply);
    // The chosen variant's description to be written (rewrite when it has one).
    void writeDescriptionRequested(const QString &variantId, bool rewrite);
    // An editor's text changed; the page runs its live edit with these texts.
    void edited(const QString &variantId, const VariantEditorTexts &texts);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Everything but the editors drawn again in the colours of the theme now in force.
    void followTheme();
    void buildHeading();
    void buildActions();
    void buildFieldRows();
    void buildEditors();
    void updateEditorFindings();
    void buildDetails();
    // The details of an edit changed in place when they keep their lines; false when
    // they must be made anew.
    bool updateEditingDetails(const VariantCardValues &before);
    void buildDescription(QVBoxLayout *column);
    void onEditorChanged();

    VariantCardValues m_values;
    NoticeService *m_notices;
    bool m_hasDescription = false;
    bool m_built = false;
    QWidget *m_content;
    QWidget *m_heading;
    QWidget *m_actions;
    QWidget *m_fields;
    QWidget *m_details;
    QLabel *m_title = nullptr;
    QList<TagBadge *> m_badges;
    QList<PillButton *> m_actionButtons;
    QList<VariantFieldEditor *> m_editors;
    const ThemeScope *m_scope = nullptr;
    QMetaObject::Connection m_scopeWatch;
};

} // namespace quorvel
