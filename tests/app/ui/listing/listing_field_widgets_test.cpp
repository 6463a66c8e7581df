// The widgets the drafts tab shows a listing with, offscreen: a field row's counter in
// code points against its store's limit and its colours, its findings and its copy; the
// preview of the listing now with its placeholders; and the held count of the open app's
// listing over real tracked keywords in a real database file.
#include "app/core/db/keyword_stores.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_field_issues.h"
#include "app/keywords/listings/listing_held_count.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/listing/listing_field_row.h"
#include "app/ui/listing/listing_now_preview.h"
#include "tests/app/keywords/listings/listing_page_world.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

ListingFinding finding(EListingIssueKind kind, EListingSeverity severity, std::optional<EListingField> field)
{
    ListingFinding issue;
    issue.kind = kind;
    issue.severity = severity;
    issue.field = field;
    return issue;
}

QColor colourOf(QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

QString emoji(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("\U0001F680");
    return text;
}

} // namespace

TEST(ListingFieldRow, CountsCodePointsAgainstTheStoresLimitAndTurnsOnlyAboveIt)
{
    struct Case
    {
        const char *name;
        EStore store;
        QString value;
        QString counter;
        bool low;
    };
    const std::vector<Case> cases{
        {"App Store name at its limit", EStore::appStore, QString(30, QLatin1Char('a')), "30/30", false},
        {"one over", EStore::appStore, QString(31, QLatin1Char('a')), "31/30", true},
        {"five astral emoji count five", EStore::appStore, emoji(5), "5/30", false},
        {"RuStore takes fifty", EStore::ruStore, QString(50, QLatin1Char('a')), "50/50", false},
        {"Google Play name over", EStore::googlePlay, emoji(31), "31/30", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingFieldRow row(nameFieldLabel(c.store), c.value, fieldLimitsOfStore(c.store).name, {}, c.store, nullptr);
        ASSERT_NE(row.counter(), nullptr);
        EXPECT_EQ(row.counter()->text(), c.counter);
        EXPECT_EQ(colourOf(row.counter()), c.low ? paletteScoreLow(&row) : paletteMuted(&row));
        EXPECT_EQ(row.value()->text(), c.value);
        EXPECT_EQ(row.label()->width(), ListingFieldRow::labelWidth);
        EXPECT_NE(row.copyButton(), nullptr);
    }
    ListingFieldRow bare(QStringLiteral("Keywords"), QString(), std::nullopt, {}, EStore::appStore, nullptr);
    EXPECT_EQ(bare.counter(), nullptr) << "no limit, no counter";
    EXPECT_EQ(bare.copyButton(), nullptr) << "nothing to copy";
}

TEST(ListingFieldRow, LabelsEachStoresFieldsAndListsItsFindingsUnderTheValue)
{
    struct Case
    {
        EStore store;
        QString name;
        QString subtitle;
        int nameLimit;
        int subtitleLimit;
    };
    const std::vector<Case> cases{
        {EStore::appStore, "Name", "Subtitle", 30, 30},
        {EStore::googlePlay, "Title", "Short description", 30, 80},
        {EStore::ruStore, "Name", "Short description", 50, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.subtitle.toStdString());
        EXPECT_EQ(nameFieldLabel(c.store), c.name);
        EXPECT_EQ(subtitleFieldLabel(c.store), c.subtitle);
        EXPECT_EQ(fieldLimitsOfStore(c.store).name, c.nameLimit);
        EXPECT_EQ(fieldLimitsOfStore(c.store).subtitle, c.subtitleLimit);
    }

    const QList<ListingFinding> issues{
        finding(EListingIssueKind::emptyName, EListingSeverity::violation, EListingField::name),
        finding(EListingIssueKind::free, EListingSeverity::warning, EListingField::description),
        finding(EListingIssueKind::caps, EListingSeverity::warning, EListingField::name),
        finding(EListingIssueKind::splitPhrase, EListingSeverity::warning, std::nullopt),
        finding(EListingIssueKind::spaces, EListingSeverity::warning, EListingField::keywords),
    };
    EXPECT_EQ(issuesOfField(issues, EListingField::name), (QList<ListingFinding>{issues[0], issues[2]}));
    EXPECT_EQ(issuesOfField(issues, EListingField::subtitle), QList<ListingFinding>{});
    EXPECT_EQ(issuesOutsideFieldRows(issues), (QList<ListingFinding>{issues[1], issues[3]}))
        << "the description's and the fieldless ones stand after the rows";

    ListingFieldRow row(QStringLiteral("Name"), QStringLiteral("Name"), 30, issuesOfField(issues, EListingField::name),
                        EStore::appStore, nullptr);
    row.resize(600, 200);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const QList<ListingFindingLine *> lines = row.findingLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->sign()->text(), QStringLiteral("\u26D4"));
    EXPECT_EQ(colourOf(lines[0]->text()), paletteScoreLow(&row));
    EXPECT_EQ(lines[1]->sign()->text(), QStringLiteral("\u26A0"));
    EXPECT_EQ(colourOf(lines[1]->text()), paletteScoreMid(&row));
    EXPECT_FALSE(lines[0]->text()->text().isEmpty());
    // Under the value: aligned with it, below it.
    for (ListingFindingLine *line : lines) {
        const QPoint at = line->mapTo(&row, QPoint(0, 0));
        EXPECT_GE(at.x(), row.value()->x());
        EXPECT_GE(at.y(), row.value()->geometry().bottom());
    }
}

