// The settings page's frame over a registry of the general section and a keywords stand-in:
// which sections it offers and opens at, the search over their entries, the reveal of a
// hit (its scroll and highlight stepped on a manual clock), the columns at given widths,
// Escape, and a language switch that rebuilds the page in place.
#include "app/core/services/service_container.h"
#include "app/core/settings/settings_sections.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/service_lookups.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings/general_section.h"
#include "app/ui/settings_page/row_flash.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_result_row.h"
#include "app/ui/settings_page/settings_search_field.h"
#include "app/ui/settings_page/settings_search_results.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Makes an entry that is ready for the page and the search: its key is what hitIds() and
// entryRow() are checked against, its title and description are data for matching, and its row is
// built only when the factory is called. Passing an empty title gives an entry that the search
// test expects never to be a hit.
SettingsEntry plainEntry(const QString &id, const QString &title, const QString &description = {})
{
    SettingsEntry entry;
    entry.key = id;
    entry.title = title;
    entry.description = description;
    // The factory captures copies of both strings because it is called after this function has
    // returned, when the reference parameters may be gone. The parent comes with each call, so one
    // entry can build a row more than once.
    entry.row = [title, description](QWidget *parent) -> QWidget * {
        return new SettingsEntryRow(title, description, new QLabel(QStringLiteral("·")), false, parent);
    };
    return entry;
}

// The keywords section's shape: a bars group whose picture has no title, and a long group
// so that a revealed row lies below the fold.
SettingsSection keywordsStandIn(const SettingsPageContext &context)
{
    SettingsSection section;
    section.id = ESettingsSection::keywords;
    section.title = settingsSectionTitle(*context.texts, ESettingsSection::keywords);
    section.icon = settingsSectionIconName(ESettingsSection::keywords);
    // A callable rather than a finished list, and it captures nothing, so each call builds fresh
    // groups with the same 3 + 30 entries. The texts below are fixed English and stay the same in
    // any app language, unlike the section's title.
    section.groups = [] {
        SettingsGroup bars;
        bars.heading = QStringLiteral("Verdict bars");
        // The description "theme bars" and the heading above it hold words that the search test
        // types. Typing "THEME" or "bars" would therefore bring up this entry if a missing title
        // did not rule it out.
        SettingsEntry scale = plainEntry(QStringLiteral("keywords.scale"), QString(), QStringLiteral("theme bars"));
        bars.entries = {scale, plainEntry(QStringLiteral("keywords.minDemand"), QStringLiteral("Least demand")),
                        plainEntry(QStringLiteral("keywords.hardDifficulty"), QStringLiteral("Hard difficulty"))};
        SettingsGroup display;
        display.heading = QStringLiteral("Display");
        // The keys run from keywords.row0 to keywords.row29. Other tests name row3 and row25, and
        // row25 has to stay far enough down for the page to scroll to it, so the count cannot be
        // cut freely.
        for (int i = 0; i < 30; ++i)
            display.entries.push_back(
                plainEntry(QStringLiteral("keywords.row%1").arg(i), QStringLiteral("Display row %1").arg(i)));
        return std::vector<SettingsGroup>{bars, display};
    };
    return section;
}

