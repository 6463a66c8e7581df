#include "app/ui/listing/listing_field_row.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/theme_scope.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace quorvel {

namespace {

// The flags a wrapped plain-text label lays its text out with.
constexpr int labelFlags = Qt::AlignLeft | Qt::TextExpandTabs;

QLabel *plainLabel(const QString &text, QWidget *parent, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

// What a one-line label of the text asks for; its alignment rounds the width.
QSize lineSize(const QFontMetrics &metrics, const QString &text, Qt::Alignment along = Qt::AlignLeft)
{
    return metrics.boundingRect(0, 0, 2000, 2000, int(along | Qt::AlignTop) | Qt::TextExpandTabs, text).size();
}

// The value: plain text a label draws until the pointer comes to it, then text one
// selects. Selectable text is laid out as a document, the dearest part of a page of rows;
// for text that runs left to right without tabs a plain label draws it alike. Until then
// it takes no focus either: a label that can take the focus is laid out as a document too.
class ValueLabel : public QLabel
{
public:
    ValueLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        if (drawnAsDocumentOnly(text))
            makeSelectable();
    }

    void makeSelectable()
    {
        if (!(textInteractionFlags() & Qt::TextSelectableByMouse))
            setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        makeSelectable();
        QLabel::enterEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        makeSelectable();
        QLabel::mousePressEvent(event);
    }

private:
    // A paragraph that runs right to left stands at the right of a document, tabs stop
    // at its tab stops: there a plain label would draw otherwise.
    static bool drawnAsDocumentOnly(const QString &text)
    {
        if (text.contains(QLatin1Char('\t')))
            return true;
        for (const QString &paragraph : text.split(QLatin1Char('\n')))
            if (paragraph.isRightToLeft())
                return true;
        return false;
    }
};

} // namespace

void copyWithNotice(const QString &text, NoticeService *notices)
{
    const bool copied = copyToClipboard(text);
    if (!notices)
        return;
    const texts::Translations &texts = texts::currentTranslations();
    if (copied)
        notices->showSuccessNotice(texts.drafts().copied());
    else
        notices->showErrorNotice(texts.common().copyFailed());
}

ListingFindingText listingFindingText(const ListingFinding &issue, EStore store, const QWidget *colours)
{
    const bool violation = issue.severity == EListingSeverity::violation;
    return {violation ? QStringLiteral("\u26D4") : QStringLiteral("\u26A0"), listingIssueText(issue, store),
            violation ? paletteScoreLow(colours) : paletteScoreMid(colours)};
}

ListingFindingLine::ListingFindingLine(const ListingFinding &issue, EStore store, QWidget *parent) : QWidget(parent)
{
    const ListingFindingText shown = listingFindingText(issue, store, this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ListingFieldRow::signGap);
    m_sign = plainLabel(shown.sign, this, shown.colour);
    m_sign->setAlignment(Qt::AlignTop);
    row->addWidget(m_sign);
    m_text = plainLabel(shown.text, this, shown.colour);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
}

