/*
 * Shows one field of a listing as a row that draws its label, count, findings and copy button
 * itself and leaves only the value to a child widget. measure() takes the text sizes, arranged()
 * turns them into rectangles for a width, and painting, hit tests and heights all read those, so
 * they agree. The rectangles are kept left to right and mirrored on use. What is measured stays
 * cached until forget() drops it, so a change that alters sizes has to pass through there. A
 * screen reader meets the drawn button through an interface the row registers when first asked and
 * deletes with itself.
 */
#include "app/ui/listing/listing_field_row.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/label_metrics.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/listing/cut_text_label.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolTip>
#include <QWindow>

namespace quorvel {

namespace {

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
    // No wrap flag is passed, so a text wider than the 2000 pixels does not break at them.
    return metrics.boundingRect(0, 0, 2000, 2000, int(along | Qt::AlignTop) | Qt::TextExpandTabs, text).size();
}

// The most lines a value shows: a longer one is cut short with an ellipsis and shows
// whole in its tooltip (the copy button copies it whole).
constexpr int valueLines = 3;

// The copy button's padding, as the card's small buttons have.
constexpr QMarginsF copyPadding(8, 3, 8, 3);

QString copyText()
{
    return texts::currentTranslations().common().copy();
}

// The drawn copy button as a screen reader meets it: a button of the row named "Copy",
// pressed by the press action. It reads the row each time it is asked.
class CopyButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit CopyButtonAccessible(ListingFieldRow *row) : m_row(row) {}

    bool isValid() const override { return m_row && m_row->hasCopyButton(); }
    // The button has no object of its own, so Qt can't find this interface by one: copyReader()
    // registers it and keeps its id.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_row ? m_row->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_row ? QAccessible::queryAccessibleInterface(m_row.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? copyText() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect button = m_row->copyRect();
        // Accessibility works in screen coordinates. For a row at (100, 200) on the screen with
        // its button at (300, 0), the answer starts at (400, 200).
        return QRect(m_row->mapToGlobal(button.topLeft()), button.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_row || !m_row->isVisible();
        state.disabled = !m_row || !m_row->isEnabled();
        state.focusable = true;
        // The row takes the keyboard focus on the button's behalf, so its focus is reported as the
        // button's.
        state.focused = m_row && m_row->hasFocus();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a void pointer, so it has to point at the action base itself. A plain
        // "this" would give the address of the whole object, which is not where its second base
        // lies.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return isValid() && m_row->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_row->copy();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null when the row is destroyed; the tests of m_row above then give empty answers
    // instead of reaching into a row that is gone.
    QPointer<ListingFieldRow> m_row;
};

// The row reads as before, its drawn copy button a child after its value.
class FieldRowAccessible : public QAccessibleWidget
{
public:
    explicit FieldRowAccessible(ListingFieldRow *row) : QAccessibleWidget(row) {}

    // The widgets come first and the button last: with the value as the one child widget the count
    // is 2 and the button has index 1. child() and indexOfChild() have to keep the same order.
    int childCount() const override { return widgetChildCount() + (row()->hasCopyButton() ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < widgetChildCount())
            return QAccessibleWidget::child(index);
        // Without a button copyReader() gives null, so the index just past the widgets is then
        // answered like any other beyond the end.
        return index == widgetChildCount() ? row()->copyReader() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The button is tested for first: without one copyReader() is null, and a null child would
        // count as found.
        if (row()->hasCopyButton() && child == row()->copyReader())
            return widgetChildCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point is on the screen and copyRect() in the row, hence the mapping. The base class
        // looks among widgets only and would not find the drawn button.
        if (row()->hasCopyButton() && row()->copyRect().contains(row()->mapFromGlobal(QPoint(x, y))))
            return row()->copyReader();
        return QAccessibleWidget::childAt(x, y);
    }

private:
    ListingFieldRow *row() const { return static_cast<ListingFieldRow *>(widget()); }
    // Names the base class on purpose: a plain childCount() would call the override above, which
    // calls this method again without end.
    int widgetChildCount() const { return QAccessibleWidget::childCount(); }
};

QAccessibleInterface *accessibleFieldRow(const QString &className, QObject *object)
{
    // Qt hands in the class name from the meta object, namespace included, so this string has to
    // change with the class. Null leaves the object to other factories.
    if (className == QLatin1String("quorvel::ListingFieldRow") && object && object->isWidgetType())
        return new FieldRowAccessible(static_cast<ListingFieldRow *>(object));
    return nullptr;
}

} // namespace