// A window with a language provider holding services of its own, the page opened over it.
struct FrameWindow
{
    // Sets up what open() needs: both sections are registered, the container is installed on the
    // provider, and the content builder has filled `page` by the time the constructor ends, since
    // tests use `page` straight after it.
    explicit FrameWindow(bool dark = true) : window(dark, false)
    {
        registry.registerSection(ESettingsSection::general, &generalSection);
        registry.registerSection(ESettingsSection::keywords, &keywordsStandIn);
        provider = new texts::TranslationProvider(window.widget());
        ServiceScope::install(provider, container);
        // The builder captures `this` and writes `page` whenever it runs, so a FrameWindow must
        // not be copied or moved while its provider lives. `page` is a QPointer and turns null if
        // the widget it points to is deleted.
        provider->setContentBuilder([this](const texts::Translations &) { return page = new QWidget; });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        window.show(QSize(1400, 900));
    }
    SettingsPageLayer *open(std::optional<ESettingsSection> section = std::nullopt)
    {
        SettingsPageLayer *layer = openSettingsAt(page, section, &registry);
        // The opener may return no layer, and that null is passed on for the caller to check.
        // Otherwise the pending rebuild is run here, so a test can read the sections and rows at
        // once without spinning the event loop.
        if (layer)
            layer->frame()->rebuildNow();
        return layer;
    }
    SettingsPageLayer *shownLayer()
    {
        // The cast gives null both when no modal layer is open and when the top one is of another
        // type. Tests use that null to wait until a closed page has left the overlay.
        return qobject_cast<SettingsPageLayer *>(AppOverlay::of(window.widget())->topModalLayer());
    }
    // Types into the field and lets the page rebuild.
    void search(SettingsFrame *frame, const QString &text)
    {
        frame->searchField()->setText(text);
        frame->rebuildNow();
    }
    // Flattens the hits into one list of keys, in the order the results hold them. An empty list
    // can mean that no search is running or that it found nothing; a caller who needs to tell the
    // two apart has to look at searchResults() as well.
    QStringList hitIds(SettingsFrame *frame)
    {
        QStringList ids;
        if (!frame->searchResults())
            return ids;
        for (const SettingsSearchHit &hit : frame->searchResults()->hits())
            for (const SettingsEntry &entry : hit.rows)
                ids.append(entry.key);
        return ids;
    }

    ThemedWindow window;
    std::shared_ptr<ServiceContainer> container = std::make_shared<ServiceContainer>();
    SettingsSectionRegistry registry;
    texts::TranslationProvider *provider = nullptr;
    QPointer<QWidget> page;
};

class SettingsFrameTest : public ::testing::Test
{
protected:
    // Both values are set through free functions and outlive a single test. Without this reset,
    // the section one test showed last would decide where the next test's page opens, and an
    // offered development section would change the section count.
    void SetUp() override
    {
        setDeveloperSectionOffered(false);
        setLastSettingsSection(ESettingsSection::general);
    }
    void TearDown() override { setDeveloperSectionOffered(std::nullopt); }
};

TEST_F(SettingsFrameTest, OffersEightSectionsAndOpensWhereAskedOrLastShown)
{
    FrameWindow home;
    SettingsPageLayer *layer = home.open(ESettingsSection::development);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    // Only two sections are registered, yet eight are offered: a section without a registered
    // builder still has its place in the list. Code that walks sections() must not expect each to
    // come from the registry.
    ASSERT_EQ(frame->sections().size(), 8u);
    EXPECT_EQ(frame->sections().front().id, ESettingsSection::general);
    EXPECT_EQ(frame->sectionItems().size(), 8);
    EXPECT_EQ(frame->currentSection(), ESettingsSection::general) << "development is not offered";
    EXPECT_TRUE(frame->sectionItems().front()->isSelected());

    // A click on a list line; closing and opening again without a section shows it.
    home.window.widget()->activateWindow();
    QWidget *keywords = frame->findChild<SettingsNavItem *>(QStringLiteral("section/keywords"));
    ASSERT_NE(keywords, nullptr);
    QTest::mouseClick(keywords, Qt::LeftButton, {}, keywords->rect().center());
    // The click's effect is read only after the rebuild has been run by hand, as it is after
    // typing in search().
    frame->rebuildNow();
    EXPECT_EQ(frame->currentSection(), ESettingsSection::keywords);
    layer->close();
    // The page may leave the overlay some time after close(), so the test waits for that. Opening
    // again earlier could find the old layer still on top.
    ASSERT_TRUE(spinUntil([&] { return home.shownLayer() == nullptr; }));
    layer = home.open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->frame()->currentSection(), ESettingsSection::keywords);
    EXPECT_TRUE(layer->frame()->headerTitle()->text().contains(QStringLiteral("Keywords")));

    // With the development section offered, asking for it opens it (a coming section here).
    layer->close();
    ASSERT_TRUE(spinUntil([&] { return home.shownLayer() == nullptr; }));
    // The switch is flipped before the page is opened, so the new page is built with the ninth
    // section, 8 + 1, and the same request that fell back to general at the start of the test now
    // lands on development.
    setDeveloperSectionOffered(true);
    layer = home.open(ESettingsSection::development);
    EXPECT_EQ(layer->frame()->sections().size(), 9u);
    EXPECT_EQ(layer->frame()->currentSection(), ESettingsSection::development);
}

