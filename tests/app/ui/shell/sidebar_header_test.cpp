// The top of the open sidebar on a shown page in the four themes: the header's logo and
// name, the search field's icon, hint and spaces, the add button beside it, and the list's
// thin scroll bar over a ground that shows through it.
#include "app/core/controllers/chat_controller.h"
#include "app/core/db/folders_repository.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/logo_mark.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_header.h"
#include "app/ui/shell/sidebar_menus.h"
#include "app/ui/shell/sidebar_panel.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/shell/shell_page_session.h"
#include "tests/support/test_support.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace quorvel::test;

// A home with enough apps that the list scrolls.
struct Home : ShellHomeFiles
{
    Home()
    {
        const FolderRecord folder = await(folders.createFolder(QStringLiteral("Folder")));
        for (int i = 1; i <= 24; ++i) {
            TrackedApp a;
            a.id = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'));
            a.storeId = QStringLiteral("com.example.app%1").arg(i);
            a.name = QStringLiteral("App %1").arg(i);
            a.kind = EAppKind::mine;
            if (i <= 4)
                a.folderId = folder.id;
            a.markets = {QStringLiteral("us")};
            a.since = QDateTime::fromSecsSinceEpoch(100 + i);
            a.order = i;
            await(apps.addApp(a));
        }
    }
};

struct Session : ShellPageSession
{
    Session(Home &home, bool dark, bool glass) : ShellPageSession(home, dark, glass) {}

    bool show() { return ShellPageSession::show(QSize(1400, 700)); }

    // A child's box (its halo room taken off) in the panel's coordinates.
    QRect boxInPanel(const QWidget *child, int halo) const
    {
        return QRect(child->mapTo(panel(), QPoint(0, 0)), child->size()).adjusted(halo, halo, -halo, -halo);
    }
};

// The columns of a band holding pixels away from the ground.
struct Ink
{
    int left = -1;
    int right = -1;
};

Ink inkIn(const QImage &shot, const QRect &band, QRgb ground, int tolerance = 40)
{
    Ink ink;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y)
            if (!nearColour(shot.pixel(x, y), ground, tolerance)) {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

QImage shotOf(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32).scaled(widget->size());
}

struct Theme
{
    const char *name;
    bool dark;
    bool glass;
};
const Theme themes[] = {
    {"dark", true, false}, {"light", false, false}, {"glass dark", true, true}, {"glass light", false, true}};