void copyWithNotice(const QString &text, NoticeService *notices)
{
    // Copied before the null test: without a notice service the text still goes to the clipboard,
    // only nothing is told.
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
    // Any severity other than a violation takes the second sign and the middle score colour.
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
    // Keeps the sign beside the first line of a wording that wraps; the stretch below gives the
    // wording all the width the sign leaves.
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
    , m_copied(value)
    , m_notices(notices)
{
    // The static makes this run once in the process, at the first row. It comes before a reader
    // can ask for that row, which would otherwise get the plain interface of a widget, without the
    // button.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFieldRow);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The row has no layout, so this flag is what makes the layouts above it call
    // heightForWidth(). Without it wrapped findings and values would not get the height they need.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_value = new CutTextLabel(value, valueLines, this);
    followTextColour(m_value, paletteText);
    QFont medium = m_value->font();
    medium.setWeight(QFont::Medium);
    m_value->setFont(medium);
    if (limit) {
        const int count = codePointLength(value);
        // Without a limit m_counter stays empty, and no count is drawn, measured or read out. With
        // a limit of 30 a count of 31 gives "31/30" and is over; 30 is not.
        m_counter = QString::number(count) + QLatin1Char('/') + QString::number(*limit);
        m_overLimit = count > *limit;
    }
    if (hasCopyButton()) {
        // Tab reaches the button; a click takes the focus only on the button, as a button's.
        setFocusPolicy(Qt::TabFocus);
        // Without tracking, moves arrive only while a mouse button is held, and hovering would not
        // show.
        setMouseTracking(true);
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
    // One entry a line, such as "31/30" and below it each finding with its sign.
    setAccessibleDescription(described.join(QLatin1Char('\n')));
}

ListingFieldRow::~ListingFieldRow()
{
    // The interface is tied to no object, so nothing removes it along with the row unless this
    // does.
    if (m_copyReader)
        QAccessible::deleteAccessibleInterface(*m_copyReader);
}

QAccessibleInterface *ListingFieldRow::copyReader()
{
    if (!hasCopyButton())
        return nullptr;
    // Registered once and found by its id after that. Each call gives the same pointer, which the
    // comparison in indexOfChild() depends on.
    if (!m_copyReader)
        m_copyReader = QAccessible::registerAccessibleInterface(new CopyButtonAccessible(this));
    return QAccessible::accessibleInterface(*m_copyReader);
}

void ListingFieldRow::measure() const
{
    // None of these sizes depends on the row's width, so one measuring serves all widths until
    // forget().
    if (m_measures)
        return;
    const QFontMetrics metrics = fontMetrics();
    Measures measures;
    measures.label = lineSize(metrics, m_label);
    if (m_counter)
        measures.counter = lineSize(metrics, *m_counter, Qt::AlignRight);
    if (hasCopyButton())
        measures.copy = pillButtonSize(copyText(), copyPadding);
    for (const ListingFindingText &finding : m_findings) {
        measures.signs.append(lineSize(metrics, finding.sign));
        measures.wordings.append(plainLabelSizes(metrics, finding.text, true, QWIDGETSIZE_MAX));
    }
    m_measures = measures;
}

int ListingFieldRow::besideValue() const
{
    measure();
    // The findings span the counter's and button's columns, which keep their gaps then
    // even without a counter or button, as a grid's columns would.
    const bool spanned = !m_findings.isEmpty();
    // With a gap of 12, a counter 40 wide and a button 60 wide, this comes to 12 + 40 + 12 + 60 =
    // 124.
    int beside = 0;
    if (m_counter || spanned)
        beside += columnGap + m_measures->counter.width();
    if (hasCopyButton() || spanned)
        beside += columnGap + m_measures->copy.width();
    return beside;
}

int ListingFieldRow::valueWidth(int width) const
{
    // With a label column of 120, a gap of 12 and 124 beside the value, a row of 500 leaves it
    // 244. A row of 200 would leave less than nothing, so the width stops at 0.
    return std::max(width - labelWidth - columnGap - besideValue(), 0);
}

int ListingFieldRow::findingHeight(int index, int width) const
{
    // Reads m_measures without filling it: the caller has to have run measure(), as arranged()
    // does.
    const QSize sign = m_measures->signs[index];
    const QSize unwrapped = m_measures->wordings[index].unwrapped;
    const int textWidth = width - sign.width() - signGap;
    // Wrapping is worked out only when it is needed. In 300 pixels, with a sign of 16 and a gap of
    // 6, a wording has 278: one 250 wide keeps its unwrapped height, one 400 wide is wrapped at
    // 278.
    const int text = textWidth >= unwrapped.width()
        ? unwrapped.height()
        : wrappedTextHeight(fontMetrics(), m_findings[index].text, textWidth);
    return std::max(sign.height(), text);
}

// The reference points into m_arrangements and holds only until a call for a width not kept there,
// which may move or drop entries.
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
    arrangement.valueHeight = m_value->heightForWidth(valueWide);
    // The highest of the four pieces sets the height of the first line; the findings start below
    // it.
    int top = std::max({sizes.label.height(), arrangement.valueHeight, sizes.counter.height(), sizes.copy.height()});
    arrangement.label = QRect(0, 0, labelWidth, top);
    arrangement.value = QRect(valueLeft, 0, valueWide, top);
    if (m_counter)
        arrangement.counter = QRect(valueLeft + valueWide + columnGap, 0, sizes.counter.width(), top);
    // Set from the right edge, which is one gap past the counter's column as long as the value's
    // width is above 0. The button keeps its own height instead of filling the line.
    if (hasCopyButton())
        arrangement.copy = QRect(QPoint(width - sizes.copy.width(), 0), sizes.copy);
    // The findings stand under the value, as wide as the value, counter and button.
    const int findingsWide = std::max(width - valueLeft, 0);
    int y = top;
    for (int index = 0; index < m_findings.size(); ++index) {
        // With a first line of 20, a gap of 4 and findings 18 and 36 high, they stand at 24 and 46
        // and the row is 82 high. Without findings it is as high as its first line.
        y += lineGap;
        const int height = findingHeight(index, findingsWide);
        arrangement.findings.append(QRect(valueLeft, y, findingsWide, height));
        y += height;
    }
    arrangement.height = y;
    // The oldest width goes before the new one is added, so the entry returned below is never the
    // one dropped.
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
    // The first line and the findings both start at the value's left edge, so the wider decides. A
    // value of 400 with 124 beside it asks for 524, and a finding of 16 + 6 + 300 = 322 adds
    // nothing.
    int beside = m_value->sizeHint().width() + besideValue();
    for (int index = 0; index < m_findings.size(); ++index) {
        const QSize text = m_measures->wordings[index].hint;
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
    for (int index = 0; index < m_findings.size(); ++index) {
        const QSize least = sizes.wordings[index].minimum;
        beside = std::max(beside, sizes.signs[index].width() + signGap + least.width());
        // Findings stack, so they add to the height where they only compete for the width: a first
        // line of 24 and two findings of 18 with gaps of 4 give 68.
        height += lineGap + std::max(sizes.signs[index].height(), least.height());
    }
    m_minimum = QSize(labelWidth + columnGap + beside, height);
    return *m_minimum;
}

QRect ListingFieldRow::labelRect() const
{
    // Mirrored within the row when the layout runs right to left: a label column of 120 in a row
    // of 500 then starts at 380.
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).label);
}

