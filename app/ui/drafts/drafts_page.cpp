#include "app/ui/drafts/drafts_page.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/core/controllers/settings_controller.h"
#include "app/core/util/clock.h"
#include "app/keywords/drafts/chosen_export.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/drafts/draft_read_text.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/value_builder.h"
#include "app/ui/drafts/draft_languages_dialog.h"
#include "app/ui/drafts/drafts_page_layout.h"
#include "app/ui/drafts/drafts_page_notes.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/page_pill.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace quorvel {

namespace {

// Cards below the viewport by this much are made with the ones it shows.
constexpr int cardMargin = 200;
// A card not yet laid out is taken this high.
constexpr int firstCardHeight = 420;
// A turn of the loop makes cards for about this long, so a frame or a timer is never
// kept waiting.
constexpr int sliceMilliseconds = 6;
// The page's margins beside the card grids.
constexpr int pageSideMargins = 48;
// The heights the pieces below the cards are taken at until they are made.
constexpr int repeatLineHeight = 24;
constexpr int addOwnHeight = 32;
constexpr int planHeadingHeight = 20;
constexpr int planRowHeight = 42;

const texts::DraftsTexts &draftsTexts()
{
    return texts::currentTranslations().drafts();
}

QWidget *gap(int height)
{
    auto *spacer = new QWidget;
    spacer->setFixedHeight(height);
    return spacer;
}

// The language of the page and, with a draft, its market and when it was written; while
// the draft is read, that it is; when it does not read, why.
QString headLine(const QString &marketCode, const DraftsPageController &page)
{
    const QString language = marketLanguageLabel(marketCode);
    if (const std::optional<DraftReadFailure> &failure = page.readFailure.value())
        return draftsTexts().unread().line({.language = language, .reason = draftReadFailureText(*failure)});
    const std::optional<ListingDraft> &draft = page.draft.value();
    if (!page.hasRead.value() && !draft)
        return draftsTexts().reading({.language = language});
    if (!draft)
        return draftsTexts().nothingYet({.language = language});
    const QString date = draftTimeText(draft->createdAt, appClock().now().toLocalTime().date());
    return draftsTexts().writtenFor(
        {.language = language, .country = marketFlagCountryLabel(draft->marketCode), .date = date});
}

// Whether the two differ only in what the evaluation weighs.
bool onlyWeighingDiffers(const VariantCardValues &was, VariantCardValues now)
{
    now.assessment = was.assessment;
    now.weighing = was.weighing;
    now.listingCoverage = was.listingCoverage;
    now.recommended = was.recommended;
    now.similarOrdinal = was.similarOrdinal;
    return now == was;
}

// Keeps its place when the focus leaves a widget that a rebuild hid (a card's button
// that gave way to another): only a move of the user's scrolls to the new focus.
// Shows its vertical bar where the content is taller than the viewport, weighed at the
// viewport's width alone: left to Qt, every change of the content asks its height at the
// widths with and without the bar, and the cards are laid out at both.
class DraftsScroll : public QScrollArea
{
public:
    explicit DraftsScroll(QWidget *parent) : QScrollArea(parent) { setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); }

    // Shows the bar for content of the height; the content takes the new width at once,
    // before anything is measured at the old one.
    void showBarFor(int contentHeight)
    {
        const Qt::ScrollBarPolicy policy =
            contentHeight > viewport()->height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (policy == verticalScrollBarPolicy())
            return;
        setVerticalScrollBarPolicy(policy);
        if (QWidget *content = widget(); content && content->width() != viewport()->width())
            content->resize(viewport()->width(), content->height());
    }
    // While the page builds its content stands half made: the bar waits for its layout.
    void setBuilding(bool building) { m_building = building; }

protected:
    // The content is resized to the height it takes at the viewport's width (at least the
    // viewport's), on every change of either.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool done = QScrollArea::eventFilter(watched, event);
        if (watched == widget() && event->type() == QEvent::Resize && !m_building)
            showBarFor(widget()->height());
        return done;
    }

    bool focusNextPrevChild(bool next) override
    {
        QWidget *leaving = QApplication::focusWidget();
        if (!leaving || leaving->isVisible())
            return QScrollArea::focusNextPrevChild(next);
        const int vertical = verticalScrollBar()->value();
        const int horizontal = horizontalScrollBar()->value();
        const bool moved = QScrollArea::focusNextPrevChild(next);
        verticalScrollBar()->setValue(vertical);
        horizontalScrollBar()->setValue(horizontal);
        return moved;
    }

