// The explanation of a row's main volume and difficulty: one table per number source in
// English, the share and points wordings, and the same parts in Russian.
#include "app/texts/translation_settings.h"
#include "app/ui/keywords/number_explanation.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// Each made source offers both kinds of number, so the same list serves the volume cases and the
// difficulty cases. A source then drops out of a table because the row holds no number for it, not
// because of its kinds.
NumberSourceChoice entry(const QString &id, const QString &name, const QString &shortLabel, bool file = false)
{
    NumberSourceChoice made;
    made.kinds = {NumberKind::volume, NumberKind::difficulty};
    made.id = id;
    made.name = name;
    made.shortLabel = shortLabel;
    made.file = file;
    return made;
}

// The built-in numbers, the module "Astro", the file "Sheet" and the formula "Blend".
std::vector<NumberSourceChoice> sources()
{
    return {entry("ours", "Built-in", "B"), entry("astro", "Astro", "As"), entry("sheet", "Sheet", "S", true),
            entry("formula:blend", "Blend", "Bl")};
}

// The market and phrase are fixed to those of searchedRow(), so a stored number belongs to the row
// it is put in. An absent volume or difficulty is how a case says that the source has no number of
// that kind.
PhraseNumber stored(const QString &source, std::optional<qint64> volume, std::optional<qint64> difficulty,
                    const QString &day, std::optional<QString> why = std::nullopt)
{
    PhraseNumber number;
    number.source = source;
    number.marketCode = "us";
    number.phrase = "chess";
    number.day = day;
    number.volume = volume;
    number.difficulty = difficulty;
    number.why = std::move(why);
    return number;
}

