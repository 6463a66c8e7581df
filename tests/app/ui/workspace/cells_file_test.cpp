// The keywords page of the heavy user's app (7,500 rows, the module's volume shown as an extra
// column) at 1400 wide, in one market and in every market (where one phrase across markets is
// one line), and of a small seed's app made an idea, sorted by each number column both ways
// and scrolled to the top, the middle and the end: every line in view shows the rank and move
// (for an idea: in titles and the entry bar), volume, difficulty, the source's own volume,
// source marks and verdict that tests/tools/workspace_rows.py works out from
// keyword_table_probe's rows of the same file, in the script's order.
#include "app/core/controllers/settings_controller.h"
#include "app/core/development/heavy_user_seed.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/enum_names.h"
#include "app/keywords/numbers/extra_number_columns.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/keyword_list_columns.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/number_caption.h"
#include "app/ui/marks/score_gauge.h"
#include "app/ui/workspace/workspace_header.h"
#include "tests/app/ui/workspace/heavy_page_world.h"
#include "tests/support/await_task.h"

#include <QScrollBar>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// What a line's columns show, in the script's terms.
struct LineCells
{
    QString line; // "row:UID" or "group:PHRASE"
    QString rank, move, volume, difficulty, volumeMarks, difficultyMarks, verdict, verdictCount;
    QStringList extras; // the shown extra number columns, in column order
    QString inTitles, entryBar; // an idea's first two columns
    bool operator==(const LineCells &) const = default;
};

std::ostream &operator<<(std::ostream &out, const LineCells &cells)
{
    return out << cells.line.toStdString() << " rank " << cells.rank.toStdString() << " move "
               << cells.move.toStdString() << " volume " << cells.volume.toStdString() << " "
               << cells.volumeMarks.toStdString() << " difficulty " << cells.difficulty.toStdString() << " "
               << cells.difficultyMarks.toStdString() << " extras " << cells.extras.join(u',').toStdString()
               << " in titles " << cells.inTitles.toStdString() << " entry bar " << cells.entryBar.toStdString()
               << " verdict " << cells.verdict.toStdString() << " " << cells.verdictCount.toStdString();
}

template <typename Widget>
QList<Widget *> byPlace(const QWidget *line)
{
    QList<Widget *> found = line->findChildren<Widget *>();
    std::sort(found.begin(), found.end(),
              [&](Widget *a, Widget *b) { return a->mapTo(line, QPoint()).x() < b->mapTo(line, QPoint()).x(); });
    return found;
}

QString moveOf(const RankChangeCell *cell)
{
    const auto &history = texts::currentTranslations().keywords().history();
    if (!cell->word().isEmpty())
        return cell->word() == history.cameIn() ? QStringLiteral("entered")
            : cell->word() == history.fellOut() ? QStringLiteral("dropped")
                                                : QStringLiteral("word ") + cell->word();
    if (RankChangeBadge *badge = cell->badge(); badge && !badge->isEmpty())
        return (badge->isRise() ? QStringLiteral("+") : QStringLiteral("-")) + badge->numberText();
    return {};
}

// The verdict's name from the label its chip shows (an idea's labels are its own).
QString verdictNameOf(const VerdictChip *chip, bool idea)
{
    for (const EStance verdict : enumMembers<EStance>())
        if (verdictIconAndLabel(verdict, idea).label == chip->label())
            return enumName(verdict);
    return QStringLiteral("label ") + chip->label();
}

const QString noRankCell = QStringLiteral("no rank cell");
const QString noMoveCell = QStringLiteral("no move cell");

// The number columns of a line, left to right: the main volume, the extra volume columns,
// the main difficulty, the extra difficulty columns.
struct NumberColumnsShown
{
    int volumeExtras = 0;
    int difficultyExtras = 0;
};