private:
    bool m_building = false;
};

DraftsScroll *draftsScroll(QScrollArea *scroll)
{
    return static_cast<DraftsScroll *>(scroll);
}

// The place of a piece below the cards: as high as the piece is estimated until it is
// made, then just the piece.
class PieceSlot : public QWidget
{
public:
    explicit PieceSlot(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    QWidget *piece() const { return m_piece; }
    void setPiece(QWidget *piece)
    {
        if (piece == m_piece.data())
            return;
        delete m_piece.data();
        m_piece = piece;
        setMinimumHeight(0);
        layout()->addWidget(piece);
    }

private:
    QPointer<QWidget> m_piece;
};

// A column that shows the kept pieces in the order given.
class PieceColumn : public QWidget
{
public:
    explicit PieceColumn(QWidget *parent) : QWidget(parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
    }
    void setPieces(const QList<QWidget *> &pieces)
    {
        auto *column = static_cast<QVBoxLayout *>(layout());
        for (int i = 0; i < pieces.size(); ++i) {
            if (column->indexOf(pieces[i]) == i)
                continue;
            column->removeWidget(pieces[i]);
            column->insertWidget(i, pieces[i]);
            pieces[i]->show();
        }
    }
};

} // namespace

DraftsPage::DraftsPage(std::shared_ptr<DraftsPageController> controller, DraftsPageParts parts,
                       DraftsPageActions actions, QWidget *parent)
    : QWidget(parent)
    , m_controller(std::move(controller))
    , m_parts(std::move(parts))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("draftsPage"));
    // The cards are painted first, their evaluation after: weighing would take the core
    // the first frame needs.
    m_controller->holdEvaluations();
    m_holdsEvaluations = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new DraftsScroll(this);
    m_scroll->setObjectName(QStringLiteral("draftsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    WorkspaceController &w = m_controller->workspace();
    DraftsPageController &c = *m_controller;
    QList<SharedValueBase *> sources{&w.openApp,       &w.marketCode, &w.marketRows,      &c.draft,
                                     &c.savedListing,  &c.evaluation, &c.weighing,        &c.activeDraftTask,
                                     &c.editedVariant, &c.directions, &c.pickedDirection, &c.hasRead,
                                     &c.readFailure};
    if (SettingsController *settings = c.services().settings)
        sources.prepend(&settings->settings());
    m_builder = new SharedValueListBuilder(
        sources, [this](BuildScope &scope) { build(scope); }, content);
    m_builder->setObjectName(QStringLiteral("draftsBuilder"));
    column->addWidget(m_builder);
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &DraftsPage::makeCardSlice);
    // The content covers the viewport (it fills its background): its paint is the frame's.
    content->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!isSettled() && makeShownCards() && isSettled())
            emit settled();
    });
}

DraftsPage::~DraftsPage()
{
    m_controller->dispose();
    releaseEvaluations();
}

QWidget *DraftsPage::piece(const QString &key) const
{
    if (QWidget *card = m_cards.value(key))
        return card;
    if (const auto slot = m_pieceSlots.constFind(key); slot != m_pieceSlots.cend())
        return *slot ? static_cast<PieceSlot *>(slot->data())->piece() : nullptr;
    return m_builder->childByKey(key);
}