// A US phrase searched on 30 December, with both traces: 10 apps looked at, 3 holding the
// phrase whole (12,300 ratings weighed by place), 2 with the words apart (3.4 points).
KeywordRow searchedRow()
{
    KeywordRow row;
    row.keyword.uid = "k";
    row.keyword.phrase = "chess";
    row.keyword.marketCode = "us";
    row.editSearch().day = "2026-12-30";
    row.builtIn.volume = 54;
    // Differs from the full volume of 54 on purpose: this is where the last of the volume lines,
    // the one about the volume without your own app, takes its 48.
    row.builtIn.volumeWithoutOwn = 48;
    row.builtIn.difficulty = 40;
    VolumeTrace volume;
    volume.looked = 10;
    volume.targeting = 6;
    volume.wholeApps = 3;
    volume.wholeMass = 12'300;
    volume.leadCounted = 1;
    volume.apartApps = 2;
    volume.apartPoints = 3.4;
    volume.fullMass = 500'000;
    volume.unit = 1;
    row.builtIn.volumeTrace = volume;
    // Filled by position: apps looked at, the middle app's ratings, the market's size against the
    // US, then the audiences that stand for 0 and for 100. With these numbers the US equivalent is
    // 8,400 / 0.25 = 33,600, shown as 33.6K.
    row.builtIn.difficultyTrace = DifficultyTrace{10, 8'400, 0.25, 0, 1'000'000};
    // The spaces around the reason are deliberate: the expected lines quote it as “share of
    // searches”, so they hold only if the text is trimmed before it is quoted.
    row.numbersBySource["astro"] = stored("astro", 61, 30, "2026-12-28", "  share of searches  ");
    // With a volume and no difficulty, Sheet has a line in the volume lists and none in the
    // difficulty lists, which go from Astro straight to the trace.
    row.numbersBySource["sheet"] = stored("sheet", 45, std::nullopt, "");
    return row;
}

// What the trace of searchedRow() reads as, in order. The order matters beyond the comparison,
// since volumeLine() picks by position: index 2 is the line on the largest app, index 3 the one on
// words apart. Changing a number in searchedRow() means changing it here too, as 12'300 gives
// 12.3K and 3.4 points give 3.
const QStringList volumeLines = {
    "10 apps of the answer were looked at; 6 of them show the words of the phrase.",
    "3 have the phrase whole in “Name” or “Subtitle”. Their audience, weighed by how high they stand: about 12.3K "
    "ratings.",
    "Enough apps share the phrase: the largest of them counts in full.",
    "2 have the words apart: that adds 3 points.",
    "100 stands for an audience of 500.0K ratings.",
    "Without your own app it is 48: the verdict goes by that.",
};
const QString volumeIdea = "How much the phrase is searched. The stores do not tell, so it is judged by the audience "
                           "of the apps that go for the phrase.";
const QString difficultyIdea = "How large the apps at the top of the search are: the larger they are, the harder it "
                               "is to stand among them.";
// The volume lines of the row's sources, in the order of sources(). Their count is also the offset
// at which volumeLine() starts looking for the trace lines, so this list must match an unchanged
// searchedRow().
const QStringList sourceLines = {"Built-in volume: 54", "Astro: 61 · 28 Dec — “share of searches”", "Sheet: 45"};

// By default a result has no trace, gap or error, which suits a plain value. A case without a
// value passes the gap, and for a failed formula the error text as well, since the main line words
// its cause from them.
NumberResult chosen(std::optional<int> value, NumberLead source, QStringList trace = {},
                    std::optional<ESourceGap> gap = std::nullopt, std::optional<QString> error = std::nullopt)
{
    NumberResult result;
    result.value = value;
    result.source = std::move(source);
    result.trace = std::move(trace);
    result.gap = gap;
    result.error = std::move(error);
    return result;
}

// Sets both results at once, with the difficulty held at the built-in 40, so a case varies nothing
// but the volume's choice. A row that skips this call has no chosen results, which the first
// built-in case relies on.
void chooseVolume(KeywordRow &row, NumberResult volume)
{
    row.numberResults = NumberResults{std::move(volume), chosen(40, NumberLead::ours())};
}

// One row of a table: `shape` changes a fresh searchedRow(), then the explanation for `kind` and
// `store` must equal `expected`. The expected content is written by position: title, subtitle,
// bullets, whether the first bullet is bold, heading, and the bullets under the heading.
struct Case
{
    const char *name;
    std::function<void(KeywordRow &)> shape;
    NumberKind kind;
    EStore store;
    HintContent expected;
};

// Compares part by part, so a failure names the part that differs. The checks do not stop at the
// first mismatch, and a part added to HintContent is compared only once it gets a line here.
void expectContent(const HintContent &shown, const HintContent &expected)
{
    EXPECT_EQ(shown.title, expected.title);
    EXPECT_EQ(shown.subtitle, expected.subtitle);
    EXPECT_EQ(shown.bullets, expected.bullets);
    EXPECT_EQ(shown.firstBulletEmphasised, expected.firstBulletEmphasised);
    EXPECT_EQ(shown.heading, expected.heading);
    EXPECT_EQ(shown.headingBullets, expected.headingBullets);
}

void runCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one that erases a source or clears the built-in numbers
        // leaves the next one untouched.
        KeywordRow row = searchedRow();
        c.shape(row);
        expectContent(numberExplanationContent(row, c.kind, sources(), c.store), c.expected);
    }
}

// While the built-in number is the one shown, there is no main line, no bold and no heading: the
// trace lines follow the source lines in the same list. Choosing the built-in source outright must
// read just like having no chosen results.
TEST(NumberExplanation, BuiltInNumberShown)
{
    runCases({
        {"no chosen results: the sources, then how it was counted",
         [](KeywordRow &) {},
         NumberKind::volume,
         EStore::appStore,
         {"Volume 54 of 100", volumeIdea, sourceLines + volumeLines, false, {}, {}}},
        {"the built-in source chosen counts as built-in",
         [](KeywordRow &r) { chooseVolume(r, chosen(54, NumberLead::ours())); },
         NumberKind::volume,
         EStore::appStore,
         {"Volume 54 of 100", volumeIdea, sourceLines + volumeLines, false, {}, {}}},
        {"a blank why adds nothing",
         [](KeywordRow &r) { r.numbersBySource["astro"].why = "   "; },
         NumberKind::volume,
         EStore::appStore,
         {"Volume 54 of 100",
          volumeIdea,
          QStringList{"Built-in volume: 54", "Astro: 61 · 28 Dec", "Sheet: 45"} + volumeLines,
          false,
          {},
          {}}},
        {"App Store difficulty of a market a quarter of the US",
         [](KeywordRow &) {},
         NumberKind::difficulty,
         EStore::appStore,
         {"Difficulty 40 of 100",
          difficultyIdea,
          {"Built-in difficulty: 40", "Astro: 30 · 28 Dec — “share of searches”",
           "The middle app of the first 10 has 8.4K ratings.",
           "This country is about 25% the size of the US, judged by the apps found in both: there the same app "
           "would have about 33.6K ratings.",
           "100 stands for a middle app with 1.0M ratings in the US."},
          false,
          {},
          {}}},
        {"Google Play difficulty: installs between the two ends",
         [](KeywordRow &r) {
             // Here the low end is 1'000 rather than 0, so the closing line names both ends of the
             // scale, 1.0K for 0 and 10.0M for 100. The counts are worded as installs, not
             // ratings.
             r.builtIn.difficultyTrace = DifficultyTrace{8, 52'000, 1, 1'000, 10'000'000};
         },
         NumberKind::difficulty,
         EStore::googlePlay,
         {"Difficulty 40 of 100",
          difficultyIdea,
          {"Built-in difficulty: 40", "Astro: 30 · 28 Dec — “share of searches”",
           "The middle app of the first 8 has 52.0K installs.",
           "0 stands for a middle app with 1.0K installs, 100 for one with 10.0M installs."},
          false,
          {},
          {}}},
    });
}

