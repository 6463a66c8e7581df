#include "app/ui/listing/cut_text_label.h"

#include <QEvent>

namespace quorvel {

namespace {

// A text longer than this is never handed to the label whole while it is bounded:
// measuring or drawing it would lay all of it out, however little of it shows. Until its
// width is known it asks for the first width.
constexpr qsizetype longText = 400;
constexpr int firstWidth = 400;

// A paragraph that runs right to left stands at the right of a document, tabs stop at its
// tab stops: there a plain label would draw otherwise.
bool drawnAsDocumentOnly(const QString &text)
{
    if (text.contains(QLatin1Char('\t')))
        return true;
    for (const QString &paragraph : text.left(longText).split(QLatin1Char('\n')))
        if (paragraph.isRightToLeft())
            return true;
    return false;
}

} // namespace

CutTextLabel::CutTextLabel(const QString &text, int lines, QWidget *parent)
    : QLabel(parent)
    , m_whole(text)
    , m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // A long text is cut once the label has its width and font (a row sets its own font
    // after making it): cutting it here would lay it out for nothing.
    if (!isLong())
        setText(text);
    if (drawnAsDocumentOnly(text))
        makeSelectable();
}

void CutTextLabel::makeSelectable()
{
    if (!(textInteractionFlags() & Qt::TextSelectableByMouse))
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void CutTextLabel::showWhole()
{
    if (!m_lines)
        return;
    m_lines.reset();
    m_shown.clear();
    m_lastHeight.reset();
    m_answeredUnmeasured.clear();
    setToolTip(QString());
    setText(m_whole);
}

bool CutTextLabel::isLong() const
{
    return m_lines && m_whole.size() > longText;
}

int CutTextLabel::unwrappedWidth() const
{
    if (!m_unwrapped)
        m_unwrapped = fontMetrics().horizontalAdvance(m_whole);
    return *m_unwrapped;
}

CutTextLabel::Shown &CutTextLabel::shownAt(int width) const
{
    for (Shown &known : m_shown)
        if (known.width == width)
            return known;
    if (m_shown.isEmpty())
        m_measuredFont = font();
    TextInLines shown{m_whole, false, 0};
    // One line that fits needs no layout; a text that may not fit is laid out only as far
    // as the lines go.
    if (m_lines && (isLong() || m_whole.contains(QLatin1Char('\n')) || unwrappedWidth() >= width))
        shown = textInLines(m_whole, font(), width, *m_lines);
    // Layouts ask a few widths over and over.
    if (m_shown.size() >= 8)
        m_shown.removeFirst();
    m_shown.append({width, shown, std::nullopt});
    return m_shown.last();
}

bool CutTextLabel::measuresItself() const
{
    return m_lines && (isLong() || text() != m_whole);
}

QSize CutTextLabel::sizeHint() const
{
    // As wide as the first width a long text is cut at, as high as its lines at most: its
    // height follows the width (heightForWidth), and shaping it for a hint is dear. A
    // shorter one measures as the label it is, with the lines it shows.
    if (isLong())
        return QSize(firstWidth, *m_lines * fontMetrics().lineSpacing());
    const std::optional<QSize> plain = m_plain.sizeHint(this);
    return plain ? *plain : QLabel::sizeHint();
}

QSize CutTextLabel::minimumSizeHint() const
{
    // A long text narrows as a wrapped label may: its lines are cut anew at the width.
    if (isLong())
        return QSize(fontMetrics().horizontalAdvance(QStringLiteral("MMMM")), fontMetrics().height());
    const std::optional<QSize> plain = m_plain.minimumSizeHint(this);
    return plain ? *plain : QLabel::minimumSizeHint();
}

int CutTextLabel::heightForWidth(int width) const
{
    // Layouts ask a long text its height at many widths while a card is made, most of them
    // never given to it (the hints of the layouts above it), and laying it out is dear. It
    // is laid out at the first width asked and at each width it is given; at another it
    // answers the height it took last, and has the layouts ask again if its lines at that
    // width prove higher or lower (resizeEvent).
    if (isLong() && m_lastHeight && width != this->width()) {
        for (const Shown &known : std::as_const(m_shown))
            if (known.width == width && known.height)
                return *known.height;
        if (m_answeredUnmeasured.size() >= 8)
            m_answeredUnmeasured.removeFirst();
        m_answeredUnmeasured.append({width, *m_lastHeight});
        return *m_lastHeight;
    }
    const int height = measuredHeight(width);
    if (isLong())
        m_lastHeight = height;
    return height;
}

int CutTextLabel::measuredHeight(int width) const
{
    Shown &shown = shownAt(width);
    if (measuresItself() || shown.text.shown != text()) {
        // A cut text is as high as its lines were laid out; another, as the label measures
        // plain text that wraps. Once per width: shaping it is dear.
        if (!shown.height)
            shown.height = shown.text.cut
                ? shown.text.height
                : fontMetrics()
                      .boundingRect(QRect(0, 0, std::max(width, 1), QWIDGETSIZE_MAX),
                                    int(Qt::AlignLeft | Qt::TextWordWrap | Qt::TextExpandTabs), shown.text.shown)
                      .height();
        return *shown.height;
    }
    const std::optional<int> plain = m_plain.heightForWidth(this, width);
    return plain ? *plain : QLabel::heightForWidth(width);
}

void CutTextLabel::resizeEvent(QResizeEvent *event)
{
    const TextInLines shown = shownAt(width()).text;
    if (text() != shown.shown)
        setText(shown.shown);
    setToolTip(shown.cut ? m_whole : QString());
    QLabel::resizeEvent(event);
    if (isLong()) {
        const int measured = heightForWidth(width());
        bool answeredOtherwise = false;
        for (qsizetype i = m_answeredUnmeasured.size() - 1; i >= 0; --i) {
            if (m_answeredUnmeasured[i].first == width()) {
                answeredOtherwise = answeredOtherwise || m_answeredUnmeasured[i].second != measured;
                m_answeredUnmeasured.removeAt(i);
            }
        }
        if (answeredOtherwise)
            updateGeometry();
    }
}

void CutTextLabel::changeEvent(QEvent *event)
{
    // Polishing and reparenting announce a font that may be the one measured with.
    if (event->type() == QEvent::FontChange && font() != m_measuredFont) {
        m_shown.clear();
        m_unwrapped.reset();
        m_lastHeight.reset();
        m_answeredUnmeasured.clear();
    }
    QLabel::changeEvent(event);
}

void CutTextLabel::enterEvent(QEnterEvent *event)
{
    makeSelectable();
    QLabel::enterEvent(event);
}

void CutTextLabel::mousePressEvent(QMouseEvent *event)
{
    makeSelectable();
    QLabel::mousePressEvent(event);
}

} // namespace quorvel
