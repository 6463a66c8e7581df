/*
 * Fills the page's makers for cards and repeat lines. A maker receives the widget it made before,
 * or null, and returns the one to show; giving back the same widget is what lets the page keep it.
 * Variant cards take new values in place, while the other pieces sit in a lasting holder that
 * swaps its content. What the user does on a variant card goes from its signals to the page's
 * actions or to the callbacks of the wiring.
 */
#include "app/ui/drafts/drafts_card_binding.h"

#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/ui/drafts/dropped_variant_card.h"
#include "app/ui/drafts/listing_now_card.h"
#include "app/ui/drafts/same_variant_line.h"
#include "app/ui/drafts/variant_card.h"

#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace {

// A piece that has no way to take new values: made anew inside its holder when the
// values change, kept while they stay.
template <typename Input>
class RemadePiece : public QWidget
{
public:
    using Make = std::function<QWidget *(const Input &, QWidget *parent)>;

    // The column has to exist before setInput runs, as that adds the piece to layout().
    RemadePiece(Make make, const Input &input, QWidget *parent) : QWidget(parent), m_make(std::move(make))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        setInput(input);
    }
    void setInput(const Input &input)
    {
        // The check of m_piece matters on the first call: an input equal to a default one would
        // otherwise leave the holder empty.
        if (m_piece && input == m_input)
            return;
        m_input = input;
        // Deleting the old piece also takes it out of the column, so the holder has one piece at a
        // time.
        delete m_piece;
        m_piece = m_make(input, this);
        layout()->addWidget(m_piece);
    }

private:
    Make m_make;
    Input m_input;
    QWidget *m_piece = nullptr;
};

// The cast is unchecked: existing must be null or a holder that a maker of the same Input
// returned. Each new holder gets its own copy of make.
template <typename Input>
PartMaker<Input> remade(typename RemadePiece<Input>::Make make)
{
    return [make = std::move(make)](QWidget *existing, const Input &input, QWidget *parent) -> QWidget * {
        if (auto *piece = static_cast<RemadePiece<Input> *>(existing)) {
            piece->setInput(input);
            return piece;
        }
        return new RemadePiece<Input>(make, input, parent);
    };
}

// Null without a draft or when the id is not in it. The result points at a variant and is no copy,
// so use it at once and do not keep it.
const DraftVariant *storedVariant(const DraftsPageController &page, const QString &id)
{
    const std::optional<ListingDraft> &draft = page.draft.value();
    return draft ? draftVariantById(*draft, id) : nullptr;
}

// Call this once per card, when it is made: a second call would run every action twice per click.
// The card is also the context of the connections, so they end with it. The page pointer turns
// null once the controller is gone, hence the checks before it is dereferenced.
void bindCard(VariantCard *card, QPointer<DraftsPageController> page, const CardPartsWiring &wiring)
{
    QObject::connect(card, &VariantCard::chooseRequested, card,
                     [page](const QString &id) { chooseVariantForExport(page, id); });
    QObject::connect(card, &VariantCard::clearChoiceRequested, card,
                     [page] { chooseVariantForExport(page, std::nullopt); });
    // The variant is looked up at the click, so an id no longer in the draft starts no edit.
    QObject::connect(card, &VariantCard::editRequested, card, [page](const QString &id) {
        if (const DraftVariant *variant = page ? storedVariant(*page, id) : nullptr)
            startVariantEdit(*page, *variant);
    });
    QObject::connect(card, &VariantCard::edited, card, [page](const QString &, const VariantEditorTexts &texts) {
        if (page)
            liveEditVariant(*page, texts);
    });
    QObject::connect(card, &VariantCard::saveRequested, card, [page] { saveEditFromPage(page); });
    QObject::connect(card, &VariantCard::cancelRequested, card, [page] {
        if (page)
            cancelVariantEdit(*page);
    });
    QObject::connect(card, &VariantCard::deleteRequested, card,
                     [page](const QString &id) { removeVariantFromPage(page, id); });
    QObject::connect(card, &VariantCard::fixRequested, card, [page](const QString &id, int fixIndex, bool apply) {
        applyFixFromPage(page, id, fixIndex, apply);
    });
    // Copying and trying take the texts the card shows: an open edit's, as typed.
    QObject::connect(card, &VariantCard::copyRequested, card, [card, copy = wiring.copyText](const QString &) {
        if (copy)
            copy(card->values().variant, card->values().store);
    });
    QObject::connect(card, &VariantCard::tryInListingRequested, card,
                     [card, page, show = wiring.showInListing](const QString &) {
                         if (page)
                             tryVariantInListing(*page, card->values().variant, show);
                     });
    QObject::connect(card, &VariantCard::writeDescriptionRequested, card,
                     [write = wiring.writeDescription](const QString &id, bool rewrite) {
                         if (write)
                             write(id, rewrite);
                     });
}

} // namespace

void addCardParts(DraftsPageParts &parts, QPointer<DraftsPageController> page, CardPartsWiring wiring)
{
    // The makers hold this as a bare pointer and do not own it, so it must live as long as they
    // can be called.
    NoticeService *notices = wiring.notices;
    parts.variantCard = [page, wiring](QWidget *existing, const VariantCardValues &values,
                                       QWidget *parent) -> QWidget * {
        if (auto *card = static_cast<VariantCard *>(existing)) {
            card->setValues(values);
            return card;
        }
        auto *card = new VariantCard(values, wiring.notices, parent);
        bindCard(card, page, wiring);
        return card;
    };
    // Coverage and findings are part of the input, so an evaluation that arrives replaces the
    // whole card inside its holder.
    parts.listingNowCard =
        remade<ListingCardInput>([notices](const ListingCardInput &in, QWidget *parent) -> QWidget * {
            return new ListingNowCard(in.listing, in.draft, in.coverage, in.findings, in.weighing, in.store, notices,
                                      parent);
        });
    parts.droppedVariantCard =
        remade<DroppedVariantInput>([](const DroppedVariantInput &in, QWidget *parent) -> QWidget * {
            return new DroppedVariantCard(in.variant, in.findings, in.store, in.isIdea, parent);
        });
    // The page leaves sameAs empty for a variant that repeats the listing itself rather than
    // another variant.
    parts.sameVariantLine = remade<SameVariantInput>([](const SameVariantInput &in, QWidget *parent) -> QWidget * {
        return new SameVariantLine(in.goalLabel, in.sameAs, parent);
    });
}

} // namespace quorvel
