// How the card grid measures and places its cards: a card's height is asked once for
// each width a scroll area asks in turns, and no card is laid out at a width the grid
// was never given.
#include "app/ui/drafts/responsive_card_grid.h"

#include "tests/support/test_support.h"

#include <QResizeEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace quorvel;

namespace {

// A card the narrower the taller, noting the widths it is asked its height for and the
// widths it is given.
class ProbeCard : public QWidget
{
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        ++asked[width];
        return 100 + 40'000 / std::max(width, 1);
    }

    mutable std::map<int, int> asked;
    QList<int> widths;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        widths.append(event->size().width());
        QWidget::resizeEvent(event);
    }
};

QList<ProbeCard *> probeCards(int count)
{
    QList<ProbeCard *> cards;
    for (int i = 0; i < count; ++i)
        cards.append(new ProbeCard);
    return cards;
}

QList<QWidget *> widgetsOf(const QList<ProbeCard *> &cards)
{
    return QList<QWidget *>(cards.begin(), cards.end());
}

} // namespace

// A scroll area asks with and without its bar in turns (three cards of 403, 402 and 403,
// then of 398, at 1232 and 1218): each card is asked once per width, the one it is placed
// at; a third width pushes out the oldest.
TEST(ResponsiveCardGridMeasuring, AsksACardOnceForEachOfTwoWidthsAskedInTurns)
{
    ResponsiveCardGrid grid;
    const QList<ProbeCard *> cards = probeCards(3);
    grid.setCards(widgetsOf(cards));
    QList<int> heights;
    for (const int width : {1232, 1218, 1232, 1218, 1232})
        heights << grid.heightForWidth(width);
    EXPECT_EQ(heights, (QList<int>{199, 200, 199, 200, 199})) << "100 + 40000 / 402 and / 398";
    // The columns' edges fall on whole pixels: the middle one is a pixel narrower.
    const int placedAt1232[] = {403, 402, 403};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cards[i]->asked, (std::map<int, int>{{398, 1}, {placedAt1232[i], 1}})) << "card " << i;

    grid.heightForWidth(1600); // cards of 525, 526 and 525
    grid.heightForWidth(1218);
    grid.heightForWidth(1232);
    const int placedAt1600[] = {525, 526, 525};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cards[i]->asked, (std::map<int, int>{{398, 1}, {placedAt1232[i], 2}, {placedAt1600[i], 1}}))
            << "card " << i;
}

// A grid made in a shown page and shown at once, as the drafts page's build does: given
// its width first, its cards are laid out at that once; left to its parent's layout, it
// measures nothing at the width Qt gives a widget before any.
TEST(ResponsiveCardGridMeasuring, LaysItsCardsOutOnlyAtTheWidthItIsGiven)
{
    const struct
    {
        const char *name;
        bool sizedFirst;
    } cases[] = {{"sized before its cards", true}, {"sized by its parent's layout", false}};
    for (const auto &c : cases) {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        window.resize(1232, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.name;

        // The build shows it before its builder's layout takes it in.
        auto *grid = new ResponsiveCardGrid(&window);
        if (c.sizedFirst)
            grid->resize(1232, 0);
        const QList<ProbeCard *> cards = probeCards(3);
        grid->setCards(widgetsOf(cards));
        grid->show();
        column->addWidget(grid);
        // Three in a row, 402 and a fraction wide each, each measured at the width it is
        // placed at (403, 402 and 403).
        const auto placed = [&] {
            return std::all_of(cards.begin(), cards.end(), [](ProbeCard *card) {
                return !card->widths.isEmpty() && card->widths.last() >= 402 && card->widths.last() <= 403;
            });
        };
        ASSERT_TRUE(test::spinUntil(placed)) << c.name;
        EXPECT_EQ(grid->width(), 1232) << c.name;
        for (ProbeCard *card : cards) {
            EXPECT_EQ(card->asked.size(), size_t(1)) << c.name << ": asked at " << card->asked.begin()->first;
            EXPECT_EQ(card->asked.count(card->widths.last()), size_t(1))
                << c.name << ": placed at " << card->widths.last() << ", asked at " << card->asked.begin()->first;
            if (c.sizedFirst)
                EXPECT_EQ(card->widths.size(), 1) << c.name << ": first " << card->widths.first();
        }
    }
}