// Once another source is the main one, its line comes first and bold, and the built-in trace moves
// from the bullets to a heading of its own. The main source still keeps its usual line below, with
// the day and the reason that the main line leaves out.
TEST(NumberExplanation, ModuleChosen)
{
    runCases({
        {"the main line first and bold, the others, the heading, the trace",
         [](KeywordRow &r) { chooseVolume(r, chosen(61, NumberLead::source("astro"), {"astro"})); },
         NumberKind::volume,
         EStore::appStore,
         {"Volume 61 of 100", volumeIdea, QStringList{"Astro — main: 61"} + sourceLines, true,
          "The built-in number, 54 — how it was counted:", volumeLines}},
        {"without a value: no data and its cause",
         [](KeywordRow &r) {
             // Erasing the stored number takes away Astro's usual line, and the chosen result
             // without a value turns the main line into the cause. The title loses its number too:
             // “Volume” instead of “Volume 61 of 100”.
             r.numbersBySource.erase("astro");
             chooseVolume(r, chosen(std::nullopt, NumberLead::source("astro"), {}, ESourceGap::noNumber));
         },
         NumberKind::volume,
         EStore::appStore,
         {"Volume",
          volumeIdea,
          {"Astro — main: no data. Astro has no number of the phrase in this country", "Built-in volume: 54",
           "Sheet: 45"},
          true,
          "The built-in number, 54 — how it was counted:",
          volumeLines}},
        {"no built-in number either: the heading says so",
         [](KeywordRow &r) {
             // Clears the traces along with the values, while the search day stays. The row
             // therefore counts as searched with nothing to judge, which changes the heading and
             // leaves a single line under it.
             r.builtIn = {};
             chooseVolume(r, chosen(61, NumberLead::source("astro"), {"astro"}));
         },
         NumberKind::volume,
         EStore::appStore,
         {"Volume 61 of 100",
          volumeIdea,
          {"Astro — main: 61", "Astro: 61 · 28 Dec — “share of searches”", "Sheet: 45"},
          true,
          "The built-in number could not be worked out: the store's answer gave nothing to go by",
          {"This search gave nothing to judge by."}}},
    });
}

TEST(NumberExplanation, FormulaChosen)
{
    runCases({
        {"its value, its own line among the sources",
         [](KeywordRow &r) {
             // The results are keyed by the bare “blend”, while the list of sources has it as
             // “formula:blend”; both must name the same formula for its lines to appear. The
             // second, empty part is the difficulty, left without a number.
             r.formulaResults["blend"] = FormulaNumbers{FormulaNumber{70, {}, {"astro", "sheet"}, false}, {}};
             chooseVolume(r, chosen(70, NumberLead::formula("blend"), {"astro", "sheet"}));
         },
         NumberKind::volume,
         EStore::appStore,
         {"Volume 70 of 100", volumeIdea, QStringList{"Blend — main: 70"} + sourceLines + QStringList{"Blend: 70"},
          true, "The built-in number, 54 — how it was counted:", volumeLines}},
        {"failed: the error as the cause",
         [](KeywordRow &r) {
             // No value means no “Blend” line among the sources; the formula shows up only in the
             // main line, with its error as the cause. The other sources and the built-in trace
             // stay as they were.
             r.formulaResults["blend"] = FormulaNumbers{FormulaNumber{{}, "ran out of time", {}, false}, {}};
             chooseVolume(
                 r,
                 chosen(std::nullopt, NumberLead::formula("blend"), {}, ESourceGap::formulaFailed, "ran out of time"));
         },
         NumberKind::volume,
         EStore::appStore,
         {"Volume", volumeIdea,
          QStringList{"Blend — main: no data. The formula “Blend” failed: ran out of time"} + sourceLines, true,
          "The built-in number, 54 — how it was counted:", volumeLines}},
    });
}

