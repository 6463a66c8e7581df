// The bar of market chips: what each chip reads and counts, which is selected, how the chips
// flow in lines, that a label is drawn whole, and what a real click selects.
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/store_widgets/market_chips_bar.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A flag is a pair of regional indicator letters, here U and S, so each constant holds two code
// points in four UTF-16 units.
const QString usFlag = QString::fromUtf8("\U0001F1FA\U0001F1F8");
const QString deFlag = QString::fromUtf8("\U0001F1E9\U0001F1EA");
const QString atFlag = QString::fromUtf8("\U0001F1E6\U0001F1F9");

// A market chips bar in a themed window, with a record of what it reports. The callback holds this
// pointer, so a BarWindow must stay where it was built: a copy's bar would still write into the
// first one's list.
struct BarWindow
{
    explicit BarWindow(int width = 640)
    {
        bar = new MarketChipsBar([this](const std::optional<QString> &code) { picked.append(code); }, window.widget());
        window.widget()->resize(width, 200);
    }
    // Lays the bar out at the window's width, at its height for that width.
    void layOut()
    {
        // No layout manager places the bar, so its geometry is set by hand. The events are run
        // afterwards so that work posted by the resize is done before a test reads positions.
        const int width = window.widget()->width();
        bar->setGeometry(0, 0, width, bar->heightForWidth(width));
        QCoreApplication::processEvents();
    }
    ThemedWindow window{true, false};
    MarketChipsBar *bar = nullptr;
    // One entry per call of the bar's callback, in order; an entry without a value means all
    // markets were chosen.
    QList<std::optional<QString>> picked;
};

