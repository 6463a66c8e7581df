/*
 * Chooses which number sources to list for a keyword row and lays each out as a line of name,
 * additions and two number cells. The choice is made once, in the constructor, and the cells take
 * their values from the row at the same time, so a changed row needs a new panel. The child
 * widgets carry object names built from the source id, and the lookup methods find them by those
 * names alone.
 */
#include "app/ui/keywords/source_numbers_panel.h"

#include "app/keywords/numbers/number_gaps.h"
#include "app/keywords/numbers/number_results.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/line_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QString builtInId = QStringLiteral("ours");

// The sources the row's current volume and difficulty come from. The set holds one id when both
// come from the same source, and is empty for a row without results.
std::set<QString> chosenSourceIds(const KeywordRow &row)
{
    if (!row.numberResults)
        return {};
    return {numberSourceId(row.numberResults->volume.source), numberSourceId(row.numberResults->difficulty.source)};
}

// One of the two kinds is enough, so a source with a difficulty and no volume counts.
bool givesANumber(const KeywordRow &row, const QString &sourceId)
{
    return numberFromSource(row, sourceId, NumberKind::volume) ||
        numberFromSource(row, sourceId, NumberKind::difficulty);
}

// The day of the source's answer the row holds: the search's for the built-in numbers.
std::optional<QString> answerDay(const KeywordRow &row, const QString &sourceId)
{
    if (sourceId == builtInId)
        return row.day();
    // A source without a stored answer, or whose answer has an empty day, gives no day; its line
    // then shows the name without one.
    const auto stored = row.numbersBySource.find(sourceId);
    if (stored == row.numbersBySource.end() || stored->second.day.isEmpty())
        return std::nullopt;
    return stored->second.day;
}

// The constructor names the cells with this and cellOf searches with it, so both must keep using
// the same form, such as "ours/volume".
QString cellName(const QString &sourceId, NumberKind kind)
{
    return sourceId + (kind == NumberKind::volume ? QStringLiteral("/volume") : QStringLiteral("/difficulty"));
}

} // namespace

std::set<QString> sourcesAnsweredWithoutNumber(const KeywordRow &row)
{
    std::set<QString> answered;
    // A stored answer with just one of the two numbers is not collected here.
    for (const auto &[id, number] : row.numbersBySource)
        if (!number.volume && !number.difficulty)
            answered.insert(id);
    // These results are keyed by formula id, which must become a source id before it can be
    // compared with the ids in the list of sources.
    for (const auto &[formulaId, numbers] : row.formulaResults) {
        const QString id = formulaNumberSourceId(formulaId);
        if (!givesANumber(row, id))
            answered.insert(id);
    }
    // These ids are used as source ids as they stand. One that an earlier loop has already added
    // stays single, since the set drops duplicates.
    for (const QString &id : row.staleModuleFormulas)
        if (!givesANumber(row, id))
            answered.insert(id);
    return answered;
}

std::vector<ListedNumberSource> listedNumberSources(const KeywordRow &row,
                                                    const std::vector<NumberSourceChoice> &sources)
{
    // Both sets are built once before the loop, so each source costs a lookup and not another walk
    // over the row's results.
    const std::set<QString> chosen = chosenSourceIds(row);
    const std::set<QString> answered = sourcesAnsweredWithoutNumber(row);
    std::vector<ListedNumberSource> listed;
    for (const NumberSourceChoice &source : sources) {
        const bool isChosen = chosen.count(source.id) > 0;
        // For the sources ours, a and b, where a gave a volume and b has neither answered nor been
        // chosen, the list is ours and a.
        if (source.id != builtInId && !isChosen && !givesANumber(row, source.id) && !answered.count(source.id))
            continue;
        listed.push_back({source.id, source.name, isChosen, answerDay(row, source.id)});
    }
    return listed;
}

bool showsOtherSourceNumbers(const KeywordRow &row, const std::vector<NumberSourceChoice> &sources)
{
    // A chosen source counts even when it is missing from the list of sources. One that answered
    // without a number does not bring the block up by itself, though listedNumberSources includes
    // it once the block is shown.
    for (const QString &id : chosenSourceIds(row))
        if (id != builtInId)
            return true;
    for (const NumberSourceChoice &source : sources)
        if (source.id != builtInId && givesANumber(row, source.id))
            return true;
    return false;
}

