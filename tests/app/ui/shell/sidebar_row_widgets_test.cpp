// The sidebar's rows drawn offscreen: names as typed and cut to the row, the store line,
// the selected fill, the busy mark and the hints asked for; and the list keeping one widget
// per row, made only near the view.
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/app_tooltip.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/sidebar_row_widgets.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

constexpr int rowWidth = 280;

TrackedApp appNamed(const QString &name, EStore store = EStore::appStore, EAppKind kind = EAppKind::mine)
{
    TrackedApp app;
    app.id = QStringLiteral("a1");
    app.name = name;
    app.store = store;
    app.kind = kind;
    app.markets = {QStringLiteral("us"), QStringLiteral("gb")};
    return app;
}

// A shown window with a translation provider over a plain host the rows sit in.
struct RowHarness
{
    RowHarness() : window(false, false)
    {
        registerAppFonts();
        auto *provider = new texts::TranslationProvider(window.widget());
        provider->setContentBuilder([this](const texts::Translations &) {
            host = new QWidget;
            return host;
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
    }

    SidebarAppRow *addRow(const TrackedApp &app, bool inFolder = false, bool selected = false, bool busy = false)
    {
        auto *row = new SidebarAppRow(AppRow{app, {}, 0}, inFolder, selected, busy, {}, host);
        row->setGeometry(0, 10 + int(rows.size()) * (SidebarAppRow::rowHeight + 10), rowWidth,
                         SidebarAppRow::rowHeight);
        row->show();
        rows.push_back(row);
        return row;
    }

    bool show() { return window.show(QSize(rowWidth + 20, 900)); }

    test::ThemedWindow window;
    QWidget *host = nullptr;
    std::vector<SidebarAppRow *> rows;
};

// The columns of the band where something other than the ground is drawn.
struct InkSpan
{
    int left = -1;
    int right = -1;
    bool any() const { return left >= 0; }
};

InkSpan inkIn(const QImage &shot, const QRect &band, QRgb ground)
{
    InkSpan span;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (!test::nearColour(shot.pixel(x, y), ground, 40)) {
                if (span.left < 0)
                    span.left = x;
                span.right = x;
                break;
            }
    return span;
}

QImage shotOf(QWidget *row)
{
    return row->grab().toImage().scaled(row->size()); // one pixel a logical pixel
}

bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

TEST(SidebarAppRow, NamesShowAsTypedInOneLineCutWithAnEllipsis)
{
    struct Case
    {
        const char *what;
        QString name;
        bool cut;
    };
    const QString ellipsis(QChar(0x2026));
    const Case cases[] = {
        {"short", QStringLiteral("Tiny"), false},
        {"marks as typed", QStringLiteral("R&D <b>Bold</b>"), false},
        {"10,000 characters", QString(10000, QLatin1Char('W')), true},
        {"right to left", QString::fromUtf8("שלום עולם ").repeated(40), true},
        {"emoji", QString::fromUtf8("🚀🎮 ").repeated(200), true},
        {"line breaks", QStringLiteral("Two\nlines"), false},
    };
    RowHarness harness;
    for (const Case &c : cases)
        harness.addRow(appNamed(c.name));
    ASSERT_TRUE(harness.show());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SidebarAppRow *row = harness.rows[i];
        SCOPED_TRACE(c.what);
        const QString shown = row->shownName();
        const QRect name = row->nameBox();
        QFont font(appFontFamily);
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        const QFontMetrics metrics(font);
        EXPECT_EQ(shown.endsWith(ellipsis), c.cut) << shown.left(40).toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), name.width());
        EXPECT_FALSE(hasLoneSurrogate(shown));
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')));
        if (!c.cut)
            EXPECT_EQ(shown, QString(c.name).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        else
            EXPECT_TRUE(c.name.startsWith(shown.chopped(1))) << shown.left(40).toStdString();
        // The row keeps its size whatever the name.
        EXPECT_EQ(row->sizeHint(), QSize(200, SidebarAppRow::rowHeight));
        EXPECT_EQ(row->width(), rowWidth);

        // Drawn: ink inside the name's box only, none from its right edge to the row's.
        const QImage shot = shotOf(row);
        const QRgb ground = shot.pixel(rowWidth - 2, SidebarAppRow::rowHeight - 2);
        const QRect band(0, name.top(), rowWidth, name.height());
        const InkSpan ink = inkIn(shot, band.adjusted(name.left(), 0, 0, 0), ground);
        ASSERT_TRUE(ink.any());
        EXPECT_LE(ink.right, name.right());
        if (!c.cut && c.name.contains(QLatin1Char('&'))) {
            // "&" is drawn, no shortcut mark; "<b>" is drawn, no markup: the ink is as wide
            // as the whole text typed.
            EXPECT_NEAR(ink.right - ink.left + 1, metrics.horizontalAdvance(c.name), 4);
        }
    }
}

