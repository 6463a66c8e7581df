#include "app/ui/core/wrapped_label.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace quorvel {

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

QString wrappedHtml(double lineHeight, const QString &html)
{
    return QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(qRound(lineHeight * 100)).arg(html);
}
} // namespace

WrappedLabel::WrappedLabel(double pixels, int weight, PaletteRole role, double lineHeight, QWidget *parent)
    : QLabel(parent)
    , m_own(pixels, weight, lineHeight)
    , m_role(role)
    , m_lineHeight(lineHeight)
{
    // The label beneath (rich text, size hints of Qt's own) has the nearest whole size.
    m_wholeFont = m_own.font();
    m_wholeFont.setPixelSize(std::max(1, int(std::lround(pixels))));
    setFont(m_wholeFont);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Taps go to the row the text lies in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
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
    if (testAttribute(Qt::WA_WState_Polished))
        takeColour();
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
    if (m_ownText && text == m_own.text()) {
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
    m_own.setText(text, m_faces);
    m_minimum.reset();
    m_heights.clear();
    updateGeometry();
    update();
}

QString WrappedLabel::shownText() const
{
    if (m_ownText)
        return m_own.text();
    QTextDocument document;
    document.setHtml(text());
    return document.toPlainText();
}

void WrappedLabel::forgetKeptMeasures()
{
    WrappedText::forgetKeptMeasures();
}

int WrappedLabel::heightForWidth(int width) const
{
    // A box layout sums its items' heights at its own width, but lays a label out no wider
    // than its greatest width: the height is the one at the width it gets.
    width = std::min(width, maximumWidth());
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
        const double lines = m_own.heightAt(inner);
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
        std::min({m_own.naturalWidth(), double(fontMetrics().averageCharWidth() * 80), double(std::max(0, room))});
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
    m_heightsText = text();
    m_minimum = QSize(int(std::ceil(m_own.widestWord())) + margins.left() + margins.right(),
                      int(std::ceil(m_own.oneLineHeight())) + margins.top() + margins.bottom());
    return *m_minimum;
}

void WrappedLabel::paintEvent(QPaintEvent *event)
{
    if (!m_ownText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(textColour());
    m_own.draw(painter, contentsRect(), alignment(), layoutDirection(), m_marks);
}

void WrappedLabel::setFixedColour(std::optional<QColor> colour)
{
    m_fixed = std::move(colour);
    takeColour();
    if (m_ownText)
        update();
}

QColor WrappedLabel::textColour() const
{
    return m_fixed.value_or(paletteOf(this).colour(m_role));
}

void WrappedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        takeColour();
        if (m_ownText)
            update();
    }
    if (event->type() == QEvent::FontChange && font() != m_wholeFont) {
        // A font set from outside is drawn at its own size.
        m_own.setFont(font(), 1);
        m_minimum.reset();
        m_heights.clear();
    }
    QLabel::changeEvent(event);
}

bool WrappedLabel::event(QEvent *event)
{
    // The label beneath takes the colour in its palette before it is first shown.
    if (event->type() == QEvent::Polish)
        takeColour();
    return QLabel::event(event);
}

void WrappedLabel::takeColour()
{
    // A text the label draws itself takes its colour when it paints: setting a palette on
    // every label of a page costs more than drawing them.
    if (m_taking || m_ownText)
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
