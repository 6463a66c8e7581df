// The keywords section over the real services: each control's pick in settings.json, the
// bar menus that never offer a value making the bars unusable, "Back to the usual", the
// band picture at the default and changed bars, and values off the menus in a hand-edited
// settings file.
#include "app/core/controllers/settings_page_controller.h"
#include "app/core/settings/settings_store.h"
#include "app/texts/english_translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/settings/keywords_section.h"
#include "app/ui/settings/verdict_bands_scale.h"
#include "app/ui/settings_page/settings_frame.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/settings_opener.h"

#include "tests/app/ui/settings/settings_page_window.h"

#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The bars as the six bar boxes read them, with the box of each field.
struct BarBox
{
    const char *name;
    int VerdictBars::*field;
};
const BarBox barBoxes[] = {
    {"minDemandBox", &VerdictBars::solidDemand}, {"noDemandBox", &VerdictBars::noDemand},
    {"lowDemandBox", &VerdictBars::lowDemand},   {"hardDifficultyBox", &VerdictBars::hardDifficulty},
    {"holdRankBox", &VerdictBars::holdRank},     {"topRankBox", &VerdictBars::topRank}};

QList<int> offeredValues(const SettingsRow *box)
{
    QList<int> values;
    for (const MenuEntry &item : box->items())
        if (item.enabled)
            values.append(item.value.toInt());
    return values;
}

} // namespace

// Every control of the section, one pick each, read back from settings.json by jq.
TEST(KeywordsSection, EachControlStoresItsPickInTheSettingsFile)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::keywords);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    EXPECT_EQ(frame->currentSection(), ESettingsSection::keywords);
    saveShot(shown.window.grab(), "settings-keywords-default");

    struct Case
    {
        const char *box;
        QVariant pick;
        const char *filter;
        const char *stored;
    };
    const Case cases[] = {
        {"explainInBox", QStringLiteral("de"), ".meaningLanguage", "\"de\""},
        {"copySeparatorBox", int(ECopySeparator::tab), ".copySeparator", "\"tab\""},
        {"minDemandBox", 30, ".verdictBars.solidDemand", "30"},
        {"noDemandBox", 6, ".verdictBars.noDemand", "6"},
        {"lowDemandBox", 12, ".verdictBars.lowDemand", "12"},
        {"hardDifficultyBox", 70, ".verdictBars.hardDifficulty", "70"},
        {"holdRankBox", 5, ".verdictBars.holdRank", "5"},
        {"topRankBox", 20, ".verdictBars.topRank", "20"},
        {"renameMarginBox", 50, ".renameMargin", "50"},
        {"renameMarginBox", 0, ".renameMargin", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending(); }));
        auto *box = shown.shownIn<SettingsRow>(frame, c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->pick(c.pick));
        ASSERT_TRUE(spinUntil([&] { return home.jq(c.filter) == c.stored; })) << home.jq(c.filter).toStdString();
    }
    // The stored file comes first; the section shows the last pick once it rebuilds.
    ASSERT_TRUE(spinUntil([&] {
        return !frame->rebuildPending() && shown.shownIn<SettingsRow>(frame, "renameMarginBox")->value() == 0;
    }));
    EXPECT_EQ(shown.shownIn<SettingsRow>(frame, "topRankBox")->label(), "places 1–20");
    EXPECT_EQ(shown.shownIn<SettingsRow>(frame, "copySeparatorBox")->label(), "Tab");
    EXPECT_EQ(shown.shownIn<SettingsRow>(frame, "renameMarginBox")->label(), "0%");
    saveShot(shown.window.grab(), "settings-keywords-changed");

    // "Back to the usual" stores the usual bars, then stands disabled over their defaults.
    auto *reset = shown.shownIn<PillButton>(frame, "barsReset");
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->isEnabled());
    shown.click(reset);
    ASSERT_TRUE(spinUntil([&] {
        return home.jq(".verdictBars") ==
            "{\"noDemand\":4,\"lowDemand\":10,\"solidDemand\":20,\"hardDifficulty\":60,\"holdRank\":3,\"topRank\":10}";
    })) << home.jq(".verdictBars").toStdString();
    EXPECT_EQ(home.jq(".renameMargin"), "0") << "the margin is no bar";
    ASSERT_TRUE(spinUntil([&] {
        auto *again = shown.shownIn<PillButton>(frame, "barsReset");
        return again && !again->isEnabled();
    }));
    const std::pair<const char *, const char *> defaults[] = {
        {"minDemandBox", "from 20 · default"},   {"noDemandBox", "below 4 · default"},
        {"lowDemandBox", "below 10 · default"},  {"hardDifficultyBox", "above 60 · default"},
        {"holdRankBox", "places 1–3 · default"}, {"topRankBox", "places 1–10 · default"}};
    for (const auto &[name, label] : defaults) {
        auto *box = shown.shownIn<SettingsRow>(frame, name);
        ASSERT_NE(box, nullptr) << name;
        const VerdictBars usual;
        int value = 0;
        for (const BarBox &bar : barBoxes)
            if (QLatin1String(bar.name) == QLatin1String(name))
                value = usual.*bar.field;
        EXPECT_EQ(box->value().toInt(), value) << name;
        const auto item = std::find_if(box->items().begin(), box->items().end(),
                                       [value](const MenuEntry &entry) { return entry.value.toInt() == value; });
        ASSERT_NE(item, box->items().end()) << name;
        EXPECT_EQ(item->text, label) << name;
    }
    layer->close();
}