bool DraftsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_scroll->widget()) {
        if (m_holdsEvaluations && m_builtRead) {
            // Once this frame is painted and shown.
            m_holdsEvaluations = false;
            QMetaObject::invokeMethod(m_controller.get(), &DraftsPageController::releaseEvaluations,
                                      Qt::QueuedConnection);
        }
        if (!m_painted) {
            m_painted = true;
            if (!isSettled())
                m_sliceTimer->start();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DraftsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden page has no frame for the weighing to wait for.
    releaseEvaluations();
}

void DraftsPage::releaseEvaluations()
{
    if (!std::exchange(m_holdsEvaluations, false))
        return;
    m_controller->releaseEvaluations();
}

void DraftsPage::awaitFrameOfRead()
{
    if (!m_holdsEvaluations || !m_builtRead)
        return;
    if (!isVisible()) {
        releaseEvaluations();
        return;
    }
    // A read that changed nothing shown would bring no paint of its own. A window not yet
    // exposed paints once it is; a minimised one hides the page.
    m_scroll->widget()->update();
}

void DraftsPage::showPiecesNow(QWidget *widget)
{
    // A piece moved into a shown widget is shown on the next turn (Qt queues it), and
    // showing lays it out: done here, it counts against the slice that made it instead
    // of piling up behind it.
    QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
    for (QWidget *child : widget->findChildren<QWidget *>())
        QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
}

void DraftsPage::startSlices()
{
    if (m_painted)
        m_sliceTimer->start();
}

void DraftsPage::laterPiece(BuildScope &scope, const QString &key, int estimatedHeight, MakePiece make)
{
    auto *slot = scope.child<PieceSlot>(key, [this] { return new PieceSlot(m_builder); });
    m_pieceSlots.insert(key, slot);
    m_claimedPieces.insert(key);
    QWidget *made = slot->piece();
    // On the first screen, or in view, it goes at once; out of view it waits its turn.
    if (m_firstScreen.heightLeft > 0 || (made && isInView(made))) {
        m_pendingPieces.remove(key);
        slot->setPiece(make(made));
        return;
    }
    m_pendingPieces.insert(key, std::move(make));
    m_pendingPieceOrder.append(key);
    if (!made)
        slot->setMinimumHeight(estimatedHeight);
}

void DraftsPage::makePendingPiece(const QString &key)
{
    m_pendingPieceOrder.removeOne(key);
    const MakePiece make = m_pendingPieces.take(key);
    if (auto *slot = static_cast<PieceSlot *>(m_pieceSlots.value(key).data()); slot && make)
        slot->setPiece(make(slot->piece()));
}

QWidget *DraftsPage::keptCard(const QString &key, const std::function<QWidget *(QWidget *)> &update)
{
    m_claimedCards.insert(key);
    QPointer<QWidget> &kept = m_cards[key];
    QWidget *made = update(kept.data());
    if (made != kept.data()) {
        delete kept.data();
        kept = made;
        made->setObjectName(key);
        m_madeCards = true;
    }
    return made;
}

bool DraftsPage::isInView(const QWidget *widget) const
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *viewport = m_scroll->viewport();
    const QRect shown = viewport->rect().adjusted(0, -cardMargin, 0, cardMargin);
    return QRect(widget->mapTo(viewport, QPoint()), widget->size()).intersects(shown);
}

QWidget *DraftsPage::variantCardOrPlace(const QString &key, const VariantCardValues &values)
{
    QWidget *made = m_cards.value(key);
    // New values for a made card wait for a later turn like a card still to be made: out
    // of view any, in view an evaluation that arrived (it reaches every card, and updating
    // them all at once keeps the loop too long); the ones in view go first. What the user
    // did (an edit, a choice, a task started) shows at once where it is seen.
    const VariantCardValues &was = m_cardValues.value(key);
    const bool painted = m_painted || m_firstScreen.heightLeft <= 0;
    if (made && painted && !values.editing && !was.editing && was != values &&
        (!isInView(made) || onlyWeighingDiffers(was, values))) {
        m_claimedCards.insert(key);
        countOnFirstScreen(key, made);
        m_pendingCards.insert(key, values);
        if (!m_pendingOrder.contains(key))
            m_pendingOrder.append(key);
        return made;
    }
    // A card made once stays made; an edit needs its editors at once.
    if (m_firstScreen.heightLeft > 0 || made || values.editing) {
        if (m_pendingCards.remove(key)) {
            m_pendingOrder.removeOne(key);
            if (QWidget *place = m_cardPlaces.take(key))
                place->deleteLater();
        }
        QWidget *card =
            keptCard(key, [&](QWidget *existing) { return m_parts.variantCard(existing, values, m_builder); });
        m_cardValues.insert(key, values);
        countOnFirstScreen(key, card);
        return card;
    }
    countOnFirstScreen(key, nullptr);
    m_pendingCards.insert(key, values);
    if (!m_pendingOrder.contains(key))
        m_pendingOrder.append(key);
    QPointer<QWidget> &place = m_cardPlaces[key];
    if (!place) {
        place = new QWidget(m_builder);
        place->setObjectName(QStringLiteral("place:") + key);
    }
    place->setFixedHeight(estimatedCardHeight());
    return place;
}