SourceNumbersPanel::SourceNumbersPanel(const KeywordRow &row, const std::vector<NumberSourceChoice> &sources,
                                       QWidget *parent)
    : QWidget(parent)
    , m_listed(listedNumberSources(row, sources))
{
    const auto &texts = texts::currentTranslations();
    const auto &detail = texts.keywords().detail();
    const auto &columns = texts.keywords().columns();
    const PaletteColour muted = [](const QWidget *w) { return paletteMuted(w); };
    const PaletteColour text = [](const QWidget *w) { return paletteText(w); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 10, 8);
    column->setSpacing(5);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    auto *title = new LineLabel(detail.sourcesTitle(), 11, 400, muted, this);
    title->setObjectName(QStringLiteral("sourcesTitle"));
    // The ignored width lets the title give way, so the two headings keep their fixed widths and
    // stand over the number slots below, which use the same numberWidth.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(title, 1);
    for (const QString &heading : {columns.volume(), columns.difficulty()}) {
        auto *label = new LineLabel(heading, 11, 400, muted, this);
        label->setFixedWidth(numberWidth);
        label->setLayoutDirection(Qt::RightToLeft); // the heading stands over the end of its numbers
        header->addWidget(label);
    }
    column->addLayout(header);

    for (const ListedNumberSource &source : m_listed) {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        auto *name = new LineLabel(source.name, 12.5, source.chosen ? 600 : 500, text, this);
        name->setObjectName(QStringLiteral("name:") + source.id);
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Either addition may be missing. The label is made even when the text is empty, so
        // additionsOf finds one for each listed source.
        QString additions;
        if (source.day)
            additions += QStringLiteral("  ") + dayAndMonthText(*source.day);
        if (source.chosen)
            additions += QStringLiteral("  ") + detail.sourceInUse();
        // The additions follow the name; when the line is short the name gives way first.
        line->addWidget(name);
        auto *after = new LineLabel(additions, 11, 400, muted, this);
        after->setObjectName(QStringLiteral("additions:") + source.id);
        // A fixed width policy keeps this label at its text's width, while the preferred one of
        // the name allows shrinking.
        after->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(after);
        line->addStretch(1);
        for (const NumberKind kind : {NumberKind::volume, NumberKind::difficulty}) {
            const std::optional<int> value = numberFromSource(row, source.id, kind);
            // The text explains why a number is missing; a cell without such a text gets an empty
            // cause.
            const QString cause = numberGapText(row, source.id, kind, sources).value_or(QString());
            auto *cell = new NumberCell(value, std::nullopt, kind == NumberKind::difficulty, cause, this);
            cell->setObjectName(cellName(source.id, kind));
            // The slot has the column's width and the stretch in it pushes the cell to the right
            // end, so numbers of different lengths line up under their heading.
            auto *slot = new QWidget(this);
            slot->setFixedWidth(numberWidth);
            auto *end = new QHBoxLayout(slot);
            end->setContentsMargins(0, 0, 0, 0);
            end->addStretch(1);
            // The cell now belongs to the slot and no longer directly to the panel. cellOf still
            // finds it because findChild searches through all levels of children.
            cell->setParent(slot);
            end->addWidget(cell);
            line->addWidget(slot);
        }
        column->addLayout(line);
    }
}

// The name must match the one set in the constructor; a source that is not listed has no such
// child, which gives null.
LineLabel *SourceNumbersPanel::nameOf(const QString &sourceId) const
{
    return findChild<LineLabel *>(QStringLiteral("name:") + sourceId);
}

LineLabel *SourceNumbersPanel::additionsOf(const QString &sourceId) const
{
    return findChild<LineLabel *>(QStringLiteral("additions:") + sourceId);
}

NumberCell *SourceNumbersPanel::cellOf(const QString &sourceId, NumberKind kind) const
{
    return findChild<NumberCell *>(cellName(sourceId, kind));
}

void SourceNumbersPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFaintFill(this));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace quorvel
