// The settings rows and their frame on shown windows with the manual clock: the dividers
// a group's rows get and where their lines are drawn, the row flash's fall, the side
// item's fill and tap, and the paddings of rows, headings and notes.
#include "control_probes.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/page_note.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_page/row_flash.h"
#include "app/ui/settings_page/rows_panel.h"
#include "app/ui/settings_page/section_heading.h"
#include "app/ui/settings_page/settings_group_block.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "tests/support/test_support.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::test;

namespace {
SettingsEntry row(const char *key, bool icon, bool noDivider)
{
    SettingsEntry entry;
    entry.key = QString::fromUtf8(key);
    entry.title = entry.key;
    // The lambda keeps the pointer, not a copy of the characters, and runs later when the block
    // makes its rows. The key must therefore outlive the entry; the string literals passed in
    // these tests do.
    entry.row = [key](QWidget *parent) {
        auto *piece = new QWidget(parent);
        piece->setObjectName(QString::fromUtf8(key));
        piece->setFixedHeight(40);
        return piece;
    };
    entry.iconDivider = icon;
    entry.noDivider = noDivider;
    return entry;
}

// The first and last columns of the panel's pixel row `y` drawn in the colour, or -1 and -1.
std::pair<int, int> columnsInColour(const QImage &shot, const QWidget *window, const QWidget *panel, int y, QRgb colour)
{
    std::pair<int, int> found{-1, -1};
    // Widget coordinates are logical and image coordinates are device pixels, so every position is
    // multiplied by this ratio. At a ratio of 2, the logical point 18, 41 is read at pixel 36, 82.
    const double scale = shot.devicePixelRatio();
    for (int x = 0; x < panel->width(); ++x) {
        const QPoint at = panel->mapTo(window, QPoint(x, y));
        if (!nearColour(shot.pixel(int(at.x() * scale), int(at.y() * scale)), colour))
            continue;
        // The first match fixes the start and every match moves the end, so the pair spans from
        // the first to the last match. A break in the middle of the line would not show up here.
        if (found.first < 0)
            found.first = x;
        found.second = x;
    }
    return found;
}

// The panel's dividers as drawn: for each row but the first, the gap above it must be one
// pixel holding a line in the border colour over the panel's fill, or none; the line's
// indent, or -1 where there is none. A line must end 18 before the panel's right edge.
QList<int> drawnDividers(ThemedWindow &window, RowsPanel *panel)
{
    // One shot serves all the rows, so the fill and the line compared below come from the same
    // frame.
    const QImage shot = window.grab();
    const double scale = shot.devicePixelRatio();
    QList<int> indents;
    QWidget *previous = nullptr;
    for (QWidget *row : panel->rows()) {
        // A hidden row is passed over without becoming the previous one, so the gap is measured
        // between neighbours that show, and the result has one entry fewer than there are visible
        // rows.
        if (row->isHidden())
            continue;
        if (!previous) {
            EXPECT_EQ(row->y(), 0) << "nothing above the first row";
            previous = row;
            continue;
        }
        // QRect's bottom is the last row inside the rectangle, hence the added 1. A row 40 high at
        // 0 has its bottom at 39; the next one at 41 gives a gap of 1, at 40 a gap of 0.
        const int gap = row->y() - (previous->geometry().bottom() + 1);
        EXPECT_TRUE(gap == 0 || gap == 1) << gap;
        if (gap == 1) {
            const int y = row->y() - 1;
            // Column 1 lies left of the indents used here, 18 and 62, so even in the line's own
            // pixel row it shows the bare panel fill.
            const QPoint edge = panel->mapTo(window.widget(), QPoint(1, y));
            const QRgb fill = shot.pixel(int(edge.x() * scale), int(edge.y() * scale));
            // The expected colour is the border laid over the sampled fill, so that a border
            // colour with transparency still matches what is on the screen.
            const QRgb line = over(paletteBorder(panel).rgba(), fill);
            const auto [from, to] = columnsInColour(shot, window.widget(), panel, y, line);
            EXPECT_NE(from, -1) << "a gap with no line drawn across it";
            if (from != -1) {
                // The last coloured column is one less than the first free one. With an inset of
                // 18, a panel 300 wide has its line end in column 281.
                EXPECT_EQ(to, panel->width() - RowsPanel::dividerRightInset - 1) << from;
            }
            // Where the gap held no line this adds -1 as well, the same as for no gap at all; the
            // expectation above is what tells the two apart.
            indents << from;
        } else {
            indents << -1;
        }
        previous = row;
    }
    // A panel without a visible row has no last row to measure, so the check at the lower edge is
    // left out.
    if (previous) {
        EXPECT_EQ(previous->geometry().bottom(), panel->height() - 1) << "nothing below the last row";
    }
    return indents;
}
} // namespace

// Each case builds a fresh block in both themes and compares the drawn indents with the table. The
// row above decides what its divider looks like: an icon there moves the line to 62, and its
// noDivider flag removes the line below it, not the one above. In the third case b carries the
// flag, so a to b stays 18 and b to c becomes -1.
TEST(SettingsGroupBlock, DividersFollowTheRowBefore)
{
    const struct
    {
        // Used as the trace text, so a failure inside the shared drawing helper names the case it
        // belongs to.
        const char *name;
        std::vector<SettingsEntry> entries;
        QList<int> indents; // of the line above each row but the first, -1 for none
    } cases[] = {
        {"plain rows", {row("a", false, false), row("b", false, false), row("c", false, false)}, {18, 18}},
        {"after a row with an icon", {row("a", true, false), row("b", false, false)}, {62}},
        {"a row that asks for none", {row("a", false, false), row("b", false, true), row("c", false, false)}, {18, -1}},
        {"the last row's flag changes nothing", {row("a", true, false), row("b", false, true)}, {62}},
        {"one row", {row("a", true, false)}, {}},
    };
    for (const bool dark : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            ThemedWindow window(dark, false);
            SettingsGroup group;
            group.entries = c.entries;
            // Made without a parent; adding it to the layout hands it to the window's widget,
            // which then deletes it.
            auto *block = new SettingsGroupBlock(group);
            auto *layout = new QVBoxLayout(window.widget());
            layout->addWidget(block);
            // The stretch takes the height left over in the window, so the block is not pulled
            // taller than its rows and the check below the last row holds.
            layout->addStretch(1);
            ASSERT_TRUE(window.show(QSize(400, 200)));
            // An assertion rather than an expectation, because the next line reads through the
            // pointer.
            ASSERT_NE(block->rowsPanel(), nullptr);
            EXPECT_EQ(drawnDividers(window, block->rowsPanel()), c.indents) << (dark ? "dark" : "light");
            EXPECT_EQ(block->rowPieces().size(), qsizetype(c.entries.size()));
            // The group was given neither heading nor foot, and both accessors answer that with a
            // null pointer instead of an empty label.
            EXPECT_EQ(block->headingLine(), nullptr);
            EXPECT_EQ(block->note(), nullptr);
        }
}