// A folder row: arrow, folder icon, name and count from left to right without overlap,
// the name cut before the count so the count always shows whole, the arrow drawn turned
// when open.
TEST(SidebarFolderRow, ArrowIconNameAndCountInOrderAndDrawn)
{
    struct Case
    {
        QString name;
        int count;
        bool open;
        bool cut; // the name does not fit
    };
    const Case cases[] = {
        {QStringLiteral("Games"), 3, true, false},
        {QStringLiteral("Games"), 3, false, false},
        {QStringLiteral("Empty"), 0, false, false},
        {QString(300, QLatin1Char('W')), 12345, true, true},
        {QStringLiteral("Line\nbreak & <b>bold</b>"), 7, false, false},
    };
    RowHarness harness;
    std::vector<SidebarFolderRow *> rows;
    for (const Case &c : cases) {
        FolderRecord folder;
        folder.id = QStringLiteral("f");
        folder.name = c.name;
        auto *row = new SidebarFolderRow(FolderRow{folder, c.count}, c.open, harness.host);
        row->setGeometry(0, 10 + int(rows.size()) * (SidebarFolderRow::rowHeight + 10), rowWidth,
                         SidebarFolderRow::rowHeight);
        row->show();
        rows.push_back(row);
    }
    ASSERT_TRUE(harness.show());
    QImage arrows[2];
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case &c = cases[i];
        SidebarFolderRow *row = rows[i];
        const QRect arrow = row->arrowBox(), icon = row->iconBox(), name = row->nameBox(), count = row->countBox();
        EXPECT_LT(arrow.right(), icon.left());
        EXPECT_LT(icon.right(), name.left());
        EXPECT_LT(name.right(), count.left());
        EXPECT_LE(count.right(), row->width() - 1);
        EXPECT_EQ(row->countText(), QString::number(c.count));
        EXPECT_EQ(row->shownName().endsWith(QChar(0x2026)), c.cut);
        EXPECT_FALSE(row->shownName().contains(QLatin1Char('\n')));
        EXPECT_EQ(row->isOpen(), c.open);

        const QImage shot = shotOf(row);
        const QRgb ground = shot.pixel(row->width() - 2, 2);
        for (const QRect &box : {arrow, icon, count, name})
            EXPECT_TRUE(inkIn(shot, box, ground).any()) << box.x();
        // Nothing drawn between the name's end and the count.
        const InkSpan nameInk = inkIn(shot, name, ground);
        EXPECT_LE(nameInk.right, name.right());
        if (i < 2)
            arrows[i] = shot.copy(arrow);
    }
    EXPECT_NE(arrows[0], arrows[1]); // open and shut arrows differ
    EXPECT_GT(rows[3]->countBox().width(), rows[0]->countBox().width()); // a longer count keeps its room

    // A new count or fold state is shown in place.
    SidebarFolderRow *first = rows[0];
    FolderRecord folder;
    folder.name = QStringLiteral("Games");
    first->setFolder(FolderRow{folder, 42}, false);
    EXPECT_EQ(first->countText(), QStringLiteral("42"));
    EXPECT_FALSE(first->isOpen());
    QApplication::processEvents();
    EXPECT_EQ(shotOf(first).copy(first->arrowBox()), arrows[1]);
}