ListingFieldRow::ListingFieldRow(const QString &label, const QString &value, std::optional<int> limit,
                                 const QList<ListingFinding> &issues, EStore store, NoticeService *notices,
                                 QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_labelColour(paletteMuted(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_value = new ValueLabel(value, this);
    QPalette colours = m_value->palette();
    colours.setColor(QPalette::WindowText, paletteText(this));
    m_value->setPalette(colours);
    QFont medium = m_value->font();
    medium.setWeight(QFont::Medium);
    m_value->setFont(medium);
    if (limit) {
        const int count = codePointLength(value);
        m_counter = QString::number(count) + QLatin1Char('/') + QString::number(*limit);
        m_counterColour = count > *limit ? paletteScoreLow(this) : paletteMuted(this);
    }
    if (!value.isEmpty()) {
        PillButtonOptions small;
        small.padding = QMarginsF(8, 3, 8, 3);
        m_copy = new PillButton(
            texts::currentTranslations().common().copy(), [value, notices] { copyWithNotice(value, notices); }, small,
            this);
        m_copy->setToolTip(texts::currentTranslations().common().copy());
    }
    for (const ListingFinding &issue : issues)
        m_findings.append(listingFindingText(issue, store, this));

    // What the drawn pieces say, for a screen reader: the label, then the count and findings.
    setAccessibleName(m_label);
    QStringList described;
    if (m_counter)
        described.append(*m_counter);
    for (const ListingFindingText &finding : std::as_const(m_findings))
        described.append(finding.sign + QLatin1Char(' ') + finding.text);
    setAccessibleDescription(described.join(QLatin1Char('\n')));
}

void ListingFieldRow::measure() const
{
    if (m_measures)
        return;
    const QFontMetrics metrics = fontMetrics();
    Measures measures;
    measures.label = lineSize(metrics, m_label);
    if (m_counter)
        measures.counter = lineSize(metrics, *m_counter, Qt::AlignRight);
    if (m_copy)
        measures.copy = m_copy->sizeHint();
    for (const ListingFindingText &finding : m_findings) {
        measures.signs.append(lineSize(metrics, finding.sign));
        measures.unwrapped.append(unwrappedTextSize(metrics, finding.text));
    }
    m_measures = measures;
}

int ListingFieldRow::besideValue() const
{
    measure();
    // The findings span the counter's and button's columns, which keep their gaps then
    // even without a counter or button, as a grid's columns would.
    const bool spanned = !m_findings.isEmpty();
    int beside = 0;
    if (m_counter || spanned)
        beside += columnGap + m_measures->counter.width();
    if (m_copy || spanned)
        beside += columnGap + m_measures->copy.width();
    return beside;
}

int ListingFieldRow::valueWidth(int width) const
{
    return std::max(width - labelWidth - columnGap - besideValue(), 0);
}

int ListingFieldRow::findingHeight(int index, int width) const
{
    const QSize sign = m_measures->signs[index];
    const QSize unwrapped = m_measures->unwrapped[index];
    const int textWidth = width - sign.width() - signGap;
    const int text = textWidth >= unwrapped.width()
        ? unwrapped.height()
        : wrappedTextHeight(fontMetrics(), m_findings[index].text, textWidth);
    return std::max(sign.height(), text);
}

const ListingFieldRow::Arrangement &ListingFieldRow::arranged(int width) const
{
    for (const Arrangement &known : std::as_const(m_arrangements))
        if (known.width == width)
            return known;
    measure();
    const Measures &sizes = *m_measures;
    Arrangement arrangement;
    arrangement.width = width;
    const int valueLeft = labelWidth + columnGap;
    const int valueWide = valueWidth(width);
    int top = std::max(
        {sizes.label.height(), m_value->heightForWidth(valueWide), sizes.counter.height(), sizes.copy.height()});
    arrangement.label = QRect(0, 0, labelWidth, top);
    arrangement.value = QRect(valueLeft, 0, valueWide, top);
    if (m_counter)
        arrangement.counter = QRect(valueLeft + valueWide + columnGap, 0, sizes.counter.width(), top);
    if (m_copy)
        arrangement.copy = QRect(QPoint(width - sizes.copy.width(), 0), sizes.copy);
    // The findings stand under the value, as wide as the value, counter and button.
    const int findingsWide = std::max(width - valueLeft, 0);
    int y = top;
    for (int index = 0; index < m_findings.size(); ++index) {
        y += lineGap;
        const int height = findingHeight(index, findingsWide);
        arrangement.findings.append(QRect(valueLeft, y, findingsWide, height));
        y += height;
    }
    arrangement.height = y;
    if (m_arrangements.size() >= 4)
        m_arrangements.removeFirst();
    m_arrangements.append(arrangement);
    return m_arrangements.last();
}

int ListingFieldRow::heightForWidth(int width) const
{
    return arranged(width).height;
}

QSize ListingFieldRow::sizeHint() const
{
    // As wide as the grid of labels asked, the value and findings each at the width a
    // wrapped label tries first; as high as the row is at that width.
    if (m_hint)
        return *m_hint;
    measure();
    int beside = m_value->sizeHint().width() + besideValue();
    for (int index = 0; index < m_findings.size(); ++index) {
        const QSize text = plainLabelHint(fontMetrics(), m_findings[index].text, true);
        beside = std::max(beside, m_measures->signs[index].width() + signGap + text.width());
    }
    const int width = labelWidth + columnGap + beside;
    m_hint = QSize(width, heightForWidth(width));
    return *m_hint;
}

QSize ListingFieldRow::minimumSizeHint() const
{
    // As a wrapped label: as narrow as the widest word, as low as its texts on one line.
    if (m_minimum)
        return *m_minimum;
    measure();
    const Measures &sizes = *m_measures;
    const QSize value = m_value->minimumSizeHint();
    int beside = value.width() + besideValue();
    int height = std::max({sizes.label.height(), value.height(), sizes.counter.height(), sizes.copy.height()});
    const QFontMetrics metrics = fontMetrics();
    for (int index = 0; index < m_findings.size(); ++index) {
        const QString &text = m_findings[index].text;
        const int word = metrics.boundingRect(0, 0, 0, 2000, labelFlags | Qt::TextWordWrap, text).width();
        beside = std::max(beside, sizes.signs[index].width() + signGap + word);
        const int line =
            std::min(plainLabelHint(metrics, text, true).height(), wrappedTextHeight(metrics, text, QWIDGETSIZE_MAX));
        height += lineGap + std::max(sizes.signs[index].height(), line);
    }
    m_minimum = QSize(labelWidth + columnGap + beside, height);
    return *m_minimum;
}

QRect ListingFieldRow::labelRect() const
{
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).label);
}