// Covers a group with all its parts: the heading and note exist once their texts are set, and the
// divider's ends are probed one column to either side. The table test above finds the line by
// searching for its colour; this one reads fixed columns, so the two check each other.
TEST(SettingsGroupBlock, DrawsTheDividerFromItsIndentTo18BeforeTheEdge)
{
    for (const bool dark : {true, false}) {
        ThemedWindow window(dark, false);
        SettingsGroup group;
        group.heading = QStringLiteral("Look");
        group.foot = QStringLiteral("Changes apply at once.");
        // The row with the icon comes first so that one panel shows both indents: 62 under a, 18
        // under b.
        group.entries = {row("a", true, false), row("b", false, false), row("c", false, false)};
        auto *block = new SettingsGroupBlock(group);
        auto *layout = new QVBoxLayout(window.widget());
        layout->addWidget(block);
        ASSERT_TRUE(window.show(QSize(400, 260)));
        ASSERT_NE(block->headingLine(), nullptr);
        EXPECT_GE(block->headingLine()->height(), SettingsGroupBlock::headingMinHeight);
        ASSERT_NE(block->note(), nullptr);
        EXPECT_EQ(block->note()->textColour(), paletteTextSecondary(block));
        RowsPanel *panel = block->rowsPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(drawnDividers(window, panel), (QList<int>{62, 18}));

        // Pixel by pixel at the line's ends: the fill before the indent and from 18 before the edge.
        const QList<QWidget *> rows = block->rowPieces();
        // Starts at 1, as the first row has no divider above it. The row's y is used directly as a
        // panel coordinate, and one less than it is the gap's single pixel row.
        for (int i = 1; i < rows.size(); ++i) {
            const int y = rows[i]->y() - 1;
            const QRgb fill = window.pixelOf(panel, {1, double(y)}); // the panel's fill over the page
            const QRgb line = over(paletteBorder(block).rgba(), fill);
            // The divider above row 1 follows the icon row a; the one above row 2 follows the
            // plain row b.
            const int indent = i == 1 ? 62 : 18;
            // The first column past the line. For a panel 300 wide and an inset of 18 this is 282:
            // column 281 must still be line and 282 fill again.
            const int right = panel->width() - RowsPanel::dividerRightInset;
            EXPECT_TRUE(nearColour(window.pixelOf(panel, {indent - 1.0, double(y)}), fill)) << indent;
            EXPECT_TRUE(nearColour(window.pixelOf(panel, {double(indent), double(y)}), line)) << indent;
            EXPECT_TRUE(nearColour(window.pixelOf(panel, {right - 1.0, double(y)}), line)) << indent;
            EXPECT_TRUE(nearColour(window.pixelOf(panel, {double(right), double(y)}), fill)) << indent;
        }
        // The name carries the theme, so the second pass does not write over the first one's
        // picture.
        saveShot(window.grab(), dark ? QStringLiteral("settings-group-dark") : QStringLiteral("settings-group-light"));
    }
}

// Checks the curve by itself first, as a function of the elapsed share from 0 to 1, and then the
// same values on a shown flash driven by the manual clock, both as a number and as a pixel.
TEST(RowFlash, TintHoldsAThirdOfTheTimeAndEasesOut)
{
    EXPECT_DOUBLE_EQ(RowFlash::opacityAt(0), 0.10);
    EXPECT_DOUBLE_EQ(RowFlash::opacityAt(0.3), 0.10);
    // 0.65 is the middle of the fall, which runs from 0.3 to 1. A straight fall would stand at
    // 0.05 there, so less than that shows the easing.
    EXPECT_LT(RowFlash::opacityAt(0.65), 0.05) << "eased out: more than half gone halfway through the fall";
    EXPECT_GT(RowFlash::opacityAt(0.65), 0.0);
    EXPECT_DOUBLE_EQ(RowFlash::opacityAt(1), 0.0);

    ThemedWindow window(true, false);
    auto *child = new QWidget;
    child->setFixedHeight(40);
    auto *flash = new RowFlash(child);
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(flash);
    ASSERT_TRUE(window.show(QSize(300, 80)));
    const QRgb background = paletteBackground(flash).rgba();
    // The tint is the text colour at the flash's opacity; the loop sets the alpha for each step
    // before laying it over the background.
    QColor tint = paletteText(flash);
    const struct
    {
        // Times since the start, not between steps. With a length of 1600, 480 is the share 0.3
        // where the hold ends and 1040 is 0.65; 2400 lies past the end and must stay at zero.
        qint64 atMsecs;
        double opacity;
    } steps[] = {{0, 0.10}, {480, 0.10}, {1040, RowFlash::opacityAt(0.65)}, {1600, 0}, {2400, 0}};
    qint64 now = 0;
    for (const auto &step : steps) {
        // The clock moves by a difference, so the steps advance it by 0, 480, 560, 560 and 800.
        window.advance(step.atMsecs - now);
        now = step.atMsecs;
        EXPECT_NEAR(flash->opacity(), step.opacity, 0.002) << step.atMsecs;
        tint.setAlphaF(float(step.opacity));
        // The child is a plain widget that paints nothing of its own, so the pixel over it shows
        // the tint on the page background.
        EXPECT_TRUE(nearColour(window.pixelOf(flash, {10, 10}), over(tint.rgba(), background)))
            << step.atMsecs << " " << colourText(window.pixelOf(flash, {10, 10})).toStdString();
    }
}