TEST(ListingFieldRow, TheCopyButtonPutsTheValueOnTheClipboardAndSaysCopied)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const QString value = QStringLiteral("\u05E9\u05DC\u05D5\u05DD & <b>\"Budget\"</b> \U0001F680");
    ListingFieldRow row(QStringLiteral("Name"), value, 30, {}, EStore::appStore,
                        &world.container->resolve<NoticeService>());
    row.resize(600, 60);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    ASSERT_NE(row.copyButton(), nullptr);
    QTest::mouseClick(row.copyButton(), Qt::LeftButton, {}, row.copyButton()->rect().center());
    EXPECT_EQ(QApplication::clipboard()->text(), value);
    ASSERT_EQ(world.noticesOf(NoticeKind::success).size(), 1u);
    EXPECT_EQ(world.noticesOf(NoticeKind::success)[0].text, QStringLiteral("Copied"));
}

TEST(ListingNowPreview, ShowsTheFieldsWithPlaceholdersAndTheHeldLine)
{
    struct Case
    {
        const char *name;
        EStore store;
        StoreListing listing;
        std::optional<ListingHeldCount> held;
        QStringList values;
        QString heldLine; // empty: no line
    };
    const std::vector<Case> cases{
        {"App Store keyword field of spaces",
         EStore::appStore,
         {"a1", "us", "Budget", "", "   ", std::nullopt, "", std::nullopt},
         ListingHeldCount{1, 1},
         {"Budget", "\u2014", "not typed in Listing"},
         "The listing holds 1 of 1 keyword"},
        {"App Store keywords trimmed, several tracked",
         EStore::appStore,
         {"a1", "us", "", "Track", "  budget,money ", std::nullopt, "", std::nullopt},
         ListingHeldCount{2, 5},
         {"\u2014", "Track", "budget,money"},
         "The listing holds 2 of 5 keywords"},
        {"Google Play: no keyword block, no tracked keywords",
         EStore::googlePlay,
         {"a1", "gp-us", "Budget", "Short", "ignored", std::nullopt, "Long", std::nullopt},
         ListingHeldCount{0, 0},
         {"Budget", "Short"},
         ""},
        {"no count",
         EStore::ruStore,
         {"a1", "rs-ru", "Бюджет", "", "", std::nullopt, "", std::nullopt},
         std::nullopt,
         {"Бюджет", "\u2014"},
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingNowPreview preview(c.listing, c.store, c.held);
        preview.resize(400, 300);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        QStringList values;
        for (QLabel *label : preview.values())
            values << label->text();
        EXPECT_EQ(values, c.values);
        if (c.heldLine.isEmpty()) {
            EXPECT_EQ(preview.heldLine(), nullptr);
        } else {
            ASSERT_NE(preview.heldLine(), nullptr);
            EXPECT_EQ(preview.heldLine()->text(), c.heldLine);
        }
    }
    // A long value keeps to two lines, cut with an ellipsis.
    StoreListing longName{"a1", "us",        QString(400, QLatin1Char('w')).replace(QStringLiteral("wwwww"), "word "),
                          "",   "",          std::nullopt,
                          "",   std::nullopt};
    ListingNowPreview preview(longName, EStore::appStore, std::nullopt);
    preview.resize(300, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QLabel *name = preview.values()[0];
    EXPECT_TRUE(name->text().endsWith(QStringLiteral("\u2026")));
    EXPECT_LE(name->height(), name->fontMetrics().lineSpacing() * 2);
}

TEST(ListingHeldCount, CountsTheUnmutedTrackedKeywordsTheListingHolds)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp single = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us", "de"});
    const TrackedApp shared = world.addApp("a2", QStringLiteral("1007"), EStore::appStore, {"gb", "ie"});
    TrackedApp idea = world.addApp("i1", std::nullopt, EStore::appStore, {"us"}, EAppKind::idea);
    world.track("a1", "us", {"budget planner", "money", "savings goal"});
    world.track("a1", "de", {"haushaltsbuch"});
    world.track("a2", "gb", {"budget planner"});
    world.track("i1", "us", {"budget planner"});
    const StoreListing listing{"a1", "us", "Budget Planner", "Money", "", std::nullopt, "", std::nullopt};

    auto workspace = world.openWorkspace(single);
    workspace->selectMarket("us");
    ASSERT_TRUE(spinUntil([&] { return workspace->marketRows.value() && workspace->marketRows.value()->size() == 3; }));
    EXPECT_EQ(listingHeldCount(*workspace, listing), (ListingHeldCount{2, 3}));
    EXPECT_EQ(listingHeldCount(*workspace, std::nullopt), (ListingHeldCount{0, 3})) << "nothing stored: an empty one";

    // A muted keyword counts neither as held nor in the total.
    QStringList mute;
    for (const KeywordRow &row : *workspace->marketRows.value())
        if (row.keyword.phrase == QStringLiteral("money"))
            mute << row.keyword.uid;
    awaitTask(world.container->resolve<KeywordsStore>().setKeywordsMuted("a1", mute, true, std::nullopt));
    ASSERT_TRUE(spinUntil([&] {
        for (const KeywordRow &row : *workspace->marketRows.value())
            if (row.keyword.phrase == QStringLiteral("money"))
                return row.keyword.muted;
        return false;
    }));
    EXPECT_EQ(listingHeldCount(*workspace, listing), (ListingHeldCount{1, 2}));
    workspace->selectMarket("de");
    ASSERT_TRUE(spinUntil([&] { return workspace->marketRows.value() && workspace->marketRows.value()->size() == 1; }));
    EXPECT_EQ(listingHeldCount(*workspace, copyListingToMarket(listing, "de")), (ListingHeldCount{0, 1}));
    workspace->dispose();

    auto sharing = world.openWorkspace(shared);
    sharing->selectMarket("gb");
    EXPECT_EQ(listingHeldCount(*sharing, copyListingToMarket(listing, "gb")), std::nullopt)
        << "two countries of one language";
    sharing->dispose();

    auto ideaSpace = world.openWorkspace(idea);
    EXPECT_EQ(listingHeldCount(*ideaSpace, std::nullopt), std::nullopt) << "an idea has no listing";
    ideaSpace->dispose();
}
