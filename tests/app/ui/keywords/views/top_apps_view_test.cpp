// The top-apps view: how many leader icons each width shows, the rings of the open app and
// its rivals, the low-rating dot, and the card menu a click opens.
#include "app/keywords/table/keyword_sort_choice.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/views/top_app_icon.h"
#include "app/ui/keywords/views/top_apps_view.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/table_host_double.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::keywordRow;
using quorvel::test::TableHostDouble;
using quorvel::test::ThemedWindow;

namespace {

// The defaults, 4.5 stars over 100 ratings, make a plain card: no low-rating dot, and no ring
// unless the id is one the fixture singles out. The name is built from the id, so "own" reads "App
// own" in the icon's hint.
AppCard cardOf(const QString &id, std::optional<double> stars = 4.5, qint64 ratings = 100)
{
    AppCard card;
    card.id = id;
    card.name = QStringLiteral("App ") + id;
    card.stars = stars;
    card.ratings = ratings;
    return card;
}

// Ten leaders: "own" first, "rival" second, a big app rated 3.2 third.
KeywordRow ledRow(const QString &uid, int leaders = 10)
{
    KeywordRow row = keywordRow(uid, QStringLiteral("phrase ") + uid, QStringLiteral("us"));
    row.editSearch().day = QStringLiteral("2026-03-02");
    row.editSearch().rank = 1;
    // The order here fixes what each icon index means in the tests: 0 is the open app, 1 the
    // rival, 2 the weak big app. The loop below starts at 3, so the number in an id equals its
    // index and icons[4] belongs to "app4".
    std::vector<AppCard> cards{cardOf("own"), cardOf("rival"), cardOf("weak", 3.2, 50'000)};
    for (int i = 3; i < 10; ++i)
        cards.push_back(cardOf(QStringLiteral("app%1").arg(i)));
    // Shrinking keeps the front of the list: with leaders = 4 the row holds own, rival, weak and
    // app3. A count above ten would append empty cards, so callers stay at ten or below.
    cards.resize(std::size_t(leaders));
    row.editSearch().leaders = SharedVector<AppCard>(std::move(cards));
    return row;
}

// The inputs point into the fixture: host and workspace by address, the callbacks through this. It
// therefore has to outlive the view, which the tests get by declaring it before the window that
// owns the view. The callbacks log a follow as "+id" and an unfollow as "-id" in one list, so the
// order of the calls can be checked too.
struct Fixture
{
    TableHostDouble host;
    KeywordWorkspace workspace;
    QStringList followed;

    TopAppsViewInputs inputs()
    {
        TopAppsViewInputs in;
        in.host = &host;
        in.workspace = &workspace;
        in.ownStoreId = QStringLiteral("own");
        in.isRival = [](const QString &id) { return id == QLatin1String("rival"); };
        in.follow = [this](const AppCard &card) { followed << QStringLiteral("+") + card.id; };
        in.unfollow = [this](const AppCard &card) { followed << QStringLiteral("-") + card.id; };
        return in;
    }
};

// Lines are matched by the phrase ledRow made from the uid, and hidden ones are passed over. When
// no line matches, the list is empty rather than an error, which lets callers poll its size until
// the table has laid out its rows.
QList<TopAppIcon *> iconsOfLine(KeywordTableView &table, const QString &uid)
{
    for (KeywordTableLine *line : table.lines())
        if (line->isVisible() && line->phrase() == QStringLiteral("phrase ") + uid)
            return line->findChildren<TopAppIcon *>();
    return {};
}

} // namespace

TEST(TopAppsView, ShowsAsManyIconsAsTheWidthAllows)
{
    for (const bool dark : {false, true}) {
        Fixture fixture;
        fixture.host.allMarkets = true;
        ThemedWindow window(dark, false);
        auto *view = new TopAppsView(fixture.inputs(), {ledRow("a"), ledRow("few", 4)}, window.widget());
        struct Case
        {
            int width;
            int icons;
        };
        // The narrow view still shows three (the table scrolls sideways); a wide one ten.
        const int keywordBlock = keywordNameColumnWidth(true, true);
        EXPECT_EQ(keywordBlock, 374);
        // Everything the icons do not get: the keyword block, the first column, the numbers, and
        // the 14 pixels the apps column adds to its 34 per icon. The cases below build their
        // widths on it.
        const int base = keywordBlock + view->firstColumnWidth() + view->numbersWidth() + 14;
        // With 33 spare pixels after eight icons the ninth is one pixel short, so eight show;
        // exactly five times 34 gives five. At 400 the keyword block and the 14 already take 388,
        // yet three icons remain, and 2400 stops at the ten leaders there are.
        const Case cases[] = {{400, 3}, {base + 34 * 8 + 33, 8}, {base + 34 * 5, 5}, {2400, 10}};
        ASSERT_TRUE(window.show(QSize(2400, 500)));
        for (const Case &c : cases) {
            view->setGeometry(0, 0, c.width, 500);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->appsColumn().icons == c.icons; })) << c.width;
            EXPECT_EQ(view->appsColumn().width, c.icons * 34 + 14);
            QTest::qWait(0);
            // The icons are looked up again on each try instead of being kept, so a line rebuilt
            // for the new width cannot leave the test with old pointers.
            ASSERT_TRUE(QTest::qWaitFor([&] { return iconsOfLine(*view->table(), "a").size() == c.icons; }))
                << c.width << " shows " << iconsOfLine(*view->table(), "a").size();
            // A row with four leaders shows those four, never more.
            EXPECT_EQ(iconsOfLine(*view->table(), "few").size(), std::min(4, c.icons)) << c.width;
        }
    }
}

