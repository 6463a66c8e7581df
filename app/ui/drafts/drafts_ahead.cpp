/*
 * Turns the state of the drafts page into a plain value, and that value into a grid of cards with
 * a line of text below. The widget keeps a copy of the value and builds from that copy alone, so
 * later changes of the page show only after setInput brings a new one. A change of palette builds
 * the same copy again.
 */
#include "app/ui/drafts/drafts_ahead.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/goal_preview_card.h"
#include "app/ui/drafts/responsive_card_grid.h"
#include "app/ui/listing/listing_now_preview.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

// For an idea, listing and heldCount stay empty even when the controller holds a saved listing.
DraftsAheadInput draftsAheadInputOf(const DraftsPageController &page)
{
    const WorkspaceController &workspace = page.workspace();
    const std::optional<TrackedApp> app = workspace.openApp.value();
    DraftsAheadInput input;
    input.isIdea = app && app->kind == EAppKind::idea;
    input.store = storeOfMarketCode(workspace.marketCode.value());
    if (!input.isIdea) {
        input.listing = page.savedListing.value();
        input.heldCount = listingHeldCount(workspace, input.listing);
    }
    return input;
}

DraftsAhead::DraftsAhead(const DraftsAheadInput &input, QWidget *parent)
    : QWidget(parent)
    , m_input(input)
    , m_grid(new ResponsiveCardGrid(this))
    , m_footer(plainTextLabel(this, QString(), 13, 400, paletteTextSecondary, true))
{
    // The rebuild comes last because it fills both the grid and the footer. The stretch takes the
    // spare height, which keeps the two at the top.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(m_grid);
    m_footer->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_footer);
    column->addStretch(1);
    rebuild();
}

// Reads the page once and keeps no reference to it.
DraftsAhead::DraftsAhead(const DraftsPageController &page, QWidget *parent)
    : DraftsAhead(draftsAheadInputOf(page), parent)
{}

void DraftsAhead::setInput(const DraftsAheadInput &input)
{
    if (input == m_input)
        return;
    m_input = input;
    rebuild();
}

void DraftsAhead::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cards hold no editors: a new theme builds them anew in its colours.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

// A store app with a saved listing gets four cards, the listing first; an idea, or an app without
// a listing, gets three.
void DraftsAhead::rebuild()
{
    const auto &drafts = texts::currentTranslations().drafts();
    QList<QWidget *> cards;
    if (m_input.listing && !m_input.isIdea)
        cards.append(new ListingNowPreview(*m_input.listing, m_input.store, m_input.heldCount, m_grid));
    for (const EDraftGoal goal : {EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand})
        cards.append(
            new GoalPreviewCard(draftGoalLabel(goal, m_input.isIdea), goalDescription(goal, m_input.isIdea), m_grid));
    m_grid->setCards(cards);
    m_footer->setText(m_input.isIdea ? drafts.aheadIdea() : drafts.ahead());
    followTextColour(m_footer, paletteTextSecondary);
}

} // namespace quorvel