void DraftsPage::showBarForDraft(const ListingDraft &draft)
{
    if (!isVisible())
        return;
    // Every variant as a card beside the listing now's, as high as the cards made so far,
    // over the plan table's rows (42 high below its heading row).
    const int cardCount = int(draft.variants.size()) + 1;
    const int width = gridWidth() - m_scroll->verticalScrollBar()->sizeHint().width();
    const CardGridCells cells = gridCellsAt(width, cardCount);
    const int rows = (cardCount + cells.columns - 1) / cells.columns;
    const int planHeight = planRowHeight * int(draft.evidence.size() + 1);
    draftsScroll(m_scroll)->showBarFor(rows * (estimatedCardHeight() + cells.gap) + planHeight);
}

CardGridCells DraftsPage::gridCellsAt(int width, int cardCount) const
{
    return m_parts.gridCells ? m_parts.gridCells(width, cardCount) : CardGridCells{1, width, 0, {}};
}

void DraftsPage::startFirstScreen(int cardCount)
{
    m_firstScreen = {};
    // A hidden page shows nothing sooner: it is made whole.
    if (!isVisible()) {
        m_firstScreen.heightLeft = std::numeric_limits<int>::max();
        return;
    }
    m_firstScreen.cells = gridCellsAt(gridWidth(), cardCount);
    m_firstScreen.heightLeft = m_scroll->viewport()->height() + cardMargin;
}

int DraftsPage::gridWidth() const
{
    return m_scroll->viewport()->width() - pageSideMargins;
}

void DraftsPage::countOnFirstScreen(const QString &key, QWidget *card)
{
    FirstScreen &screen = m_firstScreen;
    // Past the first screen (or on a hidden page) nothing more is counted.
    if (screen.heightLeft <= 0 || screen.heightLeft == std::numeric_limits<int>::max())
        return;
    int height = estimatedCardHeight();
    if (card && card->isVisible() && card->height() > 0) {
        height = card->height();
    } else if (card) {
        // Measured as the grid will lay it out (its labels keep what they measured).
        card->ensurePolished();
        const int width = screen.cells.columnWidths.value(screen.inRow, screen.cells.cellWidth);
        height = card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
        m_cardHeights.insert(key, height);
    }
    screen.rowHeight = std::max(screen.rowHeight, height);
    if (++screen.inRow < screen.cells.columns)
        return;
    screen.heightLeft -= screen.rowHeight + screen.cells.gap;
    screen.inRow = 0;
    screen.rowHeight = 0;
}

int DraftsPage::estimatedCardHeight() const
{
    int sum = 0;
    int counted = 0;
    for (auto it = m_cardHeights.cbegin(); it != m_cardHeights.cend(); ++it) {
        if (m_cards.value(it.key()) && it.key().startsWith(QLatin1String("card:"))) {
            sum += it.value();
            ++counted;
        }
    }
    return counted ? sum / counted : firstCardHeight;
}

void DraftsPage::makePendingCard(QString key)
{
    const VariantCardValues values = m_pendingCards.take(key);
    m_pendingOrder.removeOne(key);
    const QPointer<QWidget> place = m_cardPlaces.take(key);
    QWidget *card = keptCard(key, [&](QWidget *existing) { return m_parts.variantCard(existing, values, m_builder); });
    m_cardValues.insert(key, values);
    if (!place) {
        showPiecesNow(card);
        return; // a made card brought up to date in its place
    }
    for (PlacedCards &placed : m_placedCards) {
        if (!placed.grid || !place)
            continue;
        const auto at = std::find(placed.cards.begin(), placed.cards.end(), place);
        if (at == placed.cards.end())
            continue;
        *at = card;
        QList<QWidget *> cards;
        for (const QPointer<QWidget> &kept : std::as_const(placed.cards))
            if (kept)
                cards.append(kept.data());
        m_parts.setGridCards(placed.grid, cards);
        break;
    }
    delete place.data();
    showPiecesNow(card);
    if (card->height() > 0)
        m_cardHeights.insert(key, card->height());
}