TEST(TopAppsView, RingsTheOpenAppAndRivalsAndMarksWeakBigApps)
{
    for (const bool dark : {false, true}) {
        Fixture fixture;
        fixture.host.allMarkets = false;
        ThemedWindow window(dark, false);
        auto *view = new TopAppsView(fixture.inputs(), {ledRow("a")}, window.widget());
        ASSERT_TRUE(window.show(QSize(1600, 300)));
        view->setGeometry(0, 0, 1600, 300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return iconsOfLine(*view->table(), "a").size() == 10; }));
        const QList<TopAppIcon *> icons = iconsOfLine(*view->table(), "a");
        EXPECT_EQ(icons[0]->standing(), TopAppStanding::openApp);
        EXPECT_EQ(icons[0]->ringColour(), paletteScoreHigh(icons[0]));
        EXPECT_EQ(icons[1]->standing(), TopAppStanding::rival);
        EXPECT_EQ(icons[1]->ringColour(), paletteScoreMid(icons[1]));
        EXPECT_EQ(icons[3]->ringColour().alpha(), 0);
        // The weak card has 3.2 stars over 50,000 ratings, its neighbour the defaults of 4.5 over
        // 100.
        EXPECT_TRUE(icons[2]->lowRated());
        EXPECT_FALSE(icons[3]->lowRated());
        EXPECT_TRUE(icons[0]->hintText().startsWith(QStringLiteral("#1 · App own")));
        EXPECT_TRUE(icons[2]->hintText().startsWith(QStringLiteral("#3 · App weak")));

        // Drawn: the ring's pixel on the left edge's middle, the dot's at the top right.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()->windowHandle()));
        const QImage shot = window.grab();
        auto pixelAt = [&](QWidget *w, QPoint p) { return shot.pixelColor(w->mapTo(window.widget(), p)); };
        const QColor high = paletteScoreHigh(icons[0]);
        const QColor ringPixel = pixelAt(icons[0], QPoint(0, TopAppIcon::side / 2));
        // Red and green differences are summed and blue is left out. The allowance of 90 is wider
        // than the dot's 40 below, as the sample sits on the icon's outermost column of pixels.
        EXPECT_LT(std::abs(ringPixel.green() - high.green()) + std::abs(ringPixel.red() - high.red()), 90)
            << ringPixel.name().toStdString() << " vs " << high.name().toStdString();
        QWidget *dot = icons[2]->findChild<QWidget *>(QStringLiteral("lowRatingDot"));
        ASSERT_NE(dot, nullptr);
        const QColor mid = paletteScoreMid(icons[2]);
        const QColor dotPixel = shot.pixelColor(dot->mapTo(window.widget(), dot->rect().center()));
        EXPECT_LT(std::abs(dotPixel.red() - mid.red()) + std::abs(dotPixel.green() - mid.green()), 40)
            << dotPixel.name().toStdString() << " vs " << mid.name().toStdString();
        EXPECT_EQ(icons[3]->findChild<QWidget *>(QStringLiteral("lowRatingDot")), nullptr);
    }
}

TEST(TopAppsView, AClickOpensTheCardMenuWhoseEntriesFollowAndDrop)
{
    Fixture fixture;
    ThemedWindow window(false, false);
    auto *view = new TopAppsView(fixture.inputs(), {ledRow("a")}, window.widget());
    ASSERT_TRUE(window.show(QSize(1600, 300)));
    view->setGeometry(0, 0, 1600, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return iconsOfLine(*view->table(), "a").size() == 10; }));
    const QList<TopAppIcon *> icons = iconsOfLine(*view->table(), "a");
    // Each icon's direct parent is the menu that opens for it. A changed nesting would make the
    // cast null, and the assertion below stops the test before any of the three is used.
    auto *other = qobject_cast<AppCardMenu *>(icons[4]->parentWidget());
    auto *rival = qobject_cast<AppCardMenu *>(icons[1]->parentWidget());
    auto *own = qobject_cast<AppCardMenu *>(icons[0]->parentWidget());
    ASSERT_TRUE(other && rival && own);
    EXPECT_FALSE(other->inputs().isRival);
    EXPECT_TRUE(rival->inputs().isRival);
    EXPECT_TRUE(own->inputs().isOpenApp);
    EXPECT_EQ(other->inputs().tooltip, icons[4]->hintText());

    // Real clicks: the icon opens the menu, the entry runs.
    auto pickEntry = [&](AppCardMenu *menu, AppCardMenuAction action) {
        // The open menu's rows are matched by text, so the action is first translated to the text
        // the menu gives it now. A failed ASSERT in this lambda leaves only the lambda, not the
        // test; the final check on the followed list still runs.
        QString text;
        for (const AppCardMenuEntry &entry : menu->currentEntries())
            if (entry.action == action)
                text = entry.text;
        ASSERT_FALSE(text.isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        MenuLayer *layer = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (layer = MenuLayer::openIn(window.widget())) != nullptr; }));
        EXPECT_TRUE(menu->isMenuOpen());
        for (MenuEntryRow *row : layer->body()->rows())
            if (row->entry().text == text)
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // Both the layer and the menu's own state must be closed before the next pick, or its
        // search for an open layer could find this one.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return MenuLayer::openIn(window.widget()) == nullptr && !menu->isMenuOpen(); }));
    };
    pickEntry(other, AppCardMenuAction::addRival);
    pickEntry(rival, AppCardMenuAction::removeRival);
    EXPECT_EQ(fixture.followed, (QStringList{"+app4", "-rival"}));
}