TEST(SidebarAppRow, StoreLineByStoreKindAndFolder)
{
    struct Case
    {
        EStore store;
        EAppKind kind;
        bool inFolder;
        QString line;
    };
    const Case cases[] = {
        {EStore::appStore, EAppKind::mine, false, "App Store"},
        {EStore::googlePlay, EAppKind::competitor, false, "Google Play"},
        {EStore::ruStore, EAppKind::idea, false, "RuStore"},
        {EStore::appStore, EAppKind::mine, true, "App Store"},
        {EStore::googlePlay, EAppKind::competitor, true, QString::fromUtf8("Competitor · Google Play")},
        {EStore::ruStore, EAppKind::idea, true, QString::fromUtf8("Idea · RuStore")},
    };
    RowHarness harness;
    for (const Case &c : cases)
        harness.addRow(appNamed(QStringLiteral("Name"), c.store, c.kind), c.inFolder);
    ASSERT_TRUE(harness.show());
    std::vector<QImage> icons;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SidebarAppRow *row = harness.rows[i];
        EXPECT_EQ(row->shownStoreLine(), cases[i].line) << i;
        // The icon and texts move right by the folder's indent.
        EXPECT_EQ(row->iconBox().left(), cases[i].inFolder ? 22 : 8) << i;
        const QImage shot = shotOf(row);
        const QImage icon = shot.copy(row->storeIconBox());
        const QRgb ground = shot.pixel(rowWidth - 2, SidebarAppRow::rowHeight - 2);
        EXPECT_TRUE(inkIn(icon, icon.rect(), ground).any()) << i;
        // The app's own icon (here the generic one) fills its box.
        const QImage appIcon = shot.copy(row->iconBox());
        EXPECT_FALSE(test::nearColour(appIcon.pixel(appIcon.rect().center()), ground, 2)) << i;
        if (i < 3)
            icons.push_back(icon);
    }
    // Each store has its own mark.
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_NE(icons[1], icons[2]);
    EXPECT_NE(icons[0], icons[2]);
}

TEST(SidebarAppRow, SelectedFillBusyMarkAndHintsAskedFor)
{
    RowHarness harness;
    const TrackedApp app = appNamed(QStringLiteral("Puzzle"), EStore::googlePlay, EAppKind::idea);
    SidebarAppRow *plain = harness.addRow(app);
    SidebarAppRow *selected = harness.addRow(app, false, true);
    SidebarAppRow *busy = harness.addRow(app, false, false, true);
    ASSERT_TRUE(harness.show());
    const QPointF empty(rowWidth - 12, SidebarAppRow::rowHeight / 2.0); // right of the texts
    const QRgb ground = harness.window.pixelOf(plain, QPointF(rowWidth - 2, SidebarAppRow::rowHeight - 2));
    EXPECT_TRUE(test::nearColour(harness.window.pixelOf(plain, empty), ground));
    EXPECT_TRUE(
        test::nearColour(harness.window.pixelOf(selected, empty), test::over(paletteChipFill(selected).rgba(), ground)))
        << test::colourText(harness.window.pixelOf(selected, empty)).toStdString();
    // Changed in place: the same widget, now plain, then selected again.
    selected->setSelected(false);
    EXPECT_TRUE(test::nearColour(harness.window.pixelOf(selected, empty), ground));
    selected->setSelected(true);

    // The busy mark covers the icon's lower right corner and reaches past it.
    const QRect mark = busy->busyMarkBox();
    EXPECT_GT(mark.right(), busy->iconBox().right());
    EXPECT_GT(mark.bottom(), busy->iconBox().bottom());
    const QPointF ring(mark.center().x() + 0.5, mark.top() + 2.8);
    EXPECT_FALSE(test::nearColour(harness.window.pixelOf(busy, ring), harness.window.pixelOf(plain, ring), 20));
    busy->setBusy(false);
    EXPECT_TRUE(test::nearColour(harness.window.pixelOf(busy, ring), harness.window.pixelOf(plain, ring), 2));
    busy->setBusy(true);

    // Hints are made when asked for: over the mark the work in progress, else the app.
    EXPECT_TRUE(busy->toolTip().isEmpty());
    const auto hintAt = [](QWidget *row, QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &help);
        return QToolTip::text();
    };
    EXPECT_EQ(hintAt(busy, mark.center()), QStringLiteral("Something is running for this app"));
    EXPECT_EQ(hintAt(busy, busy->nameBox().center()), QString::fromUtf8("Puzzle\nIdea · Google Play · 2 countries"));
    QToolTip::hideText();
}

