#pragma once
// Cards in as many columns as the width takes: one column below 1200, else one per 312
// (gap included), never more than there are cards. Every card of a row gets an equal
// share of the width; a short last row keeps that width and leaves empty places.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>

namespace quorvel {

// The number of columns for a width and a number of cards.
int cardGridColumns(int width, int cardCount);
// Where a column of a grid of the width stands, rounded to whole pixels as its cards are
// placed: neighbouring columns may differ by a pixel, and a card is measured at its own.
struct CardGridColumn
{
    int left = 0;
    int width = 0;
};
CardGridColumn cardGridColumnAt(int width, int columns, int column);

class ResponsiveCardGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int gap = 12;
    static constexpr int columnPitch = 312;
    static constexpr int widthForColumns = 1200;

    explicit ResponsiveCardGrid(QWidget *parent = nullptr);

    // The cards in their order; the grid takes them over. A card left out of the new list
    // is deleted unless another grid takes it in the same turn; a card kept stays as it
    // is (its editors untouched).
    void setCards(const QList<QWidget *> &cards);
    // Cards left out are only hidden: their owner deletes them or gives them back later.
    void setKeepsDroppedCards(bool keeps) { m_keepsDroppedCards = keeps; }
    QList<QWidget *> cards() const;
    int columns() const { return cardGridColumns(width(), int(m_cards.size())); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Places the cards for the width; gives the height they take.
    int layOut(int width, bool place) const;
    void relayout();
    void dropLater(QWidget *card);
    // The height a card takes at the width; kept until the card's layout changes.
    int cardHeight(QWidget *card, int width) const;

    QList<QPointer<QWidget>> m_cards;
    bool m_keepsDroppedCards = false;
    // Laying out a card's wrapped texts is dear: its heights at the last two widths asked
    // (a scroll area asks with and without its bar, in turns).
    struct Measured
    {
        int width = -1;
        int height = 0;
    };
    mutable QHash<const QObject *, std::array<Measured, 2>> m_measured;
};

} // namespace quorvel