// The foreground changes at once on selection while the fill takes time, so the colour is checked
// before the clock moves and the fill after each half of the 200 ms. The click at the end must run
// the action exactly once.
TEST(SettingsNavItem, SelectionFillsIn200MsAndATapRunsTheAction)
{
    ThemedWindow window(true, false);
    int taps = 0;
    auto *item = new SettingsNavItem(AppIcon::settings, QStringLiteral("General"), false, [&taps] { ++taps; });
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(item);
    ASSERT_TRUE(window.show(QSize(220, 60)));
    EXPECT_EQ(item->boxRect().height(), SettingsNavItem::rowHeight);
    EXPECT_EQ(item->foreground(), paletteTextSecondary(item));
    // Zero is a fully transparent value: an item that is not selected has no fill at all at the
    // start.
    EXPECT_EQ(item->currentFill(), 0u);
    EXPECT_EQ(item->cursor().shape(), Qt::PointingHandCursor);

    item->setSelected(true);
    EXPECT_EQ(item->foreground(), paletteText(item));
    window.advance(100);
    // Half way the fill only has to differ from the final one; the value in between is left open
    // so that the easing may change.
    EXPECT_NE(item->currentFill(), paletteSelectedFill(item).rgba()) << "half way";
    window.advance(100);
    EXPECT_EQ(item->currentFill(), paletteSelectedFill(item).rgba());
    // A point 6 from the right edge lies in the padding beyond the label, which ends 10 before
    // that edge, so neither icon nor text can colour the pixel.
    const QPointF inside(item->boxRect().right() - 6, item->boxRect().center().y());
    QRgb expected = over(paletteSelectedFill(item).rgba(), paletteBackground(item).rgba());
    if (item->isHovered()) // the pointer may rest over it: the hover fill lies on top
        expected = over(paletteHover(item).rgba(), expected);
    EXPECT_TRUE(nearColour(window.pixelOf(item, inside), expected))
        << colourText(window.pixelOf(item, inside)).toStdString();

    QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
    EXPECT_EQ(taps, 1);
}

namespace {
// The first and last rows of the box in which anything but the ground at its left is drawn.
std::optional<std::pair<int, int>> navInkRows(const QImage &shot, const QRect &box)
{
    // Stays empty when the box holds no ink, which lets the caller tell a label that drew nothing
    // from one drawn in the first row.
    std::optional<std::pair<int, int>> rows;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (!nearColour(shot.pixel(x, y), shot.pixel(box.left(), y), 40)) {
                // The start is kept from the first inked row and the end moves to the current one.
                // The break leaves only the column loop: one inked pixel settles a row and the
                // search goes on with the next.
                rows = std::pair{rows ? rows->first : y, y};
                break;
            }
    return rows;
}
} // namespace

// A label is one line where it fits (a long one just inside its room too), and two lines
// at most where it does not, the second cut.
TEST(SettingsNavItem, ALabelTakesOneLineWhereItFitsAndTwoWhereNot)
{
    // The loop below cuts the label by this font's widths, so the cases at the edge of the room
    // mean something only while the item draws its label in the same size and weight.
    const LogicalFont font(13, 500);
    const QFontMetricsF metrics(font.font());
    const QString words = QStringLiteral("Keyword sources and the markets they read every day of the week");
    struct Case
    {
        const char *name;
        // Added to the room to give the limit the words are tried against: -120 makes a clearly
        // short label, and 1000 leaves space for the whole sentence, which then has to be cut in
        // the item.
        double fromRoom; // where the label's width stands against its room
        bool beyond; // the shortest start of `words` past it, else the longest within it
        int lines;
    };
    const Case cases[] = {
        {"short", -120, false, 1},
        {"just inside its room", 0, false, 1},
        {"a word past its room", 0, true, 2},
        {"far past its room", 1000, false, 2},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        ThemedWindow window(true, false);
        // A first item with an empty label is placed only to learn its box, since the label to be
        // tested depends on the room and is handed over in the constructor.
        auto *item = new SettingsNavItem(AppIcon::settings, QString(), false, [] {});
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(item);
        ASSERT_TRUE(window.show(QSize(220, 60)));
        const QRectF box = item->boxRect();
        // The label starts after 10 of padding, the icon and another 10; its room ends 10 before
        // the box's right edge. These numbers repeat the item's own layout and have to change with
        // it.
        const double left = box.left() + 10 + SettingsNavItem::iconSide + 10;
        const double room = box.right() - 10 - left;
        QString label;
        for (const QString &word : words.split(QLatin1Char(' '))) {
            const QString longer = label.isEmpty() ? word : label + QLatin1Char(' ') + word;
            const bool past = font.horizontalAdvance(longer) > room + test.fromRoom;
            // Words are added until one passes the limit. If the starts measure 60, 110 and 150
            // against a room of 140, the case within stops at 110 and the case beyond takes 150.
            // The check for an empty label lets the first word in however wide it is.
            if (past && !test.beyond && !label.isEmpty())
                break;
            label = longer;
            if (past && test.beyond)
                break;
        }
        // The item is taken out of the layout before it is deleted and a new one put in its place,
        // so the window and its width stay the same for the measured label.
        window.widget()->layout()->removeWidget(item);
        delete item;
        item = new SettingsNavItem(AppIcon::settings, label, false, [] {});
        layout->addWidget(item);
        // The window is already on screen, so the new item is shown by hand, and the waiting
        // layout requests are delivered before its geometry is read.
        item->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The room was worked out from the empty item; if the label changed the box, the chosen
        // words would no longer stand where the case says.
        ASSERT_EQ(item->boxRect(), box);
        // Starts where the label does, which keeps the icon's pixels out of the ink count.
        const QRect labelBox =
            QRect(item->mapTo(window.widget(), QPoint(int(left), 0)), QSize(int(room), item->height()));
        const auto ink = navInkRows(window.grab(), labelBox);
        ASSERT_TRUE(ink) << label.toStdString();
        const int inkHeight = ink->second - ink->first + 1;
        // Ink within one line's height means one line. Two lines must exceed it by more than 2, so
        // rounding alone cannot pass for a second line.
        if (test.lines == 1)
            EXPECT_LE(inkHeight, metrics.height()) << label.toStdString();
        else
            EXPECT_GT(inkHeight, metrics.height() + 2) << label.toStdString();
        // Holds for all the cases: even the whole sentence gets two lines at most.
        EXPECT_LE(inkHeight, 2 * metrics.height()) << label.toStdString();
    }
}

namespace {
// The pixel of the area farthest from the ground: where a text's strokes are fullest.
QRgb inkiest(const QImage &shot, QRect area, QRgb ground)
{
    QRgb found = ground;
    // Below any real distance, so the first pixel is always taken. An area with no pixels gives
    // back the ground.
    int farthest = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            // The three channel differences are added up, from 0 to 765. Antialiased edges lie
            // between ground and text colour, so the largest sum marks the pixel closest to the
            // full text colour.
            const int distance = std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
                std::abs(qBlue(pixel) - qBlue(ground));
            if (distance > farthest) {
                farthest = distance;
                found = pixel;
            }
        }
    return found;
}

