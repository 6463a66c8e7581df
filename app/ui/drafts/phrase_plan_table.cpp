#include "app/ui/drafts/phrase_plan_table.h"

#include "app/keywords/drafts/draft_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/marks/score_gauge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr int fixedColumnsWidth = PlanPhraseTable::starWidth + PlanPhraseTable::volumeWidth +
    PlanPhraseTable::difficultyWidth + PlanPhraseTable::chanceWidth + PlanPhraseTable::rankWidth +
    PlanPhraseTable::gapWidth;

std::optional<double> chanceOf(const std::optional<DraftEvaluation> &evaluation, const QString &phrase)
{
    if (!evaluation)
        return std::nullopt;
    const auto found = evaluation->chances.constFind(phrase);
    if (found == evaluation->chances.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<double> numberOf(const PhrasePlanRow &row, PlanSortColumn column,
                               const std::optional<DraftEvaluation> &evaluation)
{
    const auto real = [](std::optional<int> value) { return value ? std::optional<double>(*value) : std::nullopt; };
    switch (column) {
    case PlanSortColumn::volume:
        return real(row.volume);
    case PlanSortColumn::difficulty:
        return real(row.difficulty);
    case PlanSortColumn::rank:
        return real(row.rank);
    case PlanSortColumn::chance:
        return chanceOf(evaluation, row.phrase);
    case PlanSortColumn::phrase:
        break;
    }
    return std::nullopt;
}

std::optional<PhrasePlace> placeIn(const QHash<QString, PhrasePlace> &places, const QString &phrase)
{
    const auto found = places.constFind(phrase);
    return found == places.constEnd() ? std::nullopt : std::optional<PhrasePlace>(*found);
}

template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A one-pixel line in the border colour.
class PlanRule : public QWidget
{
public:
    explicit PlanRule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), paletteBorder(this)); }
};

// A phrase cut with an ellipsis at the width it gets, never read as markup.
class ElidedPhrase : public QWidget
{
public:
    ElidedPhrase(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        setToolTip(m_text.toHtmlEscaped());
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        static const LogicalFont font(13, 500);
        QFontMetricsF metrics(font.font(), this);
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, (width() - 4) / font.scale());
        painter.setPen(paletteText(this));
        const double baseline = height() / 2.0 + (font.ascent(this) - (font.height(this) - font.ascent(this))) / 2;
        font.drawText(painter, QPointF(0, baseline), shown);
    }

private:
    QString m_text;
};

// A fixed-width slot holding one piece at the alignment.
QWidget *cell(QWidget *parent, QWidget *piece, int width, Qt::Alignment alignment)
{
    auto *slot = new QWidget(parent);
    slot->setFixedWidth(width);
    auto *row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (piece) {
        piece->setParent(slot);
        row->addWidget(piece, 0, alignment | Qt::AlignVCenter);
    }
    return slot;
}

// A label that is its own fixed-width column: no holder widget per cell, as a table of
// many rows makes thousands of them.
QLabel *columnLabel(QLabel *label, int width, Qt::Alignment alignment)
{
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A phrase row's pieces that new values change in place.
class PlanRowPieces : public QWidget
{
public:
    using QWidget::QWidget;
    QLabel *chance = nullptr;
    PlanMarkStrip *marks = nullptr;
};

void showChance(QLabel *label, std::optional<int> chance, const QWidget *themed)
{
    const QString text = chance ? texts::currentTranslations().drafts().columns().chanceValue({.percent = *chance})
                                : QStringLiteral("\u2013");
    label->setText(text);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, chance ? scoreColour(themed, *chance) : paletteMuted(themed));
    label->setPalette(colours);
}

