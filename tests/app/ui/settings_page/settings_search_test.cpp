// The settings search: which rows a text finds, the matches it marks, the results drawn
// with the marks and the nothing-found line, a tap that opens a row, and the search
// field's Escape, clear button and shortcut label, driven by real keys and clicks.
#include "control_probes.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/core/match_marks.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_page/rows_panel.h"
#include "app/ui/settings_page/settings_result_row.h"
#include "app/ui/settings_page/settings_search_field.h"
#include "app/ui/settings_page/settings_search_results.h"

#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {
SettingsEntry entry(const QString &key, const QString &title, const QString &description = {})
{
    return SettingsEntry{key, title, description, {}, false, false};
}

// Two sections: the look group of General, and an Assistant section whose group has no
// heading and one entry without a label.
std::vector<SettingsSection> fixtureSections()
{
    SettingsSection general;
    general.id = ESettingsSection::general;
    general.title = QStringLiteral("General");
    general.icon = QStringLiteral("settings");
    general.groups = [] {
        return std::vector<SettingsGroup>{
            {QStringLiteral("Look"),
             std::nullopt,
             {},
             {entry("general/theme", "Theme", "Dark, light or as the desktop is"),
              entry("general/glass", "Glass", "Frosted panels over the page")}},
            {QStringLiteral("Start"), std::nullopt, {}, {entry("general/open", "Open the last app", "")}},
        };
    };
    SettingsSection ai;
    ai.id = ESettingsSection::ai;
    ai.title = QStringLiteral("Assistant");
    ai.icon = QStringLiteral("auto_awesome");
    ai.groups = [] {
        return std::vector<SettingsGroup>{
            {QString(),
             std::nullopt,
             {},
             {entry("ai/provider", "Provider", "Which service answers"), entry("ai/model", "Model"),
              entry("ai/raw", "", "A dark row without a label")}},
        };
    };
    return {general, ai};
}

QStringList keysOf(const std::vector<SettingsSearchHit> &hits)
{
    QStringList keys;
    for (const SettingsSearchHit &hit : hits) {
        QStringList rows;
        for (const SettingsEntry &row : hit.rows)
            rows << row.key;
        keys << QStringLiteral("%1[%2]").arg(hit.groupHeading, rows.join(QLatin1Char(',')));
    }
    return keys;
}

// How many pixels of the widget's drawing have the colour: a marked stretch fills its
// box with it, where a glyph's soft edge hits it only here and there.
int pixelsOf(QWidget *widget, QRgb colour)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += nearColour(image.pixel(x, y), colour, 1) ? 1 : 0;
    return count;
}
// Lets every layout that rows shown or hidden asked to be redone take its new form: each
// round may ask its parent's again.
void settleLayouts()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
} // namespace

TEST(SettingsSearch, FindsRowsByTheirTextsTheirGroupOrTheirSection)
{
    const struct
    {
        const char *text;
        QStringList found;
    } cases[] = {
        // case folded, in the description; the row without a label is never listed
        {"dark", {"Look[general/theme]"}},
        {"DARK", {"Look[general/theme]"}},
        // the section's title lists every labelled row of the section
        {"assistant", {"[ai/provider,ai/model]"}},
        // the group's heading lists its rows, and only its group
        {"look", {"Look[general/theme,general/glass]"}},
        {"the", {"Look[general/theme,general/glass]", "Start[general/open]"}},
        {"zzz", {}},
    };
    const std::vector<SettingsSection> sections = fixtureSections();
    for (const auto &c : cases)
        EXPECT_EQ(keysOf(searchSettings(sections, QString::fromUtf8(c.text))), c.found) << c.text;
}

