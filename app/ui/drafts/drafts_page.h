#pragma once
// The drafts tab of an open app or idea: rebuilt by a keyed builder from the page's
// values, so the head, the cards (by variant id) and the blocks are brought up to date in
// place and an editor inside a card keeps its text, caret and focus while one types.
#include "app/ui/drafts/drafts_page_head.h"
#include "app/ui/drafts/drafts_page_makers.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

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
    // The piece built under the key ("head", "noAi", "card:<id>", ...), or null.
    QWidget *piece(const QString &key) const;

private:
    void build(BuildScope &scope);
    void buildDraft(BuildScope &scope, const TrackedApp &app, const ListingDraft &draft);
    DraftsPageHeadState headState(const TrackedApp &app) const;
    // The card of the key from an earlier build brought up to date, or a new one.
    QWidget *keptCard(const QString &key, const std::function<QWidget *(QWidget *)> &update);
    void placeCards(QWidget *grid, const QList<QWidget *> &cards);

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
};

} // namespace quorvel