// A piece at the right of its fixed-width column, with no holder widget: a table of many
// rows would make hundreds of them.
void addRightAligned(QHBoxLayout *layout, QWidget *piece, int width)
{
    piece->setParent(layout->parentWidget());
    const int shown = std::min(width, piece->sizeHint().width());
    piece->setFixedWidth(shown);
    layout->addSpacing(width - shown);
    layout->addWidget(piece, 0, Qt::AlignVCenter);
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(PlanPhraseTable::sideInset, 0, PlanPhraseTable::sideInset, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

std::vector<PhrasePlanRow> sortedPlanRows(const std::vector<PhrasePlanRow> &rows,
                                          const std::optional<DraftEvaluation> &evaluation, PlanSort sort)
{
    const auto byColumn = [&](const PhrasePlanRow &a, const PhrasePlanRow &b) {
        if (sort.column == PlanSortColumn::phrase) {
            const int order = threeWay(a.phrase, b.phrase);
            return sort.ascending ? order : -order;
        }
        const std::optional<double> x = numberOf(a, sort.column, evaluation);
        const std::optional<double> y = numberOf(b, sort.column, evaluation);
        if (!x || !y)
            return x ? -1 : (y ? 1 : 0); // without a value last, whichever the direction
        const int order = threeWay(*x, *y);
        return sort.ascending ? order : -order;
    };
    std::vector<PhrasePlanRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const PhrasePlanRow &a, const PhrasePlanRow &b) {
        if (const int order = byColumn(a, b))
            return order < 0;
        return a.volume.value_or(-1) > b.volume.value_or(-1);
    });
    return sorted;
}

PlanSort sortAfterTap(PlanSort sort, PlanSortColumn tapped)
{
    if (sort.column == tapped)
        return PlanSort{tapped, !sort.ascending};
    return PlanSort{tapped, tapped == PlanSortColumn::phrase || tapped == PlanSortColumn::rank};
}

int planTableWidth(bool isIdea, int variantColumns)
{
    return 538 + (isIdea ? 0 : PlanPhraseTable::nowWidth) + PlanPhraseTable::variantWidth * variantColumns + 18;
}

int chancePercent(double chance)
{
    return int(std::lround(chance * 100));
}

PlanMark planMarkOf(std::optional<PhrasePlace> place)
{
    const auto &marks = texts::currentTranslations().drafts().marks();
    if (!place)
        return {QStringLiteral("\u2013"), PaletteRole::muted, marks.none()};
    if (*place == PhrasePlace::name || *place == PhrasePlace::subtitle)
        return {QStringLiteral("\u25CF"), PaletteRole::scoreHigh, marks.whole()};
    return {QStringLiteral("\u25CB"), PaletteRole::textSecondary, marks.words()};
}

PlanMarkStrip::PlanMarkStrip(std::optional<PlanMark> now, std::vector<PlanMark> marks, QWidget *parent)
    : QWidget(parent)
{
    setMarks(std::move(now), std::move(marks));
}

void PlanMarkStrip::setMarks(std::optional<PlanMark> now, std::vector<PlanMark> marks)
{
    m_now = std::move(now);
    m_marks = std::move(marks);
    setFixedWidth((m_now ? PlanPhraseTable::nowWidth : 0) + PlanPhraseTable::variantWidth * int(m_marks.size()));
    update();
}

std::vector<PlanMark> PlanMarkStrip::shownMarks() const
{
    std::vector<PlanMark> shown;
    if (m_now)
        shown.push_back(*m_now);
    shown.insert(shown.end(), m_marks.begin(), m_marks.end());
    return shown;
}

QColor PlanMarkStrip::colourOf(const PlanMark &mark) const
{
    return paletteOf(this).colour(mark.colour);
}

QRect PlanMarkStrip::markRect(int index) const
{
    if (m_now && index == 0)
        return QRect(0, 0, PlanPhraseTable::nowWidth, height());
    const int left = m_now ? PlanPhraseTable::nowWidth : 0;
    const int column = index - (m_now ? 1 : 0);
    return QRect(left + column * PlanPhraseTable::variantWidth, 0, PlanPhraseTable::variantWidth, height());
}

int PlanMarkStrip::markAt(QPoint point) const
{
    const int count = int(m_marks.size()) + (m_now ? 1 : 0);
    for (int i = 0; i < count; ++i)
        if (markRect(i).contains(point))
            return i;
    return -1;
}

bool PlanMarkStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = markAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), shownMarks()[size_t(index)].tooltip.toHtmlEscaped(), this,
                           markRect(index));
        return true;
    }
    return QWidget::event(event);
}

void PlanMarkStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    static const LogicalFont font(14, 600);
    const std::vector<PlanMark> shown = shownMarks();
    const double ascent = font.ascent(this);
    const double baseline = height() / 2.0 + (ascent - (font.height(this) - ascent)) / 2;
    for (size_t i = 0; i < shown.size(); ++i) {
        const QRect slot = markRect(int(i));
        painter.setPen(colourOf(shown[i]));
        const double left = slot.left() + (slot.width() - font.horizontalAdvance(shown[i].glyph, this)) / 2;
        font.drawText(painter, QPointF(left, baseline), shown[i].glyph);
    }
}

HoverRow::HoverRow(QWidget *child, int height, QWidget *parent) : QWidget(parent), m_child(child)
{
    setFixedHeight(height);
    setAttribute(Qt::WA_Hover);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child->setParent(this);
    layout->addWidget(child);
}

void HoverRow::setChild(QWidget *child)
{
    // The pieces hold no buttons, so none is in the middle of its own event: deleted at once.
    delete m_child;
    m_child = child;
    child->setParent(this);
    layout()->addWidget(child);
    child->show();
}

void HoverRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void HoverRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

void HoverRow::paintEvent(QPaintEvent *)
{
    if (m_hovered)
        QPainter(this).fillRect(rect(), paletteHover(this));
}

