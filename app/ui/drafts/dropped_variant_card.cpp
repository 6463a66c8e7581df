/*
 * Builds the whole card once, in the constructor: a goal label, two field rows and a line for each
 * violation, stacked in one column inside a panel. The variant and its issues are read there and
 * not kept, and the class has no setter, so other values need a new card. The accessors return the
 * widgets made here.
 */
#include "app/ui/drafts/dropped_variant_card.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/variant_card_labels.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/listing/listing_field_row.h"

#include <QLabel>
#include <tuple>
#include <QVBoxLayout>

namespace quorvel {

DroppedVariantCard::DroppedVariantCard(const DraftVariant &variant, const QList<ListingFinding> &issues, EStore store,
                                       bool isIdea, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    outer->addWidget(new SurfacePanel(content, {.padding = QMargins(16, 14, 16, 14), .lightThemeBorder = true}, this));

    m_goal =
        cardLabel(draftGoalLabel(variant.goal, isIdea), {.colour = paletteText(this), .weight = QFont::Bold}, content);
    column->addWidget(m_goal);
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    // Both stores get the same two rows, labelled and limited by the store. The rows receive an
    // empty list of findings and no notice service, because the violations are listed together
    // under them.
    for (const auto &[label, value, limit] :
         {std::tuple{nameFieldLabel(store), variant.name, limits.name},
          std::tuple{subtitleFieldLabel(store), variant.subtitle, limits.subtitle}}) {
        auto *row = new ListingFieldRow(label, value, limit, {}, store, nullptr, content);
        m_rows.append(row);
        column->addWidget(row);
    }
    // The lines keep the order of the issues; with none of violation severity the list stays empty
    // and the card ends at the subtitle.
    for (const ListingFinding &issue : issues) {
        if (issue.severity != EListingSeverity::violation)
            continue;
        auto *line = new ListingFindingLine(issue, store, content);
        m_violations.append(line);
        column->addWidget(line);
    }
}

} // namespace quorvel