// Whether a row of pixels of the area holds ink.
bool inkedRow(const QImage &shot, QRect area, int y, QRgb ground)
{
    // The tolerance of 40 lets faint antialiasing at a glyph's edge count as ground.
    for (int x = area.left(); x <= area.right(); ++x)
        if (!nearColour(shot.pixel(x, y), ground, 40))
            return true;
    return false;
}
} // namespace

// The texts fill the row between its padding and the control; the title and, 3 under it,
// the description are drawn there in their colours, follow the theme and stay readable to
// accessibility.
TEST(SettingsEntryRow, PaddedAtTheSidesWithTheControl14Apart)
{
    for (const bool indented : {false, true}) {
        SCOPED_TRACE(indented ? "indented" : "plain");
        ThemedWindow window(false, false);
        auto *control = new QWidget;
        // A fixed control makes every position follow from the row's width. In a row 360 wide it
        // covers columns 302 to 341, and the texts end before column 288.
        control->setFixedSize(40, 24);
        auto *settingsRow =
            new SettingsEntryRow(QStringLiteral("Open the last app"), QStringLiteral("At start"), control, indented);
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(settingsRow);
        ASSERT_TRUE(window.show(QSize(360, 80)));
        const QRect texts = settingsRow->textsRect();
        // The indent moves the texts' left side only; the distances on the control's side are the
        // same in both passes.
        EXPECT_EQ(texts.x(), indented ? 44 : 18);
        EXPECT_EQ(control->geometry().right() + 1, settingsRow->width() - 18);
        EXPECT_EQ(control->x() - (texts.right() + 1), 14);
        EXPECT_EQ(settingsRow->descriptionRect().y() - (settingsRow->titleRect().bottom() + 1), 3);
        EXPECT_EQ(settingsRow->accessibleName(), QStringLiteral("Open the last app"));
        EXPECT_EQ(settingsRow->accessibleDescription(), QStringLiteral("At start"));

        // The same living row goes through both themes. The window starts light, so the second
        // pass is a real change that the row has to follow without being rebuilt.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            ThemeScope::install(window.widget(), buildAppTheme(dark, false));
            // The theme is installed first, because the background read here comes from the theme
            // in force. Setting it as the window colour makes the ground behind the row the one
            // the pixels are compared with.
            QPalette page = window.widget()->palette();
            page.setColor(QPalette::Window, paletteBackground(window.widget()));
            window.widget()->setPalette(page);
            QCoreApplication::processEvents();
            const QImage shot = window.grab();
            const QRgb ground = paletteBackground(settingsRow).rgb();
            // The row's offset in the window; the text rectangles are in the row's own coordinates
            // and the shot is in the window's.
            const QPoint at = settingsRow->mapTo(window.widget(), QPoint());
            const QRect title = settingsRow->titleRect().translated(at);
            const QRect description = settingsRow->descriptionRect().translated(at);
            EXPECT_TRUE(nearColour(inkiest(shot, title, ground), paletteText(settingsRow).rgb(), 40))
                << colourText(inkiest(shot, title, ground)).toStdString();
            EXPECT_TRUE(nearColour(inkiest(shot, description, ground), paletteTextSecondary(settingsRow).rgb(), 40))
                << colourText(inkiest(shot, description, ground)).toStdString();
            // The title's ink stops above the gap, the description's starts under it.
            EXPECT_FALSE(inkedRow(shot, title, title.bottom(), ground));
            EXPECT_FALSE(inkedRow(shot, description, description.top(), ground));
            // Reads one pixel row at half the row's height, from its left edge to where the texts
            // start, so the wider padding of the indented row is covered too.
            EXPECT_FALSE(inkedRow(shot, QRect(at.x(), at.y(), texts.left(), settingsRow->height()),
                                  at.y() + settingsRow->height() / 2, ground))
                << "nothing drawn in the padding";
        }
    }
}

// A long title and description break into lines at the room they are given, and the row
// grows to hold them.
TEST(SettingsEntryRow, BreaksItsTextsAtItsWidthAndGrowsToHoldThem)
{
    ThemedWindow window(true, false);
    const QString description =
        QStringLiteral("Reads the numbers of every market again each morning, before the first scan of the day");
    // Two rows with the same texts, one given the window's 900 and the other 260, so any
    // difference in height comes from the breaking of lines.
    auto *wide = new SettingsEntryRow(QStringLiteral("Refresh"), description, new QLabel(QStringLiteral("On")));
    auto *narrow = new SettingsEntryRow(QStringLiteral("Refresh"), description, new QLabel(QStringLiteral("On")));
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(wide);
    layout->addStretch(1);
    ASSERT_TRUE(window.show(QSize(900, 300)));
    // Placed by hand in the lower half of the same window, outside its layout, so that the second
    // row gets its own width and still appears in the same shot.
    auto *side = new QWidget(window.widget());
    side->setGeometry(0, 150, 260, 150);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(narrow);
    sideLayout->addStretch(1);
    side->show();
    QCoreApplication::processEvents();
    // At 900 the description stays on one line, which makes its height the unit for the checks
    // that follow.
    const int oneLine = wide->descriptionRect().height();
    // The 3 taken off allows for rounding: several lines laid out together may be slightly lower
    // than the same number of single heights.
    EXPECT_GE(narrow->descriptionRect().height(), 3 * oneLine - 3) << "at least three lines";
    EXPECT_GT(narrow->height(), wide->height() + 2 * oneLine - 3);
    EXPECT_LE(narrow->textsRect().right() + 1 + 14, narrow->control()->x());
    // Every line of the narrow one is drawn: ink in its last line.
    const QImage shot = window.grab();
    // Cuts the description down to its lowest line. With a height of 48 and lines of 16 the top
    // moves down by 32. Ink there shows that the text was drawn to its end and not just given
    // space.
    const QRect last = narrow->descriptionRect()
                           .adjusted(0, narrow->descriptionRect().height() - oneLine, 0, 0)
                           .translated(narrow->mapTo(window.widget(), QPoint()));
    bool inked = false;
    for (int y = last.top(); y <= last.bottom() && !inked; ++y)
        inked = inkedRow(shot, last, y, paletteBackground(narrow).rgb());
    EXPECT_TRUE(inked);
}