// The agents' line of the list shows the terminal: its drawn ink follows the terminal's
// outline, not the gear that stands for a section without an icon of its own.
// The page hides the window beneath it: around the frame and inside it, under the list and
// beside the header, its own ground shows, and the frame's outline runs along its top.
TEST_F(SettingsFrameTest, ThePageCoversTheWindowInItsOwnGround)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        FrameWindow window(dark);
        QPalette loud = window.page->palette();
        // The content beneath the page is painted magenta, a colour neither expected value comes
        // near, so a spot the page fails to cover stands out. Setting the palette alone would not
        // do: a plain child widget fills its background only with autoFillBackground on.
        loud.setColor(QPalette::Window, Qt::magenta);
        window.page->setPalette(loud);
        window.page->setAutoFillBackground(true);
        SettingsPageLayer *layer = window.open(ESettingsSection::general);
        ASSERT_NE(layer, nullptr);
        SettingsFrame *frame = layer->frame();
        const QRgb ground = paletteBackground(frame).rgba();
        // The border colour may be translucent, while a pixel read from the window is already
        // blended. Laying the border over the ground first gives the colour that should really be
        // on screen.
        const QRgb outline = over(paletteBorder(frame).rgba(), ground);
        QWidget *side = frame->sideColumn();
        QWidget *content = frame->contentColumnWidget();
        // Each point is in the coordinates of its own piece, and the height of the side column is
        // measured from its bottom edge, so the probes follow the layout. The layer's point (4, 4)
        // lies outside the frame because the page keeps a wider margin to the window's sides.
        const struct
        {
            const char *name;
            const QWidget *piece;
            QPointF at;
            QRgb colour;
        } probes[] = {
            {"around the frame", layer, {4, 4}, ground},
            {"the frame's top outline", frame, {frame->width() / 2.0, 0}, outline},
            {"under the section list", side, {side->width() / 2.0, side->height() - 6.0}, ground},
            {"beside the header", content, {6, 6}, ground},
        };
        for (const auto &probe : probes)
            EXPECT_TRUE(nearColour(window.window.pixelOf(probe.piece, probe.at), probe.colour))
                << probe.name << ": " << colourText(window.window.pixelOf(probe.piece, probe.at)).toStdString()
                << " for " << colourText(probe.colour).toStdString();
    }
}