TEST(NumberExplanation, NeverSearchedOrNothingToJudge)
{
    runCases({
        {"never searched: the sources that have a number and the single scan-first line",
         [](KeywordRow &r) {
             // The absent day is what marks the row as never searched. Numbers stored from Astro
             // and Sheet are still listed, and the scan line takes the place of the trace.
             r.editSearch().day.reset();
             r.builtIn = {};
         },
         NumberKind::volume,
         EStore::appStore,
         {"Volume",
          volumeIdea,
          {"Astro: 61 · 28 Dec — “share of searches”", "Sheet: 45", "Scan to get the number."},
          false,
          {},
          {}}},
        {"searched without a trace: the nothing-to-judge line",
         [](KeywordRow &r) {
             // The day is kept here, unlike in the case above, so the text must say that the
             // search gave nothing instead of asking for a scan.
             r.builtIn = {};
             r.numbersBySource.clear();
         },
         NumberKind::difficulty,
         EStore::appStore,
         {"Difficulty", difficultyIdea, {"This search gave nothing to judge by."}, false, {}, {}}},
    });
}

// The explanation's lines with the trace changed; the line at `index` of the trace lines.
QString volumeLine(const std::function<void(VolumeTrace &)> &change, qsizetype index)
{
    KeywordRow row = searchedRow();
    // Dereferenced without a check, because searchedRow() fills the volume trace. Removing the
    // trace there would make this undefined.
    change(*row.builtIn.volumeTrace);
    const HintContent content = numberExplanationContent(row, NumberKind::volume, sources(), EStore::appStore);
    // No result is chosen, so the trace lines come right after the three source lines: index 2 is
    // bullet 5. Past the end value() gives an empty string, which shows as a failed comparison
    // rather than a crash.
    return content.bullets.value(sourceLines.size() + index);
}

TEST(NumberExplanation, SharesAndPointsAreWorded)
{
    struct ShareCase
    {
        double share;
        QString line;
    };
    // The shares sit at the edges of the rounding. 0.995 rounds to 100% and reads as counting in
    // full, while 0.994 stays at 99%. A small share keeps one decimal, 5.0%, where 25% has none.
    for (const ShareCase &c : std::vector<ShareCase>{
             {0.995, "Enough apps share the phrase: the largest of them counts in full."},
             {0.994,
              "The largest of them counts for 99%: few apps share the phrase, so the rest of its audience is "
              "taken for its own."},
             {0.25,
              "The largest of them counts for 25%: few apps share the phrase, so the rest of its audience is "
              "taken for its own."},
             {0.05,
              "The largest of them counts for 5.0%: few apps share the phrase, so the rest of its audience is "
              "taken for its own."}}) {
        SCOPED_TRACE(c.share);
        EXPECT_EQ(volumeLine([&](VolumeTrace &t) { t.leadCounted = c.share; }, 2), c.line);
    }
    EXPECT_EQ(volumeLine(
                  [](VolumeTrace &t) {
                      // A share this low would otherwise get the “counts for” wording; being named
                      // after the phrase must win over it.
                      t.leadCounted = 0.1;
                      t.leadIsBrand = true;
                  },
                  2),
              "The largest of them is named after the phrase: its audience counts in full.");

    struct PointsCase
    {
        double points;
        QString line;
    };
    // 0.4 rounds to zero and is worded as less than a point, 0.6 gives the singular, and 2.5 goes
    // up to 3, so halves are rounded up and not to the even number.
    for (const PointsCase &c : std::vector<PointsCase>{{0.4, "2 have the words apart: that adds less than a point."},
                                                       {0.6, "2 have the words apart: that adds 1 point."},
                                                       {2.5, "2 have the words apart: that adds 3 points."}}) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(volumeLine([&](VolumeTrace &t) { t.apartPoints = c.points; }, 3), c.line);
    }

    // An App Store market the size of the US has no share line.
    KeywordRow row = searchedRow();
    row.builtIn.difficultyTrace->marketScale = 1.0;
    // mid(2) skips the Built-in and Astro lines, the only sources here with a difficulty, and
    // leaves the trace lines alone.
    EXPECT_EQ(numberExplanationContent(row, NumberKind::difficulty, sources(), EStore::appStore).bullets.mid(2),
              (QStringList{"The middle app of the first 10 has 8.4K ratings.",
                           "100 stands for a middle app with 1.0M ratings in the US."}));
}