// A description brings a label of its own in the caller's colour, 3 under the title; a heading
// without one has a null label and not an empty one. The note beside them shows its fixed margins
// and takes the secondary text colour.
TEST(SectionHeading, DescriptionInTheGivenColourUnderTheTitle)
{
    ThemedWindow window(true, false);
    auto *heading =
        new SectionHeading(QStringLiteral("Key"),
                           {.description = QStringLiteral("Not checked yet"), .descriptionColour = QColor(Qt::red)});
    auto *plain = new SectionHeading(QStringLiteral("Model"));
    auto *note = new PageNote(QStringLiteral("Sources are read in this order."));
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(heading);
    layout->addWidget(plain);
    layout->addWidget(note);
    ASSERT_TRUE(window.show(QSize(300, 200)));
    ASSERT_NE(heading->descriptionLabel(), nullptr);
    EXPECT_EQ(heading->descriptionLabel()->textColour(), QColor(Qt::red));
    EXPECT_EQ(heading->descriptionLabel()->y() - (heading->titleLabel()->geometry().bottom() + 1), 3);
    EXPECT_EQ(plain->descriptionLabel(), nullptr);
    EXPECT_EQ(note->contentsMargins(), QMargins(18, 16, 18, 16));
    EXPECT_EQ(note->textColour(), paletteTextSecondary(note));
}

// Looks at the same panel before and after a theme change. Fill and line are compared with the
// colours of the theme in force each time, and also with their earlier values, so a panel that
// kept its old colours fails.
TEST(RowsPanel, KeepsItsRowsAndTakesTheNewFillAndLineWhenTheThemeChanges)
{
    ThemedWindow window(true, false);
    auto *first = new QWidget;
    first->setFixedHeight(40);
    auto *second = new QWidget;
    second->setFixedHeight(40);
    // Three rows have two gaps but only one indent is given. The gap without an entry gets no
    // divider, which is why the expected list is 18 and then -1.
    auto *panel = new RowsPanel({first, second, new QWidget}, {18});
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(panel);
    ASSERT_TRUE(window.show(QSize(300, 140)));
    // Read inside the first row: the row paints nothing, so the panel's fill shows through.
    const QRgb darkFill = window.pixelOf(first, {4, 20});
    EXPECT_TRUE(nearColour(darkFill, over(paletteFaintFill(panel).rgba(), paletteBackground(panel).rgba())))
        << colourText(darkFill).toStdString();
    EXPECT_EQ(drawnDividers(window, panel), (QList<int>{18, -1}));
    // Column 40 lies well past the indent of 18 and far from the right end, so it is on the line.
    const QRgb darkLine = window.pixelOf(panel, {40, double(second->y() - 1)});

    ThemeScope::install(window.widget(), buildAppTheme(false, false));
    QPalette page = window.widget()->palette();
    page.setColor(QPalette::Window, paletteBackground(window.widget()));
    window.widget()->setPalette(page);
    // Lets the changes set off by the new theme and palette be handled before the next pixels are
    // read.
    QCoreApplication::processEvents();
    // The panel may change its colours but must not let go of its rows: a row dropped from it
    // would be a window of its own.
    ASSERT_EQ(first->window(), window.widget()) << "the rows stay in the panel";
    EXPECT_TRUE(first->isVisible());
    const QRgb lightFill = window.pixelOf(first, {4, 20});
    EXPECT_TRUE(nearColour(lightFill, over(paletteFaintFill(panel).rgba(), paletteBackground(panel).rgba())))
        << colourText(lightFill).toStdString();
    // The two fills must differ, otherwise the comparisons above would also pass with a fill left
    // over from the dark theme.
    EXPECT_NE(lightFill, darkFill);
    // The line takes the light border, read as it paints.
    EXPECT_EQ(drawnDividers(window, panel), (QList<int>{18, -1}));
    const QRgb lightLine = window.pixelOf(panel, {40, double(second->y() - 1)});
    EXPECT_TRUE(nearColour(lightLine, over(paletteBorder(panel).rgba(), lightFill)))
        << colourText(lightLine).toStdString();
    EXPECT_NE(lightLine, darkLine);
}

// A divider hidden leaves no gap and no line; shown again it is drawn where it was.
TEST(RowsPanel, HidesAndShowsADividerWithItsGap)
{
    ThemedWindow window(false, false);
    QList<QWidget *> rows;
    for (int i = 0; i < 3; ++i) {
        rows << new QWidget;
        rows.back()->setFixedHeight(30);
    }
    auto *panel = new RowsPanel(rows, {62, 18});
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(panel);
    layout->addStretch(1);
    ASSERT_TRUE(window.show(QSize(300, 160)));
    EXPECT_EQ(drawnDividers(window, panel), (QList<int>{62, 18}));
    // Three rows of 30 and two gaps of 1.
    EXPECT_EQ(panel->height(), 92);

    // The number is that of the row under the divider, not of the divider in the list: 1 stands
    // for the line above the second row, so the indent of 62 turns into -1 and the 18 stays.
    panel->setDividerShown(1, false);
    // The new height arrives with a later layout pass, so the test lets events run until it does;
    // grabbing at once could still show the old gap.
    ASSERT_TRUE(spinUntil([&] { return panel->height() == 91; })) << panel->height();
    EXPECT_EQ(drawnDividers(window, panel), (QList<int>{-1, 18}));

    panel->setDividerShown(1, true);
    ASSERT_TRUE(spinUntil([&] { return panel->height() == 92; })) << panel->height();
    EXPECT_EQ(drawnDividers(window, panel), (QList<int>{62, 18}));
}