QRect ListingFieldRow::counterRect() const
{
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).counter);
}

QRect ListingFieldRow::copyRect() const
{
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).copy);
}

QRect ListingFieldRow::findingRect(int index) const
{
    // value() gives an empty rectangle for an index out of range.
    return QStyle::visualRect(layoutDirection(), rect(), arranged(width()).findings.value(index));
}

void ListingFieldRow::place()
{
    // A copy: placing the children may ask the row for other widths.
    const Arrangement arrangement = arranged(width());
    m_value->setGeometry(QStyle::visualRect(layoutDirection(), rect(), arrangement.value));
    // A long value answers a width it does not have with the height it took last; given
    // the width, it may take another, and the row is arranged again.
    if (m_value->heightForWidth(arrangement.value.width()) != arrangement.valueHeight) {
        // Every kept arrangement may rest on the value's earlier answer, and so may the hint's
        // height. The measures and the minimum do not depend on the value's height at a width and
        // stay.
        m_arrangements.clear();
        m_hint.reset();
        // Has the layout above ask for the height again; the value is placed anew at once, and the
        // repaint moves the drawn pieces along.
        updateGeometry();
        m_value->setGeometry(QStyle::visualRect(layoutDirection(), rect(), arranged(width()).value));
        update();
    }
}

QColor ListingFieldRow::labelColour() const
{
    return paletteMuted(this);
}

