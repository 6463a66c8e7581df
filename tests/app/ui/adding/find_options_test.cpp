// The option pieces on their own (what each tells its owner, the explanations on hover) and
// the find-keywords and no-AI dialogs drawn in the dark and the light look: panel widths,
// separators in the border colour, the summary in the secondary text colour, ink in the
// information marks.
#include "app/texts/translation_settings.h"
#include "app/ui/adding/find_keywords_dialog.h"
#include "app/ui/adding/find_options.h"
#include "app/ui/adding/no_ai_dialog.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::colourText;
using quorvel::test::nearColour;
using quorvel::test::over;
using quorvel::test::ThemedWindow;

namespace {

// Clicks eight pixels from the left edge at half height. A layout can stretch the box far beyond
// its label, and a click in the middle could then miss the part that reacts.
void clickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Settings with AI switched on and a model chosen for the smart role. The role finds its
// connection by id, so "c1" has to be the same in both places.
AppSettings smartSettings()
{
    AppSettings settings = defaultSettings();
    settings.aiMode = EAiMode::ai;
    settings.aiConnections = {AiConnection{.id = "c1",
                                           .service = EAiService::openAi,
                                           .name = "Main",
                                           .address = {},
                                           .context = 0,
                                           .keySavedAt = std::nullopt}};
    settings.aiSmart = AiRoleChoice{.connectionId = "c1", .model = "gpt-test"};
    return settings;
}

// The largest difference in one channel, alpha left out: (200, 100, 50) against (190, 130, 50)
// gives 30, from green.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Gives the child's box in the window's coordinates, which index the grabbed picture directly as
// long as its pixel ratio is 1. The child must be a descendant of the window.
QRect inWindow(const QWidget *child, const QWidget *window)
{
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size());
}

// The pixel of the box that differs most from the ground.
QRgb strongestInk(const QImage &image, const QRect &box, QRgb ground)
{
    // Starting from the ground means that an empty box returns the ground, at distance 0 from
    // itself.
    QRgb strongest = ground;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (channelDistance(image.pixel(x, y), ground) > channelDistance(strongest, ground))
                strongest = image.pixel(x, y);
    return strongest;
}

} // namespace

