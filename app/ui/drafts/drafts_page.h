#pragma once
// The drafts tab of an open app or idea: rebuilt by a keyed builder from the page's
// values, so the head, the cards (by variant id) and the blocks are brought up to date in
// place and an editor inside a card keeps its text, caret and focus while one types.
// Only the cards the first screen shows are made with the build; the others, and the
// pieces below the cards (repeat lines, the add-own pill, the plan table), hold their
// place at an estimated height and are made on later loop turns, a few at a time and
// only once the first frame is painted, or at once when they scroll into view.
#include "app/ui/drafts/drafts_page_head.h"
#include "app/ui/drafts/drafts_page_makers.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QTimer;

namespace quorvel {

class BuildScope;
class DraftsPageController;
class ServiceContainer;
class SharedValueListBuilder;
class WorkspaceController;

// What the page's own buttons start; an empty one leaves its button without effect.
struct DraftsPageActions
{
    DraftsPageHeadActions head;
    std::function<void()> addOwnVariant;
};

class DraftsPage : public QWidget
{
    Q_OBJECT
public:
    DraftsPage(std::shared_ptr<DraftsPageController> controller, DraftsPageParts parts, DraftsPageActions actions,
               QWidget *parent = nullptr);
    ~DraftsPage() override;

    DraftsPageController &controller() const { return *m_controller; }
    SharedValueListBuilder *builder() const { return m_builder; }
    // The piece built under the key ("head", "noAi", "card:<id>", ...), or null (also
    // for a card still to be made).
    QWidget *piece(const QString &key) const;
    // Whether every card and piece of the draft is made; settled() tells when it becomes so.
    bool isSettled() const { return m_pendingCards.isEmpty() && m_pendingPieces.isEmpty(); }

signals:
    void settled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Makes (or brings up to date) a piece below the cards: `make` is given the piece made
    // before, or null. Past the first screen it waits in its place, `estimatedHeight` high.
    using MakePiece = std::function<QWidget *(QWidget *existing)>;
    void laterPiece(BuildScope &scope, const QString &key, int estimatedHeight, MakePiece make);
    void makePendingPiece(const QString &key);
    // Later turns start once the first frame is painted, so it is not kept waiting.
    void startSlices();
    void build(BuildScope &scope);
    void buildDraft(BuildScope &scope, const TrackedApp &app, const ListingDraft &draft);
    DraftsPageHeadState headState(const TrackedApp &app) const;
    // The card of the key from an earlier build brought up to date, or a new one.
    QWidget *keptCard(const QString &key, const std::function<QWidget *(QWidget *)> &update);
    void placeCards(QWidget *grid, const QList<QWidget *> &cards);
    // Whether the widget shows in the viewport or the margin below and above it.
    bool isInView(const QWidget *widget) const;
    // The variant's card as it stands, or its stand-in while it is still to be made.
    QWidget *variantCardOrPlace(const QString &key, const VariantCardValues &values);
    // The first screen's cards are made with the build: it counts the rows they fill.
    void startFirstScreen(int cardCount);
    // Shows the scroll bar the draft's cards and plan table are estimated to need.
    void showBarForDraft(const ListingDraft &draft);
    // The width of the page's card grids, and how that many cards share one of the width.
    int gridWidth() const;
    CardGridCells gridCellsAt(int width, int cardCount) const;
    void countOnFirstScreen(const QString &key, QWidget *card);
    int estimatedCardHeight() const;
    // Makes the pending card in place of its stand-in (the key by value: it leaves the list).
    void makePendingCard(QString key);
    // Makes the pending cards the viewport (and a margin) shows; true when it made any.
    bool makeShownCards();
    void makeCardSlice();
    // Runs the shows Qt queued for the widget's pieces now.
    static void showPiecesNow(QWidget *widget);
    void dropPendingCards();
    // Lets the controller's evaluations go, once; the hold is the page's until then.
    void releaseEvaluations();
    // After a build that shows the read: a frame that will show it keeps the hold until
    // it is painted; where none will come the hold ends now.
    void awaitFrameOfRead();

    std::shared_ptr<DraftsPageController> m_controller;
    DraftsPageParts m_parts;
    DraftsPageActions m_actions;
    QScrollArea *m_scroll = nullptr;
    SharedValueListBuilder *m_builder = nullptr;
    // Cards live across builds by key; the grids only place them.
    QHash<QString, QPointer<QWidget>> m_cards;
    QSet<QString> m_claimedCards;
    // What each grid was last given.
    struct PlacedCards
    {
        QPointer<QWidget> grid;
        QList<QPointer<QWidget>> cards;
    };
    QHash<QWidget *, PlacedCards> m_placedCards;
    // Cards still to be made (or made cards still to take new values), in page order, with
    // their latest values and stand-ins.
    QStringList m_pendingOrder;
    QHash<QString, VariantCardValues> m_pendingCards;
    QHash<QString, QPointer<QWidget>> m_cardPlaces;
    QHash<QString, int> m_cardHeights;
    // The values each made card was last given.
    QHash<QString, VariantCardValues> m_cardValues;
    struct FirstScreen
    {
        CardGridCells cells;
        int heightLeft = 0; // below the rows counted so far
        int inRow = 0;
        int rowHeight = 0;
    };
    FirstScreen m_firstScreen;
    QTimer *m_sliceTimer = nullptr;
    bool m_painted = false;
    bool m_madeCards = false; // by the build running
    // The controller's evaluations wait until the first frame that shows what its read
    // found (a build after the read, then its paint), and no longer than the page can
    // show it: hidden or gone, the page lets them go.
    bool m_holdsEvaluations = false;
    bool m_builtRead = false;
    // The places of the pieces below the cards, by key, and the ones still to be made or
    // brought up to date, in page order.
    QHash<QString, QPointer<QWidget>> m_pieceSlots;
    QSet<QString> m_claimedPieces;
    QStringList m_pendingPieceOrder;
    QHash<QString, MakePiece> m_pendingPieces;
};

} // namespace quorvel
