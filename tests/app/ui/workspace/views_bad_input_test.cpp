// What odd data and failing writes do to the keyword views of an open app's page, offscreen
// over the real services and a real database file: phrases and app names with quotes, emoji,
// right-to-left text, "&", "<b>" and 10,000 characters shown as stored (the long ones cut
// with an ellipsis), and a star that the database refuses leaving the view as it was.
#include "app/core/db/keyword_stores.h"
#include "app/core/util/clock.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/views/history_view.h"
#include "app/ui/keywords/views/markets_view.h"
#include "app/ui/keywords/views/top_app_icon.h"
#include "app/ui/keywords/views/top_apps_view.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Puts awkward texts and a refused write into a PageWorld and checks what the widgets then show.
// Each test stores its keywords first, and its snapshots where it needs them, then opens the page,
// switches tab with showView() and reads the labels, lines or icons back. oddTexts() supplies both
// the stored data and the expectations, in one fixed order, so a loop over it can pair a text with
// its place. Views fill on later turns of the event loop, so the tests poll with spinUntil before
// they compare.
constexpr const char *ownStoreId = "1234567890";

// The name only labels a failure message; the text is what gets stored and matched.
struct OddText
{
    const char *name;
    QString text;
};

// Each odd kind of text once; the long one is 10,000 characters.
QList<OddText> oddTexts()
{
    // The texts have to differ from one another: phraseLabels() keys its map by text, and two
    // equal ones would count as one.
    return {
        {"quotes", QStringLiteral("say \"hi\" it's")},
        {"emoji", QStringLiteral("chess \U0001F600 \u265E")},
        {"right to left", QStringLiteral("\u05E9\u05D7\u05DE\u05D8 \u0634\u0637\u0631\u0646\u062C")},
        {"ampersand", QStringLiteral("salt & pepper")},
        {"markup", QStringLiteral("<b>bold</b> <i>x</i>")},
        {"long", QString(10'000, QLatin1Char('w'))},
    };
}

void storeSnapshot(PageWorld &p, const QString &phrase, QStringList ranking, std::vector<AppCard> leaders)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = "2026-12-30";
    snapshot.ranking = std::move(ranking);
    snapshot.leaders = std::move(leaders);
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    // Attached before the write, since a signal sent while the write is awaited would otherwise go
    // uncounted and the wait below would fail.
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    WorkspaceWorld::deliverAnnouncements();
}

// Gives nullptr when the bar has no button of that object name or the page keeps no view of this
// type, so callers assert on the result before using it.
template <typename View>
View *showView(PageWorld &p, const char *tab, EKeywordView kind)
{
    QWidget *button = p.keywords()->viewBar()->findChild<QWidget *>(QLatin1String(tab));
    if (!button)
        return nullptr;
    clickCentre(button);
    View *view = nullptr;
    spinUntil([&] {
        p.settle();
        // Looked up afresh on each turn, because the view container or the view itself may not
        // exist yet right after the click.
        view = p.keywords()->views() ? qobject_cast<View *>(p.keywords()->views()->kept(kind)) : nullptr;
        return view && view->isVisible();
    });
    return view;
}

// The phrase labels of the by-country view's lines, by their text.
QMap<QString, LineLabel *> phraseLabels(MarketsView *view)
{
    // Keyed by the whole text and not the shown one, so a phrase cut with an ellipsis is still
    // found by what was stored.
    QMap<QString, LineLabel *> labels;
    for (LineLabel *label : view->findChildren<LineLabel *>(QStringLiteral("phraseText")))
        if (label->isVisible())
            labels.insert(label->text(), label);
    return labels;
}

} // namespace

TEST(KeywordViewsBadInput, OddPhrasesShowAsStoredInTheByCountryAndHistoryViews)
{
    PageWorld p;
    // The history reads the 30 days up to the clock's day.
    static_cast<ManualClock &>(appClock()).set(QDateTime(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC));
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    QStringList phrases;
    for (const OddText &odd : oddTexts())
        phrases << odd.text;
    p.w.track("a", "us", phrases);
    for (const QString &phrase : phrases)
        storeSnapshot(p, phrase, {"other", ownStoreId}, {});
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());

    auto *markets = showView<MarketsView>(p, "view/markets", EKeywordView::markets);
    ASSERT_NE(markets, nullptr);
    QMap<QString, LineLabel *> labels;
    // The map is assigned inside the condition, so the loop below works on the labels of the poll
    // that succeeded.
    ASSERT_TRUE(spinUntil([&] { return (labels = phraseLabels(markets)).size() == phrases.size(); })) << labels.size();
    for (const OddText &odd : oddTexts()) {
        LineLabel *label = labels.value(odd.text);
        ASSERT_NE(label, nullptr) << odd.name;
        const QString shown = label->shownText();
        // Only the 10,000-character text passes this bound; the others are a few dozen characters
        // at most and must appear uncut.
        if (odd.text.size() > 1000) {
            // Cut to the room with an ellipsis, never wider than its cell.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << odd.name;
            EXPECT_LT(shown.size(), 200) << odd.name;
            EXPECT_LE(label->geometry().right(), label->parentWidget()->width()) << odd.name;
        } else {
            EXPECT_EQ(shown.toStdString(), odd.text.toStdString()) << odd.name;
        }
    }

    auto *history = showView<KeywordHistoryView>(p, "view/history", EKeywordView::history);
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(spinUntil([&] { return history->table() != nullptr; }));
    QStringList shownPhrases;
    // The list is emptied on each poll; otherwise three lines seen on two polls would add up to
    // six and pass for the full set.
    ASSERT_TRUE(spinUntil([&] {
        shownPhrases.clear();
        for (KeywordTableLine *line : history->table()->lines())
            if (line->isVisibleTo(history->table()))
                shownPhrases << line->phrase();
        return shownPhrases.size() == phrases.size();
    }));
    // Both sides are sorted because the order of the lines is not under test, only that each
    // phrase appears unchanged.
    shownPhrases.sort();
    QStringList sorted = phrases;
    sorted.sort();
    EXPECT_EQ(shownPhrases, sorted);
}

