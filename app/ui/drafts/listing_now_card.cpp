/*
 * Builds the card for the current listing in one pass: field rows, the findings that belong to no
 * row, the coverage or its placeholder, then the draft's critique. What is missing is skipped, and
 * its accessor then returns null or an empty list. The comparison of the draft's base with the
 * listing decides whether the critique gets a note that the listing has moved on.
 */
#include "app/ui/drafts/listing_now_card.h"

#include "app/keywords/listings/listing_field_issues.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/pending_figures.h"
#include "app/ui/drafts/variant_card_labels.h"
#include "app/ui/drafts/variant_card_texts.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/listing/listing_field_row.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

bool draftBaseMatchesListing(const ListingDraft &draft, const StoreListing &listing)
{
    if (draft.baseName != listing.name || draft.baseSubtitle != listing.subtitle)
        return false;
    // The store comes from the draft's own market code. Outside the App Store the first operand is
    // already true, so a difference in the keywords alone does not count as a change.
    return storeOfMarketCode(draft.marketCode) != EStore::appStore || draft.baseKeywords == listing.keywords;
}

ListingNowCard::ListingNowCard(const std::optional<StoreListing> &listing, const ListingDraft &draft,
                               const std::optional<ListingCoverage> &coverage, const QList<ListingFinding> &issues,
                               bool weighing, EStore store, NoticeService *notices, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a listing the card still exists but takes no area, and callers must expect null from
    // coverageText(), critique() and movedNote(). The code below relies on this return when it
    // dereferences the listing.
    if (!listing) {
        setFixedSize(0, 0);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *panel = new SurfacePanel(content, {.padding = QMargins(16, 14, 16, 14), .lightThemeBorder = true}, this);
    outer->addWidget(panel);

    const auto &texts = texts::currentTranslations();
    column->addWidget(cardLabel(texts.drafts().now(), {.colour = paletteText(this), .weight = QFont::Bold}, content));
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    // Each row gets only the findings of its own field; the rest are added after the rows, so no
    // finding has to be shown twice.
    const auto addRow = [&](const QString &label, const QString &value, int limit, EListingField field) {
        auto *row = new ListingFieldRow(label, value, limit, issuesOfField(issues, field), store, notices, content);
        m_rows.append(row);
        column->addWidget(row);
    };
    addRow(nameFieldLabel(store), listing->name, limits.name, EListingField::name);
    addRow(subtitleFieldLabel(store), listing->subtitle, limits.subtitle, EListingField::subtitle);
    if (store == EStore::appStore)
        addRow(texts.fields().keywords(), listing->keywords, limits.keywords, EListingField::keywords);
    for (const ListingFinding &issue : issuesOutsideFieldRows(issues)) {
        auto *line = new ListingFindingLine(issue, store, content);
        m_otherFindings.append(line);
        column->addWidget(line);
    }
    // Known coverage wins over the weighing flag. While it is pending a bar 200 wide holds the
    // place and coverageText() stays null; with neither, no line is added.
    if (coverage) {
        m_coverage = cardLabel(coverageLine(*coverage, std::nullopt),
                               {.colour = paletteText(this), .weight = QFont::Bold}, content);
        column->addWidget(m_coverage);
    } else if (weighing) {
        column->addWidget(pendingFigures({200}, content));
    }
    if (!draft.critique.isEmpty()) {
        column->addWidget(cardLabel(texts.drafts().critique(),
                                    {.colour = paletteTextSecondary(this), .weight = QFont::Bold}, content));
        m_critique = cardLabel(draft.critique, {.colour = paletteText(this), .selectable = true}, content);
        column->addWidget(m_critique);
        // The note depends on the critique: a draft without one shows no note, even when its base
        // differs from the listing.
        if (!draftBaseMatchesListing(draft, *listing)) {
            m_moved = cardLabel(texts.drafts().currentMoved(), {.colour = paletteMuted(this)}, content);
            column->addWidget(m_moved);
        }
    }
}

} // namespace quorvel