// What a test compares of one chip. The defaulted equality covers all three fields, so a whole row
// of chips is checked with one EXPECT_EQ on vectors.
struct ShownChip
{
    QString label;
    int count;
    bool selected;
    bool operator==(const ShownChip &) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages, so it must stay in the
// namespace of ShownChip. A chip prints as its label, its count and, if so, "selected".
void PrintTo(const ShownChip &chip, std::ostream *out)
{
    *out << chip.label.toStdString() << " " << chip.count << (chip.selected ? " selected" : "");
}

// The chips the bar shows, left to right, top to bottom.
std::vector<ShownChip> shownChips(const MarketChipsBar &bar)
{
    QList<MarketChip *> chips;
    // Visibility is asked relative to the bar, so a chip hidden within it is left out while the
    // answer does not depend on the window being on screen.
    for (MarketChip *chip : bar.findChildren<MarketChip *>())
        if (chip->isVisibleTo(&bar))
            chips.append(chip);
    // A chip may sit inside a group rather than directly in the bar, so positions are mapped to
    // the bar before they are compared. The top decides first, then the left edge: a chip at (200,
    // 8) comes before one at (10, 44).
    std::sort(chips.begin(), chips.end(), [&](const MarketChip *a, const MarketChip *b) {
        const QPoint pa = a->mapTo(&bar, QPoint());
        const QPoint pb = b->mapTo(&bar, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    std::vector<ShownChip> shown;
    for (const MarketChip *chip : chips)
        shown.push_back({chip->label(), chip->count(), chip->isSelected()});
    return shown;
}

} // namespace

TEST(MarketChipsBar, ChipsReadTheirMarketsWithCountsAndTheSelection)
{
    struct Case
    {
        const char *name;
        QStringList markets;
        std::map<QString, int> counts;
        // No value means all markets are selected; if the all-markets chip is not offered either,
        // no chip shows as selected.
        std::optional<QString> selected;
        bool offerAll;
        QList<QStringList> groups;
        std::vector<ShownChip> expected;
    };
    // The total adds only the markets listed: 12 + 3 gives 15 in the first case, while in the
    // second "fr" with 9 is not listed and the total stays 4. In the last case the group pulls
    // "at" forward next to "de", ahead of "us", though "us" is listed before it.
    const std::vector<Case> cases = {
        {"all markets selected: no market chip is",
         {"us", "de"},
         {{"us", 12}, {"de", 3}},
         std::nullopt,
         true,
         {},
         {{"All countries", 15, true}, {usFlag + "  US", 12, false}, {deFlag + "  DE", 3, false}}},
        {"a market without keywords counts 0 and stays out of the total",
         {"us", "de"},
         {{"us", 4}, {"fr", 9}},
         QString("us"),
         true,
         {},
         {{"All countries", 4, false}, {usFlag + "  US", 4, true}, {deFlag + "  DE", 0, false}}},
        {"the all-markets chip not offered",
         {"us", "de"},
         {{"us", 1}},
         QString("de"),
         false,
         {},
         {{usFlag + "  US", 1, false}, {deFlag + "  DE", 0, true}}},
        {"an unknown code reads as itself in capitals, without a flag",
         {"us", "zz-nowhere"},
         {{"zz-nowhere", 2}},
         QString("zz-nowhere"),
         false,
         {},
         {{usFlag + "  US", 0, false}, {"ZZ-NOWHERE", 2, true}}},
        {"a group of one market is a single chip",
         {"us", "de"},
         {},
         std::nullopt,
         false,
         {{"de"}},
         {{usFlag + "  US", 0, false}, {deFlag + "  DE", 0, false}}},
        {"a group's members in its chip, at the group's first member",
         {"de", "us", "at"},
         {{"at", 5}, {"de", 1}},
         QString("at"),
         false,
         {{"de", "at"}},
         {{deFlag + "  DE", 1, false}, {atFlag + "  AT", 5, true}, {usFlag + "  US", 0, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w;
        // Everything is set before the window is shown, so the layout below takes its height from
        // the final set of chips.
        w.bar->setMarkets(c.markets, c.groups);
        w.bar->setCounts(c.counts);
        w.bar->setSelected(c.selected);
        w.bar->setAllMarketsOffered(c.offerAll);
        ASSERT_TRUE(w.window.show(QSize(640, 200)));
        w.layOut();
        EXPECT_EQ(shownChips(*w.bar), c.expected);
    }
}

// The window is never shown here: tooltips and groups must be in place as soon as the markets are
// set.
TEST(MarketChipsBar, TooltipsNameTheCountryAndItsLanguage)
{
    BarWindow w;
    w.bar->setMarkets({"us", "de", "at"}, {{"de", "at"}});
    w.bar->setAllMarketsOffered(true);
    EXPECT_EQ(w.bar->allMarketsChip()->tooltip(), "The keywords of every country together");
    EXPECT_EQ(w.bar->chip("us")->tooltip(), "United States · searched in English");
    EXPECT_EQ(w.bar->chip("at")->tooltip(),
              "Austria: the advice goes by this country's keywords. One listing for all: Germany, Austria — German");
    // Checked first because the comparison below would also hold for two null groups.
    ASSERT_NE(w.bar->groupOf("at"), nullptr);
    EXPECT_EQ(w.bar->groupOf("at"), w.bar->groupOf("de"));
    EXPECT_EQ(w.bar->groupOf("us"), nullptr);
}

TEST(MarketChipsBar, ChipsFlowInCentredLinesWithTheEditButtonAfterTheLastChip)
{
    struct Case
    {
        const char *name;
        int width;
        QStringList markets;
        // The exact number of lines, or 0 for "more than one", since where a long row wraps
        // depends on the width of the font.
        int lines;
    };
    const std::vector<Case> cases = {
        {"one line", 900, {"us", "de", "fr"}, 1},
        {"wrapped", 260, {"us", "de", "fr", "gb", "jp", "it"}, 0},
        {"no chips: the button alone", 400, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w(c.width);
        w.bar->setMarkets(c.markets);
        // With no markets the all-markets chip goes too, which leaves the edit button as the only
        // piece.
        w.bar->setAllMarketsOffered(!c.markets.isEmpty());
        auto *edit = new SquareIconButton(
            AppIcon::edit, "Change the list of countries", [] {}, 28);
        w.bar->setTrailing(edit);
        ASSERT_TRUE(w.window.show(QSize(c.width, 200)));
        w.layOut();
        QList<QWidget *> pieces;
        // Direct children only, so that a group would count as one piece and the widgets inside a
        // chip are not taken for pieces of the flow.
        for (QWidget *piece : w.bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (piece->isVisibleTo(w.bar))
                pieces.append(piece);
        // Lines: pieces whose heights overlap, keyed by the line's top.
        std::sort(pieces.begin(), pieces.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        std::map<int, QList<QWidget *>> byLine;
        int lineBottom = -1;
        // The pieces come by rising top, so one that starts below the lowest bottom so far opens a
        // new line. With a first piece at y 8 and 28 high the bottom is 35: a piece at y 12 joins
        // it, one at y 44 does not. The newest line has the largest key, hence rbegin.
        for (QWidget *piece : pieces) {
            if (byLine.empty() || piece->y() > lineBottom)
                byLine[piece->y()];
            byLine.rbegin()->second.append(piece);
            lineBottom = std::max(lineBottom, piece->geometry().bottom());
        }
        if (c.lines > 0) {
            EXPECT_EQ(int(byLine.size()), c.lines);
        } else {
            EXPECT_GT(byLine.size(), 1u);
        }
        // Starting one spacing above the bar makes the first line pass the same check as the
        // others: its top must be 0, as 0 - (-spacing) is spacing.
        int lastBottom = -MarketChipsBar::spacing;
        for (auto &[y, line] : byLine) {
            std::sort(line.begin(), line.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
            const int left = line.first()->x();
            // QRect::right() is the last pixel inside, hence the - 1. A button 28 wide at x 186 in
            // a width of 400 ends at 213, which leaves 400 - 213 - 1 = 186 on the right, the same
            // as on the left.
            const int right = c.width - line.last()->geometry().right() - 1;
            // An odd number of free pixels cannot be halved, so the two sides may differ by one.
            EXPECT_LE(std::abs(left - right), 1) << "line at " << y;
            for (int i = 1; i < line.size(); ++i)
                EXPECT_EQ(line.at(i)->x() - line.at(i - 1)->geometry().right() - 1, MarketChipsBar::spacing);
            // Pieces of one line may differ in height and so in top; the gap to the line above is
            // measured from the highest of them.
            const int top =
                std::min_element(line.begin(), line.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); })[0]
                    ->y();
            EXPECT_EQ(top - lastBottom, MarketChipsBar::spacing);
            for (QWidget *piece : line)
                lastBottom = std::max(lastBottom, piece->geometry().bottom() + 1);
            // Every piece at its whole width: the flow never squeezes a chip.
            for (QWidget *piece : line)
                EXPECT_EQ(piece->width(), piece->sizeHint().width());
        }
        // The height the bar asked for at this width must hold the last line as well.
        EXPECT_LE(lastBottom, w.bar->height());
        // The edit button on the last line, right after the last chip.
        const QList<QWidget *> &last = byLine.rbegin()->second;
        EXPECT_EQ(last.last(), edit);
        // The button must share its line with the last chip, so the last line needs at least two
        // pieces here; without markets there is no chip to look for.
        if (!c.markets.isEmpty()) {
            EXPECT_EQ(last.at(last.size() - 2), w.bar->chip(c.markets.last()));
        }
    }
}

// Chip sizes are measured once and kept: a change of counts, of the markets or of the
// bar's visibility must still lay every chip at its whole width, spacing apart.
TEST(MarketChipsBar, ChipsFollowChangesMadeWhileShownOrHidden)
{
    struct Case
    {
        const char *name;
        bool hiddenWhileChanged;
        bool newMarkets;
    };
    const std::vector<Case> cases = {
        {"counts grow while shown", false, false},
        {"counts grow while hidden", true, false},
        {"markets change while hidden", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w(900);
        w.bar->setMarkets({"us", "de", "fr"});
        w.bar->setAllMarketsOffered(true);
        w.bar->setCounts({{"us", 1}, {"de", 1}, {"fr", 1}});
        ASSERT_TRUE(w.window.show(QSize(900, 200)));
        w.layOut();
        if (c.hiddenWhileChanged)
            w.bar->hide();
        // The new list drops "fr", adds "gb" and "jp" and moves "us" to second place, so kept, new
        // and removed chips are all covered.
        const QStringList markets = c.newMarkets ? QStringList{"gb", "us", "jp", "de"} : QStringList{"us", "de", "fr"};
        if (c.newMarkets)
            w.bar->setMarkets(markets);
        // Some of these codes have no chip in each case, such as "gb" with the old markets or "fr"
        // with the new; their counts must do no harm to the row.
        w.bar->setCounts({{"us", 123456}, {"de", 7}, {"fr", 98765}, {"gb", 4321}, {"jp", 55555}});
        if (c.hiddenWhileChanged)
            w.bar->show();
        // layOut is not called again: the bar has to flow its chips anew by itself, within the
        // geometry it got before the change.
        QCoreApplication::processEvents();
        // The expected row, built from the list of markets and not from positions, so the gap
        // check below also proves the order.
        QList<QWidget *> line{w.bar->allMarketsChip()};
        for (const QString &code : markets)
            line.append(w.bar->chip(code));
        for (int i = 0; i < line.size(); ++i) {
            ASSERT_NE(line.at(i), nullptr);
            EXPECT_EQ(line.at(i)->size(), line.at(i)->sizeHint()) << i;
            EXPECT_EQ(line.at(i)->y(), line.first()->y()) << i;
            if (i > 0)
                EXPECT_EQ(line.at(i)->x() - line.at(i - 1)->geometry().right() - 1, MarketChipsBar::spacing) << i;
        }
        EXPECT_EQ(w.bar->chip("us")->count(), 123456);
    }
}

TEST(MarketChipsBar, ALabelAndItsCountAreDrawnWhole)
{
    struct Case
    {
        const char *name;
        // An empty code stands for the all-markets chip.
        QString code;
        int count;
        bool selected; // as the bar shows it
    };
    const std::vector<Case> cases = {
        {"all countries, a large total", QString(), 123456, true},
        {"a market, selected with a count", "us", 42, true},
        {"a market without keywords", "de", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w(220); // narrower than the whole bar: lines wrap, chips stay whole
        w.bar->setMarkets({"us", "de", "gb"});
        w.bar->setAllMarketsOffered(true);
        // The total must come to the wanted count: "us" and "de" give 1 each, so for 123456 "gb"
        // gets 123454.
        w.bar->setCounts({{"us", c.code == "us" ? c.count : 1},
                          {"de", c.code == "de" ? c.count : 1},
                          {"gb", c.code.isEmpty() ? c.count - 2 : 1}});
        w.bar->setSelected(c.code.isEmpty() ? std::nullopt : std::optional<QString>(c.code));
        ASSERT_TRUE(w.window.show(QSize(220, 200)));
        w.layOut();
        w.window.advance(400); // the fill has moved to its selected colour
        MarketChip *chip = c.code.isEmpty() ? w.bar->allMarketsChip() : w.bar->chip(c.code);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->count(), c.count);
        EXPECT_EQ(chip->width(), chip->sizeHint().width());
        const QImage shot = w.window.grab();
        saveShot(shot, QStringLiteral("market_chip_") + (c.code.isEmpty() ? "all" : c.code));
        // The picture is of the whole window, so the chip's box is moved into window coordinates.
        // They are used as pixel positions directly, which needs one image pixel per logical
        // pixel.
        const QRect box = chip->boxRect().toRect().translated(chip->mapTo(w.window.widget(), QPoint()));
        // Sampled near the left edge at mid-height, ahead of where the label should begin, to get
        // the plain fill that ink is told apart from.
        const QRgb fill = shot.pixel(box.left() + 4, box.center().y());
        // Columns with ink of the texts, along the box's middle band.
        int firstInk = -1;
        int lastInk = -1;
        const QColor countColour = chip->countColour();
        bool countColourSeen = false;
        // The count begins after the left padding, the label and the gap. Its colour is looked for
        // only from here on, so a label of a similar colour cannot pass for the count.
        const double countStart = box.left() + MarketChip::sidePadding + chip->labelWidth() + MarketChip::countGap;
        // The middle band, clear of the pill's rounded ends and border.
        for (int x = box.left() + 4; x < box.right() - 4; ++x)
            for (int y = box.center().y() - 4; y <= box.center().y() + 4; ++y) {
                const QRgb pixel = shot.pixel(x, y);
                if (nearColour(pixel, fill, 24))
                    continue;
                // Columns are walked from left to right, so the first hit is the leftmost ink and
                // the last one written is the rightmost.
                if (firstInk < 0)
                    firstInk = x;
                lastInk = x;
                if (x >= countStart && nearColour(pixel, countColour.rgb(), 20))
                    countColourSeen = true;
            }
        const double drawn =
            MarketChip::sidePadding * 2 + chip->labelWidth() + MarketChip::countGap + chip->countWidth();
        // A few pixels of slack, because glyphs carry side bearings and their soft edges can be
        // close enough to the fill to be skipped.
        EXPECT_NEAR(firstInk - box.left(), MarketChip::sidePadding, 3);
        // The count's last figure ends one padding before the box's end: nothing cut.
        EXPECT_NEAR(box.right() - lastInk, MarketChip::sidePadding, 3);
        EXPECT_NEAR(box.width(), drawn, 1.5);
        EXPECT_TRUE(countColourSeen) << colourText(countColour.rgb()).toStdString();
        // Being selected is not enough for the stronger colour: "de" is selected with 0 keywords
        // and its count stays muted.
        EXPECT_EQ(countColour, c.selected && c.count > 0 ? paletteTextSecondary(chip) : paletteMuted(chip));
    }
}

TEST(MarketChipsBar, ClicksSelectTheMarketOrAll)
{
    BarWindow w;
    w.bar->setMarkets({"us", "de", "at"}, {{"de", "at"}});
    w.bar->setAllMarketsOffered(true);
    ASSERT_TRUE(w.window.show(QSize(640, 200)));
    w.layOut();
    // The chips are fetched once, before the first click, so a click must not make the bar rebuild
    // them. "at" and "de" share a group, yet each must report its own code.
    const std::vector<std::pair<MarketChip *, std::optional<QString>>> clicks = {
        {w.bar->chip("us"), QString("us")},
        {w.bar->chip("at"), QString("at")},
        {w.bar->allMarketsChip(), std::nullopt},
        {w.bar->chip("de"), QString("de")},
    };
    for (const auto &[chip, expected] : clicks) {
        ASSERT_NE(chip, nullptr);
        // Emptied before each click, so the check below demands exactly one report per click, not
        // merely the right one among several.
        w.picked.clear();
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        EXPECT_EQ(w.picked, QList<std::optional<QString>>{expected}) << chip->label().toStdString();
    }
}
