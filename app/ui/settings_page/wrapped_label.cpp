#include "app/ui/settings_page/wrapped_label.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace quorvel {

// A text drawn by the label itself, as its measures are kept.
struct OwnTextKey
{
    QString text;
    QFont font;
    double scale = 1;
    double lineHeight = 1;

    bool operator==(const OwnTextKey &other) const = default;
};

size_t qHash(const OwnTextKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.scale, key.lineHeight);
}

namespace {
// An escaped plain text back as typed; none when it holds markup.
std::optional<QString> unescapedPlainText(const QString &html)
{
    if (html.contains(QLatin1Char('<')) || html.contains(QLatin1Char('>')))
        return std::nullopt;
    // As rich text would show them, a line break and a tab are spaces.
    const auto blank = [](QChar character) {
        return character == QLatin1Char('\n') || character == QLatin1Char('\t') ? QChar(QLatin1Char(' ')) : character;
    };
    if (!html.contains(QLatin1Char('&')) && !html.contains(QLatin1Char('\n')) && !html.contains(QLatin1Char('\t')))
        return html;
    QString text;
    text.reserve(html.size());
    static const std::pair<QLatin1StringView, QChar> entities[] = {
        {QLatin1StringView("&amp;"), QLatin1Char('&')},  {QLatin1StringView("&lt;"), QLatin1Char('<')},
        {QLatin1StringView("&gt;"), QLatin1Char('>')},   {QLatin1StringView("&quot;"), QLatin1Char('"')},
        {QLatin1StringView("&#39;"), QLatin1Char('\'')}, {QLatin1StringView("&nbsp;"), QChar(0xa0)},
    };
    for (qsizetype at = 0; at < html.size();) {
        bool replaced = false;
        if (html.at(at) == QLatin1Char('&'))
            for (const auto &[entity, character] : entities)
                if (QStringView(html).mid(at).startsWith(entity)) {
                    text.append(character);
                    at += entity.size();
                    replaced = true;
                    break;
                }
        if (replaced)
            continue;
        if (html.at(at) == QLatin1Char('&'))
            return std::nullopt; // an entity of the rich text's own
        text.append(blank(html.at(at++)));
    }
    return text;
}

// What a text drawn by the label itself measures to in one font, size and line height: its
// line unwrapped (width, height, widest word) and its heights at the widths it was broken
// at. The rows of a page made anew hold the same texts: each is shaped for its measures
// once a thread, and again only where a label draws it.
struct OwnTextMeasures
{
    double natural = 0;
    double oneLineHeight = 0;
    double widestWord = 0;
    QHash<int, double> heights; // at the inner widths narrower than the line
};

// Past this many texts the kept measures start again: a bound, not a working set.
constexpr qsizetype mostKeptTexts = 4096;

QHash<OwnTextKey, OwnTextMeasures> &keptOwnMeasures()
{
    thread_local QHash<OwnTextKey, OwnTextMeasures> kept;
    return kept;
}

QString wrappedHtml(double lineHeight, const QString &html)
{
    return QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(qRound(lineHeight * 100)).arg(html);
}
} // namespace

WrappedLabel::WrappedLabel(double pixels, int weight, PaletteRole role, double lineHeight, QWidget *parent)
    : QLabel(parent)
    , m_role(role)
    , m_lineHeight(lineHeight)
{
    const LogicalFont logical(pixels, weight);
    m_shapeFont = logical.font();
    m_scale = logical.scale();
    // The label beneath (rich text, size hints of Qt's own) has the nearest whole size.
    m_wholeFont = logical.font();
    m_wholeFont.setPixelSize(std::max(1, int(std::lround(logical.pixelSize()))));
    setFont(m_wholeFont);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Taps go to the row the text lies in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    takeColour();
}

void WrappedLabel::setRichText(const QString &html)
{
    if (const std::optional<QString> plain = unescapedPlainText(html)) {
        m_faces.clear();
        setOwnText(*plain, {}, wrappedHtml(m_lineHeight, html));
        return;
    }
    m_ownText = false;
    setTextFormat(Qt::RichText);
    setText(wrappedHtml(m_lineHeight, html));
    updateGeometry();
}

void WrappedLabel::setMarkedText(const QList<MatchPiece> &pieces, const QColor &markColour)
{
    QString text;
    QList<QTextLayout::FormatRange> marks;
    for (const MatchPiece &piece : pieces) {
        if (piece.marked) {
            QTextLayout::FormatRange mark;
            mark.start = int(text.size());
            mark.length = int(piece.text.size());
            mark.format.setBackground(markColour);
            marks.append(mark);
        }
        text += piece.text;
    }
    // The same words marked elsewhere: they keep their lines, only the marks move.
    if (m_ownText && text == m_layout.text()) {
        if (marks != m_marks) {
            m_marks = marks;
            update();
        }
        return;
    }
    m_faces.clear();
    setOwnText(text, marks, text);
}