// Compares shapes, not colours: the icon on screen becomes a one-bit mask, the terminal and the
// gear are painted into masks of the same size, and the differing points are counted. This keeps
// the test free of the theme's ink colour.
TEST_F(SettingsFrameTest, TheAgentsLineShowsTheTerminal)
{
    FrameWindow home;
    SettingsPageLayer *layer = home.open();
    ASSERT_NE(layer, nullptr);
    auto *agents = layer->frame()->findChild<SettingsNavItem *>(QStringLiteral("section/agents"));
    ASSERT_NE(agents, nullptr);
    ASSERT_TRUE(spinUntil([&] { return agents->isVisible() && agents->width() > 0; }));
    const QImage shot = home.window.grab();
    const QRectF icon = agents->iconRect();
    // The icon's rectangle is fractional and relative to its line. It is grown to whole pixels and
    // moved into window coordinates to match the grabbed image: a left edge of 10.5 with a width
    // of 16 becomes a box from 10 that is 17 wide.
    const QRect box = icon.toAlignedRect().translated(agents->mapTo(home.window.widget(), QPoint(0, 0)));
    // The background is sampled three pixels left of the box at mid height, on the line itself, so
    // a tinted line is compared with its own ground and not with the window's.
    const QRgb ground = shot.pixel(box.left() - 3, box.center().y());
    // The points of the box where ink stands, as drawn and as each icon would draw them.
    const auto drawn = [&] {
        QImage mask(box.size(), QImage::Format_Mono);
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                mask.setPixel(x, y, nearColour(shot.pixel(box.left() + x, box.top() + y), ground, 40) ? 0 : 1);
        return mask;
    }();
    // Paints an icon as the line would, on a transparent image. The offset keeps the fraction lost
    // by rounding the box: an icon at 10.5 in a box at 10 is drawn from 0.5. Without it the edges
    // would be smoothed differently and even the right icon would differ more.
    const auto outline = [&](AppIcon shape) {
        QImage painted(box.size(), QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing);
        EXPECT_TRUE(
            paintIcon(painter, shape, QRectF(icon.topLeft() - icon.toAlignedRect().topLeft(), icon.size()), Qt::black));
        painter.end();
        QImage mask(box.size(), QImage::Format_Mono);
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                mask.setPixel(x, y, qAlpha(painted.pixel(x, y)) > 100 ? 1 : 0);
        return mask;
    };
    const auto differing = [&](const QImage &other) {
        int count = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                count += drawn.pixelIndex(x, y) != other.pixelIndex(x, y);
        return count;
    };
    const int fromTerminal = differing(outline(AppIcon::terminal));
    const int fromGear = differing(outline(AppIcon::settings));
    // The terminal must differ by less than half as many points as the gear. An exact match is not
    // asked for, since smoothed edges can fall on either side of the two thresholds. With 30
    // points against 61 the test passes (60 < 61); with 30 against 60 it fails.
    EXPECT_LT(fromTerminal * 2, fromGear) << "terminal " << fromTerminal << ", gear " << fromGear;
}

TEST_F(SettingsFrameTest, TheSearchFindsTitledEntriesByTitleHeadingOrSection)
{
    FrameWindow home;
    SettingsFrame *frame = home.open(ESettingsSection::keywords)->frame();
    struct Case
    {
        QString typed;
        QStringList found; // none: no search at all
        bool nothing = false;
    };
    // Blanks alone count as no search, blanks around the text are dropped, and case is ignored.
    // "bars" appears in no title here; it finds both titled entries of the group through the
    // heading "Verdict bars".
    const std::vector<Case> cases{
        {QStringLiteral("   "), {}, false},
        {QStringLiteral("THEME"), {QStringLiteral("look.theme")}, false},
        {QStringLiteral("bars"), {QStringLiteral("keywords.minDemand"), QStringLiteral("keywords.hardDifficulty")}},
        {QStringLiteral("  Verdict bars "),
         {QStringLiteral("keywords.minDemand"), QStringLiteral("keywords.hardDifficulty")}},
        {QStringLiteral("xyzzy"), {}, true},
        // Cleared, then typed again: the same page shows the new text's rows.
        {QString(), {}, false},
        {QStringLiteral("theme"), {QStringLiteral("look.theme")}, false},
    };
    // The cases run in order on one page, so each starts from what the previous one left. That is
    // the point of the last three: from nothing found to cleared, then to a search that must show
    // its rows again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        home.search(frame, c.typed);
        // Uses the same rule as the page is expected to: text that is empty after trimming means
        // no results object at all, and the section from before the search is shown and selected
        // again.
        const bool searching = !c.typed.trimmed().isEmpty();
        EXPECT_EQ(frame->searchResults() != nullptr, searching);
        if (!searching) {
            EXPECT_EQ(frame->currentSection(), ESettingsSection::keywords);
            EXPECT_TRUE(frame->headerTitle()->text().contains(QStringLiteral("Keywords")));
            EXPECT_TRUE(frame->findChild<SettingsNavItem *>(QStringLiteral("section/keywords"))->isSelected());
            continue;
        }
        EXPECT_TRUE(frame->headerTitle()->text().contains(QStringLiteral("Search")));
        for (SettingsNavItem *item : frame->sectionItems())
            EXPECT_FALSE(item->isSelected());
        const QStringList ids = home.hitIds(frame);
        EXPECT_FALSE(ids.contains(QStringLiteral("keywords.scale"))) << "an untitled entry is never a hit";
        if (c.nothing) {
            ASSERT_NE(frame->searchResults()->nothingFound(), nullptr);
            EXPECT_TRUE(
                frame->searchResults()->nothingFound()->text().contains(QStringLiteral("Nothing found for «xyzzy»")))
                << frame->searchResults()->nothingFound()->text().toStdString();
        } else {
            // Compares whole lists, so an extra hit or another order fails too, not only a missing
            // one.
            EXPECT_EQ(ids, c.found);
            EXPECT_EQ(frame->searchResults()->nothingFound(), nullptr);
        }
        // The rows shown are the hits', each on screen.
        int hitRows = 0;
        // Runs for the "xyzzy" case as well: there the hits hold no rows, the sum is 0, and no
        // result row may be left over from the search before.
        for (const SettingsSearchHit &hit : frame->searchResults()->hits())
            hitRows += int(hit.rows.size());
        EXPECT_EQ(frame->searchResults()->resultRows().size(), hitRows);
        for (SettingsResultRow *row : frame->searchResults()->resultRows())
            EXPECT_TRUE(row->isVisible());
    }
}

