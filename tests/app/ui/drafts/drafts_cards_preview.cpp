// A window of the drafts tab's cards with sample values, in the theme the first argument
// names ("dark" or "light") and, with "ru" as the second, in Russian, for people to look
// at under an X server.
#include "app/texts/translation_settings.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/dropped_variant_card.h"
#include "app/ui/drafts/listing_now_card.h"
#include "app/ui/drafts/same_variant_line.h"
#include "app/ui/drafts/variant_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace quorvel;

namespace {

// The numbers are set by hand and not measured from any name, 31 against a limit of 30, so editing
// a sample name leaves this finding as it is. The dropped card and the second variant both show
// it.
ListingFinding overName()
{
    ListingFinding issue;
    issue.kind = EListingIssueKind::overLimit;
    issue.severity = EListingSeverity::violation;
    issue.field = EListingField::name;
    issue.length = 31;
    issue.limit = 30;
    return issue;
}

// Reach and winnable are taken as given, not worked out from the phrases. Every held phrase is
// placed in the name, so a sample needing another place has to set it after the call.
ListingCoverage coverage(double reach, double winnable, QStringList held)
{
    ListingCoverage result{.reach = reach, .winnable = winnable};
    for (const QString &phrase : held)
        result.places.insert(phrase, PhrasePlace::name);
    return result;
}

// Fills what the sample variants have in common: the same keywords, rationale, one removed word
// for each of two reasons, and a finished review. Callers overwrite fields afterwards to reach
// other states, as the third variant does with its failed review.
DraftVariant sample(QString id, EDraftGoal goal, QString name, QString subtitle)
{
    DraftVariant v;
    v.id = id;
    v.goal = goal;
    v.name = name;
    v.subtitle = subtitle;
    v.keywords = QStringLiteral("meal,plan,grocery,list,cook,dinner");
    v.rationale = QStringLiteral("Puts the strongest phrase at the start of the name.");
    v.removed = {{QStringLiteral("recipe"), ERemovedWhy::repeated}, {QStringLiteral("best"), ERemovedWhy::filler}};
    v.review = EDraftReview::done;
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // value() gives an empty string for a missing argument, so anything but "light", even no
    // argument at all, means dark.
    const bool dark = app.arguments().value(1) != QStringLiteral("light");
    // waitFor blocks until the language is set, and this runs before the first card is built, so
    // the cards find the chosen language from the start. It needs the application object above.
    if (app.arguments().value(2) == QStringLiteral("ru"))
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(dark, false));
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(colours);
    window.resize(1380, 880);
    auto *outer = new QVBoxLayout(&window);
    auto *scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    // The scroll area takes ownership of the page, which is why the page is made without a parent.
    // The cards get the page as theirs, so the window on the stack frees the whole tree, before
    // the application object goes.
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(page);
    row->setSpacing(12);

    StoreListing now;
    now.appId = QStringLiteral("a1");
    now.marketCode = QStringLiteral("us");
    now.name = QStringLiteral("Recipe Book");
    now.subtitle = QStringLiteral("Cook at home");
    now.keywords = QStringLiteral("meal,plan,grocery");
    ListingDraft draft;
    draft.marketCode = now.marketCode;
    draft.baseName = now.name;
    // Name and keywords are copied from the listing, but this subtitle differs from its "Cook at
    // home": the sample is a draft whose base no longer matches the listing in one field.
    draft.baseSubtitle = QStringLiteral("Cook at home daily");
    draft.baseKeywords = now.keywords;
    draft.critique = QStringLiteral("The subtitle repeats the name and holds no phrase people search.");
    // The baseline for every variant card below. The gains in their comparisons are typed in by
    // hand as differences from 1200 and 310, so a change here means changing them too.
    const ListingCoverage nowCoverage = coverage(1200, 310, {"recipe book"});

    auto *first = new QVBoxLayout;
    first->addWidget(new ListingNowCard(now, draft, nowCoverage, {}, false, EStore::appStore, nullptr, page));
    DraftVariant dropped = sample("d1", EDraftGoal::free, QStringLiteral("Best Recipe Book Ever Made For You"), "Sub");
    first->addWidget(new DroppedVariantCard(dropped, {overName()}, EStore::appStore, false, page));
    first->addWidget(new SameVariantLine(QStringLiteral("Top of the results"), 1, page));
    // The stretch takes the spare height and keeps the three items at the top of their column. The
    // variant cards get the same effect from Qt::AlignTop, and the equal factor of 1 shares the
    // width among the four columns.
    first->addStretch(1);
    row->addLayout(first, 1);

