// The variant card offscreen, dark and light: its badges, actions and their signals, its
// fields and editors, the editor kept in place while one types and new values come in,
// the description with its count and write button, the review section and its fix
// lines, the same-text line; texts with markup characters shown as stored.
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/texts/translation_settings.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/card_line_list.h"
#include "app/ui/drafts/dropped_variant_card.h"
#include "app/ui/drafts/responsive_card_grid.h"
#include "app/ui/drafts/review_fix_line.h"
#include "app/ui/drafts/same_variant_line.h"
#include "app/ui/drafts/variant_card.h"
#include "app/ui/drafts/variant_card_labels.h"
#include "app/ui/drafts/variant_card_text_column.h"
#include "app/ui/drafts/variant_field_editor.h"
#include "app/ui/drafts/variant_review_section.h"
#include "app/ui/keywords/wrap_layout.h"
#include "app/ui/listing/listing_field_row.h"
#include "app/ui/marks/placeholders.h"

#include "tests/support/test_support.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::differingPixels;

namespace {

// Builds variant cards and their parts from plain value structs inside a themed window, then
// checks the widgets, texts, colours, signals and pixels that come out. A card does not change its
// own state: it emits a signal, and new values reach it through setValues, which keeps or remakes
// its areas. Tests therefore look pieces up again after new values, unless staying in place is the
// very thing they check. The later tests compare self-painted pieces with ordinary labels and
// buttons, pixel by pixel or measure by measure.
DraftVariant variant(EDraftGoal goal = EDraftGoal::reach)
{
    DraftVariant v;
    v.id = QStringLiteral("v1");
    v.goal = goal;
    v.name = QStringLiteral("Recipe Book");
    v.subtitle = QStringLiteral("Cook at home");
    v.keywords = QStringLiteral("meal,plan");
    return v;
}

// The default is one character over a limit of 30. A field ties the finding to that field's
// editor, while std::nullopt makes it a finding of the variant as a whole, which the card lists
// among its details.
ListingFinding finding(EListingSeverity severity, std::optional<EListingField> field,
                       EListingIssueKind kind = EListingIssueKind::overLimit)
{
    ListingFinding issue;
    issue.kind = kind;
    issue.severity = severity;
    issue.field = field;
    issue.length = 31;
    issue.limit = 30;
    return issue;
}

// A themed window holding one piece, shown offscreen.
struct Window
{
    explicit Window(bool dark = false)
    {
        // The theme goes in before any piece is made, because pieces and tests read their colours
        // through the palette functions from a widget inside this window.
        scope = ThemeScope::install(&window, buildAppTheme(dark, false));
        column = new QVBoxLayout(&window);
        window.resize(600, 900);
    }
    // A card made inside the themed window, so its colours are the theme's.
    VariantCard *card(const VariantCardValues &values) { return hold(new VariantCard(values, nullptr, &window)); }
    // Adding the piece to the layout reparents it, so the window deletes it. Several pieces stack
    // from top to bottom in the order they are held. The call shows the window but does not wait
    // for it: a test that reads pixels, settled sizes or focus has to wait for that itself.
    template <typename Piece>
    Piece *hold(Piece *piece)
    {
        column->addWidget(piece);
        window.show();
        window.activateWindow();
        return piece;
    }
    // The one member held by value. The layout is its child, so it needs no delete here.
    QWidget window;
    ThemeScope *scope;
    QVBoxLayout *column;
};

// The names keep the order in which the card gives its badges, so comparing the lists checks the
// order as well as the set.
QStringList badgeNames(const VariantCard &card)
{
    QStringList names;
    for (TagBadge *badge : card.badges())
        names.append(badge->objectName());
    return names;
}

// Ordered as the card gives its buttons; an expected list thus also fixes which action comes
// first.
QStringList buttonNames(const VariantCard &card)
{
    QStringList names;
    for (PillButton *button : card.actionButtons())
        names.append(button->objectName());
    return names;
}

// The painted text of that name among the area's text columns, or null.
const CardTextEntry *textEntry(QWidget *area, const QString &name)
{
    // The first column with that name answers. When several entries share a name, as findings may,
    // this gives just one of them, and textEntryCount tells how many there are.
    for (const CardTextColumn *column : area->findChildren<CardTextColumn *>())
        if (const CardTextEntry *entry = column->entry(name))
            return entry;
    return nullptr;
}

int textEntryCount(QWidget *area, const QString &name)
{
    int count = 0;
    // The comparison is a bool that adds 0 or 1, so repeated names within one column count
    // separately.
    for (const CardTextColumn *column : area->findChildren<CardTextColumn *>())
        for (const CardTextEntry &entry : column->entries())
            count += entry.name == name;
    return count;
}

template <typename T>
T *named(QWidget *area, const QString &name)
{
    for (T *child : area->findChildren<T *>(name))
        if (child->isVisibleTo(area->window()) || !area->window()->isVisible())
            return child;
    return nullptr;
}

} // namespace

TEST(VariantCard, BadgesFollowTheValues)
{
    struct Case
    {
        const char *name;
        VariantCardValues values;
        QStringList badges;
    };
    // Two edited variants that differ in their goal alone: for the user's own variant the edited
    // badge stays away, since the text was the user's from the start.
    DraftVariant edited = variant();
    edited.edited = true;
    DraftVariant ownEdited = variant(EDraftGoal::own);
    ownEdited.edited = true;
    const std::vector<Case> cases{
        {"plain", {.variant = variant()}, {}},
        {"recommended and chosen",
         {.variant = variant(), .recommended = true, .chosen = true},
         {"recommendedBadge", "chosenBadge"}},
        {"edited by the user", {.variant = edited}, {"editedBadge"}},
        {"an own variant never shows the edited badge", {.variant = ownEdited}, {}},
        {"almost like another", {.variant = variant(), .similarOrdinal = 2}, {"similarBadge"}},
    };
    for (bool dark : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            Window window(dark);
            VariantCard *card = window.card(c.values);
            EXPECT_EQ(badgeNames(*card), c.badges);
            // Colours are compared through rgb(), which leaves the alpha out.
            for (TagBadge *badge : card->badges()) {
                if (badge->objectName() == "recommendedBadge")
                    EXPECT_EQ(badge->colour().rgb(), paletteScoreHigh(card).rgb());
                if (badge->objectName() == "chosenBadge")
                    EXPECT_EQ(badge->colour().rgb(), paletteText(card).rgb());
                if (badge->objectName() == "similarBadge")
                    EXPECT_EQ(badge->colour().rgb(), paletteScoreMid(card).rgb());
            }
        }
    }
    // The title joins the ordinal and the name of the goal: ordinal 3 with the goal reach gives "3
    // · Wider reach".
    Window window;
    VariantCard *card = window.card({.variant = variant(), .ordinal = 3});
    EXPECT_EQ(card->title()->text(), "3 · Wider reach");
}

TEST(VariantCard, PaintsItsBorderAndBadgesInTheThemesColours)
{
    // Four steps per channel leave room for rounding when colours are blended on the way to the
    // image.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
            std::abs(a.blue() - b.blue()) <= 4;
    };
    // Mixes the colour into the ground by its share, channel by channel. With a share of 0.14, a
    // ground channel of 255 and a colour channel of 0 give 255 − 255 × 0.14, about 219.
    const auto blend = [](QColor ground, QColor colour, double share) {
        return QColor::fromRgbF(ground.redF() + (colour.redF() - ground.redF()) * share,
                                ground.greenF() + (colour.greenF() - ground.greenF()) * share,
                                ground.blueF() + (colour.blueF() - ground.blueF()) * share);
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Window window(dark);
        VariantCard *card = window.card({.variant = variant(), .recommended = true, .chosen = true});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
        const QImage cardImage = card->grab().toImage();
        // Both probes sit halfway across the card, away from its corners: row 0 lies on the border
        // and row 6 below it, on the surface.
        const QColor edge = cardImage.pixelColor(cardImage.width() / 2, 0);
        const QColor inside = cardImage.pixelColor(cardImage.width() / 2, 6);
        EXPECT_TRUE(near(inside, paletteSurface(card))) << inside.name().toStdString();
        if (!dark)
            EXPECT_TRUE(near(edge, paletteBorder(card))) << edge.name().toStdString();
        for (TagBadge *badge : card->badges()) {
            // Three pixels in from the badge's left end at half height, to meet the fill ahead of
            // the badge's text. The point is mapped to the card because the image shows the card.
            const QPoint probe = badge->mapTo(card, QPoint(3, badge->height() / 2));
            const QColor fill = cardImage.pixelColor(probe);
            EXPECT_TRUE(near(fill, blend(paletteSurface(card), badge->colour(), 0.14)))
                << badge->objectName().toStdString() << " " << fill.name().toStdString();
        }
    }
}