TEST_F(SettingsFrameTest, ASecondRevealOfAHitRestartsItsHighlight)
{
    FrameWindow home;
    SettingsPageLayer *layer = home.open();
    SettingsFrame *frame = layer->frame();
    QScrollBar *bar = frame->scrollArea()->verticalScrollBar();
    // The first round ends 800 ms into its highlight, which is still visible then. The second
    // round therefore reveals the row while an old highlight is running and must show a new one at
    // full starting opacity, with the count going from 1 to 2.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        home.search(frame, QStringLiteral("Display row 25"));
        ASSERT_EQ(frame->searchResults()->resultRows().size(), 1);
        SettingsResultRow *hit = frame->searchResults()->resultRows().front();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->rect().center());
        frame->rebuildNow();
        EXPECT_EQ(frame->currentSection(), ESettingsSection::keywords);
        EXPECT_TRUE(frame->searchField()->text().isEmpty());
        EXPECT_EQ(frame->highlightCount(), round);
        ASSERT_NE(frame->highlight(), nullptr);
        EXPECT_DOUBLE_EQ(frame->highlight()->opacity(), RowFlash::startOpacity) << "a fresh highlight";
        // The scroll starts after the frame that shows the row.
        ASSERT_TRUE(spinUntil([&] { return frame->revealScroll()->isRunning(); }));
        home.window.advance(125);
        // Read in mid-scroll and checked further down, once the target is known. In round 2 it
        // also shows that the bar did not simply stay at the end of round 1, because then it would
        // equal the target here.
        const int halfway = bar->value();
        home.window.advance(200);
        EXPECT_FALSE(frame->revealScroll()->isRunning());
        QWidget *row = frame->entryRow(QStringLiteral("keywords.row25"));
        ASSERT_NE(row, nullptr);
        // Measured against the scrolled widget and not the viewport, so the value does not depend
        // on how far the page has scrolled.
        const int rowTop = row->mapTo(frame->scrollArea()->widget(), QPoint()).y();
        // The row is to stand 30% of the viewport's height below its top, within the bar's range.
        // With a row at 1500 and a viewport of 800 the target is 1500 - 240 = 1260; a row at 200
        // would give -40 and is held at the bar's minimum.
        const int expected = std::clamp(rowTop - qRound(frame->scrollArea()->viewport()->height() * 0.3),
                                        bar->minimum(), bar->maximum());
        EXPECT_GT(expected, 0) << "the row lies below the fold";
        EXPECT_EQ(bar->value(), expected);
        EXPECT_GT(halfway, 0);
        EXPECT_LT(halfway, expected);
        // Halfway through the highlight it has begun to fade; at its end it is gone.
        home.window.advance(800 - 325);
        EXPECT_LT(frame->highlight()->opacity(), RowFlash::startOpacity);
        EXPECT_GT(frame->highlight()->opacity(), 0);
        if (round == 2) {
            home.window.advance(1000);
            EXPECT_EQ(frame->highlight()->opacity(), 0);
        }
    }
}