TEST(SidebarHeader, SearchRowSpacesIconAndHintInEveryTheme)
{
    for (const Theme &theme : themes) {
        SCOPED_TRACE(theme.name);
        Home home;
        Session session(home, theme.dark, theme.glass);
        ASSERT_TRUE(session.show());
        SidebarPanel *panel = session.panel();
        SidebarSearchField *field = panel->searchField();
        auto *add = panel->findChild<SidebarAddButton *>(QStringLiteral("addMenu"));
        auto *row = panel->findChild<QWidget *>(QStringLiteral("sidebarSearchRow"));
        ASSERT_NE(add, nullptr);
        ASSERT_NE(row, nullptr);

        // The row's spaces are between the boxes drawn, the halo rooms inside them.
        const QRect fieldBox = session.boxInPanel(field, TextField::haloRoom);
        const QRect addBox = session.boxInPanel(add, PressableControl::haloMargin);
        const QRect rowBox(row->mapTo(panel, QPoint(0, 0)), row->size());
        EXPECT_EQ(fieldBox.left() - rowBox.left(), 12);
        EXPECT_EQ(fieldBox.top() - rowBox.top(), 10);
        EXPECT_EQ(addBox.left() - fieldBox.right() - 1, 6);
        EXPECT_EQ(rowBox.right() - addBox.right(), 8);
        EXPECT_EQ(rowBox.bottom() - fieldBox.bottom(), 6);
        EXPECT_EQ(addBox.top(), fieldBox.top());
        EXPECT_EQ(addBox.height(), fieldBox.height());
        // One line, 9 above and below it; the icon 10 in from the box's left.
        EXPECT_EQ(fieldBox.height(), 9 + std::max(17, field->fontMetrics().height()) + 9);
        const QRectF icon = field->iconRect();
        EXPECT_EQ(icon.left() - TextField::haloRoom, 10);
        EXPECT_EQ(icon.size(), QSizeF(17, 17));
        EXPECT_EQ(field->placeholderText(), QStringLiteral("Search"));

        // Drawn: the ground of the field's box, the icon inside its left 10 + 17 pixels, nothing
        // in the 10 before it, the hint after it.
        const QImage shot = shotOf(field);
        const int halo = TextField::haloRoom;
        const int middle = field->height() / 2;
        const QRgb ground = shot.pixel(halo + 4, middle);
        EXPECT_TRUE(nearColour(ground, over(paletteFill(field).rgba(), shot.pixel(0, middle)), 40))
            << colourText(ground).toStdString();
        const QRect lines(halo, halo + 9, field->width() - 2 * halo, fieldBox.height() - 18);
        const Ink before = inkIn(shot, QRect(halo + 2, lines.top(), 7, lines.height()), ground);
        EXPECT_EQ(before.left, -1) << "ink at " << before.left;
        const Ink iconInk = inkIn(shot, QRect(halo + 10, lines.top(), 17, lines.height()), ground);
        EXPECT_GE(iconInk.left, halo + 10);
        EXPECT_LE(iconInk.right, halo + 26);
        EXPECT_GT(iconInk.right - iconInk.left, 8); // the glass and its handle
        const Ink hint = inkIn(shot, QRect(halo + 27, lines.top(), fieldBox.width() - 27, lines.height()), ground);
        EXPECT_GE(hint.left, halo + 10 + 17 + 8);
        EXPECT_LT(hint.left, halo + 10 + 17 + 8 + 4);
        EXPECT_GT(hint.right - hint.left, field->fontMetrics().horizontalAdvance(QStringLiteral("Search")) / 2);

        // Focused, the strong border rings the box.
        field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QImage focused = shotOf(field);
        const QRgb edge = focused.pixel(field->width() / 2, halo);
        EXPECT_TRUE(nearColour(edge, over(paletteStrongBorder(field).rgba(), ground), 60))
            << colourText(edge).toStdString();
        EXPECT_FALSE(nearColour(shot.pixel(field->width() / 2, halo), edge, 10));

        // The add button's plus and label lie on the same ground.
        const QImage button = shotOf(add);
        EXPECT_TRUE(nearColour(button.pixel(PressableControl::haloMargin + 3, add->height() / 2), ground, 6));
        const Ink plus = inkIn(button, add->iconRect().toAlignedRect(), ground);
        EXPECT_GE(plus.left, 0);
    }
}

TEST(SidebarHeader, LogoTileThenTheNameCutWithAnEllipsis)
{
    for (const Theme &theme : themes) {
        SCOPED_TRACE(theme.name);
        Home home;
        Session session(home, theme.dark, theme.glass);
        ASSERT_TRUE(session.show());
        SidebarPanel *panel = session.panel();
        auto *toggle = panel->findChild<SquareIconButton *>(QStringLiteral("sidebarToggle"));
        auto *logo = panel->findChild<LogoMark *>(QStringLiteral("sidebarLogo"));
        auto *title = panel->findChild<SidebarTitle *>(QStringLiteral("sidebarTitle"));
        ASSERT_NE(toggle, nullptr);
        ASSERT_NE(logo, nullptr);
        ASSERT_NE(title, nullptr);
        const QRect toggleBox = session.boxInPanel(toggle, 0);
        const QRect logoBox = session.boxInPanel(logo, 0);
        const QRect titleBox = session.boxInPanel(title, 0);
        // The top strip's height, less the panel's 8 above and below inside a glass panel.
        auto *header = panel->findChild<SidebarHeaderBar *>(QStringLiteral("sidebarHeader"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->height(), theme.glass ? 36 : 52);
        EXPECT_EQ(header->mapTo(session.window.widget(), QPoint(0, header->height())).y(), theme.glass ? 44 : 52);
        EXPECT_EQ(logoBox.size(), QSize(22, 22));
        EXPECT_EQ(logoBox.left() - toggleBox.right() - 1, 10);
        EXPECT_EQ(titleBox.left() - logoBox.right() - 1, 8);
        // In the 36-pixel bar the toggle's halo room (38) overhangs it by the one pixel below.
        EXPECT_LE(std::abs(QRectF(logoBox).center().y() - QRectF(toggleBox).center().y()), theme.glass ? 1 : 0);
        EXPECT_EQ(title->font().pixelSize(), 15);
        EXPECT_EQ(title->font().weight(), QFont::DemiBold);
        EXPECT_EQ(title->shownText(), QStringLiteral("Quorvel"));

        // The name in the theme's text colour; the tile in the inverted fill.
        const QImage name = shotOf(title);
        bool textColourFound = false;
        for (int x = 0; x < name.width() && !textColourFound; ++x)
            for (int y = 0; y < name.height() && !textColourFound; ++y)
                textColourFound = nearColour(name.pixel(x, y), paletteText(title).rgba(), 24);
        EXPECT_TRUE(textColourFound);
        EXPECT_TRUE(nearColour(shotOf(logo).pixel(2, 11), paletteInvertedFill(logo).rgba(), 8));

        // Too narrow for the name: one line cut with an ellipsis, nothing drawn past its width.
        const struct
        {
            int width;
            bool cut;
        } widths[] = {{title->sizeHint().width(), false}, {40, true}, {12, true}};
        for (const auto &w : widths) {
            title->resize(w.width, title->height());
            const QString shown = title->shownText();
            EXPECT_EQ(shown.endsWith(QChar(0x2026)), w.cut) << w.width << " " << shown.toStdString();
            EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), w.width) << w.width;
        }
    }
}