// What the line's cells show. A main number's marks sit in its own cell (the extra columns
// have none); an idea's first two columns are figures: in titles, then the entry bar.
LineCells shownCells(const KeywordTableLine *line, NumberColumnsShown columns, bool idea)
{
    LineCells cells;
    const KeywordTableEntry &entry = line->entry();
    cells.line = entry.group && !entry.member ? QStringLiteral("group:") + entry.group->phrase
                                              : QStringLiteral("row:") + entry.row->keyword.uid;
    const QList<RankBadge *> ranks = byPlace<RankBadge>(line);
    cells.rank = ranks.isEmpty() ? noRankCell
        : ranks.size() == 1      ? ranks.front()->text()
                                 : QStringLiteral("%1 rank cells").arg(ranks.size());
    const QList<RankChangeCell *> moves = byPlace<RankChangeCell>(line);
    cells.move = moves.isEmpty() ? noMoveCell
        : moves.size() == 1      ? moveOf(moves.front())
                                 : QStringLiteral("%1 move cells").arg(moves.size());
    const QList<NumberCell *> numbers = byPlace<NumberCell>(line);
    const int expected = 2 + columns.volumeExtras + columns.difficultyExtras;
    if (numbers.size() != expected)
        return cells.volume = QStringLiteral("%1 number cells").arg(numbers.size()), cells;
    const int difficultyAt = 1 + columns.volumeExtras;
    for (int i = 0; i < expected; ++i) {
        const QString text = numbers[i]->gauge()->text();
        if (i == 0)
            cells.volume = text;
        else if (i == difficultyAt)
            cells.difficulty = text;
        else
            cells.extras << text;
    }
    // The marks of a main number sit in its cell, before the next column's cell.
    const int afterVolume = numbers[1]->mapTo(line, QPoint()).x();
    const int difficultyLeft = numbers[difficultyAt]->mapTo(line, QPoint()).x();
    for (NumberCaption *caption : byPlace<NumberCaption>(line)) {
        const int left = caption->mapTo(line, QPoint()).x();
        if (left < afterVolume)
            cells.volumeMarks += caption->text();
        else if (left >= difficultyLeft)
            cells.difficultyMarks += caption->text();
        else
            cells.volumeMarks += QStringLiteral(" in an extra column ") + caption->text();
    }
    // A group's count sits beside its verdict chip.
    const QList<VerdictChip *> chips = byPlace<VerdictChip>(line);
    QList<ColumnFigure *> figures = byPlace<ColumnFigure>(line);
    if (idea && figures.size() >= 2) {
        cells.inTitles = figures[0]->text();
        cells.entryBar = figures[1]->text();
        figures = figures.mid(2);
    }
    for (ColumnFigure *figure : figures)
        if (!chips.isEmpty() && figure->parentWidget() == chips.front()->parentWidget())
            cells.verdictCount += figure->text();
        else
            cells.verdictCount += QStringLiteral(" figure ") + figure->text();
    cells.verdict =
        chips.size() == 1 ? verdictNameOf(chips.front(), idea) : QStringLiteral("%1 chips").arg(chips.size());
    return cells;
}

LineCells expectedCells(const QString &line, const QJsonObject &cells, bool idea)
{
    const auto text = [&](const char *key) { return cells.value(QLatin1String(key)).toString(); };
    QStringList extras;
    for (const QJsonValue &extra : cells.value(QStringLiteral("extras")).toArray())
        extras << extra.toString();
    // An idea's line has no rank and no move: its first columns are in titles and the entry bar.
    return {line,
            idea ? noRankCell : text("rank"),
            idea ? noMoveCell : text("move"),
            text("volume"),
            text("difficulty"),
            text("volumeMarks"),
            text("difficultyMarks"),
            text("verdict"),
            text("verdictCount"),
            extras,
            idea ? text("inTitles") : QString(),
            idea ? text("entryBar") : QString()};
}

// The lines in view, top first.
QList<KeywordTableLine *> linesInView(const KeywordTableView *table)
{
    QList<KeywordTableLine *> lines;
    for (KeywordTableLine *line : table->lines())
        if (line->isVisibleTo(table) && (line->entry().row || line->entry().group))
            lines << line;
    std::sort(lines.begin(), lines.end(), [](KeywordTableLine *a, KeywordTableLine *b) { return a->y() < b->y(); });
    return lines;
}