// A note's line break starts a line of its own; its markup characters show as typed.
TEST(PageNote, KeepsItsLineBreaksAndShowsMarkupAsTyped)
{
    ThemedWindow window(true, false);
    auto *oneLine = new PageNote(QStringLiteral("Not here yet. It will hold <b>x</b>"));
    auto *twoLines = new PageNote(QStringLiteral("Not here yet.\nIt will hold <b>x</b>"));
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(oneLine);
    layout->addWidget(twoLines);
    layout->addStretch();
    ASSERT_TRUE(window.show(QSize(600, 300)));
    // The note's margins are 16 above and 16 below, so taking off 32 leaves the height of the
    // text. At 600 this text fits on one line.
    const int lineHeight = oneLine->heightForWidth(600) - 32;
    EXPECT_GT(lineHeight, 10);
    // The text is the same but for the line break, so a second line can come only from the break
    // being kept. The 2 taken off is for rounding.
    EXPECT_GE(twoLines->heightForWidth(600) - 32, 2 * lineHeight - 2);
    // The stored text holds the escaped characters, which is what makes the tags appear as letters
    // and not as bold type.
    EXPECT_TRUE(twoLines->text().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;"))) << twoLines->text().toStdString();
}

// A plain text is drawn as typed, markup characters, right-to-left words and emoji
// included; its height follows a new text and a new width.
// A text the label draws itself is drawn in its role's colour of the theme in force, the
// new one after the theme changes, and in the caller's colour once one is given.
// Labels of one text share its shaped line: one made after another draws what the first
// draws, and one given a new text then draws that text, as a label made with it alone does.
TEST(WrappedLabel, DrawsASharedLineAsItsOwnAndANewTextAnew)
{
    ThemedWindow window(true, false);
    const QString first = QStringLiteral("Reads the numbers again");
    const QString second = QStringLiteral("Keeps every draft for a week");
    // The labels are placed by hand with the same left edge and size, so their shots can be
    // compared as whole images. They are shown explicitly because most are made after the window
    // is on screen.
    const auto placed = [&](const QString &text, int top) {
        auto *label = new WrappedLabel(13, 500, PaletteRole::text, 1, window.widget());
        label->setRichText(text.toHtmlEscaped());
        label->setGeometry(10, top, 260, 24);
        label->show();
        return label;
    };
    // Kept measures outlive a single label, so what earlier tests left behind is dropped. The
    // first label then has to shape the line and the second can share it.
    WrappedLabel::forgetKeptMeasures();
    WrappedLabel *shaped = placed(first, 10);
    ASSERT_TRUE(window.show(QSize(300, 130)));
    WrappedLabel *shared = placed(first, 40);
    // The shared line matters only for text the label draws itself, so the test stops here if the
    // label hands its text on.
    ASSERT_TRUE(shared->drawsItself());
    QCoreApplication::processEvents();
    const auto shot = [&](const QWidget *label) {
        return window.grab().copy(QRect(label->mapTo(window.widget(), QPoint()), label->size()));
    };
    const QImage firstDrawn = shot(shaped);
    // The last label covers rows 70 to 93, so the strip from 100 to 123 stays empty for the whole
    // test and shows what drawing nothing looks like.
    const QImage ground = window.grab().copy(QRect(10, 100, 260, 24)); // where no label lies
    ASSERT_NE(firstDrawn, ground) << "the text drew nothing";
    EXPECT_EQ(shot(shared), firstDrawn);

    // A text no label has measured yet, then one made with it alone.
    shared->setRichText(second.toHtmlEscaped());
    QCoreApplication::processEvents();
    const QImage secondDrawn = shot(shared);
    // Made after the other label has taken the second text, so the two images agree only if the
    // changed label draws what a label holding nothing else draws.
    WrappedLabel *alone = placed(second, 70);
    QCoreApplication::processEvents();
    EXPECT_NE(secondDrawn, firstDrawn) << "the new text is drawn, not the shared line of the old";
    EXPECT_EQ(secondDrawn, shot(alone));
    // Changing one label must not reach the other through the line they shared.
    EXPECT_EQ(shot(shaped), firstDrawn) << "the first keeps its own text";
}

// Follows one label through the dark theme, the light theme and a fixed colour. The text itself
// stays the same throughout, so each new ink colour has to come from a repaint and not from a new
// text.
TEST(WrappedLabel, DrawsItsOwnTextInTheColourOfTheThemeInForce)
{
    ThemedWindow window(true, false);
    auto *label = new WrappedLabel(13, 500, PaletteRole::textSecondary, 1, window.widget());
    label->setRichText(QStringLiteral("Reads the numbers again"));
    label->setGeometry(10, 10, 240, 24);
    ASSERT_TRUE(label->drawsItself());
    ASSERT_TRUE(window.show(QSize(300, 60)));
    // Takes a new shot and reads the background anew at each call, so the same lambda works before
    // and after the theme changes.
    const auto ink = [&] {
        const QRect box(label->mapTo(window.widget(), QPoint()), label->size());
        return inkiest(window.grab(), box, paletteBackground(label).rgb());
    };
    EXPECT_TRUE(nearColour(ink(), paletteTextSecondary(label).rgb(), 40)) << colourText(ink()).toStdString();
    // Kept so that the light ink can be shown to differ from it; matching the current theme's
    // colour alone would not prove a change.
    const QRgb dark = ink();

    ThemeScope::install(window.widget(), buildAppTheme(false, false));
    QPalette page = window.widget()->palette();
    page.setColor(QPalette::Window, paletteBackground(window.widget()));
    window.widget()->setPalette(page);
    QCoreApplication::processEvents();
    EXPECT_TRUE(nearColour(ink(), paletteTextSecondary(label).rgb(), 40)) << colourText(ink()).toStdString();
    EXPECT_NE(ink(), dark);

    // From here the caller's colour stands in for the role's, so the ink is compared with red and
    // no longer with the palette.
    label->setFixedColour(QColor(Qt::red));
    QCoreApplication::processEvents();
    EXPECT_TRUE(nearColour(ink(), qRgb(255, 0, 0), 40)) << colourText(ink()).toStdString();
}

// First compares the text shown with the text typed, then checks that measured heights belong to
// their text. Both parts use one label that is given text after text, so anything left from an
// earlier one would show.
TEST(WrappedLabel, DrawsPlainTextAsTypedAndKeepsHeightsOnlyForTheTextTheyWereFor)
{
    ThemedWindow window(false, false);
    auto *label = new WrappedLabel(13, 400, PaletteRole::text, 1.35);
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(label);
    layout->addStretch();
    ASSERT_TRUE(window.show(QSize(600, 300)));
    const struct
    {
        // Escaped before it reaches the label, which has to undo that exactly once: a typed entity
        // such as the one in the second case must come out with its letters intact. A line break
        // is shown as a space, as rich text does with plain whitespace.
        QString typed;
        QString shown;
    } cases[] = {
        {QStringLiteral("<b>bold</b> & \"quoted\" 'x'"), QStringLiteral("<b>bold</b> & \"quoted\" 'x'")},
        {QStringLiteral("&amp; stays &amp;"), QStringLiteral("&amp; stays &amp;")},
        {QString::fromUtf8("שלום עולם · مرحبا"), QString::fromUtf8("שלום עולם · مرحبا")},
        {QString::fromUtf8("emoji \U0001F680 and \U0001F1E9\U0001F1EA"),
         QString::fromUtf8("emoji \U0001F680 and \U0001F1E9\U0001F1EA")},
        {QStringLiteral("two\nlines"), QStringLiteral("two lines")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        label->setRichText(c.typed.toHtmlEscaped());
        EXPECT_TRUE(label->drawsItself());
        EXPECT_EQ(label->shownText(), c.shown);
    }
    label->setRichText(QStringLiteral("a <b>real</b> markup"));
    // Real tags are more than the label draws itself, so it passes the text on; the shown text is
    // then the words without the tags.
    EXPECT_FALSE(label->drawsItself());
    EXPECT_EQ(label->shownText(), QStringLiteral("a real markup"));

    const QString words = QStringLiteral("Every change is stored at once and works at once, without a save button");
    label->setRichText(words.toHtmlEscaped());
    const int oneLine = label->heightForWidth(2000);
    const int narrow = label->heightForWidth(120);
    EXPECT_GT(oneLine, 10);
    EXPECT_GE(narrow, 4 * oneLine - 4) << "at 120 the words take several lines";
    // Asked again after a narrower width, the wide answer must not have been replaced by the
    // narrow one.
    EXPECT_EQ(label->heightForWidth(2000), oneLine);
    label->setRichText(QStringLiteral("Short"));
    // The longer text took several lines at this same width, so a height kept by width alone would
    // be far too large here.
    EXPECT_EQ(label->heightForWidth(120), oneLine) << "a new text is measured anew at a width asked before";
    label->setRichText(words.toHtmlEscaped());
    EXPECT_EQ(label->heightForWidth(120), narrow);
}

// A plain text handed to the label beneath (setText) asks for what a QLabel of the same
// font and text asks for, at every width, and a new text or font is measured anew.
TEST(WrappedLabel, MeasuresAPlainTextOfTheLabelBeneathAsAQLabelDoes)
{
    ThemedWindow window(false, false);
    auto *label = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.35);
    label->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(label);
    layout->addStretch();
    ASSERT_TRUE(window.show(QSize(600, 300)));
    const QString texts[] = {
        QStringLiteral("Without a module the app reads nothing. Add one from the catalog or from a folder."),
        QStringLiteral("Short"),
        QStringLiteral("Two paragraphs, the first of them long enough to wrap at a narrow width.\n\nAnd a second."),
        QStringLiteral("averyveryverylongwordwithoutanyplacetobreakitat and more"),
    };
    for (const bool bold : {false, true}) {
        // The second pass changes the font on the same label, so every height measured in the
        // first pass has become out of date.
        if (bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString() + (bold ? " (bold)" : ""));
            label->setText(text);
            ASSERT_FALSE(label->drawsItself());
            // An unparented label that is never shown is enough, since only its measures are read.
            // It gets the same format, wrapping and current font, which leaves the label's own
            // measuring as the one possible difference.
            QLabel reference(text);
            reference.setTextFormat(Qt::PlainText);
            reference.setWordWrap(true);
            reference.setFont(label->font());
            EXPECT_EQ(label->sizeHint(), reference.sizeHint());
            EXPECT_EQ(label->minimumSizeHint(), reference.minimumSizeHint());
            // From no room at all, through widths narrower than the unbreakable word, to one wide
            // enough for a short text on a single line.
            for (const int width : {0, 40, 120, 250, 400, 900})
                EXPECT_EQ(label->heightForWidth(width), reference.heightForWidth(width)) << "at " << width;
        }
    }
}