TEST(SidebarHeader, ListScrollsWithAThinBarAndLetsTheGroundThrough)
{
    for (const Theme &theme : themes) {
        SCOPED_TRACE(theme.name);
        Home home;
        Session session(home, theme.dark, theme.glass);
        ASSERT_TRUE(session.show());
        SidebarPanel *panel = session.panel();
        auto *scroll = panel->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The list places its rows at the end of the turn; on a busy machine the bar may
        // show a turn or two after the page.
        ASSERT_TRUE(spinUntil([bar] { return bar->isVisible(); })) << "24 apps should not fit in 700";
        EXPECT_EQ(bar->width(), 6);
        // Off the panel's edge, where the divider runs in the plain looks.
        EXPECT_EQ(panel->width() - (bar->mapTo(panel, QPoint(0, 0)).x() + bar->width()), 3);
        // No arrow buttons: the thumb runs along the whole bar.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->minimum();
        option.sliderValue = bar->minimum();
        option.rect = bar->rect();
        EXPECT_TRUE(
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
        EXPECT_TRUE(
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).isEmpty());
        bar->setValue(bar->minimum());
        QCoreApplication::processEvents();

        // Drawn: the thumb from the very top in the border colour; the end where an arrow would
        // sit shows the panel's ground as the list beside it does.
        const QImage shot = session.window.grab();
        const QPoint barAt = bar->mapTo(session.window.widget(), QPoint(0, 0));
        const QRgb thumb = shot.pixel(barAt.x() + 3, barAt.y() + 1);
        const QRgb beside = shot.pixel(barAt.x() - 2, barAt.y() + bar->height() - 3);
        const QRgb end = shot.pixel(barAt.x() + 3, barAt.y() + bar->height() - 3);
        EXPECT_TRUE(nearColour(thumb, over(paletteBorder(bar).rgba(), shot.pixel(barAt.x() - 2, barAt.y() + 1)), 24))
            << colourText(thumb).toStdString();
        EXPECT_TRUE(nearColour(end, beside, 6))
            << colourText(end).toStdString() << " beside " << colourText(beside).toStdString();

        // The list's own side space shows the same ground as the row of the search field just
        // above the list: nothing of the list's own is painted under the rows.
        const QPoint listAt = scroll->mapTo(session.window.widget(), QPoint(0, 0));
        const QRgb inList = shot.pixel(listAt.x() + 4, listAt.y() + 2);
        const QRgb aboveList = shot.pixel(listAt.x() + 4, listAt.y() - 2);
        EXPECT_TRUE(nearColour(inList, aboveList, 6))
            << colourText(inList).toStdString() << " above " << colourText(aboveList).toStdString();
        saveShot(shot, QStringLiteral("sidebar_top_") + QString::fromLatin1(theme.name).replace(' ', '_'));
    }
}

} // namespace
} // namespace quorvel