QColor ListingFieldRow::counterColour() const
{
    return m_overLimit ? paletteScoreLow(this) : paletteMuted(this);
}

void ListingFieldRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An arrangement exists only after measure(), and forget() drops both together, so m_measures
    // can be read below without a test.
    const Arrangement &arrangement = arranged(width());
    const Qt::LayoutDirection direction = layoutDirection();
    const auto drawn = [&](const QRect &logical) { return QStyle::visualRect(direction, rect(), logical); };
    const int leading = QStyle::visualAlignment(direction, Qt::AlignLeft);
    // A label clips what does not fit its fixed column.
    painter.save();
    painter.setClipRect(drawn(arrangement.label));
    painter.setPen(labelColour());
    painter.drawText(drawn(arrangement.label), leading | Qt::AlignTop | Qt::TextExpandTabs, m_label);
    // Ends the clip, which would otherwise hide the counter, the findings and the button.
    painter.restore();
    if (m_counter) {
        painter.setPen(counterColour());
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
    // A disabled row draws muted button text and neither hover nor press, even if m_copyButton
    // still reports them.
    if (hasCopyButton())
        drawBorderedPill(painter, drawn(arrangement.copy), copyText(), copyPadding,
                         {.text = isEnabled() ? paletteTextSecondary(this) : paletteMuted(this),
                          .border = paletteBorder(this),
                          .hover = paletteHover(this),
                          .halo = paletteStrongBorder(this),
                          .hovered = m_copyButton.hovered() && isEnabled(),
                          .pressed = m_copyButton.pressed() && isEnabled(),
                          .showsHalo = showsFocusHalo()});
}

bool ListingFieldRow::event(QEvent *event)
{
    // The button's tooltip names it, as the button's did; the rest of the row has none.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (hasCopyButton() && copyRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), copyText(), this, copyRect());
        else
            QToolTip::hideText();
        // Counts as handled off the button too; otherwise Qt would pass the event on to the parent
        // widget, whose tooltip could show over this row.
        return true;
    }
    return QWidget::event(event);
}

void ListingFieldRow::copy()
{
    // Tested here as well because the screen reader's press action calls this directly. What is
    // copied is the whole value, even when the label shows it cut short.
    if (hasCopyButton() && isEnabled())
        copyWithNotice(m_copied, m_notices);
}

void ListingFieldRow::mousePressEvent(QMouseEvent *event)
{
    // A press the button does not take goes to the base class, which lets it pass on to the
    // parent.
    if (!m_copyButton.mousePress(event))
        QWidget::mousePressEvent(event);
}

void ListingFieldRow::mouseMoveEvent(QMouseEvent *event)
{
    m_copyButton.mouseMove(event);
    QWidget::mouseMoveEvent(event);
}

void ListingFieldRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_copyButton.mouseRelease(event))
        QWidget::mouseReleaseEvent(event);
}

void ListingFieldRow::leaveEvent(QEvent *event)
{
    // Once the pointer has left the row no move event tells of it, so the button has to be told
    // here.
    m_copyButton.leave();
    QWidget::leaveEvent(event);
}

void ListingFieldRow::keyPressEvent(QKeyEvent *event)
{
    if (!m_copyButton.keyPress(event))
        QWidget::keyPressEvent(event);
}

void ListingFieldRow::focusInEvent(QFocusEvent *event)
{
    m_copyButton.focusIn(event);
    QWidget::focusInEvent(event);
}

void ListingFieldRow::focusOutEvent(QFocusEvent *event)
{
    m_copyButton.focusOut();
    QWidget::focusOutEvent(event);
}

void ListingFieldRow::resizeEvent(QResizeEvent *event)
{
    // With no layout in the row, this is what gives the value its place at each new size.
    place();
    QWidget::resizeEvent(event);
}

void ListingFieldRow::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Has to come before place(), which would otherwise find the arrangement kept for this
        // width and use the old sizes. A change of direction alters no width, but the value must
        // move to its mirrored place.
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
    // These four go together: the arrangements, hint and minimum are worked out from the measures,
    // and one left behind would mix old sizes with new.
    m_measures.reset();
    m_arrangements.clear();
    m_hint.reset();
    m_minimum.reset();
}

} // namespace quorvel