TEST(KeywordViewsBadInput, OddAppNamesShowAsStoredInTheTopAppsHints)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"recipe book"});
    QStringList ranking;
    std::vector<AppCard> leaders;
    int id = 100;
    for (const OddText &odd : oddTexts()) {
        AppCard card;
        // The ids run from 101 to 106, and ranking and leaders grow together, so the text at index
        // 0 belongs to place 1 and so on.
        card.id = QString::number(++id);
        card.name = odd.text;
        card.ratings = 1200;
        card.stars = 4.6;
        ranking << card.id;
        leaders.push_back(card);
    }
    storeSnapshot(p, "recipe book", ranking, leaders);
    ASSERT_TRUE(p.open(app, QSize(1600, 900)));
    ASSERT_TRUE(p.settle());
    auto *view = showView<TopAppsView>(p, "view/topApps", EKeywordView::topApps);
    ASSERT_NE(view, nullptr);
    QList<TopAppIcon *> icons;
    ASSERT_TRUE(spinUntil([&] {
        icons.clear();
        for (TopAppIcon *icon : view->findChildren<TopAppIcon *>())
            if (icon->isVisible())
                icons << icon;
        return icons.size() == qsizetype(leaders.size());
    })) << icons.size();
    int position = 0;
    for (const OddText &odd : oddTexts()) {
        ++position;
        TopAppIcon *icon = nullptr;
        // The space after the number ends it, so "#1 " would not match a hint that starts with
        // "#10 ". The place identifies the icon, which leaves the name free to be checked on its
        // own.
        for (TopAppIcon *candidate : icons)
            if (candidate->hintText().startsWith(QStringLiteral("#%1 ").arg(position)))
                icon = candidate;
        ASSERT_NE(icon, nullptr) << odd.name;
        // The name as stored, between the place and the rest: no markup taken out or read.
        EXPECT_TRUE(icon->hintText().contains(QStringLiteral(" · ") + odd.text + QStringLiteral(" · "))) << odd.name;
    }
}

TEST(KeywordViewsBadInput, ARefusedStarLeavesTheByCountryViewAsItWas)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us", "gb"});
    p.w.track("a", "us", {"chess", "clock"});
    p.w.track("a", "gb", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    // Added once the keywords are stored and the page is open, so the setup is untouched. From
    // here an update of any row in the table is aborted with this message and leaves the row
    // unchanged.
    sqliteOf(p.w.databaseFile(),
             "CREATE TRIGGER refuse BEFORE UPDATE ON d_b_keyword_items "
             "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END;");
    auto *view = showView<MarketsView>(p, "view/markets", EKeywordView::markets);
    ASSERT_NE(view, nullptr);
    FavoriteStar *star = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        // The star is reached through the label's parent, which ties it to the line of "chess" and
        // not to that of "clock".
        for (LineLabel *label : view->findChildren<LineLabel *>(QStringLiteral("phraseText")))
            if (label->isVisible() && label->text() == "chess")
                star = label->parentWidget()->findChild<FavoriteStar *>();
        return star != nullptr;
    }));
    // A definite false is expected here; an empty optional would not compare equal to it.
    ASSERT_EQ(star->state(), std::optional<bool>(false));
    const std::size_t lines = view->lines().size();
    clickCentre(star);
    // The write is refused some time after the click, so the error notice serves as the sign that
    // the attempt is over and the checks below describe its aftermath.
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).join("|").contains("the disk said no"))
        << p.noticeTexts(NoticeKind::error).join("|").toStdString();
    // Asks the database file itself, since the view alone could not show whether a favorite was
    // written.
    EXPECT_EQ(sqliteOf(p.w.databaseFile(), "SELECT count(*) FROM d_b_keyword_items WHERE favorite = 1").toStdString(),
              "0");
    ASSERT_TRUE(p.settle());
    EXPECT_EQ(view->lines().size(), lines);
    // Searched for again instead of reusing star, whose line may have been rebuilt while the page
    // settled.
    FavoriteStar *after = nullptr;
    for (LineLabel *label : view->findChildren<LineLabel *>(QStringLiteral("phraseText")))
        if (label->isVisible() && label->text() == "chess")
            after = label->parentWidget()->findChild<FavoriteStar *>();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->state(), std::optional<bool>(false));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::success).isEmpty());
}
