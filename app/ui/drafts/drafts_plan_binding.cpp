/*
 * Fills in the makers for the pieces around the cards, so the page can work with plain QWidget
 * pointers and need not know the concrete classes. A maker that takes an existing widget updates
 * and returns it, or makes one when given null. The casts are unchecked, so a widget must only be
 * handed back to the member that made it or to its matching update function.
 */
#include "app/ui/drafts/drafts_plan_binding.h"

#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/direction_picker.h"
#include "app/ui/drafts/drafts_ahead.h"
#include "app/ui/drafts/no_smart_ai_state.h"
#include "app/ui/drafts/phrase_plan_table.h"
#include "app/ui/drafts/responsive_card_grid.h"
#include "app/ui/drafts/titled_block.h"

namespace quorvel {

void addPlanParts(DraftsPageParts &parts)
{
    parts.noSmartAiState = [](QWidget *parent) { return new NoSmartAiState(parent); };
    parts.draftsAhead = [](QWidget *existing, const DraftsPageController &controller, QWidget *parent) -> QWidget * {
        if (!existing)
            return new DraftsAhead(controller, parent);
        static_cast<DraftsAhead *>(existing)->setInput(draftsAheadInputOf(controller));
        return existing;
    };
    // Starts without directions or a selection; updateDirectionPicker supplies both afterwards.
    parts.directionPicker = [](std::function<void(std::optional<int>)> onSelect, QWidget *parent) {
        return new DirectionPicker(std::nullopt, std::nullopt, std::move(onSelect), parent);
    };
    parts.updateDirectionPicker = [](QWidget *picker, const DirectionPickerInput &input) {
        static_cast<DirectionPicker *>(picker)->setDirections(input.report, input.selected);
    };
    parts.planTable = [](QWidget *existing, const PlanTableInput &input, QWidget *parent) -> QWidget * {
        // Built anew on each call, in the order of the input, which the table takes as its
        // columns.
        std::vector<VariantColumn> columns;
        for (const PlanVariantEntry &entry : input.variants)
            columns.push_back({entry.goal, entry.id, entry.position});
        auto *table = static_cast<PlanPhraseTable *>(existing);
        if (!table)
            table = new PlanPhraseTable(input.draft, input.evaluation, columns, input.isIdea, parent);
        // The constructor takes no weighing flag, so a new table needs this second step only while
        // an evaluation is still to come. A new table that is not weighing already has its values,
        // whereas an existing one is always brought up to date.
        if (existing || input.weighing)
            table->setValues(input.draft, input.evaluation, columns, input.isIdea, input.weighing);
        return table;
    };
    parts.titledBlock = [](const QString &key, QWidget *content, QWidget *parent) {
        // The title is empty at first and comes with updateTitledBlock. The object name is built
        // from the key, so it stays the same when the title changes.
        auto *block = new TitledBlock(QString(), {content}, std::nullopt, parent);
        block->setObjectName(QStringLiteral("draftsBlock:") + key);
        return block;
    };
    parts.updateTitledBlock = [](QWidget *block, const QString &title, PaletteRole colour) {
        auto *titled = static_cast<TitledBlock *>(block);
        titled->setTitle(title);
        // The secondary text role is passed as no colour at all, leaving the block to its own
        // default. Other roles are looked up in the palette of the block itself, so the block
        // should already stand under its parent.
        titled->setColour(colour == PaletteRole::textSecondary ? std::nullopt
                                                               : std::optional(paletteOf(block).colour(colour)));
    };
    parts.cardGrid = [](QWidget *parent) {
        // The page owns its cards: one that turns into a repeat line may come back.
        auto *grid = new ResponsiveCardGrid(parent);
        grid->setKeepsDroppedCards(true);
        return grid;
    };
    parts.setGridCards = [](QWidget *grid, const QList<QWidget *> &cards) {
        static_cast<ResponsiveCardGrid *>(grid)->setCards(cards);
    };
    parts.gridCells = [](int width, int cardCount) {
        const int columns = cardGridColumns(width, cardCount);
        const int gap = ResponsiveCardGrid::gap;
        // The gaps lie between the columns, so there is one fewer than there are columns. If the
        // gap were 20, a width of 621 in 2 columns would give (621 - 20) / 2 = 300, with the odd
        // pixel dropped.
        CardGridCells cells{columns, (width - gap * (columns - 1)) / columns, gap, {}};
        // Asks the grid's own function for each width, so that the pixels lost in the division
        // above are accounted for as the grid places them.
        for (int column = 0; column < columns; ++column)
            cells.columnWidths.append(cardGridColumnAt(width, columns, column).width);
        return cells;
    };
}

} // namespace quorvel