bool DraftsPage::makeShownCards()
{
    bool made = false;
    for (const QString &key : QStringList(m_pendingOrder)) {
        const QWidget *place = m_cardPlaces.value(key);
        if (isInView(place ? place : m_cards.value(key).data())) {
            makePendingCard(key);
            made = true;
        }
    }
    for (const QString &key : QStringList(m_pendingPieceOrder)) {
        if (isInView(m_pieceSlots.value(key))) {
            makePendingPiece(key);
            made = true;
        }
    }
    return made;
}

void DraftsPage::makeCardSlice()
{
    QElapsedTimer clock;
    clock.start();
    // One more only while it fits the slice as the dearest so far did: a card takes a few
    // milliseconds, and a slice that runs over keeps the next frame waiting.
    qint64 dearest = 0;
    const auto fits = [&] { return clock.nsecsElapsed() + dearest < sliceMilliseconds * 1'000'000; };
    const auto timed = [&](const std::function<void()> &make) {
        const qint64 start = clock.nsecsElapsed();
        make();
        dearest = std::max(dearest, clock.nsecsElapsed() - start);
    };
    // What the view shows goes first; the slice still ends in time, the rest of it waits.
    QStringList order;
    for (const QString &key : std::as_const(m_pendingOrder)) {
        const QWidget *place = m_cardPlaces.value(key);
        if (isInView(place ? place : m_cards.value(key).data()))
            order.append(key);
    }
    for (const QString &key : std::as_const(m_pendingOrder))
        if (!order.contains(key))
            order.append(key);
    for (const QString &key : std::as_const(order)) {
        if (!fits())
            break;
        if (m_pendingCards.contains(key))
            timed([this, key] { makePendingCard(key); });
    }
    while (m_pendingOrder.isEmpty() && !m_pendingPieceOrder.isEmpty() && fits())
        timed([this] { makePendingPiece(m_pendingPieceOrder.first()); });
    if (isSettled()) {
        emit settled();
        return;
    }
    // The places left take the height the cards made so far have, so the scroll bar
    // stays near where it will end.
    const int height = estimatedCardHeight();
    for (const QPointer<QWidget> &place : std::as_const(m_cardPlaces))
        if (place && place->height() != height)
            place->setFixedHeight(height);
    m_sliceTimer->start();
}

void DraftsPage::dropPendingCards()
{
    for (auto it = m_pendingCards.begin(); it != m_pendingCards.end();) {
        if (m_pendingOrder.contains(it.key())) {
            ++it;
            continue;
        }
        if (QWidget *place = m_cardPlaces.take(it.key()))
            place->deleteLater();
        it = m_pendingCards.erase(it);
    }
}

void DraftsPage::placeCards(QWidget *grid, const QList<QWidget *> &cards)
{
    // Laying out the cards asks each for its height: only a changed list is handed over.
    PlacedCards &placed = m_placedCards[grid];
    // A grid made anew where a released one stood holds nothing yet.
    const bool same = placed.grid == grid && placed.cards.size() == cards.size() &&
        std::equal(cards.begin(), cards.end(), placed.cards.begin(),
                   [](QWidget *card, const QPointer<QWidget> &was) { return card == was.data(); });
    if (same)
        return;
    placed.grid = grid;
    placed.cards.clear();
    for (QWidget *card : cards)
        placed.cards.append(card);
    m_parts.setGridCards(grid, cards);
}

DraftsPageHeadState DraftsPage::headState(const TrackedApp &app) const
{
    DraftsPageHeadState state;
    state.isIdea = app.kind == EAppKind::idea;
    state.hasDraft = m_controller->draft.value().has_value();
    state.line = headLine(m_controller->workspace().marketCode.value(), *m_controller);
    state.task = m_controller->activeDraftTask.value();
    state.severalLanguages = groupMarketsByListingKey(app.markets).size() > 1;
    state.reading = !m_controller->hasRead.value();
    state.readFailed = m_controller->readFailure.value().has_value();
    return state;
}