// From several starting bars, every value each bar menu offers keeps the bars usable, and
// the menus hide what would not.
TEST(KeywordsSection, NoBarMenuOffersAValueThatBreaksTheBars)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::keywords);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();

    const VerdictBars starts[] = {
        VerdictBars{},
        VerdictBars{.noDemand = 6},
        VerdictBars{.noDemand = 8, .lowDemand = 9, .solidDemand = 10, .holdRank = 2, .topRank = 3},
        VerdictBars{
            .noDemand = 1, .lowDemand = 20, .solidDemand = 60, .hardDifficulty = 80, .holdRank = 5, .topRank = 20},
    };
    for (const VerdictBars &start : starts) {
        home.container().resolve<SettingsStore>().applySettingsChange([start](const AppSettings &current) {
            AppSettings next = current;
            next.verdictBars = start;
            return next;
        });
        ASSERT_TRUE(spinUntil([&] {
            return !frame->rebuildPending() &&
                shown.shownIn<SettingsRow>(frame, "noDemandBox")->value().toInt() == start.noDemand &&
                shown.shownIn<SettingsRow>(frame, "topRankBox")->value().toInt() == start.topRank;
        }));
        for (const BarBox &bar : barBoxes) {
            SCOPED_TRACE(testing::Message() << bar.name << " from noDemand " << start.noDemand);
            const QList<int> offered = offeredValues(shown.shownIn<SettingsRow>(frame, bar.name));
            EXPECT_TRUE(offered.contains(start.*bar.field)) << "the current value stays offered";
            for (int value : offered) {
                VerdictBars next = start;
                next.*bar.field = value;
                EXPECT_TRUE(verdictBarsValid(next)) << value;
            }
        }
    }
    // The cases named for this: the usual bars offer every "Dead phrase" preset; with
    // noDemand 6 "Searched too little" hides 5 and 6.
    home.container().resolve<SettingsStore>().applySettingsChange([](const AppSettings &current) {
        AppSettings next = current;
        next.verdictBars = VerdictBars{};
        return next;
    });
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending() && home.jq(".verdictBars.noDemand") == "4"; }));
    ASSERT_TRUE(spinUntil([&] { return shown.shownIn<SettingsRow>(frame, "noDemandBox")->value().toInt() == 4; }));
    EXPECT_EQ(offeredValues(shown.shownIn<SettingsRow>(frame, "noDemandBox")), (QList<int>{1, 2, 3, 4, 5, 6, 8}));
    EXPECT_TRUE(shown.shownIn<SettingsRow>(frame, "noDemandBox")->pick(6));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".verdictBars.noDemand") == "6"; }));
    ASSERT_TRUE(spinUntil([&] {
        return !frame->rebuildPending() && shown.shownIn<SettingsRow>(frame, "noDemandBox")->value().toInt() == 6;
    }));
    EXPECT_EQ(offeredValues(shown.shownIn<SettingsRow>(frame, "lowDemandBox")), (QList<int>{8, 9, 10, 12, 15}));
    EXPECT_FALSE(shown.shownIn<SettingsRow>(frame, "lowDemandBox")->pick(5));
    layer->close();
}