PlanPhraseTable::PlanPhraseTable(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                 const std::vector<VariantColumn> &columns, bool isIdea, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_body(nullptr)
    , m_bodyLayout(nullptr)
{
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValues(draft, evaluation, columns, isIdea);
}

void PlanPhraseTable::setValues(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                const std::vector<VariantColumn> &columns, bool isIdea)
{
    m_draft = draft;
    m_evaluation = evaluation;
    m_columns = columns;
    m_isIdea = isIdea;
    if (!updateRows())
        rebuild();
}

std::vector<PlanRowLook> PlanPhraseTable::rowLooks() const
{
    std::vector<PlanRowLook> looks;
    for (const PhrasePlanRow &row : sortedPlanRows(m_draft.evidence, m_evaluation, m_sort)) {
        PlanRowLook look;
        look.phrase = row;
        look.starred = m_evaluation && m_evaluation->strongMissing.contains(row.phrase);
        if (const std::optional<double> value = chanceOf(m_evaluation, row.phrase))
            look.chance = chancePercent(*value);
        if (!m_isIdea) {
            std::optional<PhrasePlace> now;
            if (m_evaluation && m_evaluation->listingCoverage)
                now = placeIn(m_evaluation->listingCoverage->places, row.phrase);
            look.now = planMarkOf(now);
        }
        for (const VariantColumn &column : m_columns) {
            std::optional<PhrasePlace> place;
            if (m_evaluation) {
                const auto found = m_evaluation->variants.find(column.id);
                if (found != m_evaluation->variants.end())
                    place = placeIn(found->second.coverage.places, row.phrase);
            }
            look.marks.push_back(planMarkOf(place));
        }
        looks.push_back(std::move(look));
    }
    return looks;
}

bool PlanPhraseTable::updateRows()
{
    if (!m_body || m_isIdea != m_builtIsIdea)
        return false;
    std::vector<PlanRowLook> looks = rowLooks();
    const bool sameRows =
        std::equal(looks.begin(), looks.end(), m_rowLooks.begin(), m_rowLooks.end(),
                   [](const PlanRowLook &a, const PlanRowLook &b) { return a.phrase.phrase == b.phrase.phrase; });
    if (!sameRows)
        return false;
    if (m_columns != m_builtColumns) {
        // A variant shown or hidden while one types: a new header, the rows change their marks.
        QWidget *header = headerRow();
        m_bodyLayout->replaceWidget(m_headerRow, header);
        m_headerRow->hide();
        m_headerRow->setParent(nullptr);
        m_headerRow->deleteLater();
        m_headerRow = header;
        header->show();
        m_builtColumns = m_columns;
    }
    for (size_t i = 0; i < looks.size(); ++i) {
        if (looks[i] == m_rowLooks[i])
            continue;
        HoverRow *row = m_rows[int(i)];
        if (!updatePieces(static_cast<PlanRowPieces *>(row->child()), m_rowLooks[i], looks[i]))
            row->setChild(phraseRow(looks[i]));
    }
    m_rowLooks = std::move(looks);
    fitBody();
    return true;
}

bool PlanPhraseTable::updatePieces(QWidget *row, const PlanRowLook &before, const PlanRowLook &after)
{
    // The phrase's own numbers and the star are made with the row.
    if (before.phrase != after.phrase || before.starred != after.starred ||
        before.now.has_value() != after.now.has_value())
        return false;
    auto *pieces = static_cast<PlanRowPieces *>(row);
    if (before.chance != after.chance)
        showChance(pieces->chance, after.chance, this);
    if (before.now != after.now || before.marks != after.marks)
        pieces->marks->setMarks(after.now, after.marks);
    return true;
}

void PlanPhraseTable::tapHeader(PlanSortColumn column)
{
    m_sort = sortAfterTap(m_sort, column);
    rebuild();
}

bool PlanPhraseTable::scrollsSideways() const
{
    return m_body && m_body->width() > width();
}

QStringList PlanPhraseTable::shownPhrases() const
{
    QStringList phrases;
    for (const HoverRow *row : m_rows)
        phrases.append(row->property("phrase").toString());
    return phrases;
}

SortableHeader *PlanPhraseTable::header(PlanSortColumn column) const
{
    const int index = int(column);
    return index < m_headers.size() ? m_headers[index].data() : nullptr;
}

void PlanPhraseTable::rebuild()
{
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_rows.clear();
    m_headers.clear();
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    // The body is made outside the table: it takes the theme from the table's scope.
    m_body->setParent(m_scroll->viewport());
    m_headerRow = headerRow();
    m_bodyLayout->addWidget(m_headerRow);
    m_bodyLayout->addWidget(new PlanRule(m_body));
    m_builtColumns = m_columns;
    m_builtIsIdea = m_isIdea;
    m_rowLooks = rowLooks();
    for (const PlanRowLook &look : m_rowLooks) {
        auto *hover = new HoverRow(phraseRow(look), rowHeight, m_body);
        hover->setProperty("phrase", look.phrase.phrase);
        m_rows.append(hover);
        m_bodyLayout->addWidget(hover);
    }
    m_bodyLayout->addWidget(new PlanRule(m_body));
    const auto &marks = texts::currentTranslations().drafts().marks();
    const QString legend = QStringLiteral("\u25CF ") + marks.whole() + QStringLiteral("   \u25CB ") + marks.words() +
        QStringLiteral("   \u2013 ") + marks.none();
    m_legend = plainTextLabel(m_body, legend, 12, 400, paletteMuted(this));
    m_legend->setContentsMargins(sideInset, 8, sideInset, 4);
    m_bodyLayout->addWidget(m_legend);
    m_scroll->setWidget(m_body);
    m_body->setAutoFillBackground(false);
    fitBody();
}

QWidget *PlanPhraseTable::headerRow()
{
    const auto &columns = texts::currentTranslations().drafts().columns();
    auto *row = new QWidget(m_body);
    row->setFixedHeight(headerHeight);
    QHBoxLayout *layout = rowLayout(row);
    m_headers.resize(5);
    const auto sortable = [&](PlanSortColumn column, const QString &label, int width, bool rightAligned) {
        const bool active = m_sort.column == column;
        auto *header = new SortableHeader(
            label, active, m_sort.ascending, [this, column] { tapHeader(column); }, rightAligned);
        m_headers[int(column)] = header;
        if (width > 0) {
            layout->addWidget(cell(row, header, width, Qt::AlignRight));
        } else {
            header->setParent(row);
            layout->addWidget(header, 1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        return header;
    };
    layout->addWidget(cell(row, nullptr, starWidth, Qt::AlignCenter));
    sortable(PlanSortColumn::phrase, columns.phrase(), 0, false);
    sortable(PlanSortColumn::volume, columns.volume(), volumeWidth, true);
    sortable(PlanSortColumn::difficulty, columns.difficulty(), difficultyWidth, true);
    sortable(PlanSortColumn::chance, columns.chance(), chanceWidth, true)->setToolTip(columns.chanceHint());
    sortable(PlanSortColumn::rank, columns.rank(), rankWidth, true);
    layout->addWidget(cell(row, nullptr, gapWidth, Qt::AlignCenter));
    const auto plainHeader = [&](const QString &text, const QString &tooltip, int width) {
        QLabel *label = plainTextLabel(row, text, 11, 600, paletteTextSecondary(this));
        label->setToolTip(tooltip.toHtmlEscaped());
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(cell(row, label, width, Qt::AlignCenter));
    };
    if (!m_isIdea)
        plainHeader(columns.now(), QString(), nowWidth);
    for (const VariantColumn &column : m_columns)
        plainHeader(QString::number(column.ordinal), draftGoalLabel(column.goal, m_isIdea), variantWidth);
    return row;
}

QWidget *PlanPhraseTable::phraseRow(const PlanRowLook &look)
{
    const PhrasePlanRow &phrase = look.phrase;
    auto *row = new PlanRowPieces(m_body);
    QHBoxLayout *layout = rowLayout(row);

    if (look.starred) {
        QLabel *mark = plainTextLabel(row, QStringLiteral("\u2605"), 14, 400, paletteScoreMid(this));
        mark->setToolTip(texts::currentTranslations().drafts().marks().strongMissing());
        mark->setObjectName(QStringLiteral("planStar"));
        layout->addWidget(columnLabel(mark, starWidth, Qt::AlignHCenter));
    } else {
        layout->addSpacing(starWidth);
    }
    layout->addWidget(new ElidedPhrase(phrase.phrase, row), 1);

    const auto score = [](std::optional<int> value) { return value ? std::optional<double>(*value) : std::nullopt; };
    auto *volume = new ScoreGauge(QvMetricKind::volume, score(phrase.volume), std::nullopt,
                                  scoreColour(this, score(phrase.volume)).rgba());
    addRightAligned(layout, volume, volumeWidth);
    auto *difficulty = new ScoreGauge(QvMetricKind::difficulty, score(phrase.difficulty), std::nullopt,
                                      scoreColour(this, score(phrase.difficulty), true).rgba());
    addRightAligned(layout, difficulty, difficultyWidth);

    QLabel *chance = plainTextLabel(row, QString(), 13, 500, paletteMuted(this));
    showChance(chance, look.chance, this);
    row->chance = chance;
    chance->setObjectName(QStringLiteral("planChance"));
    layout->addWidget(columnLabel(chance, chanceWidth, Qt::AlignRight));
    addRightAligned(layout, new RankBadge(phrase.rank, std::nullopt, true, 13, row), rankWidth);
    layout->addSpacing(gapWidth);

    row->marks = new PlanMarkStrip(look.now, look.marks, row);
    layout->addWidget(row->marks);
    return row;
}

int PlanPhraseTable::bodyHeight() const
{
    return m_body ? m_bodyLayout->sizeHint().height() : 0;
}

void PlanPhraseTable::fitBody()
{
    if (!m_body)
        return;
    const int needed = neededWidth();
    const bool scrolls = width() < needed;
    const int bodyWidth = std::max(needed, width());
    const int height = bodyHeight();
    m_body->resize(bodyWidth, height);
    const int total = height + (scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0);
    m_scroll->setGeometry(0, 0, width(), total);
    if (minimumHeight() != total || maximumHeight() != total) {
        setFixedHeight(total);
        updateGeometry();
    }
}

QSize PlanPhraseTable::sizeHint() const
{
    return QSize(neededWidth(), std::max(minimumHeight(), bodyHeight()));
}

QSize PlanPhraseTable::minimumSizeHint() const
{
    return QSize(0, minimumHeight());
}

void PlanPhraseTable::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The rows hold no editors: a new theme builds them anew in its colours.
    if (event->type() == QEvent::PaletteChange && m_body)
        rebuild();
}

void PlanPhraseTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitBody();
}

} // namespace quorvel