void DraftsPage::build(BuildScope &scope)
{
    draftsScroll(m_scroll)->setBuilding(true);
    m_claimedCards.clear();
    m_claimedPieces.clear();
    m_madeCards = false;
    const bool wasSettled = isSettled();
    m_builtRead = m_builtRead || m_controller->hasRead.value();
    m_pendingOrder.clear();
    m_pendingPieceOrder.clear();
    const std::optional<TrackedApp> app = m_controller->workspace().openApp.value();
    if (app && !m_controller->isDisposed()) {
        SettingsController *settings = m_controller->services().settings;
        if (!settings || !hasSmartAiConnection(settings->settings().value())) {
            scope.child<QWidget>(QStringLiteral("noAi"), [this] { return m_parts.noSmartAiState(m_builder); });
        } else {
            // The scroll bar is settled first, so that the head and the cards are laid out
            // at the one width they show at.
            if (const std::optional<ListingDraft> &draft = m_controller->draft.value())
                showBarForDraft(*draft);
            auto *head = scope.child<DraftsPageHead>(QStringLiteral("head"),
                                                     [this] { return new DraftsPageHead(m_actions.head, m_builder); });
            head->setState(headState(*app));
            if (app->kind == EAppKind::idea) {
                QPointer<DraftsPageController> page = m_controller.get();
                QWidget *picker = scope.child<QWidget>(QStringLiteral("direction"), [this, page] {
                    return m_parts.directionPicker(
                        [page](std::optional<int> index) {
                            if (page)
                                page->pickDirection(index);
                        },
                        m_builder);
                });
                m_parts.updateDirectionPicker(
                    picker, {m_controller->directions.value(), m_controller->pickedDirection.value()});
            }
            scope.child<QWidget>(QStringLiteral("headGap"), [] { return gap(16); });
            if (const std::optional<ListingDraft> &draft = m_controller->draft.value()) {
                buildDraft(scope, *app, *draft);
            } else if (m_controller->hasRead.value() && !m_controller->readFailure.value()) {
                // Before the read has answered the goals still to come would flash before
                // the draft; a draft that does not read is not one still to come.
                QWidget *ahead = scope.child<QWidget>(
                    QStringLiteral("ahead"), [this] { return m_parts.draftsAhead(nullptr, *m_controller, m_builder); });
                m_parts.draftsAhead(ahead, *m_controller, m_builder);
            }
        }
    }
    // A variant's card that gave way to a repeat line waits hidden while the variant is
    // in the draft: typing that makes a variant a repeat and not again reuses its card.
    const std::optional<ListingDraft> &draft = m_controller->draft.value();
    const auto inDraft = [&draft](const QString &key) {
        return key.startsWith(QLatin1String("card:")) && draft && variantPosition(*draft, key.mid(5));
    };
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (m_claimedCards.contains(it.key()) || (it.value() && inDraft(it.key()))) {
            if (!m_claimedCards.contains(it.key()))
                it.value()->hide();
            ++it;
            continue;
        }
        if (it.value())
            it.value()->deleteLater();
        m_cardHeights.remove(it.key());
        m_cardValues.remove(it.key());
        it = m_cards.erase(it);
    }
    dropPendingCards();
    // A piece this build did not ask for is gone with its place.
    for (auto it = m_pieceSlots.begin(); it != m_pieceSlots.end();) {
        if (m_claimedPieces.contains(it.key()) && it.value()) {
            ++it;
            continue;
        }
        m_pendingPieces.remove(it.key());
        it = m_pieceSlots.erase(it);
    }
    for (auto it = m_pendingPieces.begin(); it != m_pendingPieces.end();)
        it = m_pendingPieceOrder.contains(it.key()) ? std::next(it) : m_pendingPieces.erase(it);
    draftsScroll(m_scroll)->setBuilding(false);
    // Cards made now are painted before any later turn's work delays their frame.
    if (m_madeCards && !isSettled() && isVisible()) {
        m_painted = false;
        m_sliceTimer->stop();
        m_scroll->widget()->update();
    }
    awaitFrameOfRead();
    if (!isSettled())
        startSlices();
    else if (!wasSettled)
        emit settled();
}