// The picture's bands sit on a square-root scale with their ranges in the tooltips; a
// changed bar moves the colours drawn.
TEST(KeywordsSection, TheBandPictureFollowsTheBars)
{
    SettingsHome home;
    ASSERT_TRUE(home.isReady());
    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::keywords);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    auto picture = [&] { return shown.shownIn<VerdictBandsScale>(frame, "verdictBandsScale"); };
    ASSERT_TRUE(spinUntil([&] { return picture() != nullptr; }));
    EXPECT_EQ(frame->entryRow("keywords.scale") != nullptr, true);

    VerdictBandsScale *scale = picture();
    const QStringList tips{"Dead: 0–3", "Searched too little: 4–9", "Maybe: 10–19", "Target or Hard: 20–100"};
    const int usable = scale->width() - 3 * VerdictBandsScale::bandGap;
    const double roots[] = {0, std::sqrt(0.04), std::sqrt(0.10), std::sqrt(0.20), 1};
    for (int i = 0; i < VerdictBandsScale::bandCount; ++i) {
        EXPECT_EQ(scale->nameLabel(i)->toolTip(), tips[i]);
        EXPECT_NEAR(scale->nameLabel(i)->width(), (roots[i + 1] - roots[i]) * usable, 1.5) << i;
    }
    // At 30 of 100 the usual bars draw the target band; with the volume bar at 40, "Maybe".
    const QPointF at30(std::sqrt(0.30) * scale->width(), VerdictBandsScale::barHeight / 2.0);
    const QPointF under30(at30.x(), VerdictBandsScale::barHeight + 3);
    auto drawn = [&](const QColor &band) {
        QColor fill = band;
        fill.setAlphaF(0.55);
        return over(fill.rgba(), shown.window.pixelOf(picture(), under30));
    };
    EXPECT_TRUE(nearColour(shown.window.pixelOf(scale, at30), drawn(scale->bandColour(3)), 4))
        << colourText(shown.window.pixelOf(scale, at30)).toStdString();
    saveShot(shown.window.grab(), "settings-keywords-bands-default");

    EXPECT_TRUE(shown.shownIn<SettingsRow>(frame, "minDemandBox")->pick(40));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".verdictBars.solidDemand") == "40"; }));
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending() && picture() && picture() != scale; }));
    scale = picture();
    ASSERT_TRUE(spinUntil([&] { return scale->nameLabel(2)->toolTip() == "Maybe: 10–39"; }));
    EXPECT_EQ(scale->nameLabel(3)->toolTip(), "Target or Hard: 40–100");
    EXPECT_TRUE(nearColour(shown.window.pixelOf(scale, at30), drawn(scale->bandColour(2)), 4))
        << colourText(shown.window.pixelOf(scale, at30)).toStdString();
    saveShot(shown.window.grab(), "settings-keywords-bands-changed");
    layer->close();
}

// Bars the menus cannot make: two equal thresholds give an empty band whose range ends one
// below its start; thresholds past the ends are drawn at 0 and 100.
TEST(VerdictBandsScale, EqualAndOutOfRangeThresholds)
{
    const texts::EnglishTranslations english;
    const texts::Translations *texts = &english;
    struct Case
    {
        VerdictBars bars;
        QStringList tips;
        int emptyBand;
    };
    const Case cases[] = {
        {VerdictBars{.noDemand = 4, .lowDemand = 20, .solidDemand = 20},
         {"Dead: 0–3", "Searched too little: 4–19", "Maybe: 20–19", "Target or Hard: 20–100"},
         2},
        {VerdictBars{.noDemand = -5, .lowDemand = 10, .solidDemand = 140},
         {"Dead: 0–-1", "Searched too little: 0–9", "Maybe: 10–99", "Target or Hard: 100–100"},
         0},
    };
    for (const Case &c : cases) {
        VerdictBandsScale scale(c.bars, *texts);
        scale.resize(400, scale.sizeHint().height());
        scale.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scale));
        for (int i = 0; i < VerdictBandsScale::bandCount; ++i)
            EXPECT_EQ(scale.nameLabel(i)->toolTip(), c.tips[i]) << i;
        EXPECT_EQ(scale.nameLabel(c.emptyBand)->width(), 0);
        const auto [start, end] = VerdictBandsScale::bandSpan(c.bars, 3, 400);
        EXPECT_NEAR(end, 400, 0.01);
        (void)start;
    }
}

