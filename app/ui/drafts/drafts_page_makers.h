#pragma once
// The pieces the drafts page places: what each is given, and the makers that make one or
// bring an earlier one up to date in place (keyed by the page, so that an editor inside a
// card is never replaced while one types).
#include "app/core/records/domain_records.h"
#include "app/keywords/directions/directions_report.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/core/palette.h"
#include "app/ui/drafts/variant_card.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class DraftsPageController;

// The card of the listing now, beside the variants.
struct ListingCardInput
{
    StoreListing listing;
    ListingDraft draft;
    std::optional<ListingCoverage> coverage;
    QList<ListingFinding> findings;
    bool weighing = false; // without a coverage: one is still to come
    EStore store = EStore::appStore;
    bool operator==(const ListingCardInput &) const = default;
};

// A variant that repeats the listing now (sameAs none) or variant number sameAs.
struct SameVariantInput
{
    QString goalLabel;
    std::optional<int> sameAs;
    bool operator==(const SameVariantInput &) const = default;
};

struct DroppedVariantInput
{
    DraftVariant variant;
    QList<ListingFinding> findings;
    EStore store = EStore::appStore;
    bool isIdea = false;
    bool operator==(const DroppedVariantInput &) const = default;
};

struct DirectionPickerInput
{
    std::optional<DirectionsReport> report;
    std::optional<int> selected;
};

// One entry of the phrase plan table's variant columns.
struct PlanVariantEntry
{
    EDraftGoal goal = EDraftGoal::reach;
    QString id;
    int position = 0;
};
struct PlanTableInput
{
    ListingDraft draft;
    std::optional<DraftEvaluation> evaluation;
    bool isIdea = false;
    std::vector<PlanVariantEntry> variants;
    bool weighing = false; // without an evaluation: one is still to come
};

// Makes the piece under the parent when `existing` is null, else brings `existing` (made
// by the same maker) up to the input and gives it back. A piece is made under its parent
// so that it takes the colours of the theme it will be shown in.
// How a card grid of a width shares it out: the columns, each card's width, the gap.
struct CardGridCells
{
    int columns = 1;
    int cellWidth = 0;
    int gap = 0;
    // Each column's width as the grid places its cards; none gives every one cellWidth.
    QList<int> columnWidths;
};

template <typename Input>
using PartMaker = std::function<QWidget *(QWidget *existing, const Input &input, QWidget *parent)>;

struct DraftsPageParts
{
    std::function<QWidget *(QWidget *parent)> noSmartAiState;
    // The state before the first draft: the listing now and the goals to come.
    std::function<QWidget *(QWidget *existing, const DraftsPageController &, QWidget *parent)> draftsAhead;
    // Calls the page's choice with the index picked, none for "no direction".
    std::function<QWidget *(std::function<void(std::optional<int>)> onSelect, QWidget *parent)> directionPicker;
    std::function<void(QWidget *picker, const DirectionPickerInput &)> updateDirectionPicker;
    PartMaker<ListingCardInput> listingNowCard;
    PartMaker<VariantCardValues> variantCard;
    PartMaker<SameVariantInput> sameVariantLine;
    PartMaker<DroppedVariantInput> droppedVariantCard;
    PartMaker<PlanTableInput> planTable;
    // A collapsible block under its key, its title in the colour; it holds the content.
    std::function<QWidget *(const QString &key, QWidget *content, QWidget *parent)> titledBlock;
    std::function<void(QWidget *block, const QString &title, PaletteRole colour)> updateTitledBlock;
    // The grid of the cards, as wide as the page lets it; given the cards in order.
    std::function<QWidget *(QWidget *parent)> cardGrid;
    std::function<void(QWidget *grid, const QList<QWidget *> &cards)> setGridCards;
    // How a grid of the width lays out that many cards; empty: one column.
    std::function<CardGridCells(int width, int cardCount)> gridCells;
};

} // namespace quorvel