void WrappedLabel::setPlainText(const QString &text)
{
    m_faces.clear();
    setOwnText(text, {}, text);
}

void WrappedLabel::setTextWithHead(const QString &text, int length, const QString &family)
{
    QTextLayout::FormatRange head;
    head.start = 0;
    head.length = std::clamp(length, 0, int(text.size()));
    head.format.setFontFamilies({family});
    m_faces = {head};
    setOwnText(text, {}, text);
}

void WrappedLabel::setOwnText(const QString &text, const QList<QTextLayout::FormatRange> &marks,
                              const QString &labelText)
{
    // The label beneath keeps the markup as its text but never lays it out.
    m_ownText = true;
    setTextFormat(Qt::PlainText);
    setText(labelText);
    m_marks = marks;
    m_layout.clearLayout();
    m_layout.setText(text);
    m_layout.setFont(m_shapeFont);
    m_layout.setFormats(m_faces);
    m_laidWidth = -2;
    m_oneLine.clearLayout();
    m_oneLine.setText(text);
    m_oneLine.setFont(m_shapeFont);
    m_oneLine.setFormats(m_faces);
    m_oneLineLaid = false;
    m_measured = false;
    m_minimum.reset();
    m_heights.clear();
    updateGeometry();
    update();
}

QString WrappedLabel::shownText() const
{
    if (m_ownText)
        return m_layout.text();
    QTextDocument document;
    document.setHtml(text());
    return document.toPlainText();
}

double WrappedLabel::layOut(double width) const
{
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (width == m_laidWidth && horizontal == m_laidAlignment)
        return m_laidHeight;
    QTextOption option(horizontal);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    // Shaped in the larger font: widths go in scaled up and heights come out scaled down.
    double y = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        if (width >= 0)
            line.setLineWidth(width / m_scale);
        line.setPosition(QPointF(0, y));
        y += line.height() * m_lineHeight;
    }
    m_layout.endLayout();
    m_laidWidth = width;
    m_laidAlignment = horizontal;
    m_laidHeight = y * m_scale;
    return m_laidHeight;
}

std::optional<OwnTextKey> WrappedLabel::measuresKey() const
{
    // A text with faces of other families is measured by itself.
    if (!m_faces.isEmpty())
        return std::nullopt;
    return OwnTextKey{m_oneLine.text(), m_shapeFont, m_scale, m_lineHeight};
}

void WrappedLabel::measureOneLine() const
{
    if (m_measured)
        return;
    if (const std::optional<OwnTextKey> key = measuresKey()) {
        const auto kept = keptOwnMeasures().constFind(*key);
        if (kept != keptOwnMeasures().cend()) {
            m_natural = kept->natural;
            m_oneLineHeight = kept->oneLineHeight;
            m_widestWord = kept->widestWord;
            m_measured = true;
            return;
        }
    }
    layOutOneLine();
}

void WrappedLabel::layOutOneLine() const
{
    if (m_oneLineLaid)
        return;
    m_oneLineLaid = true;
    m_measured = true;
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    m_oneLine.setTextOption(option);
    m_oneLine.beginLayout();
    QTextLine line = m_oneLine.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    m_oneLine.endLayout();
    m_natural = line.isValid() ? line.naturalTextWidth() * m_scale : 0.0;
    m_oneLineHeight = line.isValid() ? line.height() * m_lineHeight * m_scale : 0.0;
    // The widest stretch between two places a line may break, its trailing blanks left out.
    m_widestWord = 0;
    if (!line.isValid())
        return;
    const QString text = m_oneLine.text();
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    int from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        int end = int(at);
        while (end > from && text.at(end - 1).isSpace())
            --end;
        if (end > from)
            m_widestWord = std::max(m_widestWord, std::abs(line.cursorToX(end) - line.cursorToX(from)) * m_scale);
        from = int(at);
    }
    if (const std::optional<OwnTextKey> key = measuresKey()) {
        QHash<OwnTextKey, OwnTextMeasures> &kept = keptOwnMeasures();
        if (kept.size() >= mostKeptTexts)
            kept.clear();
        OwnTextMeasures &measures = kept[*key];
        measures.natural = m_natural;
        measures.oneLineHeight = m_oneLineHeight;
        measures.widestWord = m_widestWord;
    }
}

double WrappedLabel::brokenHeight(int inner) const
{
    const std::optional<OwnTextKey> key = measuresKey();
    if (key) {
        const auto kept = keptOwnMeasures().constFind(*key);
        if (kept != keptOwnMeasures().cend()) {
            const auto height = kept->heights.constFind(inner);
            if (height != kept->heights.cend())
                return *height;
        }
    }
    const double height = layOut(inner);
    if (key) {
        QHash<OwnTextKey, OwnTextMeasures> &kept = keptOwnMeasures();
        const auto found = kept.find(*key);
        if (found != kept.end())
            found->heights.insert(inner, height);
    }
    return height;
}

