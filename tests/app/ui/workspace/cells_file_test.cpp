// The keywords page of the heavy user's app (7,500 rows) at 1400 wide, in one market and in
// every market (where one phrase across markets is one line), sorted by each number column
// both ways and scrolled to the top, the middle and the end: every line in view shows the
// rank, move, volume, difficulty, source marks and verdict that tests/tools/workspace_rows.py
// works out from keyword_table_probe's rows of the same file, in the script's order.
#include "app/core/util/enum_names.h"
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

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// What a line's columns show, in the script's terms.
struct LineCells
{
    QString line; // "row:UID" or "group:PHRASE"
    QString rank, move, volume, difficulty, volumeMarks, difficultyMarks, verdict, verdictCount;
    bool operator==(const LineCells &) const = default;
};

std::ostream &operator<<(std::ostream &out, const LineCells &cells)
{
    return out << cells.line.toStdString() << " rank " << cells.rank.toStdString() << " move "
               << cells.move.toStdString() << " volume " << cells.volume.toStdString() << " "
               << cells.volumeMarks.toStdString() << " difficulty " << cells.difficulty.toStdString() << " "
               << cells.difficultyMarks.toStdString() << " verdict " << cells.verdict.toStdString() << " "
               << cells.verdictCount.toStdString();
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

// The verdict's name from the label its chip shows.
QString verdictNameOf(const VerdictChip *chip)
{
    for (const EStance verdict : enumMembers<EStance>())
        if (verdictIconAndLabel(verdict, false).label == chip->label())
            return enumName(verdict);
    return QStringLiteral("label ") + chip->label();
}

// What the line's cells show. Its number cells in column order: the volume first, then the
// difficulty (no extra column is shown); the marks before the difficulty's cell are the
// volume's.
LineCells shownCells(const KeywordTableLine *line)
{
    LineCells cells;
    const KeywordTableEntry &entry = line->entry();
    cells.line = entry.group && !entry.member ? QStringLiteral("group:") + entry.group->phrase
                                              : QStringLiteral("row:") + entry.row->keyword.uid;
    const QList<RankBadge *> ranks = byPlace<RankBadge>(line);
    cells.rank = ranks.size() == 1 ? ranks.front()->text() : QStringLiteral("%1 rank cells").arg(ranks.size());
    const QList<RankChangeCell *> moves = byPlace<RankChangeCell>(line);
    cells.move = moves.size() == 1 ? moveOf(moves.front()) : QStringLiteral("%1 move cells").arg(moves.size());
    const QList<NumberCell *> numbers = byPlace<NumberCell>(line);
    if (numbers.size() != 2)
        return cells.volume = QStringLiteral("%1 number cells").arg(numbers.size()), cells;
    cells.volume = numbers[0]->gauge()->text();
    cells.difficulty = numbers[1]->gauge()->text();
    const int difficultyLeft = numbers[1]->mapTo(line, QPoint()).x();
    for (NumberCaption *caption : byPlace<NumberCaption>(line))
        (caption->mapTo(line, QPoint()).x() < difficultyLeft ? cells.volumeMarks : cells.difficultyMarks) +=
            caption->text();
    // A group's count sits beside its verdict chip.
    const QList<VerdictChip *> chips = byPlace<VerdictChip>(line);
    for (ColumnFigure *figure : byPlace<ColumnFigure>(line))
        if (!chips.isEmpty() && figure->parentWidget() == chips.front()->parentWidget())
            cells.verdictCount += figure->text();
        else
            cells.verdictCount += QStringLiteral(" figure ") + figure->text();
    cells.verdict = chips.size() == 1 ? verdictNameOf(chips.front()) : QStringLiteral("%1 chips").arg(chips.size());
    return cells;
}

LineCells expectedCells(const QString &line, const QJsonObject &cells)
{
    const auto text = [&](const char *key) { return cells.value(QLatin1String(key)).toString(); };
    return {line,
            text("rank"),
            text("move"),
            text("volume"),
            text("difficulty"),
            text("volumeMarks"),
            text("difficultyMarks"),
            text("verdict"),
            text("verdictCount")};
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

} // namespace

TEST(KeywordsPageCells, EveryLineInViewShowsTheFilesNumbersInTheScriptsOrder)
{
    HeavyPageWorld p;
    ASSERT_TRUE(p.open(QSize(1400, 800)));
    struct Sort
    {
        KeywordColumn column;
        const char *key; // the script's
    };
    const Sort sorts[] = {{KeywordColumn::rank, "rank"},
                          {KeywordColumn::change, "change"},
                          {KeywordColumn::volume, "volume"},
                          {KeywordColumn::difficulty, "difficulty"},
                          {KeywordColumn::verdict, "verdict"}};
    struct Case
    {
        QString market; // empty: every market
        Sort sort;
        bool ascending;
    };
    std::vector<Case> cases;
    for (const QString &market : {QStringLiteral("de"), QString()})
        for (const Sort &sort : sorts)
            for (const bool ascending : {true, false})
                cases.push_back({market, sort, ascending});
    QJsonArray scriptCases;
    for (const Case &c : cases) {
        QJsonObject rules{{"cells", true},
                          {"sort", QJsonObject{{"key", QLatin1String(c.sort.key)}, {"ascending", c.ascending}}}};
        if (!c.market.isEmpty())
            rules.insert(QStringLiteral("market"), c.market);
        scriptCases.append(rules);
    }
    const QJsonArray answers = p.workOut(scriptCases);
    ASSERT_EQ(answers.size(), qsizetype(cases.size()));

    QString market;
    int groupLinesSeen = 0;
    int rangesSeen = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(QStringLiteral("%1 by %2, %3")
                         .arg(c.market.isEmpty() ? QStringLiteral("every market") : c.market, QLatin1String(c.sort.key),
                              c.ascending ? "ascending" : "descending")
                         .toStdString());
        if (c.market != market) {
            HeavyPageWorld::click(c.market.isEmpty() ? p.page->header()->allMarketsChip()
                                                     : p.page->header()->marketChip(c.market));
            market = c.market;
        }
        KeywordSort sort = p.controller->keywords().sort();
        sort.sortKey = c.sort.column;
        sort.sortAscending = c.ascending;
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
                const LineCells expected = expectedCells(lines[at].toString(), cells[at].toObject());
                EXPECT_EQ(shownCells(shown[l]), expected) << "line " << at;
                groupLinesSeen += expected.line.startsWith(QStringLiteral("group:"));
                rangesSeen += expected.rank.startsWith(u'#') && expected.rank.contains(u'–');
            }
        }
    }
    // The cases showed group lines with ranges of places, not only single rows.
    EXPECT_GT(groupLinesSeen, 0);
    EXPECT_GT(rangesSeen, 0);
}