void DraftsPage::buildDraft(BuildScope &scope, const TrackedApp &app, const ListingDraft &draft)
{
    const DraftsPageController &c = *m_controller;
    const bool isIdea = app.kind == EAppKind::idea;
    const EStore store = storeOfMarketCode(c.workspace().marketCode.value());
    const std::optional<DraftEvaluation> &evaluation = c.evaluation.value();
    const std::optional<DraftVariant> &edited = c.editedVariant.value();
    const std::optional<QString> editedId = edited ? std::optional(edited->id) : std::nullopt;

    DraftNotesInput notes;
    notes.draft = draft;
    notes.evaluation = evaluation;
    notes.listing = c.savedListing.value();
    notes.isIdea = isIdea;
    notes.marketLeft = draftMarketLeft(c);
    notes.languageMarkets = listingMarketsOfApp(c);
    notes.appMarkets = app.markets;
    scope.child<DraftsPageNotes>(QStringLiteral("notes"), [this] { return new DraftsPageNotes(m_builder); })
        ->setNotes(draftPageNotes(notes));

    const DraftVariantClasses classes = classifyDraftVariants(draft, evaluation, editedId);
    const auto cardOf = [&](const PlacedVariant &placed) {
        VariantCardValues values;
        const DraftVariant &variant = *placed.variant;
        values.variant = editedId == variant.id ? *edited : variant;
        values.ordinal = placed.position;
        if (evaluation) {
            if (const auto found = evaluation->variants.find(variant.id); found != evaluation->variants.end()) {
                values.assessment = found->second;
                values.similarOrdinal = variantPosition(draft, found->second.similarTo);
            }
            values.listingCoverage = evaluation->listingCoverage;
            values.recommended = evaluation->recommendedId == variant.id;
        }
        values.weighing = !values.assessment && c.weighing.value();
        values.chosen = draft.chosen == variant.id;
        values.editing = editedId == variant.id;
        values.otherEditing = editedId && editedId != variant.id;
        values.busy = c.activeDraftTask.value().has_value();
        values.waits = !c.hasRead.value();
        values.store = store;
        values.isIdea = isIdea;
        return variantCardOrPlace(QStringLiteral("card:") + variant.id, values);
    };
    const bool listingCard = !isIdea && c.savedListing.value();
    startFirstScreen(int(classes.shown.size()) + (listingCard ? 1 : 0));

    QList<QWidget *> cards;
    if (listingCard) {
        ListingCardInput input{*c.savedListing.value(), draft, std::nullopt, {}, false, store};
        if (evaluation) {
            input.coverage = evaluation->listingCoverage;
            input.findings = evaluation->listingFindings;
        }
        input.weighing = !input.coverage && c.weighing.value();
        cards << keptCard(QStringLiteral("listingNow"),
                          [&](QWidget *existing) { return m_parts.listingNowCard(existing, input, m_builder); });
        countOnFirstScreen(QStringLiteral("listingNow"), cards.back());
    }
    for (const PlacedVariant &placed : classes.shown)
        cards << cardOf(placed);
    // A draft written anew during an edit no longer holds the edited variant: its card
    // stays last with the typed texts, so the user still saves (and is told) or cancels.
    if (edited && !variantPosition(draft, edited->id))
        cards << cardOf({&*edited, int(draft.variants.size()) + 1});
    QWidget *shownGrid = scope.child<QWidget>(QStringLiteral("cards"), [this] { return m_parts.cardGrid(m_builder); });
    // A new grid takes the width it will show at, so its cards are laid out at that once.
    if (!shownGrid->testAttribute(Qt::WA_Resized))
        shownGrid->resize(gridWidth(), 0);
    placeCards(shownGrid, cards);
    // A new grid would be shown on a later turn (Qt queues it), and the frame after this
    // build would come without the cards.
    if (shownGrid->isHidden() && !shownGrid->testAttribute(Qt::WA_WState_ExplicitShowHide) && m_builder->isVisible())
        shownGrid->show();

    for (const PlacedVariant &placed : classes.repeats) {
        const VariantAssessment *assessment =
            evaluation ? &evaluation->variants.at(placed.variant->id) : nullptr; // repeats are all assessed
        SameVariantInput input{draftGoalLabel(placed.variant->goal, isIdea), std::nullopt};
        if (assessment && !assessment->sameAsListing)
            input.sameAs = variantPosition(draft, assessment->duplicateOf);
        laterPiece(scope, QStringLiteral("repeat:") + placed.variant->id, repeatLineHeight,
                   [this, input](QWidget *existing) { return m_parts.sameVariantLine(existing, input, m_builder); });
    }

    PagePillLook addLook;
    addLook.icon = AppIcon::edit;
    addLook.expandMark = false;
    addLook.bare = true;
    addLook.filled = false;
    laterPiece(scope, QStringLiteral("addOwn"), addOwnHeight,
               [this, addLook, editing = edited.has_value() || !c.hasRead.value()](QWidget *existing) {
                   auto *addOwn = static_cast<PagePill *>(existing);
                   if (!addOwn)
                       addOwn = new PagePill(
                           draftsTexts().addOwn(), addLook,
                           [this] {
                               if (m_actions.addOwnVariant)
                                   m_actions.addOwnVariant();
                           },
                           m_builder);
                   addOwn->setEnabled(!editing);
                   return addOwn;
               });

    if (!classes.notBetter.empty()) {
        QList<QWidget *> hidden;
        for (const PlacedVariant &placed : classes.notBetter)
            hidden << cardOf(placed);
        QWidget *grid = nullptr;
        QWidget *block = scope.child<QWidget>(QStringLiteral("notBetter"), [this, &grid] {
            grid = m_parts.cardGrid(m_builder);
            return m_parts.titledBlock(QStringLiteral("notBetter"), grid, m_builder);
        });
        if (!grid)
            grid = block->property("draftsBlockContent").value<QWidget *>();
        block->setProperty("draftsBlockContent", QVariant::fromValue(grid));
        m_parts.updateTitledBlock(block, draftsTexts().notBetter({.variants = int(hidden.size())}),
                                  PaletteRole::scoreMid);
        placeCards(grid, hidden);
    }

    if (!draft.dropped.empty()) {
        PieceColumn *rows = nullptr;
        QWidget *block = scope.child<QWidget>(QStringLiteral("dropped"), [this, &rows] {
            rows = new PieceColumn(m_builder);
            return m_parts.titledBlock(QStringLiteral("dropped"), rows, m_builder);
        });
        if (!rows)
            rows = static_cast<PieceColumn *>(block->property("draftsBlockContent").value<QWidget *>());
        block->setProperty("draftsBlockContent", QVariant::fromValue<QWidget *>(rows));
        m_parts.updateTitledBlock(block, draftsTexts().dropped({.count = int(draft.dropped.size())}),
                                  PaletteRole::textSecondary);
        QList<QWidget *> dropped;
        for (const DraftVariant &variant : draft.dropped) {
            DroppedVariantInput input{variant, {}, store, isIdea};
            if (evaluation)
                if (const auto found = evaluation->dropped.find(variant.id); found != evaluation->dropped.end())
                    input.findings = found->second.findings;
            QWidget *row = keptCard(QStringLiteral("dropped:") + variant.id, [&](QWidget *existing) {
                return m_parts.droppedVariantCard(existing, input, m_builder);
            });
            row->setParent(rows);
            dropped << row;
        }
        rows->setPieces(dropped);
    }

    scope.child<QWidget>(QStringLiteral("planGap"), [] { return gap(16); });
    laterPiece(scope, QStringLiteral("planHeading"), planHeadingHeight,
               [this, text = draftsTexts().measuredIn({.country = marketFlagCountryLabel(draft.marketCode)})](
                   QWidget *existing) {
                   auto *heading = static_cast<QLabel *>(existing);
                   if (!heading) {
                       heading = new QLabel(m_builder);
                       heading->setTextFormat(Qt::PlainText);
                       QFont font = heading->font();
                       font.setPixelSize(13);
                       font.setWeight(QFont::DemiBold);
                       heading->setFont(font);
                   }
                   heading->setText(text);
                   return heading;
               });
    PlanTableInput plan{draft, evaluation, isIdea, {}, !evaluation && c.weighing.value()};
    for (const PlacedVariant &placed : classes.shown)
        plan.variants.push_back({placed.variant->goal, placed.variant->id, placed.position});
    for (const PlacedVariant &placed : classes.notBetter)
        plan.variants.push_back({placed.variant->goal, placed.variant->id, placed.position});
    std::sort(plan.variants.begin(), plan.variants.end(),
              [](const PlanVariantEntry &a, const PlanVariantEntry &b) { return a.position < b.position; });
    // The table's rows are 42 high below its heading row.
    const int planHeight = planRowHeight * int(draft.evidence.size() + 1);
    laterPiece(scope, QStringLiteral("plan"), planHeight, [this, plan = std::move(plan)](QWidget *existing) {
        return m_parts.planTable(existing, plan, m_builder);
    });
}

} // namespace quorvel