// The texts are reset first because the checks compare exact English wording.
TEST(FindOptionPieces, BrandOptionsTellThePairWithTheOneChange)
{
    texts::TranslationSettings::instance().reset();
    // One click and the pair it must report. The second value of a pair is the competitors'
    // brands, the first the app's own.
    struct Case
    {
        const char *name;
        BrandKeep start;
        bool offerOwn;
        bool clickOwn;
        BrandKeep told;
    };
    // From {true, false}, a click on the competitors' box must tell {true, true} and a click on
    // the own box {false, false}: the value not clicked is passed on unchanged.
    const Case cases[] = {
        {"a store app ticks competitor brands", {true, false}, true, false, {true, true}},
        {"a store app leaves its brand out", {true, false}, true, true, {false, false}},
        {"an idea has no own brand to tick", {false, false}, false, false, {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedWindow window(true, false);
        std::vector<BrandKeep> told;
        auto *options = new BrandOptions(
            c.start, c.offerOwn, [&](BrandKeep pair) { told.push_back(pair); }, window.widget());
        ASSERT_TRUE(window.show(QSize(440, 200)));
        // Without an own brand the box is not made at all and its accessor returns null, so it is
        // read only behind a check. For the same reason clickOwn is true only in a case that
        // offers the box.
        EXPECT_EQ(options->ownBrandBox() != nullptr, c.offerOwn);
        if (c.offerOwn) {
            EXPECT_EQ(options->ownBrandBox()->text(), "Your brand");
        }
        EXPECT_EQ(options->otherBrandsBox()->text(), "Competitor brands");
        clickBox(c.clickOwn ? options->ownBrandBox() : options->otherBrandsBox());
        // One click makes exactly one call. This is asserted because the next line reads the first
        // entry.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], c.told);
        // What the owner puts back tells nothing.
        options->setChoice(c.start);
        // The count is still 1 after setChoice. If setting the choice from code called back, an
        // owner that answers a report by setting the choice would be told again.
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(options->otherBrandsBox()->isChecked(), c.start.others);
        EXPECT_EQ(options->info()->text().count('\n'), 3) << "four lines";
        EXPECT_TRUE(options->info()->text().startsWith("A brand is the name of an app"));
    }
}

// The same flag fills the first two arguments, so the box is either offered and ticked or not
// there at all. The steering field must be present in both rounds.
TEST(FindOptionPieces, FindOptionsOfferConfirmedOnlyOnlyWhenAsked)
{
    texts::TranslationSettings::instance().reset();
    for (const bool offer : {true, false}) {
        SCOPED_TRACE(offer);
        ThemedWindow window(false, false);
        std::vector<bool> told;
        auto *options = new FindOptions(
            offer, offer, "offline", [&](bool on) { told.push_back(on); }, window.widget());
        ASSERT_TRUE(window.show(QSize(440, 200)));
        EXPECT_EQ(options->steerLabel()->text(), "Steer the AI (optional)");
        EXPECT_EQ(options->steerField()->placeholderText(), "for students · offline · not meditation");
        EXPECT_EQ(options->steerField()->text(), "offline");
        // Fatal, because the lines after it use the box through this pointer.
        ASSERT_EQ(options->confirmedOnlyBox() != nullptr, offer);
        if (!offer)
            continue;
        EXPECT_EQ(options->confirmedOnlyBox()->text(), "Only confirmed phrases");
        EXPECT_TRUE(options->confirmedOnlyBox()->isChecked());
        // The box starts ticked, so the first click tells false and the second true, in that
        // order.
        clickBox(options->confirmedOnlyBox());
        clickBox(options->confirmedOnlyBox());
        EXPECT_EQ(told, std::vector<bool>({false, true}));
        const QStringList lines = options->confirmedOnlyInfo()->text().split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "Confirmed: the store's search box suggests the phrase, so people really type it.");
        // The explanation shows on hover, after the hint's wait on the app's clock.
        QTest::mouseMove(options->confirmedOnlyInfo());
        // Moves the window's clock ten milliseconds past the hint's delay, so the check does not
        // depend on real time or on hitting the limit exactly.
        window.advance(HoverHint::delay.count() + 10);
        EXPECT_TRUE(options->confirmedOnlyInfo()->hint()->isShown());
    }
}

// Mouse and keyboard must both run the action, once each, which makes two calls. The arrow is then
// changed through setOpen, the way an owner shows the new state.
TEST(FindOptionPieces, MoreSettingsToggleArrowAndAction)
{
    texts::TranslationSettings::instance().reset();
    ThemedWindow window(true, false);
    int toggles = 0;
    auto *toggle = new MoreSettingsToggle(
        false, [&] { ++toggles; }, window.widget());
    ASSERT_TRUE(window.show(QSize(240, 60)));
    EXPECT_EQ(toggle->text(), "More settings");
    EXPECT_EQ(toggle->icon(), AppIcon::dropDown);
    QTest::mouseClick(toggle, Qt::LeftButton);
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(toggles, 2);
    toggle->setOpen(true);
    EXPECT_EQ(toggle->icon(), AppIcon::chevronUp);
}

// Draws both dialogs in each look and probes the grabbed picture. Every expected colour is the
// palette's colour laid over a ground read from the same picture, so translucent colours compare
// correctly.
TEST(FindKeywordsLook, PanelsSeparatorsAndTextColoursInBothLooks)
{
    texts::TranslationSettings::instance().reset();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemedWindow window(dark, false);
        ASSERT_TRUE(window.show(QSize(1000, 900)));
        const Palette &palette = paletteOf(window.widget());
        ReactiveValue<AppSettings> settings(smartSettings());
        FindKeywordsDialogOptions options{.appMarkets = {"us", "de"},
                                          .preselected = {"us"},
                                          .sources = {{"ideas-a", "Ideas A"}},
                                          .hintsAvailable = true};
        DialogLayer *layer = buildFindKeywordsDialog(window.widget(), options, &settings);
        layer->show();
        auto *body = layer->findChild<FindKeywordsDialogBody *>();
        // The AI's options hold two of the three separators counted below, so the details must be
        // open before the picture is taken.
        body->setDetailsOpen(true);
        // Gives the event loop a moment to finish layout before positions are read and the window
        // is grabbed.
        QTest::qWait(20);
        EXPECT_EQ(layer->panelRect().width(), 440);
        // A panel lower than its body would cut off part of the content.
        EXPECT_GE(layer->panelRect().height(), body->height());
        const QImage image = window.grab();
        // The probes use widget coordinates as pixel indexes. At a ratio of 2 the point 40, 8
        // would lie at pixel 80, 16 and every probe would miss.
        ASSERT_EQ(image.devicePixelRatio(), 1.0);

        // Each separator is a line of the border colour over the panel, one pixel high.
        const QList<QWidget *> separators = layer->findChildren<QWidget *>("optionsSeparator");
        ASSERT_EQ(separators.size(), 3); // sources, then two in the AI's options
        for (const QWidget *separator : separators) {
            const QRect box = inWindow(separator, window.widget());
            // Three rows of the separator are probed: 2 for the ground, 8 for the line and 10 for
            // the ground again.
            const int y = box.top() + 8;
            const QRgb ground = image.pixel(box.left() + 40, box.top() + 2);
            EXPECT_TRUE(nearColour(image.pixel(box.left() + 40, y), over(palette.rgba(PaletteRole::border), ground), 3))
                << colourText(image.pixel(box.left() + 40, y)).toStdString() << " over "
                << colourText(ground).toStdString();
            EXPECT_TRUE(nearColour(image.pixel(box.left() + 40, y + 2), ground, 2)) << "one pixel high";
        }
        // The summary's ink is the secondary text colour of this look, not of the other.
        const QRect summary = inWindow(body->summaryLabel(), window.widget());
        // The ground comes from just inside the top right corner, which the text has to leave
        // free.
        const QRgb ground = image.pixel(summary.right() - 2, summary.top() + 1);
        const QRgb ink = strongestInk(image, summary, ground);
        const QRgb secondary = over(palette.rgba(PaletteRole::textSecondary), ground);
        // Both looks' text colours are laid over the same ground. The ink must lie within 40 of
        // this look's colour and more than 40 from the other's, so a label that kept the wrong
        // look's colour fails.
        const Palette &other = dark ? Palette::lightPlain() : Palette::darkPlain();
        EXPECT_LT(channelDistance(ink, secondary), 40) << colourText(ink).toStdString();
        EXPECT_GT(channelDistance(ink, over(other.rgba(PaletteRole::textSecondary), ground)), 40);
        // So is a market's language under its name, made before the dialog was in the window.
        QLabel *language = nullptr;
        // The label is found by its text, since several labels share the dialog. If none matches,
        // the pointer stays null and the assertion below stops the test before it is used.
        for (QLabel *label : layer->findChildren<QLabel *>())
            if (label->text() == marketLanguageLabel("us"))
                language = label;
        ASSERT_NE(language, nullptr);
        const QRect languageBox = inWindow(language, window.widget());
        const QRgb languageGround = image.pixel(languageBox.right() - 1, languageBox.top());
        EXPECT_LT(channelDistance(strongestInk(image, languageBox, languageGround),
                                  over(palette.rgba(PaletteRole::textSecondary), languageGround)),
                  40);
        // The information marks are drawn.
        const QRect info = inWindow(body->brandOptions()->info(), window.widget());
        // The ground is read three pixels to the left of the mark, outside its box, as the mark
        // may fill the box to its corners. Only the presence of clear ink is checked, more than 60
        // in some channel, not its colour.
        EXPECT_GT(channelDistance(strongestInk(image, info, image.pixel(info.left() - 3, info.top())),
                                  image.pixel(info.left() - 3, info.top())),
                  60);
        quorvel::test::saveShot(image, dark ? "find-keywords-dark" : "find-keywords-light");
        // The dialog is finished without an answer before the question is built on the same
        // window.
        layer->finish(std::nullopt);

        DialogLayer *question = buildNoAiDialog(window.widget(), EStore::appStore, true, false);
        question->show();
        QTest::qWait(20);
        EXPECT_EQ(question->panelRect().width(), 420);
        const QImage asked = window.grab();
        const QRect text = inWindow(question->findChild<QLabel *>("noAiText"), window.widget());
        // The bottom right corner serves as the ground, so the last line of the question must end
        // before it.
        const QRgb textGround = asked.pixel(text.right() - 1, text.bottom() - 1);
        EXPECT_LT(channelDistance(strongestInk(asked, text, textGround),
                                  over(palette.rgba(PaletteRole::textSecondary), textGround)),
                  40);
        question->finish(std::nullopt);
    }
}