TEST(VariantCard, ActionsFollowTheVariantAndEmitTheirSignals)
{
    struct Case
    {
        const char *name;
        VariantCardValues values;
        QStringList buttons;
    };
    // Each list is complete and in order, so a button too many fails as well. While editing, save
    // and cancel take the place of all the other actions, and clearChoice stands where choose was.
    const std::vector<Case> cases{
        {"an app's AI variant", {.variant = variant()}, {"choose", "tryInListing", "copy", "edit"}},
        {"chosen", {.variant = variant(), .chosen = true}, {"clearChoice", "tryInListing", "copy", "edit"}},
        {"an idea has no try in the listing", {.variant = variant(), .isIdea = true}, {"choose", "copy", "edit"}},
        {"own variants alone offer delete",
         {.variant = variant(EDraftGoal::own)},
         {"choose", "tryInListing", "copy", "edit", "delete"}},
        {"editing", {.variant = variant(), .editing = true}, {"save", "cancel"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        VariantCard *card = window.card(c.values);
        EXPECT_EQ(buttonNames(*card), c.buttons);
    }

    Window window;
    // An own variant is the one kind with a delete button, so a single card can show all five
    // actions. Nothing answers the signals here, hence the buttons stay where they are from one
    // click to the next.
    VariantCard *card = window.card({.variant = variant(EDraftGoal::own)});
    QSignalSpy chosen(card, &VariantCard::chooseRequested);
    QSignalSpy tried(card, &VariantCard::tryInListingRequested);
    QSignalSpy copied(card, &VariantCard::copyRequested);
    QSignalSpy editing(card, &VariantCard::editRequested);
    QSignalSpy deleted(card, &VariantCard::deleteRequested);
    for (const char *name : {"choose", "tryInListing", "copy", "edit", "delete"}) {
        PillButton *button = card->actionButton(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // One click gives exactly one signal, and its first argument is the id of the variant shown.
    for (QSignalSpy *spy : {&chosen, &tried, &copied, &editing, &deleted}) {
        ASSERT_EQ(spy->count(), 1);
        EXPECT_EQ(spy->at(0).at(0).toString(), "v1");
    }

    // Choosing turns the button into clearing it, on the same card.
    card->setValues({.variant = variant(EDraftGoal::own), .chosen = true});
    // This spy can wait until now, since clearChoice did not exist while the other buttons were
    // clicked.
    QSignalSpy cleared(card, &VariantCard::clearChoiceRequested);
    PillButton *clear = card->actionButton("clearChoice");
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    EXPECT_EQ(cleared.count(), 1);

    // An edit open on another card leaves this card's edit button in its place but disables it.
    card->setValues({.variant = variant(EDraftGoal::own), .otherEditing = true});
    EXPECT_FALSE(card->actionButton("edit")->isEnabled());

    card->setValues({.variant = variant(EDraftGoal::own), .editing = true});
    EXPECT_TRUE(card->actionButton("save")->isFilled());
    QSignalSpy saved(card, &VariantCard::saveRequested);
    QSignalSpy cancelled(card, &VariantCard::cancelRequested);
    // Cancel can still be clicked after save because the card reports the press and waits: it
    // leaves the editing state when new values say so, not by itself.
    card->actionButton("save")->click();
    card->actionButton("cancel")->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(cancelled.count(), 1);
}

TEST(VariantCard, ANewValueFromTheButtonsOwnSignalRebuildsSafely)
{
    // The page answers a press at once with new values: the pressed button goes away
    // while its press is still being handled.
    Window window;
    VariantCard *card = window.card({.variant = variant()});
    // The slot runs inside the click's own signal and calls setValues there, so the buttons are
    // replaced while the pressed one is still on the call stack. The card is also the context
    // object, which ends the connection with it.
    QObject::connect(card, &VariantCard::chooseRequested, card,
                     [card] { card->setValues({.variant = variant(), .chosen = true}); });
    QObject::connect(card, &VariantCard::clearChoiceRequested, card,
                     [card] { card->setValues({.variant = variant()}); });
    // This pointer must not be used after the click, as the button may be gone by then; the checks
    // below ask the card for its buttons anew.
    PillButton *choose = card->actionButton("choose");
    QTest::mouseClick(choose, Qt::LeftButton, {}, choose->rect().center());
    PillButton *clear = card->actionButton("clearChoice");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(badgeNames(*card), QStringList{"chosenBadge"});
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    EXPECT_NE(card->actionButton("choose"), nullptr);
    EXPECT_TRUE(card->badges().isEmpty());
}

TEST(VariantCard, FieldRowsFollowTheStore)
{
    // One variant has phrases and no keywords, the next has neither. Together with the store, this
    // decides which rows appear.
    DraftVariant phrased = variant();
    phrased.keywords.clear();
    phrased.descriptionPhrases = {"meal plan", "grocery list"};
    DraftVariant plain = phrased;
    plain.descriptionPhrases.clear();
    struct Case
    {
        const char *name;
        DraftVariant variant;
        EStore store;
        QStringList labels;
    };
    // The App Store's keywords row stays even when the keywords are empty, as in the second case.
    // The phrases row of Google Play is different: it comes with the phrases and goes without
    // them.
    const std::vector<Case> cases{
        {"App Store with its keyword field", variant(), EStore::appStore, {"Name", "Subtitle", "Keywords"}},
        {"the App Store never shows phrases", phrased, EStore::appStore, {"Name", "Subtitle", "Keywords"}},
        {"Google Play with phrases",
         phrased,
         EStore::googlePlay,
         {"Title", "Short description", "For the description"}},
        {"Google Play without phrases", plain, EStore::googlePlay, {"Title", "Short description"}},
        {"RuStore without phrases", plain, EStore::ruStore, {"Name", "Short description"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        VariantCard *card = window.card({.variant = c.variant, .store = c.store});
        QStringList labels;
        for (ListingFieldRow *row : card->fieldsArea()->findChildren<ListingFieldRow *>())
            labels.append(row->labelText());
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(VariantCard, WithoutAnAssessmentShowsNoEvaluation)
{
    // The variant has a description, so the counts below are absent for want of an assessment and
    // not for want of a text to count in.
    DraftVariant described = variant();
    described.description = QStringLiteral("Text");
    Window window;
    VariantCard *card = window.card({.variant = described});
    for (const char *name : {"versusLine", "renameGainLine", "coverageLine"})
        EXPECT_EQ(textEntry(card->detailsArea(), name), nullptr) << name;
    for (const char *name : {"variantSummary", "variantMoves", "descriptionCounts"})
        EXPECT_EQ(card->detailsArea()->findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(textEntryCount(card->detailsArea(), "finding"), 0);
    EXPECT_TRUE(card->detailsArea()->findChildren<ListingFindingLine *>().isEmpty());

    // One assessment that fills each evaluation piece once, so every colour below can be traced to
    // one value: worse gives the low colour, and a rename gain that is not enough gives the middle
    // one.
    VariantAssessment assessment;
    assessment.comparison = CoverageComparison{.verdict = CoverageVerdict::worse, .winnableGain = -3};
    assessment.renameGain = RenameGain{.gain = 5, .margin = 0.1, .enough = false};
    assessment.moves = {PhraseMove{.phrase = "meal", .before = PhrasePlace::name}};
    // Without a field the finding belongs to no row, so it turns up among the details, with the
    // warning sign in front.
    assessment.findings = {finding(EListingSeverity::warning, std::nullopt, EListingIssueKind::price)};
    assessment.descriptionCounts = {{"meal", 3}, {"plan", 0}, {"list", 5}};
    card->setValues({.variant = described, .assessment = assessment});
    QWidget *details = card->detailsArea();
    const CardTextEntry *versus = textEntry(details, "versusLine");
    ASSERT_NE(versus, nullptr);
    EXPECT_EQ(versus->colour, paletteScoreLow(card));
    EXPECT_EQ(versus->weight, QFont::DemiBold);
    ASSERT_NE(textEntry(details, "renameGainLine"), nullptr);
    EXPECT_EQ(textEntry(details, "renameGainLine")->colour, paletteScoreMid(card));
    ASSERT_NE(textEntry(details, "coverageLine"), nullptr);
    EXPECT_EQ(textEntry(details, "coverageLine")->colour, paletteTextSecondary(card));
    // The coverage line has normal weight while a versus line stands beside it.
    // AnEditsDetailsChangeInPlaceWhileTheyKeepTheirLines shows the other side: without a
    // comparison it turns demi-bold.
    EXPECT_EQ(textEntry(details, "coverageLine")->weight, QFont::Normal);
    ASSERT_NE(details->findChild<QWidget *>("variantMoves"), nullptr);
    ASSERT_EQ(textEntryCount(details, "finding"), 1);
    EXPECT_EQ(textEntry(details, "finding")->sign, "\u26A0");
    EXPECT_EQ(textEntry(details, "finding")->colour, paletteScoreMid(card));
    QList<TagBadge *> chips = details->findChild<QWidget *>("descriptionCounts")->findChildren<TagBadge *>();
    ASSERT_EQ(chips.size(), 3);
    // The chips follow the order of the counts: a phrase used 3 times has the high colour, one
    // used 0 times the middle colour, and one used 5 times the secondary text colour.
    EXPECT_EQ(chips[0]->colour().rgb(), paletteScoreHigh(card).rgb());
    EXPECT_EQ(chips[1]->colour().rgb(), paletteScoreMid(card).rgb());
    EXPECT_EQ(chips[2]->colour().rgb(), paletteTextSecondary(card).rgb());
}

TEST(VariantCard, RemakesItsFieldsAndDetailsOnlyWhenWhatTheyShowChanged)
{
    DraftVariant shown = variant();
    shown.rationale = QStringLiteral("Takes the most demand.");
    VariantAssessment assessment;
    assessment.moves = {PhraseMove{.phrase = "meal", .before = PhrasePlace::name}};
    Window window;
    VariantCard *card = window.card({.variant = shown, .assessment = assessment});
    // Collects pointers to all descendants. Two equal lists mean the very same widgets in the same
    // order, so nothing was remade, even where the texts would look alike.
    const auto piecesOf = [](QWidget *area) { return area->findChildren<QWidget *>(); };
    const QList<QWidget *> fields = piecesOf(card->fieldsArea());
    const QList<QWidget *> details = piecesOf(card->detailsArea());
    // Two empty lists would compare equal and make the checks below pass for nothing, so both
    // areas must hold widgets first.
    ASSERT_FALSE(fields.isEmpty());
    ASSERT_FALSE(details.isEmpty());

    // The cases run one after another on the same card, and each is judged against the one before
    // it. That is why the later ones repeat ordinal, recommendation and the short rationale: a
    // dropped value would be a second change. Inserting or reordering cases changes what the kept
    // flags mean.
    const struct
    {
        const char *name;
        VariantCardValues values;
        bool fieldsKept;
        bool detailsKept;
    } cases[] = {
        {"another similar variant",
         {.variant = shown,
          .assessment =
              [&] {
                  // The similar variant shows as a badge, outside both areas, so neither has to be
                  // remade for it.
                  VariantAssessment similar = assessment;
                  similar.similarTo = QStringLiteral("v9");
                  return similar;
              }(),
          .similarOrdinal = 2},
         true,
         true},
        {"another place and the recommendation",
         {.variant = shown, .ordinal = 3, .assessment = assessment, .recommended = true},
         true,
         true},
        {"another rationale",
         {.variant =
              [&] {
                  DraftVariant v = shown;
                  v.rationale = "Short.";
                  return v;
              }(),
          .ordinal = 3,
          .assessment = assessment,
          .recommended = true},
         true,
         false},
        {"another name",
         {.variant =
              [&] {
                  DraftVariant v = shown;
                  v.rationale = "Short.";
                  v.name = "Recipe Box";
                  return v;
              }(),
          .ordinal = 3,
          .assessment = assessment,
          .recommended = true},
         false,
         false},
    };
    for (const auto &c : cases) {
        // Taken again for each case, because the previous one may have replaced the widgets.
        const QList<QWidget *> fieldsBefore = piecesOf(card->fieldsArea());
        const QList<QWidget *> detailsBefore = piecesOf(card->detailsArea());
        card->setValues(c.values);
        EXPECT_EQ(piecesOf(card->fieldsArea()) == fieldsBefore, c.fieldsKept) << c.name;
        EXPECT_EQ(piecesOf(card->detailsArea()) == detailsBefore, c.detailsKept) << c.name;
    }
    EXPECT_TRUE(card->title()->text().startsWith(QStringLiteral("3 ")));
    ASSERT_NE(textEntry(card->detailsArea(), "rationale"), nullptr);
    EXPECT_EQ(textEntry(card->detailsArea(), "rationale")->text, QStringLiteral("Short."));
    // An area that was remade could still show old values, so the final texts are read back:
    // ordinal, rationale and name must be those of the last case.
    QStringList values;
    for (const ListingFieldRow *row : card->fieldsArea()->findChildren<ListingFieldRow *>())
        values.append(row->value()->text());
    EXPECT_TRUE(values.contains(QStringLiteral("Recipe Box"))) << values.join(" | ").toStdString();
}

// While one types, the evaluation's lines of the edited card change their texts and
// colours in place; a line that comes or goes makes the details anew.
TEST(VariantCard, AnEditsDetailsChangeInPlaceWhileTheyKeepTheirLines)
{
    // Varies just what the edited card's lines are made of: the verdict for the versus line, the
    // winnable figure for the coverage line and one entry for each move.
    const auto assessed = [](CoverageVerdict verdict, double winnable, std::vector<PhraseMove> moves) {
        VariantAssessment assessment;
        assessment.comparison = CoverageComparison{.verdict = verdict};
        assessment.coverage.winnable = winnable;
        assessment.moves = std::move(moves);
        return assessment;
    };
    // The three kinds of move: a phrase with just a place before is lost, one with just a place
    // after is won, and one with both has moved from one to the other.
    const PhraseMove lost{.phrase = "meal", .before = PhrasePlace::name};
    const PhraseMove won{.phrase = "meal", .after = PhrasePlace::subtitle};
    const PhraseMove moved{.phrase = "recipe", .before = PhrasePlace::name, .after = PhrasePlace::subtitle};
    Window window;
    VariantCard *card = window.card(
        {.variant = variant(), .assessment = assessed(CoverageVerdict::worse, 10, {lost}), .editing = true});
    // Each case follows the previous one on the same card. The first swaps a lost move for a won
    // one, still a single move line, so the widgets stay and their texts and colours change. The
    // third adds a second move and the fourth takes the versus line away; the set of lines
    // differs, and the details are made anew.
    const struct
    {
        const char *name;
        VariantAssessment assessment;
        bool kept;
    } cases[] = {
        {"better, more coverage, the move the other way", assessed(CoverageVerdict::better, 900, {won}), true},
        {"the same once more", assessed(CoverageVerdict::better, 900, {won}), true},
        {"a second move", assessed(CoverageVerdict::better, 900, {won, moved}), false},
        {"no comparison",
         [&] {
             VariantAssessment a = assessed(CoverageVerdict::same, 5, {won, moved});
             a.comparison.reset();
             return a;
         }(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QWidget *> before = card->detailsArea()->findChildren<QWidget *>();
        card->setValues({.variant = variant(), .assessment = c.assessment, .editing = true});
        EXPECT_EQ(card->detailsArea()->findChildren<QWidget *>() == before, c.kept);
        // Whether kept or made anew, the card shows what a card made with these values shows.
        Window fresh;
        VariantCard *made = fresh.card({.variant = variant(), .assessment = c.assessment, .editing = true});
        // Turns each label, painted entry and move into a string of its text and colour, with the
        // weight added for entries. Comparing these lists catches a line kept in place whose
        // colour was left from the old values, and a failure prints readable text.
        const auto linesOf = [](VariantCard *shown) {
            QStringList lines;
            for (const QLabel *label : shown->detailsArea()->findChildren<QLabel *>())
                lines << label->objectName() + QLatin1Char('=') + label->text() + QLatin1Char(' ') +
                        cardLabelColour(label).name();
            for (const CardTextColumn *texts : shown->detailsArea()->findChildren<CardTextColumn *>())
                for (const CardTextEntry &entry : texts->entries())
                    lines << entry.name + QLatin1Char('=') + entry.text + QLatin1Char(' ') + entry.colour.name() +
                            QLatin1Char(' ') + QString::number(entry.weight);
            if (const auto *moves = shown->detailsArea()->findChild<CardLineList *>("variantMoves"))
                for (const CardLine &line : moves->lines())
                    lines << QStringLiteral("move=") + line.text + QLatin1Char(' ') + line.colour.name();
            return lines;
        };
        EXPECT_EQ(linesOf(card), linesOf(made));
    }
    // The last case had no comparison, so the versus line is gone and the coverage line, now
    // leading, is demi-bold.
    EXPECT_EQ(textEntry(card->detailsArea(), "versusLine"), nullptr);
    ASSERT_NE(textEntry(card->detailsArea(), "coverageLine"), nullptr);
    EXPECT_EQ(textEntry(card->detailsArea(), "coverageLine")->weight, QFont::DemiBold);
}

TEST(VariantCard, DescriptionCountsCodePointsAndTheWriteButtonGoesWithTheChoice)
{
    struct Case
    {
        const char *name;
        QString description;
        QString count;
        bool low;
    };
    // The limit itself is still within bounds: 4000 of 4000 keeps the muted colour and 4001 turns
    // low. In the third case 3999 letters and an emoji make 4001 UTF-16 units, the size QString
    // reports, but 4000 code points, and it is the code points that count.
    const std::vector<Case> cases{
        {"at the limit", QString(4000, QLatin1Char('a')), "4000/4000", false},
        {"one over", QString(4001, QLatin1Char('a')), "4001/4000", true},
        {"an astral emoji counts one", QString(3999, QLatin1Char('a')) + QStringLiteral("\U0001F600"), "4000/4000",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DraftVariant described = variant();
        described.description = c.description;
        Window window;
        VariantCard *card = window.card({.variant = described});
        auto *count = card->detailsArea()->findChild<QLabel *>("descriptionCount");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), c.count);
        EXPECT_EQ(cardLabelColour(count), c.low ? paletteScoreLow(card) : paletteMuted(card));
    }

    Window window;
    // A variant that is not chosen has no write button at all. Chosen but busy, it has one that is
    // disabled, so the two states are told apart by presence and by isEnabled().
    VariantCard *card = window.card({.variant = variant()});
    EXPECT_EQ(card->detailsArea()->findChild<PillButton *>("writeDescription"), nullptr);
    card->setValues({.variant = variant(), .chosen = true, .busy = true});
    auto *write = card->detailsArea()->findChild<PillButton *>("writeDescription");
    ASSERT_NE(write, nullptr);
    EXPECT_FALSE(write->isEnabled());
    EXPECT_TRUE(write->text().endsWith("Write the description"));

    DraftVariant described = variant();
    described.description = QStringLiteral("Text");
    card->setValues({.variant = described, .chosen = true, .store = EStore::googlePlay});
    // Looked up again, since setValues may have remade the details and the old pointer with them.
    write = card->detailsArea()->findChild<PillButton *>("writeDescription");
    ASSERT_TRUE(write && write->isEnabled());
    EXPECT_TRUE(write->text().endsWith("Write it anew"));
    EXPECT_TRUE(card->detailsArea()->findChild<QLabel *>("descriptionNote")->text().startsWith("Google Play"));
    QSignalSpy asked(card, &VariantCard::writeDescriptionRequested);
    write->click();
    ASSERT_EQ(asked.count(), 1);
    // The second argument is true here, where the variant already has a description and the button
    // offers to write it anew.
    EXPECT_EQ(asked.at(0).at(1).toBool(), true);
}

TEST(VariantCard, EditorsStayInPlaceWhileOneTypesAndNewValuesArrive)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Window window(dark);
        VariantCard *card = window.card({.variant = variant()});
        EXPECT_TRUE(card->editors().isEmpty());
        card->setValues({.variant = variant(), .editing = true});
        ASSERT_EQ(card->editors().size(), 3); // no description: no description editor
        VariantFieldEditor *name = card->nameEditor();
        QLineEdit *line = name->lineEdit();
        ASSERT_NE(line, nullptr);
        // "Recipe Book" has 11 characters.
        EXPECT_EQ(name->counter()->text(), "11 / 30");

        QSignalSpy edits(card, &VariantCard::edited);
        // Key focus needs an active window; without this wait the later hasFocus() check could
        // fail for reasons outside the card.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
        line->setFocus();
        // With everything selected, the first key replaces the old name and each further key
        // appends one letter, so 31 keys give exactly 31 signals.
        line->selectAll();
        QTest::keyClicks(line, QString(31, QLatin1Char('x')));
        EXPECT_EQ(edits.count(), 31);
        // Each signal carries the texts of all editors and not just the one typed in, which is why
        // the untouched keywords are there too.
        const auto texts = edits.last().at(1).value<VariantEditorTexts>();
        EXPECT_EQ(texts.name, QString(31, QLatin1Char('x')));
        EXPECT_EQ(texts.keywords, "meal,plan");
        EXPECT_EQ(name->counter()->text(), "31 / 30");
        EXPECT_EQ(cardLabelColour(name->counter()), paletteScoreLow(card));

        // The page's new evaluation of the edited copy comes back: the finding shows, the
        // editor is the same with its text, caret, undo and focus.
        line->setCursorPosition(12);
        // The caret was put at 12, in the middle of the 31 letters. QLineEdit::setText would move
        // it to the end and clear the undo history, so the caret and undo checks below fail if the
        // card writes the text back, even when it is the same text.
        DraftVariant typed = variant();
        typed.name = QString(31, QLatin1Char('x'));
        typed.edited = true;
        VariantAssessment assessment;
        assessment.findings = {finding(EListingSeverity::violation, EListingField::name)};
        assessment.comparison = CoverageComparison{.verdict = CoverageVerdict::worse};
        card->setValues({.variant = typed, .assessment = assessment, .editing = true});
        EXPECT_EQ(card->nameEditor(), name);
        EXPECT_EQ(name->lineEdit(), line);
        EXPECT_EQ(line->text(), QString(31, QLatin1Char('x')));
        EXPECT_EQ(line->cursorPosition(), 12);
        EXPECT_TRUE(line->isUndoAvailable());
        EXPECT_TRUE(line->hasFocus());
        // The finding names the field, so it appears at that field's editor.
        EXPECT_EQ(name->findingLines().size(), 1);
        EXPECT_EQ(badgeNames(*card), QStringList{"editedBadge"});
        const CardTextEntry *versus = textEntry(card->detailsArea(), "versusLine");
        ASSERT_NE(versus, nullptr);
        EXPECT_TRUE(versus->text.startsWith("Worse"));

        // Values without editing remove the editors; pointers such as name and line must not be
        // used from here on.
        card->setValues({.variant = variant()});
        EXPECT_TRUE(card->editors().isEmpty());
    }
}

TEST(VariantCard, FollowsAThemeSwitchAndKeepsItsEditors)
{
    Window window(false);
    VariantCard *card = window.card({.variant = variant(), .recommended = true, .editing = true});
    VariantFieldEditor *name = card->nameEditor();
    name->lineEdit()->setText(QString(31, QLatin1Char('x')));
    // setText emits no textEdited, so a Backspace and an x follow: 31 letters become 30 and then
    // 31 again, this time changed from the keyboard as a user would.
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(name->lineEdit(), Qt::Key_X);
    const QColor lightLow = paletteScoreLow(card);
    EXPECT_EQ(cardLabelColour(name->counter()), lightLow);

    // The theme is replaced on the existing scope, with no setValues call. Whatever changes colour
    // below does so through the theme switch alone.
    window.scope->setTheme(buildAppTheme(true, false));
    // If both themes had the same low colour, the counter check below would pass without any
    // repainting.
    EXPECT_NE(paletteScoreLow(card), lightLow);
    EXPECT_EQ(card->nameEditor(), name);
    EXPECT_EQ(name->text(), QString(31, QLatin1Char('x')));
    EXPECT_EQ(cardLabelColour(name->counter()), paletteScoreLow(card));
    ASSERT_EQ(card->badges().size(), 1);
    EXPECT_EQ(card->badges()[0]->colour().rgb(), paletteScoreHigh(card).rgb());
}

TEST(VariantCard, EditorsOfOtherStoresAndTheDescription)
{
    DraftVariant described = variant();
    described.keywords.clear();
    described.descriptionPhrases = {"meal plan", "grocery list"};
    described.description = QStringLiteral("Plan <b>meals</b> & more");
    Window window;
    VariantCard *card = window.card({.variant = described, .editing = true, .store = EStore::googlePlay});
    // Title, short description, phrases and description: Google Play has no keywords editor, and
    // the fourth is there because the variant has a description.
    ASSERT_EQ(card->editors().size(), 4);
    // The phrases are edited as a single line joined with a comma and a space, and since no limit
    // is shown for them their editor has no counter.
    EXPECT_EQ(card->editors()[2]->text(), "meal plan, grocery list");
    EXPECT_EQ(card->editors()[2]->counter(), nullptr);
    QPlainTextEdit *text = card->editors()[3]->textEdit();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "Plan <b>meals</b> & more");
    // The tags count as ordinary characters: 5 for "Plan ", 3 for the opening tag, 5 for "meals",
    // 4 for the closing tag, 3 for " & " and 4 for "more" make 24.
    EXPECT_EQ(card->editors()[3]->counter()->text(), "24 / 4000");

    QSignalSpy edits(card, &VariantCard::edited);
    text->setFocus();
    // The caret goes to the end first, so that the typed mark lands after the text.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "!");
    ASSERT_EQ(edits.count(), 1);
    const auto texts = edits.last().at(1).value<VariantEditorTexts>();
    EXPECT_EQ(texts.description, "Plan <b>meals</b> & more!");
    EXPECT_EQ(texts.descriptionPhrases, "meal plan, grocery list");
}

TEST(VariantCard, TextsShowAsStored)
{
    DraftVariant odd = variant();
    odd.name = QStringLiteral("<b>Bold</b> & &Co \u05E9\u05DC\u05D5\u05DD \U0001F600");
    odd.rationale = QStringLiteral("<i>why</i>");
    Window window;
    VariantCard *card = window.card({.variant = odd});
    ListingFieldRow *name = card->fieldsArea()->findChildren<ListingFieldRow *>().value(0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value()->text(), odd.name);
    // With the format set to plain text, QLabel does not guess from the tags that the text is
    // rich, and the name shows its angle brackets as they are.
    EXPECT_EQ(name->value()->textFormat(), Qt::PlainText);
    const CardTextEntry *rationale = textEntry(card->detailsArea(), "rationale");
    ASSERT_NE(rationale, nullptr);
    EXPECT_EQ(rationale->text, "<i>why</i>");
}

// A text of the given number of code points, of emoji and words that run right to left.
QString longText(int codePoints)
{
    // Ten code points, repeated in turn. The two emoji take two UTF-16 units each, so 10000 code
    // points make 12000 units in the QString, and a count of units or a cut between two halves of
    // a pair would show.
    const QList<uint> pieces{0x1F600, 0x05E9, 0x05DC, 0x05D5, 0x05DD, ' ', 0x1F331, 0x0645, 0x0631, ' '};
    QString text;
    for (int i = 0; i < codePoints; ++i) {
        const char32_t point = pieces[i % pieces.size()];
        text += QString::fromUcs4(&point, 1);
    }
    return text;
}

// However long the AI's texts, a card shows each field in three lines and the
// description in eight, whole in the tooltip, and copies them byte for byte.
TEST(VariantCard, LongTextsShowInBoundedLinesAndCopyWhole)
{
    const QString name = longText(10000);
    // The tail after the line break marks the very end: a copy that was cut short, or that lost
    // the break, would differ from this string.
    const QString description = longText(10000) + QStringLiteral("\nend");
    ASSERT_EQ(name.toUcs4().size(), 10000);
    DraftVariant shouting = variant();
    shouting.name = name;
    shouting.description = description;
    Window window;
    VariantCard *card = window.card({.variant = shouting});
    // The stretch takes the spare height of the window. Without it the layout could stretch the
    // card, and its height would say nothing about its texts.
    window.column->addStretch(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    QCoreApplication::processEvents();
    // Bounds are given in line heights and not in pixels, so they hold with whatever font the
    // platform supplies.
    const int lineHeight = card->fontMetrics().lineSpacing();
    EXPECT_LT(card->height(), 40 * lineHeight) << "the card grew with its texts";

    ListingFieldRow *row = card->fieldsArea()->findChildren<ListingFieldRow *>().value(0);
    ASSERT_NE(row, nullptr);
    // Three lines and 4 pixels of slack. The ellipsis, checked next, tells that the text was cut
    // and did not merely run out of sight.
    EXPECT_LE(row->value()->height(), 3 * row->value()->fontMetrics().lineSpacing() + 4);
    EXPECT_TRUE(row->value()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(row->value()->toolTip(), name);
    // The counter counts the stored name, not the shortened one: 10000 code points against a limit
    // of 30.
    EXPECT_EQ(row->counterText(), QStringLiteral("10000/30"));
    // Emptied first, so that text left by an earlier copy cannot pass for the result of this one;
    // the same is done before the description is copied.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->copyRect().center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), name) << "the copy is the whole name";

    auto *text = card->detailsArea()->findChild<QLabel *>("descriptionText");
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->height(), 8 * text->fontMetrics().lineSpacing() + 4);
    auto *showAll = card->detailsArea()->findChild<PillButton *>("showAll");
    ASSERT_TRUE(showAll && showAll->isVisible());
    auto *copy = card->detailsArea()->findChild<PillButton *>("copyDescription");
    ASSERT_NE(copy, nullptr);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), description) << "the copy is the whole description";
    // The same label is filled with the whole text, so the pointer taken before the click stays
    // good; the button then hides itself but remains in the card.
    QTest::mouseClick(showAll, Qt::LeftButton, {}, showAll->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(text->text(), description) << "Show all shows it whole";
    EXPECT_FALSE(showAll->isVisible());

    // A short text shows as it is, without the button.
    DraftVariant plain = variant();
    plain.description = QStringLiteral("Cook at home.");
    card->setValues({.variant = plain});
    QCoreApplication::processEvents();
    // New values may have remade the label, so it is fetched again. The button is expected to
    // exist here, just not to be visible.
    text = card->detailsArea()->findChild<QLabel *>("descriptionText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Cook at home.");
    EXPECT_FALSE(card->detailsArea()->findChild<PillButton *>("showAll")->isVisible());
}

TEST(DroppedVariantCard, ALongNameShowsInThreeLines)
{
    DraftVariant dropped = variant();
    dropped.name = longText(10000);
    Window window;
    auto *card = window.hold(new DroppedVariantCard(dropped, {}, EStore::appStore, false, &window.window));
    // Leaves the card at the height it asks for, so that the bound below measures its content.
    window.column->addStretch(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    QCoreApplication::processEvents();
    ASSERT_FALSE(card->rows().isEmpty());
    // Twelve lines leave room for the three of the name together with the rest of the card. The
    // tooltip still holds all 10000 code points.
    EXPECT_LT(card->height(), 12 * card->fontMetrics().lineSpacing());
    EXPECT_EQ(card->rows()[0]->value()->toolTip(), dropped.name);
}

// A card whose content shrinks takes less height in its grid, and the grid with it.
TEST(VariantCard, ACardThatShrinksShrinksItsRowOfTheGrid)
{
    DraftVariant described = variant();
    described.description = QStringLiteral("Cook at home with what the fridge holds.");
    VariantAssessment withFinding;
    // Two findings on two fields make the first card clearly taller than the plain one beside it.
    withFinding.findings = {finding(EListingSeverity::violation, EListingField::name),
                            finding(EListingSeverity::warning, EListingField::subtitle)};
    struct Case
    {
        const char *name;
        VariantCardValues before;
        VariantCardValues after;
    };
    // In the first case the assessment stays and just its findings go; in the second the large
    // description editor gives way to plain text. Both make the content shorter while the card
    // itself lives on.
    const std::vector<Case> cases{
        {"a finding line goes",
         {.variant = variant(), .assessment = withFinding},
         {.variant = variant(), .assessment = VariantAssessment{}}},
        {"the description editor closes", {.variant = described, .editing = true}, {.variant = described}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        // Wide enough for the two cards to stand in one row, which the last check relies on: the
        // grid's height is then that of its taller card.
        window.window.resize(1280, 900);
        auto *grid = window.hold(new ResponsiveCardGrid(&window.window));
        // Without the stretch the grid could be given the window's spare height and would not
        // follow its cards down.
        window.column->addStretch(1);
        auto *card = new VariantCard(c.before, nullptr);
        auto *other = new VariantCard({.variant = variant()}, nullptr);
        grid->setCards({card, other});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
        QCoreApplication::processEvents();
        const int tall = grid->height();
        const int cardTall = card->height();
        ASSERT_GT(tall, 0);

        card->setValues(c.after);
        // The new height reaches the grid through events that are handled later, so the test runs
        // the event loop until it arrives instead of reading the height at once.
        ASSERT_TRUE(test::spinUntil([&] { return grid->height() < tall; })) << "the grid kept " << tall;
        EXPECT_LT(card->height(), cardTall);
        // The grid ends at exactly the taller of the two, each measured at its own width. The
        // plain card does not change and is the floor under which the row cannot shrink.
        EXPECT_EQ(grid->height(), std::max(card->heightForWidth(card->width()), other->heightForWidth(other->width())));
    }
}

TEST(VariantReviewSection, FollowsTheReviewState)
{
    DraftVariant failed = variant();
    failed.review = EDraftReview::failed;
    failed.reviewTrouble = QStringLiteral("timeout");
    // A change is given on purpose: a failed review shows its trouble as a single line and leaves
    // the changes out.
    failed.fixes = {DraftChange{.field = EListingField::name, .before = "a", .after = "b"}};
    DraftVariant clean = variant();
    clean.review = EDraftReview::done;
    DraftVariant full = clean;
    full.fixes = {DraftChange{.field = EListingField::name, .before = "a", .after = "b"},
                  DraftChange{.field = EListingField::subtitle, .before = "c", .after = "d"}};
    full.remarks = {"Short", "Plain"};
    Window window;
    QWidget *host = window.hold(new QWidget);

    const QList<QWidget *> failedPieces = reviewSection(failed, std::nullopt, EStore::appStore, {}, host);
    ASSERT_EQ(failedPieces.size(), 1);
    EXPECT_EQ(failedPieces[0]->objectName(), "reviewFailed");
    EXPECT_EQ(static_cast<QLabel *>(failedPieces[0])->text(), "Not reviewed by the AI: timeout");
    EXPECT_EQ(cardLabelColour(static_cast<QLabel *>(failedPieces[0])), paletteScoreMid(host));

    // A variant with no review state gives no pieces at all, unlike a finished review without
    // changes, which says so in a line.
    EXPECT_TRUE(reviewSection(variant(), std::nullopt, EStore::appStore, {}, host).isEmpty());

    const QList<QWidget *> cleanPieces = reviewSection(clean, std::nullopt, EStore::appStore, {}, host);
    ASSERT_EQ(cleanPieces.size(), 1);
    EXPECT_EQ(static_cast<QLabel *>(cleanPieces[0])->text(), "The AI found nothing to fix.");

    VariantAssessment assessment;
    // One assessment for two changes: an index past the end must be handled as a change without a
    // state and not read beyond the list.
    assessment.fixes = {FixAssessment{.state = EFixState::open}}; // fewer than the fixes
    std::vector<std::pair<int, bool>> asked;
    const QList<QWidget *> pieces = reviewSection(
        full, assessment, EStore::appStore, [&](int index, bool apply) { asked.emplace_back(index, apply); }, host);
    // The list of changes comes first and the remarks second, each remark as a label with a bullet
    // in front.
    ASSERT_EQ(pieces.size(), 2);
    auto *fixes = qobject_cast<ReviewFixList *>(pieces[0]);
    ASSERT_NE(fixes, nullptr);
    EXPECT_EQ(fixes->title(), "The AI review: 2 changes");
    ASSERT_EQ(fixes->lines().size(), 2);
    EXPECT_FALSE(fixes->lines()[1]->actionText()); // no state: no action
    EXPECT_TRUE(fixes->lines()[1]->actionRect().isEmpty());
    ReviewFixLine *first = fixes->lines()[0];
    QTest::mouseClick(first, Qt::LeftButton, {}, first->actionRect().center());
    // The callback gets the position of the change within the variant and true for applying it.
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(pieces[1]->findChildren<QLabel *>("reviewRemark").size(), 2);
    EXPECT_EQ(pieces[1]->findChildren<QLabel *>("reviewRemark")[0]->text(), "• Short");
}

TEST(ReviewFixLine, ShowsTheActionOrStatusOfEachState)
{
    const DraftChange change{.field = EListingField::subtitle, .before = "Old", .after = "New", .reason = "Shorter"};
    Window window;
    QWidget *host = window.hold(new QWidget);

    // The lines in this test are stack objects under host. They are destroyed before the window
    // is, so no parent deletes them. No layout holds them either, which is why a line that is
    // clicked gets its size by hand from heightForWidth first.
    ReviewFixLine open(change, FixAssessment{.state = EFixState::open, .comparison = CoverageComparison{}},
                       EStore::appStore, host);
    open.resize(400, open.heightForWidth(400));
    EXPECT_EQ(open.changeText(), (CardLine{"Subtitle: “Old” → “New”", paletteTextSecondary(host)}));
    ASSERT_TRUE(open.reason());
    EXPECT_EQ(*open.reason(), (CardLine{"Shorter", paletteMuted(host)}));
    ASSERT_TRUE(open.actionText());
    EXPECT_EQ(*open.actionText(), "Apply");
    // A comparison is present but holds no losses, so there are no costs; they come from its
    // contents and not from its mere presence.
    EXPECT_TRUE(open.costs().isEmpty());
    QSignalSpy applied(&open, &ReviewFixLine::applyRequested);
    // A press beside the button does nothing; one on it applies.
    QTest::mouseClick(&open, Qt::LeftButton, {}, open.actionRect().topRight() + QPoint(20, 0));
    EXPECT_EQ(applied.count(), 0);
    QTest::mouseClick(&open, Qt::LeftButton, {}, open.actionRect().center());
    ASSERT_EQ(applied.count(), 1);
    // The signal carries the wanted state: true to apply, and false for the undo button of an
    // applied change below.
    EXPECT_TRUE(applied.at(0).at(0).toBool());

    DraftChange done = change;
    done.applied = true;
    ReviewFixLine undo(done, FixAssessment{.state = EFixState::applied}, EStore::appStore, host);
    undo.resize(400, undo.heightForWidth(400));
    EXPECT_EQ(undo.actionText(), "Undo");
    EXPECT_EQ(undo.changeText().colour, paletteText(host));
    QSignalSpy undone(&undo, &ReviewFixLine::applyRequested);
    QTest::mouseClick(&undo, Qt::LeftButton, {}, undo.actionRect().center());
    ASSERT_EQ(undone.count(), 1);
    EXPECT_FALSE(undone.at(0).at(0).toBool());

    // The values are the verdict, the phrases lost from the top ten, those weakened, the change
    // within reach and the change of all reach. Each gives one cost line in that order, with a
    // true minus sign in −4 and −9.
    ReviewFixLine costly(
        change,
        FixAssessment{.state = EFixState::open,
                      .comparison = CoverageComparison{CoverageVerdict::worse, {"a"}, {"b", "c"}, -4, -9}},
        EStore::appStore, host);
    QStringList costs;
    for (const CardLine &cost : costly.costs())
        costs.append(cost.text);
    EXPECT_EQ(costs,
              (QStringList{"loses from the top ten: “a”", "weakens phrases of the top ten: “b”, “c”", "within reach −4",
                           "all reach −9"}));

    // Two violations are joined by a semicolon, so exactly one separator is expected between them.
    const ListingFinding first = finding(EListingSeverity::violation, EListingField::subtitle);
    const ListingFinding second =
        finding(EListingSeverity::violation, EListingField::subtitle, EListingIssueKind::price);
    ReviewFixLine refused(change, FixAssessment{.state = EFixState::refused, .violations = {first, second}},
                          EStore::appStore, host);
    EXPECT_FALSE(refused.actionText());
    // With no button there is nothing to press, so the line stays out of the Tab order.
    EXPECT_EQ(refused.focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(refused.status());
    EXPECT_TRUE(refused.status()->text.startsWith("not applied: "));
    EXPECT_EQ(refused.status()->text.count("; "), 1);
    EXPECT_EQ(refused.status()->colour, paletteScoreLow(host));

    ReviewFixLine stale(change, FixAssessment{.state = EFixState::stale}, EStore::appStore, host);
    ASSERT_TRUE(stale.status());
    EXPECT_EQ(*stale.status(), (CardLine{"the field changed since", paletteMuted(host)}));
    EXPECT_TRUE(stale.accessibleDescription().contains("the field changed since"));
    // A status wider than the line is cut short with an ellipsis; at full width it is whole.
    const QPoint statusPlace(2, 0);
    // The status is the lowest row, so its text is looked for 3 pixels above the bottom, whatever
    // the height at this width. At 400 it fits; at 60 it cannot, and the point is computed again
    // from the new height.
    stale.resize(400, stale.heightForWidth(400));
    EXPECT_EQ(stale.shownTextAt(statusPlace + QPoint(0, stale.height() - 3)), "the field changed since");
    stale.resize(60, stale.heightForWidth(60));
    const QString cut = stale.shownTextAt(statusPlace + QPoint(0, stale.height() - 3));
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
}

// Why a change was refused is a line as wide as the card's, wrapping there: not the width
// a wrapped label would try first.
TEST(ReviewFixLine, TheRefusalSpansTheCardsWidth)
{
    DraftVariant reviewed = variant();
    reviewed.review = EDraftReview::done;
    reviewed.fixes = {DraftChange{.field = EListingField::subtitle, .before = "Old", .after = "New"}};
    FixAssessment refusal{.state = EFixState::refused};
    // Six equal violations make a refusal far longer than one line, so it has to wrap and show
    // where its right edge lies.
    for (int i = 0; i < 6; ++i)
        refusal.violations.append(finding(EListingSeverity::violation, EListingField::subtitle));
    VariantAssessment assessment;
    assessment.fixes = {refusal};
    Window window;
    window.window.resize(1000, 900);
    VariantCard *card = window.card({.variant = reviewed, .assessment = assessment});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
    QCoreApplication::processEvents();
    auto *line = card->findChild<ReviewFixLine *>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->status());
    // Both rectangles are mapped to the window, since the line and the fields area sit at
    // different depths of the card and their own coordinates could not be compared.
    const QRect place(line->mapTo(&window.window, QPoint(0, 0)), line->size());
    const QRect fields(card->fieldsArea()->mapTo(&window.window, QPoint(0, 0)), card->fieldsArea()->size());
    EXPECT_EQ(place.left(), fields.left());
    EXPECT_EQ(place.width(), fields.width()) << "the line is as wide as the card's content";

    // The status's lines, below the change's, reach the line's right end.
    const QImage shot = window.window.grab().toImage();
    // The ground colour is read at the line's top right end, which must be free of text: any pixel
    // unlike it counts as ink.
    const QRgb ground = shot.pixel(place.right() - 1, place.top());
    int rightmost = -1;
    // The search starts at half the line's height, so that the change's own text above does not
    // count, and keeps the rightmost inked pixel.
    for (int y = place.center().y(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            if (shot.pixel(x, y) != ground)
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, place.left() + place.width() * 85 / 100)
        << "the refusal wraps at " << rightmost - place.left() << " of " << place.width();
}

// The line answers the keyboard as the card's buttons do: Tab gives it the focus with the
// halo, Space and Enter press its button; the click cursor shows over the button alone.
TEST(ReviewFixLine, TakesTheKeyboardAndShowsItsButtonUnderThePointer)
{
    const DraftChange change{.field = EListingField::name, .before = "Old", .after = "New"};
    Window window;
    // A neighbour that can take the focus. Held first, it comes before the line in the Tab order,
    // and later it shows whether a click moved the focus away.
    auto *before = window.hold(new QLineEdit);
    auto *line = window.hold(
        new ReviewFixLine(change, FixAssessment{.state = EFixState::open}, EStore::appStore, &window.window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    QSignalSpy applied(line, &ReviewFixLine::applyRequested);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(line->hasFocus());
    EXPECT_TRUE(line->showsFocusHalo());
    // Each of the three keys presses the button once, and no state changes in between because
    // nothing is connected that would answer.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(line, key);
    EXPECT_EQ(applied.count(), 3);
    EXPECT_EQ(line->accessibleName(), "Name: “Old” → “New”");
    EXPECT_TRUE(line->accessibleDescription().contains("Apply"));
    // Assistive tools see a button and press it.
    QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(seen, nullptr);
    // The whole line is one widget that paints its button, so its role has to say that it can be
    // pressed. A line without an action reports static text and offers no action names, as the
    // stale one below shows.
    EXPECT_EQ(seen->role(), QAccessible::Button);
    ASSERT_NE(seen->actionInterface(), nullptr);
    seen->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(applied.count(), 4);
    ReviewFixLine stale(change, FixAssessment{.state = EFixState::stale}, EStore::appStore, &window.window);
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(&stale);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_TRUE(text->actionInterface()->actionNames().isEmpty());

    // A click on the texts leaves the focus where it was; one on the button takes it, without the halo.
    before->setFocus();
    // The point (2, 2) lies on the change's text, outside the button, so the count stays at 4.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(applied.count(), 4);
    QTest::mouseClick(line, Qt::LeftButton, {}, line->actionRect().center());
    EXPECT_TRUE(line->hasFocus());
    EXPECT_FALSE(line->showsFocusHalo());
    EXPECT_EQ(applied.count(), 5);

    QTest::mouseMove(line, line->actionRect().center());
    // The cursor changes once the move event has been handled, so the check is tried again for a
    // while instead of once.
    QTRY_COMPARE(line->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(line, QPoint(line->width() - 2, line->height() / 2));
    QTRY_COMPARE(line->cursor().shape(), Qt::ArrowCursor);
}

// Painted, the line looks as the labels and button it replaced: the same texts at the
// same places in the same colours, the pill with its border and label.
TEST(ReviewFixLine, PaintsAsItsLabelsAndButtonDid)
{
    const DraftChange change{.field = EListingField::subtitle,
                             .before = "Money Tracker, Monthly Budget",
                             .after = "Money Tracker & Savings Goal, a longer text that wraps at this width",
                             .reason = "Keeps the top phrase and adds one"};
    // Three shapes of the bottom row: a button followed by costs, a button alone and a status
    // alone. The comparison has one lost phrase, no weakened ones, −4 within reach and 0 for all
    // reach, which makes two cost lines; the zero adds none.
    const struct
    {
        const char *name;
        FixAssessment state;
    } cases[] = {
        {"open with its costs",
         {.state = EFixState::open, .comparison = CoverageComparison{CoverageVerdict::worse, {"a"}, {}, -4, 0}}},
        {"applied", {.state = EFixState::applied}},
        {"stale", {.state = EFixState::stale}},
    };
    for (bool dark : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            Window window(dark);
            // Narrow enough for the long text to wrap, so the comparison covers line breaks too.
            window.window.resize(340, 400);
            // The former line: a column of wrapped labels over a flow of the button and
            // the status or costs, each a widget.
            auto *former = new QWidget;
            // This column is the yardstick. Its spacings of 3 between rows, 8 and 4 in the flow,
            // and the button's padding have to match what the line paints; a deliberate change of
            // the line's look must be repeated here.
            auto *column = new QVBoxLayout(former);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(3);
            column->addWidget(cardLabel("Subtitle: “Money Tracker, Monthly Budget” → “Money Tracker & Savings Goal, "
                                        "a longer text that wraps at this width”",
                                        {.colour = paletteTextSecondary(&window.window)}, former));
            column->addWidget(cardLabel(change.reason, {.colour = paletteMuted(&window.window)}, former));
            auto *holder = new QWidget(former);
            auto *row = new WrapLayout(8, 4, holder);
            if (c.state.state == EFixState::stale) {
                row->addWidget(cardLabel("the field changed since",
                                         {.colour = paletteMuted(&window.window), .wrap = false}, holder));
            } else {
                PillButtonOptions small;
                small.padding = QMarginsF(8, 3, 8, 3);
                row->addWidget(new PillButton(
                    c.state.state == EFixState::open ? "Apply" : "Undo", [] {}, small, holder));
            }
            if (c.state.comparison) {
                row->addWidget(cardLabel("loses from the top ten: “a”",
                                         {.colour = paletteScoreLow(&window.window), .wrap = false}, holder));
                row->addWidget(
                    cardLabel("within reach −4", {.colour = paletteScoreMid(&window.window), .wrap = false}, holder));
            }
            column->addWidget(holder);
            window.hold(former);
            auto *line = window.hold(new ReviewFixLine(change, c.state, EStore::appStore, &window.window));
            window.column->addStretch(1);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
            // The layout settles over a few events. Equal widths must come first, as different
            // ones would wrap the text differently and make the pixel comparison meaningless.
            QTRY_COMPARE(line->width(), former->width());
            EXPECT_EQ(line->height(), former->height());
            // No pixel may differ, so position, colour, font and the pill's border are all covered
            // by this one number.
            EXPECT_EQ(differingPixels(former, line), 0);
        }
    }
}

// Painted, the card's texts look as the labels and finding line they replaced: wrapped at
// the same places, in their colours and weights, the sign at the top beside its text.
TEST(CardTextColumn, PaintsAsItsLabelsDid)
{
    const QString longText = "Worse than the listing now: loses two phrases of the top ten and the reach of "
                             "a whole market, which a shorter name would keep";
    // The narrow width breaks the long text into many lines and the wide one into few, so the
    // wrapping is compared at both. The pieces are measured against each other, not against these
    // numbers.
    for (bool dark : {false, true}) {
        for (int width : {180, 420}) {
            SCOPED_TRACE(std::to_string(width) + (dark ? " dark" : " light"));
            Window window(dark);
            window.window.resize(width + 24, 900);
            QWidget *ground = &window.window;
            ListingFinding price = finding(EListingSeverity::warning, std::nullopt, EListingIssueKind::price);
            auto *former = new QWidget(ground);
            auto *column = new QVBoxLayout(former);
            column->setContentsMargins(0, 0, 0, 0);
            // The gap between the labels must equal the gap the text column leaves between its
            // entries, or the heights below would differ.
            column->setSpacing(8);
            column->addWidget(new ListingFindingLine(price, EStore::appStore, former));
            column->addWidget(
                cardLabel(longText, {.colour = paletteScoreLow(ground), .weight = QFont::DemiBold}, former));
            column->addWidget(cardLabel("Reach 5 · within reach 1", {.colour = paletteTextSecondary(ground)}, former));
            window.hold(former);
            auto *texts = new CardTextColumn(ground);
            // The same three texts in the same order as the labels. The finding carries its sign
            // apart from its text, so that wrapped lines stay beside the sign; entries without a
            // weight are painted in the normal one.
            texts->setEntries({
                {.name = "finding",
                 .text = listingIssueText(price, EStore::appStore),
                 .colour = paletteScoreMid(ground),
                 .sign = "\u26A0"},
                {.name = "versusLine", .text = longText, .colour = paletteScoreLow(ground), .weight = QFont::DemiBold},
                {.name = "coverageLine", .text = "Reach 5 · within reach 1", .colour = paletteTextSecondary(ground)},
            });
            window.hold(texts);
            window.column->addStretch(1);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.window));
            QTRY_COMPARE(texts->width(), former->width());
            EXPECT_EQ(texts->height(), former->height());
            EXPECT_EQ(differingPixels(former, texts), 0);
            // Three entries joined by line breaks give two of them, so a screen reader gets each
            // text on its own line.
            EXPECT_EQ(texts->accessibleDescription().count('\n'), 2);
        }
    }
}

TEST(SameVariantLine, NamesTheListingOrTheOtherVariant)
{
    Window window;
    QWidget *host = window.hold(new QWidget);
    // Without an ordinal the text equals the current listing; with one, as below, it equals the
    // variant of that number.
    SameVariantLine now("Wider reach", std::nullopt, host);
    EXPECT_EQ(now.text()->text(),
              "Wider reach — the same as the listing now: for this goal the AI found nothing to improve");
    SameVariantLine other("Top of the results", 2, host);
    EXPECT_EQ(other.text()->text(), "Top of the results — the same text as variant 2");
}

TEST(VariantCard, RussianTexts)
{
    // The language belongs to a shared instance, not to this window, so the change reaches all
    // that is made afterwards. waitFor runs the task to its end before the card is built.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));
    {
        // The inner block destroys the window before the language is switched back.
        Window window;
        VariantCard *card = window.card({.variant = variant(), .ordinal = 2});
        EXPECT_EQ(card->title()->text(), "2 · Шире охват");
        EXPECT_NE(card->actionButton("choose")->text(), "Choose for export");
    }
    // Other tests expect English texts, so the language must be restored. This line has to be
    // reached, which is why the checks above are EXPECTs: a failed ASSERT would return from the
    // test and leave Russian set.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));
}

namespace {

// A label of the same text and font measured by QLabel itself.
QSize plainHint(const QString &text, const QFont &font, int width)
{
    // A negative width asks for the size hint. Otherwise the answer is that width with the height
    // the text needs in it.
    QLabel label(text);
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setFont(font);
    return width < 0 ? label.sizeHint() : QSize(width, label.heightForWidth(width));
}

} // namespace

TEST(CardLabel, SharedMeasuresAnswerAsTheLabelAndLayEachTextOutOnce)
{
    const CardLabelLook look{.colour = {}, .pixelSize = 13, .sharesMeasures = true};
    struct Case
    {
        const char *name;
        QString text;
        int width; // -1: the size hint
    };
    // The first two cases share a text, yet each expects a layout of its own: the size hint and
    // the height at 90 are separate measures. The last text is 7 letters, a space and then a word
    // of 292 letters, far wider than 120, so it tests a word that does not fit a line.
    const std::vector<Case> cases = {
        {"a flag and words, unbounded", QStringLiteral("English · \U0001F1FA\U0001F1F8 United States · Jan 2"), -1},
        {"a flag and words, narrow", QStringLiteral("English · \U0001F1FA\U0001F1F8 United States · Jan 2"), 90},
        {"markup characters, wide", QStringLiteral("<b>Tom & Jerry</b> &amp; more words to wrap"), 400},
        {"a long text, narrow", QString(300, QLatin1Char('w')).replace(7, 1, QLatin1Char(' ')), 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        QLabel *first = cardLabel(c.text, look, &parent);
        const auto measure = [&c](QLabel *label) {
            return c.width < 0 ? label->sizeHint() : QSize(c.width, label->heightForWidth(c.width));
        };
        // The counter runs on across labels and tests, so just its growth from here is compared.
        // The plain QLabel used for the expected size does not add to it.
        const int before = sharedLabelLayouts();
        const QSize size = measure(first);
        EXPECT_EQ(size, plainHint(c.text, first->font(), c.width));
        EXPECT_EQ(sharedLabelLayouts(), before + 1);

        // Another label of that text and font is answered without laying it out.
        QLabel *second = cardLabel(c.text, look, &parent);
        // The second label has its own widget but the same text, font and width, so the answer
        // comes from the shared measures and the counter stands still.
        EXPECT_EQ(measure(second), size);
        EXPECT_EQ(sharedLabelLayouts(), before + 1);

        // A larger font is measured anew, as the label would.
        QFont larger = second->font();
        // The font is part of what identifies a measure. If it were not, this label would get the
        // height stored for 13 pixels while painting at 20.
        larger.setPixelSize(20);
        second->setFont(larger);
        EXPECT_EQ(measure(second), plainHint(c.text, larger, c.width));
        EXPECT_EQ(sharedLabelLayouts(), before + 2);
    }
}

TEST(CardLabel, LabelsThatDoNotShareMeasureOnTheirOwn)
{
    QWidget parent;
    const QString text = QStringLiteral("Cook at home with the recipes you keep");
    const int before = sharedLabelLayouts();
    // Two equal labels are made on purpose: with sharing left off, neither the first nor the
    // repeated one may touch the counter.
    for (int i = 0; i < 2; ++i) {
        QLabel *label = cardLabel(text, {.colour = {}, .pixelSize = 13}, &parent);
        EXPECT_EQ(label->sizeHint(), plainHint(text, label->font(), -1));
    }
    EXPECT_EQ(sharedLabelLayouts(), before);
}

TEST(CardLabel, MeasuresAsAPlainLabelDoes)
{
    // Texts that fit the widths a label tries, that wrap in them, with breaks, tabs, a
    // flag, markup characters, right to left and none; wrapped, one line and selectable.
    const QStringList texts = {
        QString(),
        QStringLiteral("Short"),
        QStringLiteral("Habit tracker and daily planner for the goals you keep every single morning"),
        QString(70, QLatin1Char('w')) + QStringLiteral(" and ") + QString(40, QLatin1Char('m')),
        QStringLiteral("Two\nlines\tand a tab"),
        QStringLiteral("\U0001F1FA\U0001F1F8 <b>Tom & Jerry</b> &amp;"),
        QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD and more words"),
        QStringLiteral("word ").repeated(60),
    };
    // The looks vary what can change a measure: size and weight, wrapping, and whether the text
    // can be selected, which QLabel handles through a different text control.
    const std::vector<CardLabelLook> looks = {
        {.colour = {}},
        {.colour = {}, .pixelSize = 15, .weight = QFont::DemiBold},
        {.colour = {}, .wrap = false},
        {.colour = {}, .selectable = true},
    };
    for (const QString &text : texts) {
        for (size_t l = 0; l < looks.size(); ++l) {
            SCOPED_TRACE(text.left(20).toStdString() + " look " + std::to_string(l));
            QWidget parent;
            QLabel *card = cardLabel(text, looks[l], &parent);
            QLabel plain(text, &parent);
            plain.setTextFormat(Qt::PlainText);
            plain.setWordWrap(looks[l].wrap);
            // Font and interaction flags are copied from the card's label, so any difference in
            // size comes from the measuring and not from how the two were set up.
            plain.setFont(card->font());
            plain.setTextInteractionFlags(card->textInteractionFlags());
            EXPECT_EQ(card->sizeHint(), plain.sizeHint());
            EXPECT_EQ(card->minimumSizeHint(), plain.minimumSizeHint());
            // The widths run from none at all, through ones too narrow for a word, to one wider
            // than most of the texts. With 8 texts and 4 looks this makes 224 heights to agree on.
            for (const int width : {0, 1, 40, 90, 200, 600, 3000})
                EXPECT_EQ(card->heightForWidth(width), plain.heightForWidth(width)) << "at " << width;
        }
    }
}