    DraftVariant recommended = sample("v1", EDraftGoal::reach, QStringLiteral("Meal Plan: Recipe Book"),
                                      QStringLiteral("Grocery list & dinner ideas"));
    // Two fixes, matched by two assessments further down. The first starts from the variant's
    // present subtitle and is assessed as open; the second starts from "x", which is not what the
    // keywords hold, and is assessed as stale.
    recommended.fixes = {DraftChange{EListingField::subtitle, recommended.subtitle,
                                     QStringLiteral("Grocery list, dinner ideas"), QStringLiteral("Drops the “&”."),
                                     false},
                         DraftChange{EListingField::keywords, QStringLiteral("x"), QStringLiteral("y"), {}, false}};
    recommended.remarks = {QStringLiteral("The name reads well.")};
    VariantAssessment better;
    better.coverage = coverage(1900, 520, {"meal plan", "recipe book", "grocery list"});
    // Against the baseline: 520 - 310 = 210 winnable and 1900 - 1200 = 700 reach.
    better.comparison = CoverageComparison{.verdict = CoverageVerdict::better, .winnableGain = 210, .reachGain = 700};
    // The last two values are the place before and the place after. No place before means the
    // phrase is new: "meal plan" is missing from the baseline and enters in the name.
    better.moves = {PhraseMove{"meal plan", 900, 40, std::nullopt, PhrasePlace::name},
                    PhraseMove{"recipe book", 500, 62, PhrasePlace::name, PhrasePlace::subtitle}};
    better.fixes = {FixAssessment{.state = EFixState::open,
                                  .comparison = CoverageComparison{CoverageVerdict::worse, {"dinner"}, {}, -12, -30}},
                    FixAssessment{.state = EFixState::stale}};
    // Members left out of the braces keep their defaults. Designated initializers must follow the
    // declaration order of the struct, so a new one cannot be put just anywhere.
    auto *v1 = new VariantCard({.variant = recommended,
                                .ordinal = 1,
                                .assessment = better,
                                .listingCoverage = nowCoverage,
                                .recommended = true,
                                .chosen = true},
                               nullptr, page);
    row->addWidget(v1, 1, Qt::AlignTop);

    DraftVariant worse = sample("v2", EDraftGoal::top, QStringLiteral("Dinner Ideas – Cook Tonight Fast"),
                                QStringLiteral("Quick recipes"));
    worse.edited = true;
    VariantAssessment lower;
    lower.coverage = coverage(800, 150, {"dinner ideas"});
    // Again differences from the baseline, winnable first: 150 - 310 = -160 and 800 - 1200 = -400.
    // The lost phrase is the one the baseline held.
    lower.comparison = CoverageComparison{CoverageVerdict::worse, {"recipe book"}, {}, -160, -400};
    // The ratio 0.04 lies below the margin 0.1, hence enough is false.
    lower.renameGain = RenameGain{.gain = 12, .ratio = 0.04, .margin = 0.1, .enough = false};
    lower.findings = {overName()};
    lower.moves = {PhraseMove{"recipe book", 500, 62, PhrasePlace::name, std::nullopt}};
    // This card is the one being edited, and the third card gets otherEditing to go with it. The
    // similar ordinal 1 is that of the first variant card.
    auto *v2 = new VariantCard({.variant = worse,
                                .ordinal = 2,
                                .assessment = lower,
                                .listingCoverage = nowCoverage,
                                .editing = true,
                                .similarOrdinal = 1},
                               nullptr, page);
    row->addWidget(v2, 1, Qt::AlignTop);

    // Name and subtitle equal the listing's, which is why the baseline coverage is reused and the
    // verdict is same, with no gains given.
    DraftVariant own = sample("v3", EDraftGoal::own, QStringLiteral("Recipe Book"), QStringLiteral("Cook at home"));
    own.review = EDraftReview::failed;
    own.reviewTrouble = QStringLiteral("the AI did not answer in time");
    own.description = QStringLiteral("Plan your meals for the week, keep a grocery list and cook at home.");
    VariantAssessment same;
    same.coverage = nowCoverage;
    same.comparison = CoverageComparison{.verdict = CoverageVerdict::same};
    // Several, none and one, so that each kind of count can be seen. They are not counted from the
    // description above.
    same.descriptionCounts = {{"meal plan", 3}, {"grocery list", 0}, {"cook", 1}};
    auto *v3 = new VariantCard(
        {.variant = own, .ordinal = 3, .assessment = same, .listingCoverage = nowCoverage, .otherEditing = true},
        nullptr, page);
    row->addWidget(v3, 1, Qt::AlignTop);

    window.show();
    return app.exec();
}