// A keystroke replaces only what the search found: the section list and the section's rows
// live on, and clearing the search shows the very rows it hid.
TEST_F(SettingsFrameTest, AKeystrokeKeepsTheListAndTheBody)
{
    FrameWindow home;
    SettingsFrame *frame = home.open(ESettingsSection::keywords)->frame();
    // The list holds pointers, so comparing it later checks that the very same items are still
    // there, not merely equal ones.
    const QList<SettingsNavItem *> items = frame->sectionItems();
    // A QPointer turns null when its widget is deleted. That lets the end of the test tell a row
    // that was hidden and shown again from one that was built anew under the same key.
    const QPointer<QWidget> row = frame->entryRow(QStringLiteral("keywords.row3"));
    ASSERT_NE(row, nullptr);
    for (const QString &typed : {QStringLiteral("d"), QStringLiteral("di"), QStringLiteral("dis")}) {
        SCOPED_TRACE(typed.toStdString());
        home.search(frame, typed);
        ASSERT_NE(frame->searchResults(), nullptr);
        EXPECT_FALSE(frame->searchResults()->resultRows().isEmpty());
        EXPECT_EQ(frame->sectionItems(), items);
        // entryRow() gives null while the results are shown even though the row still exists. A
        // null from it means the row is not on show, not that it was deleted.
        EXPECT_EQ(frame->entryRow(QStringLiteral("keywords.row3")), nullptr) << "the search shows";
        for (SettingsNavItem *item : items)
            EXPECT_FALSE(item->isSelected()) << "no section is chosen while searching";
    }
    home.search(frame, QString());
    QApplication::processEvents();
    EXPECT_EQ(frame->searchResults(), nullptr);
    EXPECT_EQ(frame->sectionItems(), items);
    ASSERT_FALSE(row.isNull()) << "the body was built anew";
    EXPECT_EQ(frame->entryRow(QStringLiteral("keywords.row3")), row.data());
    EXPECT_TRUE(row->isVisibleTo(frame));
    EXPECT_EQ(frame->currentSection(), ESettingsSection::keywords);
    // Item i belongs to section i: the two lists keep the same order, and this check relies on it.
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->isSelected(), frame->sections()[std::size_t(i)].id == ESettingsSection::keywords);
}

TEST_F(SettingsFrameTest, ColumnsAndMarginsFollowTheWidth)
{
    struct Case
    {
        int body;
        int side;
    };
    // 640 and 800 both give 200, and 992 and 1400 both give 236, so the column stops shrinking at
    // the one and stops growing at the other.
    for (const Case c : {Case{800, 200}, Case{992, 236}, Case{640, 200}, Case{1400, 236}})
        EXPECT_EQ(SettingsFrame::sideColumnWidth(c.body), c.side) << c.body;
    // The margin centres a text column of 760 but never falls below 24. At 808 the two rules meet,
    // (808 - 760) / 2 = 24; at 500 the lower limit holds; at 1400 centring gives 320.
    EXPECT_EQ(SettingsFrame::contentMargin(808), 24);
    EXPECT_EQ(SettingsFrame::contentMargin(500), 24);
    EXPECT_EQ(SettingsFrame::contentMargin(1400), (1400 - 760) / 2);

    // On screen: the frame at the widths, its content column laid inside its margins.
    FrameWindow home;
    SettingsFrame *frame = home.open()->frame();
    for (const int width : {800 + 2, 992 + 2, 1040}) {
        SCOPED_TRACE(width);
        frame->resize(width, 700);
        // The frame's outline takes one pixel on each side, and a one-pixel line stands between
        // the columns. For a frame of 994 that leaves 992 inside, 236 for the list and 992 - 236 -
        // 1 = 755 for the content.
        const int inside = width - 2;
        EXPECT_EQ(frame->sideColumn()->width(), SettingsFrame::sideColumnWidth(inside));
        const int content = inside - frame->sideColumn()->width() - 1;
        EXPECT_EQ(frame->contentColumnWidget()->width(), content);
        const QMargins margins = frame->contentColumnWidget()->layout()->contentsMargins();
        EXPECT_EQ(margins.left(), SettingsFrame::contentMargin(content));
        EXPECT_EQ(margins.right(), margins.left());
    }
    // A content column of 1400 centres its 760.
    frame->resize(1400 + 2 + 236 + 1, 700);
    EXPECT_EQ(frame->contentColumnWidget()->layout()->contentsMargins().left(), 320);
    frame->resize(2 + 236 + 1 + 808, 700);
    EXPECT_EQ(frame->contentColumnWidget()->width(), 808);
    EXPECT_EQ(frame->contentColumnWidget()->layout()->contentsMargins().left(), 24);
}