QRect ListingFieldRow::counterRect() const
{
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).counter);
}

QRect ListingFieldRow::findingRect(int index) const
{
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).findings.value(index));
}

void ListingFieldRow::place()
{
    // A copy: placing the children may ask the row for other widths.
    const Arrangement arrangement = arranged(width());
    m_value->setGeometry(QStyle::visualRect(layoutDirection(), rect(), arrangement.value));
    if (m_copy)
        m_copy->setGeometry(QStyle::visualRect(layoutDirection(), rect(), arrangement.copy));
}

void ListingFieldRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Arrangement &arrangement = arranged(width());
    const Qt::LayoutDirection direction = layoutDirection();
    const auto drawn = [&](const QRect &logical) { return QStyle::visualRect(direction, rect(), logical); };
    const int leading = QStyle::visualAlignment(direction, Qt::AlignLeft);
    // A label clips what does not fit its fixed column.
    painter.save();
    painter.setClipRect(drawn(arrangement.label));
    painter.setPen(m_labelColour);
    painter.drawText(drawn(arrangement.label), leading | Qt::AlignTop | Qt::TextExpandTabs, m_label);
    painter.restore();
    if (m_counter) {
        painter.setPen(m_counterColour);
        painter.drawText(drawn(arrangement.counter),
                         QStyle::visualAlignment(direction, Qt::AlignRight) | Qt::AlignTop | Qt::TextExpandTabs,
                         *m_counter);
    }
    for (int index = 0; index < m_findings.size(); ++index) {
        // The sign at the top of its line, the wording beside it, as a row of two labels.
        const ListingFindingText &finding = m_findings[index];
        const QRect line = arrangement.findings[index];
        const int signWidth = m_measures->signs[index].width();
        painter.setPen(finding.colour);
        painter.drawText(drawn(QRect(line.left(), line.top(), signWidth, line.height())),
                         leading | Qt::AlignTop | Qt::TextExpandTabs, finding.sign);
        painter.drawText(drawn(line.adjusted(signWidth + signGap, 0, 0, 0)),
                         leading | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextExpandTabs, finding.text);
    }
}

void ListingFieldRow::resizeEvent(QResizeEvent *event)
{
    place();
    QWidget::resizeEvent(event);
}

void ListingFieldRow::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        forget();
        updateGeometry();
        place();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void ListingFieldRow::forget()
{
    m_measures.reset();
    m_arrangements.clear();
    m_hint.reset();
    m_minimum.reset();
}

} // namespace quorvel
