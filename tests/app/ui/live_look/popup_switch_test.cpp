// A switch of theme while a menu is open, and while the menu and the switch before still
// move: once all is still, the menu lies where it was placed, its panel and entries look as
// a menu opened in the last pick's theme, and the page's texts are in that theme's inks.
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/dropdown_pill.h"
#include "app/ui/root/root_view.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/live_look/live_root.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A heading and a sort pill on the page, the pill's menu opened by a click at its middle.
struct OpenMenu
{
    QLabel *heading = nullptr;
    DropdownPill *pill = nullptr;
    MenuLayer *menu = nullptr;
};

OpenMenu openMenu(LiveRoot &live)
{
    OpenMenu open;
    open.heading = new QLabel(QStringLiteral("Sort the keywords"), live.page());
    open.heading->setObjectName(QStringLiteral("pageText"));
    open.heading->setGeometry(40, 30, 240, 24);
    open.heading->show();
    QList<MenuEntry> entries;
    for (const char *text : {"By volume", "By place", "By the name"}) {
        MenuEntry entry;
        entry.text = QString::fromLatin1(text);
        entry.value = int(entries.size()) + 1;
        entries.append(entry);
    }
    open.pill = new DropdownPill(QStringLiteral("By volume"), 1, entries, [](const QVariant &) {});
    open.pill->setParent(live.page());
    open.pill->move(40, 70);
    open.pill->resize(open.pill->sizeHint());
    open.pill->show();
    live.finishSwitch();
    const QPoint middle = open.pill->mapTo(live.root(), open.pill->rect().center());
    QTest::mouseClick(live.root()->windowHandle(), Qt::LeftButton, {}, middle);
    open.menu = MenuLayer::openIn(live.page());
    return open;
}

// The colour the menu's panel shows under its last entry.
QRgb panelGround(const LiveRoot &live, const OpenMenu &open)
{
    return readInk(live.shot(), live.boxOf(open.menu->body()->rows().last())).ground;
}

} // namespace

TEST(LivePopup, AMenuOpenedByAClickFollowsPicksMadeWhileItAndTheSwitchMove)
{
    const struct
    {
        const char *name;
        // Picks made one after the other; the milliseconds run between them.
        QList<std::tuple<EThemeMode, bool, qint64>> picks;
    } cases[] = {
        {"one pick as the menu opens", {{EThemeMode::light, false, 0}}},
        {"glass as the menu opens", {{EThemeMode::light, true, 0}}},
        {"a pick during a switch", {{EThemeMode::light, false, 100}, {EThemeMode::light, true, 0}}},
        {"back during a switch", {{EThemeMode::light, true, 60}, {EThemeMode::dark, false, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LiveRoot live(EThemeMode::dark, false);
        ASSERT_TRUE(live.show());
        const OpenMenu open = openMenu(live);
        ASSERT_NE(open.menu, nullptr) << "the click opened no menu";
        const QList<MenuEntryRow *> rows = open.menu->body()->rows();
        ASSERT_EQ(rows.size(), 3);

        // The look to leave behind: the one picked before the last, or the first.
        Palette before = live.palette();
        for (qsizetype i = 0; i + 1 < c.picks.size(); ++i)
            before = buildAppTheme(std::get<0>(c.picks[i]) == EThemeMode::dark, std::get<1>(c.picks[i])).palette;
        for (const auto &[mode, glass, wait] : c.picks) {
            live.choose(mode, glass);
            live.advance(wait);
        }
        live.finishSwitch();
        ASSERT_EQ(MenuLayer::openIn(live.page()), open.menu) << "the switch shut the menu";
        const QList<LiveText> texts = {
            {open.heading, TextSize::body, PaletteRole::text, {}},
            {rows[1], TextSize::body, PaletteRole::text, {}},
            {rows[2], TextSize::body, PaletteRole::text, {}},
        };
        QStringList faults = faultsOf(live, texts, before);
        // The panel is drawn where the menu lies: along its middle line, the page's ground
        // reaches up to the panel's left edge.
        const QImage shot = live.shot();
        saveShot(shot, QStringLiteral("live menu %1").arg(c.name));
        const QRect box = open.menu->menuRect();
        const QRgb ground = live.palette().rgba(PaletteRole::background);
        int edge = 0;
        while (edge < box.right() && nearColour(shot.pixel(edge, box.center().y()), ground, 16))
            ++edge;
        if (std::abs(edge - box.left()) > 2)
            faults << QStringLiteral("the menu's panel starts at x %1, the menu at %2").arg(edge).arg(box.left());
        // The panel as a menu opened in the last pick's theme draws it.
        const auto &[lastMode, lastGlass, lastWait] = c.picks.last();
        LiveRoot fresh(lastMode, lastGlass);
        ASSERT_TRUE(fresh.show());
        const OpenMenu reference = openMenu(fresh);
        ASSERT_NE(reference.menu, nullptr);
        fresh.finishSwitch();
        const QRgb panel = panelGround(live, open);
        const QRgb wanted = panelGround(fresh, reference);
        if (!nearColour(panel, wanted, 6))
            faults << QStringLiteral("the menu's panel is %1, a menu opened in this theme %2")
                          .arg(colourText(panel), colourText(wanted));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
        reference.menu->dismiss();
        open.menu->dismiss();
        live.finishSwitch();
    }
}