// The columns of ink in a band of an image: the first and the last that differ from the
// band's own background (its first column), or none.
std::optional<std::pair<int, int>> inkColumns(const QImage &image, const QRect &band)
{
    // Columns are visited from left to right, so the first hit is kept and only the end moves on:
    // ink in columns 5, 6 and 9 gives 5 and 9, gaps included. Each row is compared with its own
    // leftmost pixel, so the band must begin on bare background.
    std::optional<std::pair<int, int>> found;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (!nearColour(image.pixel(x, y), image.pixel(band.left(), y), 40)) {
                found = std::pair{found ? found->first : x, x};
                // Leaves only the inner loop: one inked pixel is enough for a column, and the scan
                // goes on with the next.
                break;
            }
    return found;
}

TEST_F(SettingsFrameTest, TheSearchHintAndItsShortcutStandWholeAtEveryWindowWidth)
{
    struct Case
    {
        int window; // the main window's width
        texts::AppLocale language;
    };
    const std::vector<Case> cases{{1280, texts::AppLocale::en}, {940, texts::AppLocale::en},
                                  {768, texts::AppLocale::en},  {1280, texts::AppLocale::ru},
                                  {940, texts::AppLocale::ru},  {768, texts::AppLocale::ru}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window << (c.language == texts::AppLocale::ru ? " ru" : " en"));
        // The language is set before the window exists, so the page is built in it from the start
        // and its hint has its final text when it is measured.
        awaitTask(texts::TranslationSettings::instance().setAppLanguage(c.language));
        FrameWindow home;
        home.window.widget()->resize(c.window, 800);
        SettingsFrame *frame = home.open()->frame();
        SettingsSearchField *field = frame->searchField();
        // The page keeps 24 from the window's sides and is at most 1040 wide.
        ASSERT_TRUE(spinUntil([&] { return frame->width() == std::min(1040, c.window - 48); })) << frame->width();
        const QString hint = field->placeholderText();
        ASSERT_FALSE(hint.isEmpty());
        const QImage drawn = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        saveShot(drawn, QStringLiteral("search_hint_%1_%2").arg(c.window).arg(int(c.language)));
        // The hint's ink runs from after the icon to before the shortcut label, as wide as
        // the whole hint: a hint cut with an ellipsis ends short of it.
        const QRectF icon = field->iconRect();
        const QRectF shortcut = field->shortcutRect();
        // The band lies strictly between icon and label, a little taller than the icon to take in
        // the whole height of the letters. With the icon ending at 30 and the label starting at
        // 200 it covers columns 32 to 198, so neither counts as the hint's ink.
        const QRect band(int(icon.right()) + 2, int(icon.top()) - 3, int(shortcut.left() - icon.right()) - 3,
                         int(icon.height()) + 6);
        const auto hintInk = inkColumns(drawn, band);
        ASSERT_TRUE(hintInk);
        // The advance includes the blank space beside the outer letters, so the drawn ink may be
        // up to 3 pixels narrower and still be the whole hint.
        const int whole = field->fontMetrics().horizontalAdvance(hint);
        EXPECT_GE(hintInk->second - hintInk->first + 1, whole - 3)
            << "the hint " << hint.toStdString() << " is cut: " << whole << " wide, drawn "
            << hintInk->second - hintInk->first + 1;
        EXPECT_LT(hintInk->second, int(shortcut.left()) - 3) << "the hint runs into the shortcut label";
        // The shortcut label stands whole inside the field's box.
        const QRect shortcutBand = shortcut.toAlignedRect().adjusted(-2, 0, 2, 0);
        const auto shortcutInk = inkColumns(drawn, shortcutBand);
        ASSERT_TRUE(shortcutInk);
        EXPECT_LE(shortcut.right(), field->boxRect().right() - 4);
        EXPECT_GE(shortcutInk->second - shortcutInk->first + 1, int(shortcut.width()) - 3);
    }
    // The translation settings are one shared instance, so English is put back for the tests that
    // compare English text.
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