// A layout that tries width after width (a scroll area making room for its bar) gets from
// a label asked at each in turn what a label asked at that width alone answers: a height
// kept from a wider width holds only down to its widest line.
TEST(WrappedLabel, AnswersEachWidthOfASweepAsAtThatWidthAlone)
{
    const QString texts[] = {
        QStringLiteral("Without a module the app reads nothing. Add one from the catalog or from a folder."),
        QStringLiteral("Two paragraphs, the first of them long enough to wrap at a narrow width.\n\nAnd a second."),
        QStringLiteral("averyveryverylongwordwithoutanyplacetobreakitat and more words after it"),
    };
    for (const QString &text : texts)
        for (const bool ownText : {true, false}) {
            SCOPED_TRACE(text.left(24).toStdString() + (ownText ? " drawn by the label" : " drawn beneath"));
            // Makes a label in one of two ways: escaped rich text that it draws itself, or plain
            // text left to the QLabel beneath. The sweep has to hold for both.
            const auto made = [&] {
                auto label = std::make_unique<WrappedLabel>(12.5, 400, PaletteRole::textSecondary, 1.35);
                if (ownText) {
                    label->setRichText(text.toHtmlEscaped());
                } else {
                    label->setTextFormat(Qt::PlainText);
                    label->setText(text);
                }
                return label;
            };
            // One label goes through both directions, so on the way up it still carries whatever
            // it kept on the way down.
            const std::unique_ptr<WrappedLabel> swept = made();
            for (const bool down : {true, false})
                for (int step = 0; step <= 420 - 40; ++step) {
                    // Goes from 420 to 40 and then from 40 to 420, one pixel at a time, so each
                    // width at which a line breaks differently is met from both sides.
                    const int width = down ? 420 - step : 40 + step;
                    const int sweptHeight = swept->heightForWidth(width);
                    // The label alone lays its text out itself, not from what the swept one kept.
                    WrappedLabel::forgetKeptMeasures();
                    // The comparison is made afresh at each width: a new label for text it draws
                    // itself, a plain QLabel in the same font for the other kind.
                    const int alone = ownText ? made()->heightForWidth(width) : [&] {
                        QLabel reference(text);
                        reference.setTextFormat(Qt::PlainText);
                        reference.setWordWrap(true);
                        reference.setFont(swept->font());
                        return reference.heightForWidth(width);
                    }();
                    // Stops at the first width that differs; one wrong kept height would otherwise
                    // be reported again for a long run of widths.
                    ASSERT_EQ(sweptHeight, alone) << "at " << width << (down ? " going down" : " going up");
                }
        }
}