// A source with a long name: its lines cut the name and keep the number and the day, so
// the bubble shows them within the lines a bullet may take.
TEST(NumberExplanation, ALongSourceNameIsCutAndItsNumberKept)
{
    QString name = QStringLiteral("Numbers of the partner sheet");
    // Grows the name from 28 characters by 22 at a time to 204, far over the 100 that a whole line
    // may take below.
    while (name.size() < 200)
        name += QStringLiteral(" of the second quarter");
    std::vector<NumberSourceChoice> named = sources();
    // Index 1 is Astro in the order of sources(), the same source that is chosen as the main one
    // below.
    named[1].name = name;
    KeywordRow row = searchedRow();
    chooseVolume(row, chosen(61, NumberLead::source("astro"), {"astro"}));
    const HintContent content = numberExplanationContent(row, NumberKind::volume, named, EStore::appStore);
    ASSERT_GE(content.bullets.size(), 2);
    // Bullet 0 is the main line and bullet 2 Astro's usual one, with the built-in volume between
    // them. Both carry the long name, so both must cut it and still end with their number.
    for (const QString &line : {content.bullets[0], content.bullets[2]}) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(name.left(50)));
        EXPECT_LE(line.size(), 100);
    }
    EXPECT_TRUE(content.bullets[0].endsWith(QString::fromUtf8("… — main: 61")));
    EXPECT_TRUE(content.bullets[2].endsWith(QString::fromUtf8("…: 61 · 28 Dec — “share of searches”")));
}

TEST(NumberExplanation, RussianWording)
{
    // The language belongs to one shared instance, not to this test. waitFor() runs the event loop
    // until the change is done, so the explanations below are already built in Russian.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));
    KeywordRow row = searchedRow();
    row.builtIn.volumeTrace->leadCounted = 0.05;
    chooseVolume(row, chosen(61, NumberLead::source("astro"), {"astro"}));
    const HintContent module = numberExplanationContent(row, NumberKind::volume, sources(), EStore::appStore);

    KeywordRow never = searchedRow();
    never.editSearch().day.reset();
    never.builtIn = {};
    never.numbersBySource.clear();
    const HintContent scanFirst = numberExplanationContent(never, NumberKind::difficulty, sources(), EStore::appStore);
    // English is put back before any check, since the other tests here expect English texts. The
    // two contents keep their Russian strings, so they can be compared afterwards.
    QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::en));

    EXPECT_EQ(module.title, "Спрос: 61 из 100");
    EXPECT_EQ(module.bullets.value(0), "Astro — основной: 61");
    EXPECT_EQ(module.bullets.value(1), "Встроенный спрос: 54");
    // Index 2 is again the line on the largest app, now under the heading because Astro is the
    // main source. The share of 0.05 must also take the Russian decimal comma: 5,0%.
    EXPECT_EQ(module.headingBullets.value(2),
              "Самое крупное из них учтено на 5,0%: фразу делят мало приложений, "
              "поэтому остальная его аудитория считается его собственной.");
    EXPECT_EQ(scanFirst.title, "Сложность");
    EXPECT_EQ(scanFirst.bullets, QStringList{"Число появится после скана."});
    EXPECT_TRUE(scanFirst.heading.isEmpty());
}

} // namespace