TEST_F(SettingsFrameTest, EscapeClearsTheSearchFirstThenClosesThePage)
{
    FrameWindow home;
    SettingsPageLayer *layer = home.open();
    // Held in a QPointer because the second Escape closes the page, and the frame may go with it.
    QPointer<SettingsFrame> frame = layer->frame();
    home.window.widget()->activateWindow();
    // A widget has keyboard focus only in an active window, so the focus check after Ctrl+F would
    // fail without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(home.window.widget()));
    QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(frame->searchField()->hasFocus());
    QTest::keyClicks(frame->searchField(), QStringLiteral("lang"));
    frame->rebuildNow();
    ASSERT_NE(frame->searchResults(), nullptr);
    QTest::keyClick(frame->searchField(), Qt::Key_Escape);
    frame->rebuildNow();
    EXPECT_TRUE(frame->searchField()->text().isEmpty());
    EXPECT_EQ(frame->searchResults(), nullptr);
    EXPECT_EQ(home.shownLayer(), layer) << "the first Escape only cleared the search";
    QTest::keyClick(frame->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return home.shownLayer() == nullptr; }));
}

TEST_F(SettingsFrameTest, ALanguageSwitchRebuildsThePageInPlaceKeepingTheSearchField)
{
    FrameWindow home;
    SettingsPageLayer *layer = home.open();
    SettingsFrame *frame = layer->frame();
    home.window.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(home.window.widget()));
    frame->focusSearch();
    QTest::keyClicks(frame->searchField(), QStringLiteral("theme"));
    // A place inside the word, neither start nor end. Filling a field anew with setText() would
    // leave the cursor at 5, so finding it at 2 after the switch shows that the field was left
    // alone.
    frame->searchField()->setCursorPosition(2);
    frame->rebuildNow();
    QPointer<SettingsSearchField> field = frame->searchField();
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));
    // The awaited task covers the setting; the page may follow later. The changed placeholder is
    // the sign that the new texts have reached it.
    ASSERT_TRUE(
        spinUntil([&] { return frame->searchField()->placeholderText() != QStringLiteral("Search settings"); }));
    frame->rebuildNow();
    EXPECT_EQ(home.shownLayer(), layer) << "the same page";
    EXPECT_EQ(frame->searchField(), field.data());
    EXPECT_EQ(field->text(), QStringLiteral("theme"));
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_TRUE(field->hasFocus());
    // The object name is made from the section's id, so it stays the same in each language and
    // lookups by name keep working.
    EXPECT_EQ(frame->sectionItems().front()->objectName(), QStringLiteral("section/general"));
    EXPECT_FALSE(frame->headerTitle()->text().contains(QStringLiteral("Search")))
        << frame->headerTitle()->text().toStdString();
    awaitTask(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
    ASSERT_TRUE(
        spinUntil([&] { return frame->searchField()->placeholderText() == QStringLiteral("Search settings"); }));
    frame->rebuildNow();
    // The search is still on after two switches: the header names it in English again, with
    // nothing typed in between.
    EXPECT_TRUE(frame->headerTitle()->text().contains(QStringLiteral("Search")));
    EXPECT_TRUE(field->hasFocus());
}

} // namespace