// A list of 1,000 rows in a 300 × 400 view: widgets only near the view, kept by key across
// new rows, made again only for rows never seen.
TEST(SidebarList, MakesRowsNearTheViewAndKeepsThemByKey)
{
    test::ThemedWindow window(false, false);
    int made = 0;
    auto *area = new QScrollArea(window.widget());
    area->setWidgetResizable(true);
    area->setGeometry(0, 0, 300, 400);
    auto *list = new SidebarList(nullptr);
    list->setRowPieces({[&made](const SidebarRow &row) -> QWidget * {
                            ++made;
                            return new SidebarHeadingRow(std::get<FolderRow>(row).folder.name, &paletteText);
                        },
                        [](QWidget *piece, const SidebarRow &row) {
                            static_cast<SidebarHeadingRow *>(piece)->setText(std::get<FolderRow>(row).folder.name);
                        }});
    area->setWidget(list);
    const auto rowsNamed = [](int count, const QString &suffix) {
        std::vector<SidebarRow> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(
                FolderRow{{QStringLiteral("f%1").arg(i), QStringLiteral("Folder %1").arg(i) + suffix, i}, 0});
        return rows;
    };
    list->showRows(rowsNamed(1000, {}));
    ASSERT_TRUE(window.show(QSize(300, 400)));
    const int viewRows = 400 / SidebarHeadingRow::rowHeight + 1;
    EXPECT_EQ(list->height(), 1000 * SidebarHeadingRow::rowHeight);
    EXPECT_GE(made, viewRows);
    EXPECT_LE(made, viewRows + 5); // the view and a few rows below it
    QWidget *top = list->rowWidget(QStringLiteral("folder f0"));
    ASSERT_NE(top, nullptr);

    // New rows with the same keys: the same widgets, their texts brought up to date.
    const int before = made;
    list->showRows(rowsNamed(1000, QStringLiteral(" renamed")));
    EXPECT_EQ(made, before);
    EXPECT_EQ(list->rowWidget(QStringLiteral("folder f0")), top);
    EXPECT_EQ(static_cast<SidebarHeadingRow *>(top)->text(), QStringLiteral("Folder 0 renamed"));

    // Fewer rows hide the others; back again, nothing is made.
    list->showRows(rowsNamed(3, {}));
    EXPECT_TRUE(list->findChild<QWidget *>(QStringLiteral("folder f5"))->isHidden());
    list->showRows(rowsNamed(1000, {}));
    EXPECT_EQ(made, before);
    EXPECT_FALSE(top->isHidden());

    // Scrolled to the end: the last rows get widgets in their places.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QPoint bottom = list->mapFrom(area->viewport(), QPoint(150, 400 - 5));
    QWidget *last = list->rowWidget(QStringLiteral("folder f999"));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->isHidden());
    EXPECT_TRUE(last->geometry().contains(bottom));
    EXPECT_LE(made, before + viewRows + 10);
}

} // namespace
} // namespace quorvel