// A hand-edited settings file with values off the menus: each is shown as stored, the
// stored difficulty listed among the presets, the move threshold not offered again; the
// file is not written by opening the page, and a pick elsewhere keeps both.
TEST(KeywordsSection, HandEditedValuesOffTheMenusAreShownAndKept)
{
    SettingsHome home([](nlohmann::ordered_json &json) {
        json["notifyShift"] = 7;
        json["verdictBars"]["hardDifficulty"] = 62;
    });
    ASSERT_TRUE(home.isReady());
    QFile file(home.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray asEdited = file.readAll();
    file.close();
    auto fileNow = [&] {
        QFile again(home.settingsFile());
        again.open(QIODevice::ReadOnly);
        return again.readAll();
    };

    SettingsPageWindow shown(home);
    SettingsPageLayer *layer = openSettingsAt(shown.page, ESettingsSection::keywords);
    ASSERT_NE(layer, nullptr);
    SettingsFrame *frame = layer->frame();
    ASSERT_TRUE(spinUntil([&] { return !frame->rebuildPending(); }));
    auto *hard = shown.shownIn<SettingsRow>(frame, "hardDifficultyBox");
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->label(), "above 62");
    EXPECT_EQ(offeredValues(hard), (QList<int>{40, 45, 50, 55, 57, 60, 62, 65, 70, 75, 80}));

    // The notices group stands where the system shows notifications.
    selectSettingsSection(layer->controller(), ESettingsSection::general);
    layer->controller().noticePermission.set(ENoticePermission::allowed);
    SettingsRow *shift = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return !frame->rebuildPending() && (shift = shown.shownIn<SettingsRow>(frame, "shiftBox")) != nullptr;
    }));
    EXPECT_EQ(shift->label(), "by 7 places or more");
    EXPECT_EQ(shift->value().toInt(), 7);
    EXPECT_EQ(offeredValues(shift), (QList<int>{-1, 5, 10, 20})) << "7 is not offered again";
    EXPECT_FALSE(shift->pick(7));
    EXPECT_EQ(fileNow(), asEdited) << "opening and showing writes nothing";

    // A pick elsewhere writes the file, both values as stored.
    EXPECT_TRUE(shown.shownIn<SettingsRow>(frame, "withinBox")->pick(50));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".notifyShiftWithin") == "50"; }));
    EXPECT_EQ(home.jq(".notifyShift"), "7");
    EXPECT_EQ(home.jq(".verdictBars.hardDifficulty"), "62");

    // Once another difficulty is picked, 62 is no longer among the choices.
    selectSettingsSection(layer->controller(), ESettingsSection::keywords);
    ASSERT_TRUE(spinUntil(
        [&] { return !frame->rebuildPending() && shown.shownIn<SettingsRow>(frame, "hardDifficultyBox") != nullptr; }));
    EXPECT_TRUE(shown.shownIn<SettingsRow>(frame, "hardDifficultyBox")->pick(65));
    ASSERT_TRUE(spinUntil([&] { return home.jq(".verdictBars.hardDifficulty") == "65"; }));
    ASSERT_TRUE(spinUntil([&] {
        auto *again = shown.shownIn<SettingsRow>(frame, "hardDifficultyBox");
        return !frame->rebuildPending() && again && again->value().toInt() == 65;
    }));
    EXPECT_FALSE(offeredValues(shown.shownIn<SettingsRow>(frame, "hardDifficultyBox")).contains(62));
    layer->close();
}