// Labels of one text in other sizes or line heights each measure as that label alone does,
// whichever of them measured the text first: what one keeps never answers another.
TEST(WrappedLabel, MeasuresATextAsAloneWhateverOtherLabelsOfItMeasured)
{
    const QString text =
        QStringLiteral("Without a module the app reads nothing. Add one from the catalog or from a folder.");
    const struct
    {
        // Four of the looks differ from the first in a single point: line height, size, weight or
        // a half pixel of size. A store that ignores any one of them would hand out another look's
        // height.
        double pixels;
        int weight;
        double lineHeight;
    } looks[] = {{12, 400, 1.35}, {12, 400, 1.0}, {13, 400, 1.35}, {12, 600, 1.35}, {12.5, 400, 1.35}};
    const auto made = [&](const auto &look) {
        auto label = std::make_unique<WrappedLabel>(look.pixels, look.weight, PaletteRole::text, look.lineHeight);
        label->setRichText(text.toHtmlEscaped());
        return label;
    };
    const int widths[] = {60, 150, 300, 2000};
    // What each look measures to with nothing kept.
    std::vector<std::vector<int>> alone;
    std::vector<QSize> aloneHints;
    for (const auto &look : looks) {
        // Dropped before each look, so that the expected values cannot themselves come from what
        // another look left behind.
        WrappedLabel::forgetKeptMeasures();
        const std::unique_ptr<WrappedLabel> label = made(look);
        aloneHints.push_back(label->sizeHint());
        alone.push_back({});
        for (const int width : widths)
            alone.back().push_back(label->heightForWidth(width));
    }
    // If the looks measured alike, mixing them up would go unnoticed; these two checks make sure
    // that the comparison below can fail.
    EXPECT_NE(alone[0], alone[1]) << "the line heights give other heights";
    EXPECT_NE(aloneHints[0], aloneHints[2]) << "the sizes give other widths";
    WrappedLabel::forgetKeptMeasures();
    // In the first round each look is measured after those before it, and in the second with what
    // all of them have kept, including itself.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(looks); ++i) {
            SCOPED_TRACE(std::to_string(looks[i].pixels) + " / " + std::to_string(looks[i].lineHeight) + " round " +
                         std::to_string(round));
            // A new label each time, so any height it does not work out itself comes from the
            // shared store and not from its own past.
            const std::unique_ptr<WrappedLabel> label = made(looks[i]);
            EXPECT_EQ(label->sizeHint(), aloneHints[i]);
            for (std::size_t w = 0; w < std::size(widths); ++w)
                EXPECT_EQ(label->heightForWidth(widths[w]), alone[i][w]) << "at " << widths[w];
        }
}

namespace {
// The rows and columns of the label's area that hold ink: pixels far from the ground.
QRect inkBox(const QImage &shot, QRect area, QRgb ground)
{
    // Starts as a null rectangle, which drops out when united with the first inked pixel, and is
    // returned as it is when there is no ink.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!nearColour(shot.pixel(x, y), ground, 60))
                box |= QRect(x, y, 1, 1);
    return box;
}
} // namespace

// A fractional size is drawn at that size: its line as high as the whole sizes around it
// give, its capitals no taller than theirs; a name set in another face keeps that face.
TEST(WrappedLabel, DrawsAFractionalSizeAtItsSizeAndAHeadInItsFace)
{
    ThemedWindow window(false, false);
    // Capitals have no strokes below the baseline, so the height of their ink follows the font
    // size directly.
    const auto labelAt = [&](double pixels) {
        auto *label = new WrappedLabel(pixels, 400, PaletteRole::text, 1.0);
        label->setRichText(QStringLiteral("HHHH HHHH"));
        return label;
    };
    auto *smaller = labelAt(11);
    auto *fractional = labelAt(11.5);
    auto *larger = labelAt(12);
    auto *monospaced = new WrappedLabel(11.5, 400, PaletteRole::text, 1.0);
    const QString monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // The second argument is the length of the head in characters: 8 sets the whole text in the
    // given family, while 0 below leaves all of it in the app's font.
    monospaced->setTextWithHead(QStringLiteral("iiiiiiii"), 8, monospace);
    auto *proportional = new WrappedLabel(11.5, 400, PaletteRole::text, 1.0);
    proportional->setTextWithHead(QStringLiteral("iiiiiiii"), 0, monospace);
    auto *layout = new QVBoxLayout(window.widget());
    // Aligned left so that each label keeps the width it asks for and is not stretched over the
    // window.
    for (WrappedLabel *label : {smaller, fractional, larger, monospaced, proportional})
        layout->addWidget(label, 0, Qt::AlignLeft);
    layout->addStretch();
    ASSERT_TRUE(window.show(QSize(400, 300)));

    // The fractional size is held between its neighbours and not to an exact height, since font
    // metrics are rounded and differ from system to system.
    EXPECT_GE(fractional->heightForWidth(400), smaller->heightForWidth(400));
    EXPECT_LE(fractional->heightForWidth(400), larger->heightForWidth(400));
    EXPECT_LE(fractional->height(), larger->height() + 1);

    const QImage shot = window.grab();
    const qreal ratio = shot.devicePixelRatio();
    const QRgb ground = paletteBackground(window.widget()).rgb();
    const auto ink = [&](QWidget *label) {
        // Position and size are both turned into device pixels, because the ink is searched in the
        // image itself.
        const QRect area(label->mapTo(window.widget(), QPoint(0, 0)) * ratio, label->size() * ratio);
        return inkBox(shot, area, ground);
    };
    const QRect small = ink(smaller);
    const QRect middle = ink(fractional);
    const QRect large = ink(larger);
    ASSERT_FALSE(middle.isEmpty());
    // One pixel of play on each side covers the antialiased edge, which may fall on either side of
    // the tolerance.
    EXPECT_GE(middle.height(), small.height() - 1);
    EXPECT_LE(middle.height(), large.height() + 1) << "capitals of 11.5 px drawn at " << middle.height() << " rows";
    EXPECT_GE(middle.width(), small.width() - 1);
    EXPECT_LE(middle.width(), large.width() + 1);
    // A monospace i takes the advance of every other letter; the app's i is narrow.
    const QRect mono = ink(monospaced);
    const QRect narrow = ink(proportional);
    ASSERT_FALSE(narrow.isEmpty());
    // Eight narrow letters set at full advance spread over more than twice the width, so a head
    // that fell back to the app's font would fail here.
    EXPECT_GT(mono.width(), 2 * narrow.width()) << "head " << mono.width() << " px, plain " << narrow.width();
    saveShot(shot, QStringLiteral("wrapped-label-fractional"));
}