// The one extra column the heavy user's page shows: the module's own volume.
const QString sourceId = seed::seededModule;

// The small seed's app, made an idea: its page shows in titles and the entry bar in place
// of rank and move.
QString writeIdeaFile(const QTemporaryDir &folder)
{
    seed::HeavyUserSizes sizes;
    sizes.phrases = 60;
    sizes.markets = {QStringLiteral("us")};
    sizes.days = 3;
    sizes.recipePhrases = 3;
    sizes.hiddenRecipePhrases = 1;
    const QString file = folder.filePath(QStringLiteral("idea.sqlite"));
    seed::writeHeavyUser(file, sizes);
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const std::string made =
        "UPDATE d_b_app_items SET kind = 'idea' WHERE id = '" + seed::seededAppId(0).toStdString() + "'";
    EXPECT_EQ(sqlite3_exec(db, made.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_free(error);
    sqlite3_close(db);
    return file;
}

} // namespace

TEST(KeywordsPageCells, EveryLineInViewShowsTheFilesNumbersInTheScriptsOrder)
{
    struct Sort
    {
        KeywordColumn column;
        const char *key; // the script's
    };
    const Sort sorts[] = {{KeywordColumn::rank, "rank"},       {KeywordColumn::change, "change"},
                          {KeywordColumn::volume, "volume"},   {KeywordColumn::difficulty, "difficulty"},
                          {KeywordColumn::verdict, "verdict"}, {KeywordColumn::source, "source"}};
    struct Case
    {
        bool idea;
        QString market; // empty: every market
        Sort sort;
        bool ascending;
    };
    std::vector<Case> cases;
    for (const QString &market : {QStringLiteral("de"), QString()})
        for (const Sort &sort : sorts)
            for (const bool ascending : {true, false})
                cases.push_back({false, market, sort, ascending});
    for (const Sort &sort : {sorts[2], sorts[3], sorts[4]})
        for (const bool ascending : {true, false})
            cases.push_back({true, QStringLiteral("us"), sort, ascending});

    int groupLinesSeen = 0;
    int rangesSeen = 0;
    int extrasKnown = 0;
    int ideaLinesSeen = 0;
    const auto run = [&](HeavyPageWorld &p, bool idea, NumberColumnsShown columns) {
        std::vector<Case> mine;
        for (const Case &c : cases)
            if (c.idea == idea)
                mine.push_back(c);
        QJsonArray scriptCases;
        for (const Case &c : mine) {
            QJsonObject sort{{"key", QLatin1String(c.sort.key)}, {"ascending", c.ascending}};
            if (c.sort.column == KeywordColumn::source) {
                sort.insert(QStringLiteral("source"), sourceId);
                sort.insert(QStringLiteral("kind"), QStringLiteral("volume"));
            }
            QJsonObject rules{{"cells", true}, {"sort", sort}};
            if (columns.volumeExtras)
                rules.insert(QStringLiteral("numberColumns"),
                             QJsonArray{QJsonObject{{"source", sourceId}, {"kind", "volume"}}});
            if (!c.market.isEmpty())
                rules.insert(QStringLiteral("market"), c.market);
            if (idea)
                rules.insert(QStringLiteral("idea"), true);
            scriptCases.append(rules);
        }
        const QJsonArray answers = p.workOut(scriptCases);
        ASSERT_EQ(answers.size(), qsizetype(mine.size()));
        QString market = QStringLiteral("none yet");
        for (size_t i = 0; i < mine.size(); ++i) {
            const Case &c = mine[i];
            SCOPED_TRACE(QStringLiteral("%1%2 by %3, %4")
                             .arg(idea ? QStringLiteral("an idea in ") : QString(),
                                  c.market.isEmpty() ? QStringLiteral("every market") : c.market,
                                  QLatin1String(c.sort.key), c.ascending ? "ascending" : "descending")
                             .toStdString());
            // An app of one market has no market chips: its page shows that market.
            if (c.market != market && !idea) {
                HeavyPageWorld::click(c.market.isEmpty() ? p.page->header()->allMarketsChip()
                                                         : p.page->header()->marketChip(c.market));
                market = c.market;
            }
            KeywordSort sort = p.controller->keywords().sort();
            sort.sortKey = c.sort.column;
            sort.sortAscending = c.ascending;
            if (c.sort.column == KeywordColumn::source)
                sort.sortSource = SourcePick{NumberKind::volume, sourceId};
            p.controller->keywords().setSort(sort);
            p.settle();
            KeywordTableView *table = p.keywords()->table();
            ASSERT_NE(table, nullptr);
            ASSERT_NE(table->body(), nullptr);
            const QJsonObject answer = answers[qsizetype(i)].toObject();
            const QJsonArray lines = answer.value(QStringLiteral("lines")).toArray();
            const QJsonArray cells = answer.value(QStringLiteral("cells")).toArray();
            ASSERT_EQ(cells.size(), lines.size());
            ASSERT_EQ(qsizetype(table->entries().entries.size()), lines.size());

            QScrollBar *bar = table->body()->verticalScrollBar();
            for (const int place : {0, 1, 2}) {
                SCOPED_TRACE(place == 0 ? "top" : place == 1 ? "middle" : "end");
                bar->setValue(bar->maximum() * place / 2);
                p.settle();
                const QList<KeywordTableLine *> shown = linesInView(table);
                ASSERT_GE(shown.size(), 10);
                const int first = bar->value() / KeywordTableLine::lineHeight;
                for (qsizetype l = 0; l < shown.size(); ++l) {
                    const qsizetype at = first + l;
                    ASSERT_LT(at, lines.size());
                    const LineCells expected = expectedCells(lines[at].toString(), cells[at].toObject(), idea);
                    EXPECT_EQ(shownCells(shown[l], columns, idea), expected) << "line " << at;
                    groupLinesSeen += expected.line.startsWith(QStringLiteral("group:"));
                    rangesSeen += expected.rank.startsWith(u'#') && expected.rank.contains(u'–');
                    extrasKnown += !expected.extras.isEmpty() && expected.extras.front() != QStringLiteral("–");
                    ideaLinesSeen += idea && !expected.inTitles.isEmpty() && expected.inTitles != QStringLiteral("···");
                }
            }
        }
    };

    {
        // The module's numbers come as a file source the settings name; its volume column is
        // shown, its difficulty column hidden.
        HeavyPageWorld p;
        auto &settings = p.w.container->resolve<SettingsStore>();
        AppSettings withSource = settings.current();
        withSource.numberFiles.push_back({sourceId, QStringLiteral("Volumes"), NumberSourceKind::file});
        withSource.numbersShown =
            withNumberColumnShown(withSource.numbersShown, sourceId, NumberKind::difficulty, false);
        awaitTask(settings.saveSettings(withSource));
        ASSERT_TRUE(
            spinUntil([&] { return p.w.container->resolve<SettingsController>().settings().value() == withSource; }));
        ASSERT_TRUE(p.open(QSize(1400, 800)));
        ASSERT_TRUE(spinUntil([&] { return p.controller->keywords().numberColumns().size() == 1; }));
        ASSERT_EQ(p.controller->keywords().numberColumns().front(),
                  (ExtraNumberColumn{sourceId, QStringLiteral("Volumes"), QStringLiteral("V"), NumberKind::volume}));
        run(p, false, {1, 0});
    }
    {
        const QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        HeavyPageWorld p(writeIdeaFile(folder));
        ASSERT_TRUE(p.open(QSize(1400, 800)));
        ASSERT_EQ(p.controller->openApp.value()->kind, EAppKind::idea);
        run(p, true, {0, 0});
    }
    // The cases showed group lines with ranges of places, the source's own numbers and an
    // idea's counts, not only single rows and empty marks.
    EXPECT_GT(groupLinesSeen, 0);
    EXPECT_GT(rangesSeen, 0);
    EXPECT_GT(extrasKnown, 0);
    EXPECT_GT(ideaLinesSeen, 0);
}
