// The catalog's painted list: names and descriptions from anyone drawn as plain text and
// cut to the row, the marks of each row where they belong, in both themes.
#include "app/ui/catalog/catalog_list.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include "tests/app/ui/controls/control_probes.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The mark numbers given to markRect follow this order: 0 is trusted, 1 is installed, 2 is the new
// version.
const CatalogMarkTexts marks{"trusted", "installed", "new version"};

// The key is "o/" and the first 20 characters of the name, so "Module 29" gets "o/Module 29".
// Names that share their first 20 characters share a key, which matters where a row is found again
// by it.
CatalogListRow row(QString name, QString description, bool trusted = false, bool installed = false, bool update = false)
{
    return {"o/" + name.left(20), name, description, "o \u00b7 Python \u00b7 \u2605 3", trusted, installed, update};
}

// How many pixels of the area are near the colour.
int pixelsNear(const QImage &image, const QRect &area, QRgb colour, int tolerance)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence the <= in both
    // loops. An empty area counts 0.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (nearColour(image.pixel(x, y), colour, tolerance))
                ++count;
    return count;
}

// Puts a list alone in a themed window, filling it without margins. The window is declared first
// because the list is created as a child of its widget, and that parent also deletes the list.
// Tests set the rows and show the window before they ask for rectangles, which depend on the size.
struct ShownList
{
    explicit ShownList(bool dark) : window(dark, false)
    {
        list = new CatalogList(marks, window.widget());
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
    }
    ThemedWindow window;
    CatalogList *list;
};

} // namespace

TEST(CatalogList, HostileNamesAreDrawnAsTheirCharactersCutToTheRow)
{
    const QString longName = QString(10000, QChar('w'));
    const struct
    {
        const char *name;
        QString text;
        bool cut;
    } cases[] = {
        {"markup", "<b>bold</b> &amp; <i>x</i>", false},
        {"ampersand", "Fish & Chips", false},
        {"right to left", "\u05de\u05d5\u05d3\u05d5\u05dc \u05d7\u05e0\u05d5\u05ea", false},
        {"emoji", "Store \U0001F680\U0001F525", false},
        {"ten thousand characters", longName, true},
    };
    ShownList shown(true);
    std::vector<CatalogListRow> rows;
    for (const auto &c : cases)
        rows.push_back(row(c.text, c.text + QStringLiteral("\n") + c.text, true, true, true));
    shown.list->setRows(rows);
    ASSERT_TRUE(shown.window.show(QSize(900, 400)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString name = shown.list->shownName(i);
        if (cases[i].cut) {
            EXPECT_TRUE(name.endsWith(QChar(0x2026)));
            // The limit is loose: in a window 900 pixels wide, 200 letters would fit only if a "w"
            // took less than 4.5 pixels.
            EXPECT_LT(name.size(), 200);
        } else {
            EXPECT_EQ(name, cases[i].text);
        }
        // The name stops before the first mark.
        const QFontMetrics metrics(LogicalFont(13, 600).font());
        // The 12 is the inset where the name starts, and the metrics must be those of the font the
        // list draws names in. If either changes in the list, this sum has to follow.
        EXPECT_LE(12 + metrics.horizontalAdvance(name), shown.list->markRect(i, 0).left());
        EXPECT_FALSE(shown.list->shownDescription(i).contains('\n'));
    }
}

TEST(CatalogList, EachMarkIsDrawnInItsColourOnlyWhereTheRowHasIt)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ShownList shown(dark);
        shown.list->setRows({row("Trusted only", "d", true, false, false), row("Installed", "d", false, true, false),
                             row("All three", "d", true, true, true), row("None", "d")});
        ASSERT_TRUE(shown.window.show(QSize(420, 320)));
        const QImage image = shown.window.grab();
        const Palette &palette = paletteOf(shown.list);
        // The page colour is taken from the fourth row, which has no marks, 2 pixels in from its
        // top left corner and so ahead of its text.
        const QRgb page = shown.window.pixelOf(shown.list, QPointF(2, CatalogList::rowHeight * 3 + 2));
        const struct
        {
            int row;
            int mark;
            bool shown;
            PaletteRole role;
        } cases[] = {
            {0, 0, true, PaletteRole::scoreHigh},     {0, 1, false, PaletteRole::textSecondary},
            {1, 1, true, PaletteRole::textSecondary}, {1, 0, false, PaletteRole::scoreHigh},
            {2, 0, true, PaletteRole::scoreHigh},     {2, 1, true, PaletteRole::textSecondary},
            {2, 2, true, PaletteRole::target},        {3, 2, false, PaletteRole::target},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << " mark " << c.mark);
            const QRect box = shown.list->markRect(c.row, c.mark);
            // A mark the row lacks has an empty rectangle, so there is nothing to sample and the
            // colour checks are skipped.
            EXPECT_EQ(box.isEmpty(), !c.shown);
            if (!c.shown)
                continue;
            // The pill: the mark's colour at 16% over the page, with its word in the colour.
            QColor fill = palette.colour(c.role);
            // At 16%, a colour channel of 200 over a page channel of 20 gives 0.16 * 200 + 0.84 *
            // 20, about 49. The tolerance of 6 below leaves room for rounding.
            fill.setAlphaF(0.16);
            // markRect answers in the viewport's coordinates while the image covers the window, so
            // the point is mapped. 3 pixels in and 9 down lies inside the pill, clear of its
            // corner and ahead of the word.
            const QPoint corner = shown.list->viewport()->mapTo(shown.window.widget(), box.topLeft() + QPoint(3, 9));
            EXPECT_TRUE(nearColour(image.pixel(corner), over(fill.rgba(), page), 6))
                << colourText(image.pixel(corner)).toStdString() << " "
                << colourText(over(fill.rgba(), page)).toStdString();
            const QRect inWindow(shown.list->viewport()->mapTo(shown.window.widget(), box.topLeft()), box.size());
            // Smoothed letters have few pixels of the pure colour, so the tolerance is wide and a
            // handful of hits is enough to show that the word was drawn.
            EXPECT_GT(pixelsNear(image, inWindow, palette.rgba(c.role), 40), 3);
        }
        // The marks of a row sit on its first line, right to left from the row's end.
        EXPECT_LT(shown.list->markRect(2, 0).right(), shown.list->markRect(2, 1).left());
        EXPECT_LT(shown.list->markRect(2, 1).right(), shown.list->markRect(2, 2).left());
        // right() is the last column inside the rectangle, hence the 1, and 12 is the margin at
        // the row's end. A viewport 420 pixels wide puts the last mark's right edge at 407.
        EXPECT_EQ(shown.list->markRect(2, 2).right(), shown.list->viewport()->width() - 1 - 12);
        saveShot(image, dark ? "catalog-list-dark" : "catalog-list-light");
    }
}

