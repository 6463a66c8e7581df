// The listing now beside a draft and the card of a dropped variant, offscreen: rows per
// store, findings placed under their field or after the rows, the critique with its note
// when the listing moved on, and only violations on a dropped variant.
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/dropped_variant_card.h"
#include "app/ui/drafts/listing_now_card.h"
#include "app/ui/listing/listing_field_row.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The lengths of these texts turn up in the counters checked below: "meal,plan" is 9 characters
// with its comma, "Cook at home" is 12 with its spaces. Change a text here and those expectations
// change with it.
StoreListing listing(QString market)
{
    StoreListing result;
    result.appId = QStringLiteral("a1");
    result.marketCode = market;
    result.name = QStringLiteral("Recipe Book");
    result.subtitle = QStringLiteral("Cook at home");
    result.keywords = QStringLiteral("meal,plan");
    return result;
}

// The draft takes the listing's texts as its base, so it matches that listing until a test changes
// one of them. The critique is filled in because the card test expects one to be shown.
ListingDraft draftOf(const StoreListing &base)
{
    ListingDraft draft;
    draft.appId = base.appId;
    draft.marketCode = base.marketCode;
    draft.baseName = base.name;
    draft.baseSubtitle = base.subtitle;
    draft.baseKeywords = base.keywords;
    draft.critique = QStringLiteral("The subtitle says little");
    return draft;
}

// Severity and field are what the tests vary; the kind is the same for each finding. An empty
// field makes a finding that belongs to no row.
ListingFinding finding(EListingSeverity severity, std::optional<EListingField> field)
{
    ListingFinding issue;
    issue.kind = EListingIssueKind::price;
    issue.severity = severity;
    issue.field = field;
    return issue;
}

} // namespace

TEST(DraftBaseMatchesListing, ComparesTheBaseTextsExactly)
{
    struct Case
    {
        const char *name;
        QString market;
        // A plain function pointer is enough while the lambdas capture nothing; a capturing one
        // would not convert to it.
        void (*change)(StoreListing &);
        bool matches;
    };
    const std::vector<Case> cases{
        {"the same texts", "us", [](StoreListing &) {}, true},
        {"another name", "us", [](StoreListing &l) { l.name += " "; }, false},
        {"another subtitle", "gp-us", [](StoreListing &l) { l.subtitle = "x"; }, false},
        {"another App Store keyword field", "us", [](StoreListing &l) { l.keywords = "meal"; }, false},
        {"Google Play ignores the keyword field", "gp-us", [](StoreListing &l) { l.keywords = "meal"; }, true},
        {"RuStore ignores it too", "rs-ru", [](StoreListing &l) { l.keywords = ""; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StoreListing base = listing(c.market);
        // The change goes to a copy, so the draft is still built from the untouched texts. A
        // single trailing space on the name is already a difference.
        StoreListing now = base;
        c.change(now);
        EXPECT_EQ(draftBaseMatchesListing(draftOf(base), now), c.matches);
    }
}

TEST(ListingNowCard, RowsFindingsCoverageAndCritique)
{
    // The window is the parent of the cards on the stack, so it has to be declared before them:
    // they are then destroyed first and leave their parent, which would otherwise delete them
    // itself.
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(false, false));

    ListingNowCard none(std::nullopt, draftOf(listing("us")), std::nullopt, {}, false, EStore::appStore, nullptr,
                        &window);
    // Without a listing the card must take no room, and either way of doing so passes: an empty
    // size hint or a maximum size of zero.
    EXPECT_EQ(none.sizeHint().width() <= 0 || none.maximumSize() == QSize(0, 0), true);
    EXPECT_TRUE(none.rows().isEmpty());

    // One finding for each destination: the name has a row, the description has none in this card,
    // and the last has no field. That gives 1 under the first row and 2 after the rows.
    const QList<ListingFinding> issues{finding(EListingSeverity::violation, EListingField::name),
                                       finding(EListingSeverity::warning, EListingField::description),
                                       finding(EListingSeverity::warning, std::nullopt)};
    ListingCoverage coverage;
    coverage.reach = 120;
    coverage.winnable = 30;
    coverage.places.insert("meal", PhrasePlace::name);
    const StoreListing now = listing("us");
    ListingNowCard card(now, draftOf(now), coverage, issues, false, EStore::appStore, nullptr, &window);
    ASSERT_EQ(card.rows().size(), 3);
    EXPECT_EQ(card.rows()[0]->findings().size(), 1);
    EXPECT_EQ(card.rows()[2]->labelText(), "Keywords");
    EXPECT_EQ(card.rows()[2]->counterText(), QStringLiteral("9/100"));
    EXPECT_EQ(card.otherFindings().size(), 2); // the description's and the one of no field
    ASSERT_NE(card.coverageText(), nullptr);
    EXPECT_EQ(card.coverageText()->text(), "Reach 120 · within reach 30 · holds 1 phrase");
    ASSERT_NE(card.critique(), nullptr);
    EXPECT_EQ(card.movedNote(), nullptr);

    // The draft keeps "meal,plan" as its base while the listing now says "meal"; on the App Store
    // that difference alone brings up the note.
    StoreListing moved = now;
    moved.keywords = "meal";
    ListingNowCard changed(moved, draftOf(now), std::nullopt, {}, false, EStore::appStore, nullptr, &window);
    ASSERT_NE(changed.movedNote(), nullptr);
    EXPECT_EQ(changed.movedNote()->text(),
              "The listing changed since the draft was written: this is about the one before.");
    EXPECT_EQ(changed.coverageText(), nullptr);

    const StoreListing play = listing("gp-us");
    StoreListing playMoved = play;
    playMoved.keywords = "other";
    ListingNowCard android(playMoved, draftOf(play), std::nullopt, {}, false, EStore::googlePlay, nullptr, &window);
    // Google Play has no keyword row, so the subtitle is the last one, at index 1. The changed
    // keyword field does not count there either, hence no note below.
    ASSERT_EQ(android.rows().size(), 2);
    EXPECT_EQ(android.rows()[0]->labelText(), "Title");
    EXPECT_EQ(android.rows()[1]->counterText(), QStringLiteral("12/80"));
    EXPECT_EQ(android.movedNote(), nullptr);
}

TEST(DroppedVariantCard, ShowsTheGoalFieldsAndOnlyViolations)
{
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(true, false));
    DraftVariant variant;
    variant.goal = EDraftGoal::brand;
    // One character over the limit of 50, so the counter has to read 51/50: the text is counted in
    // full, not cut.
    variant.name = QString(51, QLatin1Char('a'));
    variant.subtitle = QStringLiteral("Sub");
    DroppedVariantCard warned(variant, {finding(EListingSeverity::warning, EListingField::name)}, EStore::ruStore,
                              false, &window);
    EXPECT_EQ(warned.goal()->text(), "Careful with the brand");
    EXPECT_TRUE(warned.violations().isEmpty());
    ASSERT_EQ(warned.rows().size(), 2);
    EXPECT_EQ(warned.rows()[0]->counterText(), QStringLiteral("51/50"));
    EXPECT_TRUE(warned.rows()[0]->findings().isEmpty());

    // The same variant with the flag before the parent turned on, which changes the wording of the
    // goal. Of the two findings only the violation is kept.
    DroppedVariantCard broken(
        variant,
        {finding(EListingSeverity::violation, EListingField::name), finding(EListingSeverity::warning, std::nullopt)},
        EStore::ruStore, true, &window);
    EXPECT_EQ(broken.goal()->text(), "With the working name");
    EXPECT_EQ(broken.violations().size(), 1);
}
