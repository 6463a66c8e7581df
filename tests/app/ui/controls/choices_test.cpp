// Choice rows, toolbar groups and the dropdown pill on shown windows: forms by width,
// label reveal on the ease-out curve, outlines per palette, insets and colours as tables.
#include "control_probes.h"

#include "app/ui/controls/button_group.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/surface_markers.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/support/test_support.h"

#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Value and label are the same text, so a test can name the current option as "Month" and expect
// "Week" back from a click. Without icons the optional stays empty, and such a strip has no form
// that hides labels.
QList<SegmentOption> periodOptions(bool icons)
{
    QList<SegmentOption> options;
    const std::pair<const char *, AppIcon> items[] = {
        {"Week", AppIcon::showChart}, {"Month", AppIcon::search}, {"Year", AppIcon::folder}};
    for (const auto &[label, icon] : items) {
        SegmentOption option{QString::fromLatin1(label), QString::fromLatin1(label), std::nullopt};
        if (icons)
            option.icon = icon;
        options.append(option);
    }
    return options;
}

// Counts the events of one type a widget gets.
class EventCount : public QObject
{
public:
    // Counting starts here, so events delivered earlier are not included. The object has to stay
    // alive as long as it should count, because a destroyed filter is dropped by Qt.
    EventCount(QWidget *widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        // Returning false lets the event go on to the widget, which must still react to what is
        // being counted.
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

double roundedUp(const QString &label, bool compact)
{
    // Each label is rounded up to a whole pixel before any adding, which differs from rounding the
    // sum: two labels of 30.2 give 31 + 31 = 62, not 61.
    return std::ceil(choiceLabelStyle(compact).horizontalAdvance(label));
}

} // namespace

TEST(ChoiceStrip, WidthsOfTheThreeForms)
{
    // Text widths depend on the font, so the faces must be registered before the first label is
    // measured.
    registerAppFonts();
    const QStringList three{QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")};
    double sum = 0, widest = 0, sumCompact = 0, widestCompact = 0;
    for (const QString &label : three) {
        sum += roundedUp(label, false);
        widest = std::max(widest, roundedUp(label, false));
        sumCompact += roundedUp(label, true);
        widestCompact = std::max(widestCompact, roundedUp(label, true));
    }
    const double one = roundedUp(QStringLiteral("Week"), false);
    const struct
    {
        const char *name;
        QStringList labels;
        bool icons, compact;
        // The widths for no labels, one label and all labels. With icons, 18 + 3 × 39 = 135 for
        // the first, 150 + widest for the second and 180 + sum for the third. The second counts
        // the widest label because any choice may become the current one. Without icons no label
        // can hide, so the three are equal. An empty strip keeps its base of 10, and its middle
        // form still adds 8 + 7 for a label of no width.
        ChoiceStripWidths expected;
    } cases[] = {
        // base 10 + 4 × 2 gaps; 2 × 16 padding per label.
        {"no icons: all equal", three, false, false, {3 * 32 + 18 + sum, 3 * 32 + 18 + sum, 3 * 32 + 18 + sum}},
        {"one choice has no gap",
         {QStringLiteral("Week")},
         false,
         false,
         {32 + 10 + one, 32 + 10 + one, 32 + 10 + one}},
        {"icons", three, true, false, {18 + 3 * 39, 18 + 3 * 39 + 8 + 7 + widest, 3 * 54 + 18 + sum}},
        {"icons, compact",
         three,
         true,
         true,
         {18 + 3 * 33, 18 + 3 * 33 + 6 + 7 + widestCompact, 3 * 46 + 18 + sumCompact}},
        {"no choices", {}, true, false, {10, 10 + 8 + 7, 10}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(measureChoiceStrip(nullptr, c.labels, c.icons, c.compact), c.expected) << c.name;
    EXPECT_EQ(choiceLabelStyle(true).pixelSize(), 12);
    EXPECT_EQ(choiceLabelStyle(false).pixelSize(), 13);
}

TEST(SegmentedChoice, LabelsShowByTheWidthOffered)
{
    registerAppFonts(); // measure with the faces the rows draw with
    const ChoiceStripWidths widths = measureChoiceStrip(nullptr, {"Week", "Month", "Year"}, true);
    const int halo = 2 * PressableControl::haloMargin;
    const struct
    {
        const char *name;
        bool icons;
        // The row's width includes a halo margin on both sides, so the margins are added to the
        // measured strip. The cast to int loses nothing, as labels are rounded up to whole pixels.
        // One pixel less than a form needs must already give the next smaller form.
        int width;
        ChoiceForm form;
        std::array<bool, 3> labelled; // current is "Month"
    } cases[] = {
        {"wide", true, int(widths.wide) + halo, ChoiceForm::wide, {true, true, true}},
        {"just under wide", true, int(widths.wide) + halo - 1, ChoiceForm::middle, {false, true, false}},
        {"middle", true, int(widths.middle) + halo, ChoiceForm::middle, {false, true, false}},
        {"under middle", true, int(widths.middle) + halo - 1, ChoiceForm::narrow, {false, false, false}},
        {"no icons never hide", false, 40, ChoiceForm::wide, {true, true, true}},
    };
    for (const auto &c : cases) {
        ThemedWindow window(true, false);
        auto *row = new SegmentedChoice(
            periodOptions(c.icons), QStringLiteral("Month"), [](const QVariant &) {}, false, window.widget());
        // The width is set before the window is shown, and the form follows from this width rather
        // than from the size hint.
        row->setGeometry(0, 0, c.width, row->sizeHint().height());
        ASSERT_TRUE(window.show(QSize(500, 60)));
        EXPECT_EQ(row->form(), c.form) << c.name;
        for (int i = 0; i < 3; ++i) {
            SegmentTab *tab = row->tabs()[i];
            EXPECT_EQ(tab->isLabelShown(), c.labelled[i]) << c.name << " option " << i;
            // A hidden label travels as the hover hint.
            EXPECT_EQ(tab->hint()->text(), c.labelled[i] ? QString() : tab->option().label) << c.name << " " << i;
        }
        // The last box ends inside the row: the measured form fits the width.
        const SegmentTab *last = row->tabs().last();
        // The strip without icons is squeezed into 40 pixels on purpose and keeps all its labels,
        // so it cannot be held to the row's width.
        if (c.icons)
            EXPECT_LE(last->x() + last->width(), c.width) << c.name;
    }
}

TEST(SegmentedChoice, PickingMovesTheLabelOnTheEaseOutCurve)
{
    registerAppFonts();
    ThemedWindow window(true, false);
    // An empty optional means the callback has not run, which a plain QVariant could not tell
    // apart from a call with an invalid value.
    std::optional<QVariant> picked;
    const ChoiceStripWidths widths = measureChoiceStrip(nullptr, {"Week", "Month", "Year"}, true);
    auto *row = new SegmentedChoice(
        periodOptions(true), QStringLiteral("Month"), [&](const QVariant &value) { picked = value; }, false,
        window.widget());
    // The middle form labels just the current option, so a new selection has one label to close
    // and another to open.
    row->setGeometry(0, 0, int(widths.middle) + 6, 40);
    ASSERT_TRUE(window.show(QSize(500, 60)));
    SegmentTab *week = row->tabs()[0];
    SegmentTab *month = row->tabs()[1];
    EXPECT_EQ(month->labelReveal(), 1);
    EXPECT_EQ(week->labelReveal(), 0);
    EXPECT_EQ(week->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(week, Qt::LeftButton, {}, week->boxRect().center().toPoint());
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, QVariant(QStringLiteral("Week")));
    // The row keeps no selection: nothing moves until the owner passes the value back.
    EXPECT_TRUE(month->isSelected());
    // Plays the owner's part by passing the tapped value back. Because it matches the last tap,
    // this change is animated, unlike the one to "Month" further down.
    row->setCurrent(QStringLiteral("Week"));
    // At half of the 180 ms this curve has reached about 0.68, where a linear move would be at
    // 0.5, so the check against 0.6 tells the two apart.
    const CubicCurve easeOut{0, 0, 0.58, 1};
    window.advance(90);
    EXPECT_NEAR(week->labelReveal(), easeOut.at(0.5), 0.01);
    EXPECT_GT(week->labelReveal(), 0.6) << "ease-out, not linear";
    // The closing label mirrors the opening one, at about 0.32 here, so the two reveals add up to
    // 1 throughout the move.
    EXPECT_NEAR(month->labelReveal(), 1 - easeOut.at(0.5), 0.01);
    window.advance(90);
    EXPECT_EQ(week->labelReveal(), 1);
    EXPECT_EQ(month->labelReveal(), 0);

    // A tap on the selected option still calls.
    picked.reset();
    QTest::mouseClick(week, Qt::LeftButton, {}, week->boxRect().center().toPoint());
    EXPECT_EQ(picked, QVariant(QStringLiteral("Week")));

    // A value nobody tapped (the owner's own pick) lands at once, fill and label.
    const QPoint inside(int(month->boxRect().left()) + 3, int(month->boxRect().center().y()));
    const QRgb before = month->grab().toImage().pixel(inside);
    // The last tap was on "Week", so "Month" arrives as the owner's own choice. The clock is not
    // advanced before the checks below, which would catch a label or fill still on its way.
    row->setCurrent(QStringLiteral("Month"));
    EXPECT_TRUE(month->isSelected());
    EXPECT_EQ(month->labelReveal(), 1);
    EXPECT_EQ(week->labelReveal(), 0);
    const QRgb selectedFill = month->grab().toImage().pixel(inside);
    EXPECT_NE(selectedFill, before);
    // Goes well past the 180 ms of a label move, so a fill animation started by mistake would have
    // changed the pixel by then.
    window.advance(300);
    EXPECT_EQ(month->grab().toImage().pixel(inside), selectedFill) << "nothing left to move";
}

// A period strip of three labelled tabs at its narrow width, in a window shown but with no
// frame drawn yet.
struct UndrawnPeriodStrip
{
    // Members are initialised in the order they are declared, and that order matters: fonts before
    // the widths are measured, and the window before the row that takes it as parent.
    const FontRegistration &fonts = registerAppFonts();
    ThemedWindow window{true, false};
    const ChoiceStripWidths widths = measureChoiceStrip(nullptr, {"Week", "Month", "Year"}, true);
    SegmentedChoice *row = new SegmentedChoice(
        periodOptions(true), QStringLiteral("Month"), [](const QVariant &) {}, false, window.widget());

    UndrawnPeriodStrip()
    {
        // The strip starts narrow, so that a later change to the wide form has labels to open. No
        // grab or wait follows show(), because a drawn frame would end the state this fixture
        // exists to provide.
        setWidth(widths.narrow);
        window.widget()->resize(500, 60);
        window.widget()->show();
    }
    // Takes a strip width as measured and adds the halo on both sides, so callers can pass
    // widths.wide or widths.narrow directly.
    void setWidth(double width) { row->setGeometry(0, 0, int(width) + 2 * PressableControl::haloMargin, 40); }
};

// The widths a strip is given while its window is laid out before the first frame land at
// once; once the strip has been seen, a change of form moves its labels.
TEST(SegmentedChoice, AFormChosenBeforeTheFirstFrameLandsAtOnce)
{
    UndrawnPeriodStrip strip;
    // The clock is not advanced after this call, so the full reveal checked below can only come
    // from a form that landed without animation.
    strip.setWidth(strip.widths.wide);
    EXPECT_EQ(strip.row->form(), ChoiceForm::wide);
    for (const SegmentTab *tab : strip.row->tabs())
        EXPECT_EQ(tab->labelReveal(), 1) << tab->option().label.toStdString();
    ASSERT_TRUE(strip.window.show(QSize(500, 60)));
    // Drawing is what separates the two halves of this test: the same kind of width change now has
    // to animate.
    strip.window.grab(); // the strip drawn

    SegmentTab *week = strip.row->tabs()[0];
    strip.setWidth(strip.widths.narrow);
    EXPECT_EQ(strip.row->form(), ChoiceForm::narrow);
    // isLabelShown() gives the state the tab is heading for and labelReveal() how far it has got,
    // so right after the change the first is already false while the second is still 1.
    EXPECT_FALSE(week->isLabelShown());
    EXPECT_EQ(week->labelReveal(), 1) << "a strip already seen moves its labels";
    strip.window.advance(SegmentTab::revealDuration.count());
    EXPECT_EQ(week->labelReveal(), 0);
}

TEST(SegmentedChoice, AChangeOfFormMovesEachTabOnce)
{
    // Every label of the strip changes with its form; the tabs after one are placed once all
    // have changed, not again after each (a header at start changes its strips' forms often).
    UndrawnPeriodStrip strip; // no frame drawn yet: the form lands at once
    SegmentTab *last = strip.row->tabs().last();
    const int narrowX = last->x();
    // Installed after the fixture has laid out the narrow strip, so the moves of that first layout
    // are not counted.
    const EventCount moves(last, QEvent::Move);
    strip.setWidth(strip.widths.wide);
    // The move count says nothing if the form did not change, so the test stops here in that case.
    ASSERT_EQ(strip.row->form(), ChoiceForm::wide);
    EXPECT_GT(last->x(), narrowX) << "the labels before the last tab push it along";
    EXPECT_EQ(moves.count(), 1);
}

TEST(SegmentedChoice, OutlineOrRaisedShadowByTheFill)
{
    for (const bool dark : {true, false}) {
        for (const bool glass : {false, true}) {
            const std::string name = std::string(dark ? "dark" : "light") + (glass ? " glass" : " plain");
            ThemedWindow window(dark, glass);
            auto *row = new SegmentedChoice(
                periodOptions(false), QStringLiteral("Year"), [](const QVariant &) {}, false, window.widget());
            row->resize(row->sizeHint());
            ASSERT_TRUE(window.show(QSize(400, 60)));
            // The colours below are compared exactly, so the clock is moved on first to let any
            // transition finish.
            window.advance(250);
            // Expected colours come from the palette in force for the row, so the test follows a
            // change of theme colours and checks the choice of role instead.
            const Palette &palette = paletteOf(row);
            const QRgb fill = palette.rgba(PaletteRole::segmentFill);
            SegmentTab *year = row->tabs()[2];
            SegmentTab *week = row->tabs()[0];
            EXPECT_EQ(year->currentFill(), fill) << name;
            EXPECT_EQ(week->currentFill(), QRgb(0)) << name;
            EXPECT_FALSE(week->outline()) << name;
            EXPECT_EQ(year->foreground().rgba(), palette.rgba(PaletteRole::text)) << name;
            EXPECT_EQ(week->foreground().rgba(), palette.rgba(PaletteRole::textSecondary)) << name;
            // The fill's alpha decides between two exclusive looks: an opaque fill gets the raised
            // shadow and no outline, a translucent one the outline and no shadow.
            if (qAlpha(fill) == 255) {
                EXPECT_TRUE(year->isRaised()) << name;
                EXPECT_FALSE(year->outline()) << name;
            } else {
                EXPECT_FALSE(year->isRaised()) << name;
                ASSERT_TRUE(year->outline()) << name;
                const QRgb border = palette.rgba(PaletteRole::border);
                // On glass the outline is the strong border colour. On a plain theme it is the
                // normal border with its alpha doubled and capped: 40 becomes 80, while 200 would
                // become 400 and stays at 255.
                const QRgb expected = glass
                    ? palette.rgba(PaletteRole::strongBorder)
                    : qRgba(qRed(border), qGreen(border), qBlue(border), std::min(255, 2 * qAlpha(border)));
                EXPECT_EQ(*year->outline(), expected) << name;
            }
        }
    }
    // The built-in dark plain fill is translucent, so the outlined branch runs there.
    EXPECT_LT(qAlpha(Palette::darkPlain().rgba(PaletteRole::segmentFill)), 255);
}

TEST(SegmentedChoice, ACurrentValueNotAmongTheOptionsSelectsNone)
{
    ThemedWindow window(true, false);
    auto *row = new SegmentedChoice(
        periodOptions(true), QStringLiteral("Decade"), [](const QVariant &) {}, false, window.widget());
    row->resize(row->sizeHint());
    ASSERT_TRUE(window.show(QSize(400, 60)));
    // "Decade" matches no option, and the strip must not fall back to the first one.
    for (const SegmentTab *tab : row->tabs())
        EXPECT_FALSE(tab->isSelected());
}

TEST(ButtonGroup, InsetsAndForegroundOnAPlainAndAnInvertedGroup)
{
    const struct
    {
        const char *name;
        std::optional<AppIcon> icon;
        QString label;
        bool dropdown;
        // The leading inset is 13 with a label and 9 without. The trailing inset is 8 whenever
        // there is a dropdown, otherwise 14 with a label and 9 without, so "icon with dropdown"
        // gives 9 and 8.
        int leading, trailing;
    } insets[] = {
        {"icon only", AppIcon::search, QString(), false, 9, 9},
        {"label", std::nullopt, QStringLiteral("Export"), false, 13, 14},
        {"icon and label", AppIcon::folder, QStringLiteral("Folder"), false, 13, 14},
        {"label with dropdown", std::nullopt, QStringLiteral("Sort"), true, 13, 8},
        {"icon with dropdown", AppIcon::sparkle, QString(), true, 9, 8},
    };
    for (const bool inverted : {false, true}) {
        for (const bool dark : {true, false}) {
            ThemedWindow window(dark, false);
            // The buttons are appended in table order, so items[i] belongs to insets[i]. Every
            // round makes new ones, since they go into a group that lives in that round's window.
            QList<QWidget *> items;
            for (const auto &c : insets)
                items.append(new GroupButton({c.icon, std::nullopt, c.label, c.dropdown, true, QString()}, [] {}));
            auto *group = new ButtonGroup(items, inverted, window.widget());
            group->resize(group->sizeHint());
            ASSERT_TRUE(window.show(QSize(700, 60)));
            const Palette &palette = paletteOf(group);
            for (qsizetype i = 0; i < items.size(); ++i) {
                auto *button = static_cast<GroupButton *>(items[i]);
                const std::string name =
                    std::string(insets[i].name) + (inverted ? ", inverted" : "") + (dark ? ", dark" : ", light");
                EXPECT_EQ(button->leadingInset(), insets[i].leading) << name;
                EXPECT_EQ(button->trailingInset(), insets[i].trailing) << name;
                // Selected or not, a button on the inverted fill draws in the colour on it.
                EXPECT_EQ(button->foreground().rgba(),
                          palette.rgba(inverted ? PaletteRole::onInvertedFill : PaletteRole::text))
                    << name;
                EXPECT_EQ(isOnInvertedGroup(button), inverted) << name;
            }
            // Five buttons leave four gaps. The size is asserted because first() below needs a
            // divider to exist.
            ASSERT_EQ(group->dividerRects().size(), items.size() - 1);
            // A divider is drawn in the gap between two boxes.
            const QRectF divider = group->dividerRects().first();
            const QRgb drawn = window.pixelOf(group, divider.center());
            // Same gap, 12 pixels lower, where the divider is expected to have ended and the
            // group's own ground to show. Comparing the two points proves that the line is visible
            // without naming its colour.
            const QRgb ground = window.pixelOf(group, divider.center() + QPointF(0, 12));
            EXPECT_NE(drawn, ground) << (inverted ? "inverted" : "plain");
        }
    }
}

TEST(DropdownPill, OpensTheChoicesWithTheCurrentMarkedAndCutsALongLabel)
{
    ThemedWindow window(true, false);
    // Thirty entries make the list taller than the menu may be, so that the height check below
    // meets the cap.
    QList<MenuEntry> entries;
    for (int i = 0; i < 30; ++i)
        entries.append({QStringLiteral("Market %1").arg(i), i});
    QVariant picked;
    auto *pill = new DropdownPill(
        QStringLiteral("Market 3 with a very long name indeed"), 3, entries,
        [&](const QVariant &value) { picked = value; }, QString(), 120, window.widget());
    pill->move(10, 10);
    pill->resize(pill->sizeHint());
    ASSERT_TRUE(window.show(QSize(500, 700)));
    // U+2026 is the ellipsis, the sign that the label was cut to the 120 pixels given above.
    EXPECT_TRUE(pill->shownLabel().endsWith(QChar(0x2026)));
    // The sum is 175, of which 120 is the label's limit. An uncut label would push the pill beyond
    // it.
    EXPECT_LT(pill->sizeHint().width(), 14 + 120 + 4 + 16 + 14 + 7);

    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    MenuLayer *menu = MenuLayer::openIn(window.widget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuRect().height(), DropdownPill::menuMaximumHeight);
    // The current entry is found by its value 3, not by its text: the pill's long label differs
    // from the entry's "Market 3".
    ASSERT_NE(menu->body()->currentRow(), nullptr);
    EXPECT_EQ(menu->body()->currentRow()->entry().value, QVariant(3));
    // Entries were added in order, so the row at index 5 is "Market 5" and carries the value 5.
    MenuEntryRow *row = menu->body()->rows()[5];
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    // The choice may be reported after the click has returned, so the test waits until the
    // callback has filled the invalid QVariant.
    ASSERT_TRUE(spinUntil([&] { return picked.isValid(); }));
    EXPECT_EQ(picked, QVariant(5));
}