TEST(SettingsSearch, MarksEveryMatchCaseFolded)
{
    using Pieces = QList<MatchPiece>;
    const struct
    {
        QString text;
        QString search;
        Pieces pieces;
    } cases[] = {
        {"Dark, light", "dark", {{"Dark", true}, {", light", false}}},
        {"a dark DARK", "dark", {{"a ", false}, {"dark", true}, {" ", false}, {"DARK", true}}},
        {"Frosted", "ted", {{"Fros", false}, {"ted", true}}},
        {"aaa", "aa", {{"aa", true}, {"a", false}}}, // the search goes on after a match
        {"Theme", "zzz", {{"Theme", false}}},
        {"Theme", "", {{"Theme", false}}},
        {"", "a", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matchPieces(c.text, c.search), c.pieces) << c.text.toStdString() << " / " << c.search.toStdString();
}

TEST(SettingsSearchResults, DrawsTheMatchMarkedAndOpensTheTappedRow)
{
    ThemedWindow window(true, false);
    std::vector<std::pair<ESettingsSection, QString>> opened;
    auto *results = new SettingsSearchResults(
        texts::currentTranslations(), fixtureSections(), QStringLiteral("dark"),
        [&opened](ESettingsSection section, const QString &key) { opened.emplace_back(section, key); },
        window.widget());
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(results);
    ASSERT_TRUE(window.show(QSize(420, 300)));

    ASSERT_EQ(results->resultRows().size(), 1);
    SettingsResultRow *row = results->resultRows().first();
    ASSERT_NE(row->descriptionText(), nullptr);
    const QRgb ground = window.pixelOf(row, {2, 2}); // the panel's fill over the page
    const QRgb marked = over(row->markColour().rgba(), ground);
    // "Dark" of the description is marked: its box of about 30 by 14 takes the mark.
    EXPECT_GT(pixelsOf(row->descriptionText(), marked), 100) << colourText(marked).toStdString();
    EXPECT_LT(pixelsOf(row->labelText(), marked), 20) << "the label \"Theme\" holds no match";
    saveShot(window.grab(), QStringLiteral("settings-results-dark"));

    ASSERT_EQ(results->headings().size(), 1);
    EXPECT_TRUE(results->headings().first()->text().contains(QStringLiteral("General · Look")));
    EXPECT_EQ(row->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, ESettingsSection::general);
    EXPECT_EQ(opened[0].second, QStringLiteral("general/theme"));
}

TEST(SettingsSearchResults, ANewTextShowsItsRowsWithDividersOnlyBetweenThemAndMovesTheMarks)
{
    ThemedWindow window(true, false);
    auto *results = new SettingsSearchResults(texts::currentTranslations(), fixtureSections(), QStringLiteral("g"), {},
                                              window.widget());
    auto *layout = new QVBoxLayout(window.widget());
    layout->addWidget(results);
    ASSERT_TRUE(window.show(QSize(420, 720)));
    const struct
    {
        const char *text;
        QStringList rows; // the labels shown, top to bottom
        bool nothing;
    } steps[] = {
        {"g", {"Theme", "Glass", "Open the last app"}, false}, // "General" holds it: every row of the section
        {"glass", {"Glass"}, false},
        {"zzz", {}, true},
        {"o", {"Theme", "Glass", "Open the last app", "Provider", "Model"}, false},
        {"dark", {"Theme"}, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.text);
        results->setSearchText(QString::fromUtf8(step.text));
        settleLayouts();
        QStringList shown;
        int lastTop = -1;
        for (SettingsResultRow *row : results->resultRows()) {
            EXPECT_TRUE(row->isVisible());
            // Laid out at its own height, not stretched over the room of rows now hidden.
            EXPECT_EQ(row->height(), row->heightForWidth(row->width()));
            const int top = row->mapTo(results, QPoint()).y();
            EXPECT_GT(top, lastTop);
            lastTop = top;
            shown << row->labelText()->shownText();
        }
        EXPECT_EQ(shown, step.rows);
        EXPECT_EQ(results->nothingFound() != nullptr, step.nothing);
        // A divider stands between two shown rows of a panel, never at a panel's top or end:
        // each shown row but the first has a one-pixel gap above it with a line across.
        const QImage shot = window.grab();
        const double scale = shot.devicePixelRatio();
        const auto pixel = [&](const QWidget *panel, QPoint point) {
            const QPoint at = panel->mapTo(window.widget(), point);
            return shot.pixel(int(at.x() * scale), int(at.y() * scale));
        };
        for (RowsPanel *panel : results->findChildren<RowsPanel *>()) {
            if (!panel->isVisible())
                continue;
            QWidget *previous = nullptr;
            for (QWidget *row : panel->rows()) {
                if (row->isHidden())
                    continue;
                if (!previous) {
                    EXPECT_EQ(row->y(), 0) << "a divider at a panel's top";
                } else {
                    EXPECT_EQ(row->y(), previous->geometry().bottom() + 2) << "no divider between two rows";
                    const int y = row->y() - 1;
                    const QRgb fill = pixel(panel, QPoint(1, y));
                    const QRgb line = over(paletteBorder(panel).rgba(), fill);
                    EXPECT_TRUE(nearColour(pixel(panel, QPoint(RowsPanel::plainDividerIndent, y)), line))
                        << colourText(pixel(panel, QPoint(RowsPanel::plainDividerIndent, y))).toStdString();
                    EXPECT_FALSE(nearColour(fill, line));
                }
                previous = row;
            }
            ASSERT_NE(previous, nullptr) << "a panel shown with no row";
            EXPECT_EQ(previous->geometry().bottom(), panel->height() - 1) << "a panel ends with a divider";
        }
    }
    // The marks moved with the text: "Dark" of the theme's description, none on its label.
    SettingsResultRow *theme = results->resultRows().first();
    // The ground as the text's own drawing has it, past the end of its words.
    const QImage description = theme->descriptionText()->grab().toImage();
    const QRgb ground = description.pixel(description.width() - 2, description.height() / 2);
    const QRgb marked = over(theme->markColour().rgba(), ground);
    EXPECT_GT(pixelsOf(theme->descriptionText(), marked), 100);
    EXPECT_LT(pixelsOf(theme->labelText(), marked), 20);
}

TEST(SettingsSearchResults, NothingFoundNamesTheTextAndAnEmptyTextShowsNothing)
{
    ThemedWindow window(false, false);
    auto *nothing = new SettingsSearchResults(texts::currentTranslations(), fixtureSections(), QStringLiteral("zzz"),
                                              {}, window.widget());
    auto *empty =
        new SettingsSearchResults(texts::currentTranslations(), fixtureSections(), QString(), {}, window.widget());
    ASSERT_NE(nothing->nothingFound(), nullptr);
    EXPECT_EQ(nothing->nothingFound()->text().contains(QStringLiteral("Nothing found for «zzz»")), true)
        << nothing->nothingFound()->text().toStdString();
    EXPECT_TRUE(nothing->nothingFound()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(nothing->nothingFound()->textColour(), paletteTextSecondary(nothing));
    EXPECT_TRUE(nothing->resultRows().isEmpty());
    EXPECT_EQ(empty->nothingFound(), nullptr);
    EXPECT_TRUE(empty->hits().empty());
    EXPECT_TRUE(empty->findChildren<RowsPanel *>().isEmpty());

    // A group without a heading shows the section's title alone.
    auto *assistant = new SettingsSearchResults(texts::currentTranslations(), fixtureSections(),
                                                QStringLiteral("assistant"), {}, window.widget());
    ASSERT_EQ(assistant->headings().size(), 1);
    EXPECT_TRUE(assistant->headings().first()->text().contains(QStringLiteral(">Assistant<")))
        << assistant->headings().first()->text().toStdString();
    EXPECT_EQ(assistant->resultRows().size(), 2) << "the row without a label is left out";
}

namespace {
// The page around the field: counts the keys that reach it.
class PageStandIn : public QWidget
{
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};
} // namespace

TEST(SettingsSearchField, EscapeClearsTextOrGoesOnToThePage)
{
    const struct
    {
        const char *name;
        QString text;
        bool overrideTaken;
        int clears;
        int pageEscapes;
    } cases[] = {
        {"with text: cleared, the page sees nothing", "dark", true, 1, 0},
        {"empty: on to the page", "", false, 0, 1},
    };
    for (const auto &c : cases) {
        ThemedWindow window(true, false);
        auto *page = new PageStandIn;
        auto *layout = new QVBoxLayout(window.widget());
        layout->addWidget(page);
        int clears = 0;
        QStringList changes;
        auto *field = new SettingsSearchField(
            texts::currentTranslations(), [&changes](const QString &text) { changes << text; }, [&clears] { ++clears; },
            page);
        field->resize(260, 36);
        ASSERT_TRUE(window.show(QSize(300, 80)));
        field->setFocus();
        QTest::keyClicks(field, c.text);
        EXPECT_EQ(changes.size(), c.text.size()) << c.name << ": each typed key is a change";

        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        override.ignore();
        QCoreApplication::sendEvent(field, &override);
        EXPECT_EQ(override.isAccepted(), c.overrideTaken) << c.name;

        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(field->text().isEmpty()) << c.name;
        EXPECT_EQ(clears, c.clears) << c.name;
        EXPECT_EQ(page->escapes, c.pageEscapes) << c.name;
    }
}

TEST(SettingsSearchField, ShortcutLabelWhileEmptyAndClearButtonOtherwise)
{
    ThemedWindow window(true, false);
    int clears = 0;
    auto *field = new SettingsSearchField(
        texts::currentTranslations(), {}, [&clears] { ++clears; }, window.widget());
    field->resize(260, 36);
    ASSERT_TRUE(window.show(QSize(300, 80)));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search settings"));
    EXPECT_FALSE(field->clearButton()->isVisible());
    const QRect label = field->shortcutRect().toAlignedRect();
    const QImage empty = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb fill = empty.pixel(label.left() - 4, field->height() / 2);
    bool drawn = false;
    for (int y = label.top(); y <= label.bottom() && !drawn; ++y)
        for (int x = label.left(); x <= label.right() && !drawn; ++x)
            drawn = !nearColour(empty.pixel(x, y), fill, 8);
    EXPECT_TRUE(drawn) << "the Ctrl+F label is drawn at the end of the empty field";

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ai"));
    ASSERT_TRUE(field->clearButton()->isVisible());
    ASSERT_NE(field->clearButton()->hint(), nullptr);
    EXPECT_EQ(field->clearButton()->hint()->text(), QStringLiteral("Clear"));
    QTest::mouseClick(field->clearButton(), Qt::LeftButton, {}, field->clearButton()->rect().center());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(field->clearButton()->isVisible());
}