void WrappedLabel::forgetKeptMeasures()
{
    keptOwnMeasures().clear();
}

double WrappedLabel::naturalWidth() const
{
    measureOneLine();
    return m_natural;
}

int WrappedLabel::heightForWidth(int width) const
{
    // A layout asks many times over at a few widths while it settles, and each new width
    // shapes the text anew: the answers are kept until the text, its font or margins change.
    if (text() != m_heightsText || contentsMargins() != m_heightsMargins) {
        m_heightsText = text();
        m_heightsMargins = contentsMargins();
        m_heights.clear();
    }
    const auto kept = m_heights.constFind(width);
    if (kept != m_heights.cend())
        return *kept;
    int height = 0;
    if (m_ownText) {
        const QMargins margins = contentsMargins();
        const int inner = std::max(0, width - margins.left() - margins.right());
        const double lines = inner >= naturalWidth() ? m_oneLineHeight : brokenHeight(inner);
        height = int(std::ceil(lines)) + margins.top() + margins.bottom();
    } else {
        const std::optional<int> plain = m_plain.heightForWidth(this, width);
        height = plain ? *plain : QLabel::heightForWidth(width);
    }
    m_heights.insert(width, height);
    return height;
}

QSize WrappedLabel::sizeHint() const
{
    if (!m_ownText) {
        const std::optional<QSize> plain = m_plain.sizeHint(this);
        return plain ? *plain : QLabel::sizeHint();
    }
    // As the label beneath does: the whole text on one line, but not wider than about 80
    // characters or the greatest width.
    const QMargins margins = contentsMargins();
    const int room = maximumWidth() - margins.left() - margins.right();
    const double width =
        std::min({naturalWidth(), double(fontMetrics().averageCharWidth() * 80), double(std::max(0, room))});
    const int innerWidth = int(std::ceil(width));
    return QSize(innerWidth + margins.left() + margins.right(),
                 heightForWidth(innerWidth + margins.left() + margins.right()));
}

QSize WrappedLabel::minimumSizeHint() const
{
    if (!m_ownText) {
        const std::optional<QSize> plain = m_plain.minimumSizeHint(this);
        return plain ? *plain : QLabel::minimumSizeHint();
    }
    if (m_minimum && m_heightsText == text())
        return *m_minimum;
    const QMargins margins = contentsMargins();
    // The widest word, and the height of the text on one line.
    measureOneLine();
    m_heightsText = text();
    m_minimum = QSize(int(std::ceil(m_widestWord)) + margins.left() + margins.right(),
                      int(std::ceil(m_oneLineHeight)) + margins.top() + margins.bottom());
    return *m_minimum;
}

void WrappedLabel::paintEvent(QPaintEvent *event)
{
    if (!m_ownText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect box = contentsRect();
    const bool oneLine = box.width() >= naturalWidth();
    const double height = oneLine ? m_oneLineHeight : layOut(box.width());
    double top = box.top();
    const Qt::Alignment vertical = alignment() & Qt::AlignVertical_Mask;
    if (vertical & Qt::AlignVCenter)
        top += std::max(0.0, (box.height() - height) / 2);
    else if (vertical & Qt::AlignBottom)
        top += std::max(0.0, box.height() - height);
    painter.setClipRect(box);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    if (!oneLine) {
        painter.translate(box.left(), top);
        painter.scale(m_scale, m_scale);
        m_layout.draw(&painter, QPointF(0, 0), m_marks);
        return;
    }
    double left = box.left();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
    if (horizontal & Qt::AlignHCenter)
        left += (box.width() - m_natural) / 2;
    else if (horizontal & Qt::AlignRight)
        left += box.width() - m_natural;
    layOutOneLine(); // the measures may have come without shaping the line
    painter.translate(left, top);
    painter.scale(m_scale, m_scale);
    m_oneLine.draw(&painter, QPointF(0, 0), m_marks);
}

void WrappedLabel::setFixedColour(std::optional<QColor> colour)
{
    m_fixed = std::move(colour);
    takeColour();
}

QColor WrappedLabel::textColour() const
{
    return m_fixed.value_or(paletteOf(this).colour(m_role));
}

void WrappedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        takeColour();
    if (event->type() == QEvent::FontChange && font() != m_wholeFont) {
        // A font set from outside is drawn at its own size.
        m_shapeFont = font();
        m_scale = 1;
        m_layout.setFont(m_shapeFont);
        m_laidWidth = -2;
        m_oneLine.setFont(m_shapeFont);
        m_oneLineLaid = false;
        m_measured = false;
        m_minimum.reset();
        m_heights.clear();
    }
    QLabel::changeEvent(event);
}

void WrappedLabel::takeColour()
{
    if (m_taking)
        return;
    const QColor colour = textColour();
    if (palette().color(QPalette::WindowText) == colour)
        return;
    m_taking = true;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
    m_taking = false;
}

} // namespace quorvel
