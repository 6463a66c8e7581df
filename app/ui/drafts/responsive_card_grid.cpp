#include "app/ui/drafts/responsive_card_grid.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVarLengthArray>

#include <algorithm>

namespace quorvel {

int cardGridColumns(int width, int cardCount)
{
    int columns = width >= ResponsiveCardGrid::widthForColumns
        ? (width + ResponsiveCardGrid::gap) / ResponsiveCardGrid::columnPitch
        : 1;
    columns = std::max(columns, 1);
    return std::max(1, std::min(columns, cardCount));
}

CardGridColumn cardGridColumnAt(int width, int columns, int column)
{
    const int gap = ResponsiveCardGrid::gap;
    const double cellWidth = (width - gap * (columns - 1)) / double(columns);
    const int left = int(column * (cellWidth + gap) + 0.5);
    const int right = int((column + 1) * (cellWidth + gap) - gap + 0.5);
    return {left, right - left};
}

ResponsiveCardGrid::ResponsiveCardGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ResponsiveCardGrid::setCards(const QList<QWidget *> &cards)
{
    for (const QPointer<QWidget> &old : std::as_const(m_cards)) {
        if (old && !cards.contains(old.data())) {
            old->removeEventFilter(this);
            m_measured.remove(old.data());
            dropLater(old.data());
        }
    }
    m_cards.clear();
    for (QWidget *card : cards) {
        if (card->parentWidget() != this)
            card->setParent(this);
        card->installEventFilter(this);
        m_cards.append(card);
    }
    // A card lays out its texts as it is shown: placed first, it does so once, at the
    // width it shows at. A hidden grid shows its cards with itself.
    relayout();
    if (!isVisible()) {
        for (QWidget *card : cards)
            if (card->isHidden() && card->testAttribute(Qt::WA_WState_ExplicitShowHide))
                card->show();
        return;
    }
    for (QWidget *card : cards)
        card->show();
}

void ResponsiveCardGrid::dropLater(QWidget *card)
{
    // The card may go to another grid in the same turn (a variant that changed its
    // standing): it is deleted only when no grid has taken it by then.
    if (card->parentWidget() == this)
        card->hide();
    if (m_keepsDroppedCards)
        return;
    QPointer<QWidget> dropped = card;
    QMetaObject::invokeMethod(
        this,
        [this, dropped] {
            if (dropped && dropped->parentWidget() == this && !m_cards.contains(dropped))
                dropped->deleteLater();
        },
        Qt::QueuedConnection);
}

QList<QWidget *> ResponsiveCardGrid::cards() const
{
    QList<QWidget *> shown;
    for (const QPointer<QWidget> &card : m_cards)
        if (card)
            shown.append(card.data());
    return shown;
}

int ResponsiveCardGrid::layOut(int width, bool place) const
{
    const QList<QWidget *> shown = cards();
    if (shown.isEmpty())
        return 0;
    const int columns = cardGridColumns(width, int(shown.size()));
    QVarLengthArray<CardGridColumn, 8> placed;
    for (int column = 0; column < columns; ++column)
        placed.append(cardGridColumnAt(width, columns, column));
    int top = 0;
    for (int first = 0; first < shown.size(); first += columns) {
        const int end = std::min(int(shown.size()), first + columns);
        int rowHeight = 0;
        // Measured at the width it is placed at: its texts are laid out once.
        for (int i = first; i < end; ++i)
            rowHeight = std::max(rowHeight, cardHeight(shown[i], placed[i - first].width));
        if (place) {
            for (int i = first; i < end; ++i) {
                const CardGridColumn &column = placed[i - first];
                shown[i]->setGeometry(column.left, top, column.width, rowHeight);
            }
        }
        top += rowHeight + (end < shown.size() ? gap : 0);
    }
    return top;
}

int ResponsiveCardGrid::cardHeight(QWidget *card, int width) const
{
    std::array<Measured, 2> &measured = m_measured[card];
    for (const Measured &known : measured)
        if (known.width == width)
            return known.height;
    // The height for the width already holds the card's least: asking for that too lays
    // its texts out once more.
    const int h = card->hasHeightForWidth() ? card->heightForWidth(width)
                                            : std::max(card->sizeHint().height(), card->minimumSizeHint().height());
    measured[1] = measured[0];
    measured[0] = {width, std::max(h, card->minimumHeight())};
    return measured[0].height;
}

int ResponsiveCardGrid::heightForWidth(int width) const
{
    return layOut(width, false);
}

QSize ResponsiveCardGrid::sizeHint() const
{
    // The height follows the width (heightForWidth); the one laid out last stands here.
    return QSize(std::max(width(), 300), minimumHeight());
}

QSize ResponsiveCardGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

void ResponsiveCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ResponsiveCardGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

bool ResponsiveCardGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A card whose contents changed lays itself out again first: its height is asked anew.
    if (event->type() == QEvent::LayoutRequest)
        m_measured.remove(watched);
    return QWidget::eventFilter(watched, event);
}

bool ResponsiveCardGrid::event(QEvent *event)
{
    // A card that grows or shrinks asks again for its row's height.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        relayout();
    return QWidget::event(event);
}

void ResponsiveCardGrid::relayout()
{
    // Before its parent gives it a width the grid has Qt's first guess: cards laid out
    // at that would be laid out again at once.
    if (!testAttribute(Qt::WA_Resized))
        return;
    const int height = layOut(width(), true);
    if (height != minimumHeight()) {
        setMinimumHeight(height);
        updateGeometry();
    }
}

} // namespace quorvel