TEST(CatalogList, ClicksAndKeysChooseARowAndTheChosenOneStaysThroughNewRows)
{
    ShownList shown(true);
    std::vector<CatalogListRow> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(row(QStringLiteral("Module %1").arg(i), "d"));
    shown.list->setRows(rows);
    // The window holds 4 of the 30 rows, so reaching the last one has to scroll.
    ASSERT_TRUE(shown.window.show(QSize(360, CatalogList::rowHeight * 4)));
    std::vector<int> chosen;
    // Connected after the rows are set, so the record starts with the click.
    QObject::connect(shown.list, &CatalogList::currentChanged, [&](int row) { chosen.push_back(row); });
    // A scroll area takes mouse events on its viewport, and rowRect is used in those coordinates.
    // The keys further down go to the list itself.
    QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {}, shown.list->rowRect(2).center());
    EXPECT_EQ(shown.list->current(), 2);
    shown.list->setFocus();
    QTest::keyClick(shown.list, Qt::Key_Down);
    QTest::keyClick(shown.list, Qt::Key_End);
    // The click chooses 2, Down moves to 3 and End to 29, with one signal for each change.
    EXPECT_EQ(chosen, (std::vector<int>{2, 3, 29}));
    // The chosen row is scrolled into view.
    EXPECT_EQ(shown.list->verticalScrollBar()->value(), 30 * CatalogList::rowHeight - shown.list->viewport()->height());
    // New rows (a trust changed a mark) keep the chosen repository, found by key.
    rows[29].trusted = true;
    // The first five rows move to the end, so the chosen row goes from 29 to 24. A list that kept
    // the number instead of the key would now point at another module.
    std::rotate(rows.begin(), rows.begin() + 5, rows.end());
    shown.list->setRows(rows);
    EXPECT_EQ(shown.list->currentKey(), "o/Module 29");
    EXPECT_EQ(shown.list->current(), 24);
    // With no rows the chosen key is not found, and the current row falls back to -1.
    shown.list->setRows({});
    EXPECT_EQ(shown.list->current(), -1);
}
