#include "app/ui/chat/answer_markdown.h"

#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

#include <cmath>
#include <tuple>

namespace quorvel {

namespace {
// Marks the text that stands in for an image, coloured apart from the answer's text.
constexpr int imageTextProperty = QTextFormat::UserProperty + 1;
} // namespace

AnswerMarkdown::AnswerMarkdown(LinkOpener opener, QWidget *parent) : QTextBrowser(parent), m_opener(std::move(opener))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Transparent by the palette: a style sheet would give each answer a style of its own.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QFont font = this->font();
    font.setPixelSize(14);
    setFont(font);
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (opensLink(url) && m_opener)
            m_opener(url);
    });
}

void AnswerMarkdown::setAnswer(const QString &markdown)
{
    document()->setMarkdown(
        markdown,
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    replaceImagesByText();
    unlinkWhatDoesNotOpen();
    applyColours();
    fitHeight();
}

void AnswerMarkdown::unlinkWhatDoesNotOpen()
{
    // A link that would open nothing (a script, a file, a relative address) is not drawn
    // as one: its words stay as plain text, with no underline and no link pointer.
    // Collected first: a format change may join the fragments being walked.
    QList<std::tuple<int, int, QTextCharFormat>> plain;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor() || opensLink(QUrl(format.anchorHref())))
                continue;
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            format.clearProperty(QTextFormat::AnchorName);
            format.clearProperty(QTextFormat::TextUnderlineStyle);
            format.setFontUnderline(false);
            format.clearForeground();
            plain.append({it.fragment().position(), it.fragment().length(), format});
        }
    for (const auto &[position, length, format] : plain) {
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

void AnswerMarkdown::applyColours()
{
    // Kept in the document's formats, so read again from the theme on every change of it.
    QPalette colours = palette();
    colours.setColor(QPalette::Text, paletteText(this));
    colours.setColor(QPalette::Link, paletteTarget(this));
    colours.setColor(QPalette::Base, Qt::transparent);
    if (colours != palette())
        setPalette(colours);
    colourLinks();
}

void AnswerMarkdown::colourLinks()
{
    // The Markdown reader gives links the application's link colour; ours is the theme's.
    // An image's text stands in the secondary colour. Collected first: a format change may
    // join the fragments being walked.
    QList<std::tuple<int, int, QColor>> coloured;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                coloured.append({it.fragment().position(), it.fragment().length(), paletteTarget(this)});
            else if (format.boolProperty(imageTextProperty))
                coloured.append({it.fragment().position(), it.fragment().length(), paletteTextSecondary(this)});
        }
    for (const auto &[position, length, colour] : coloured) {
        QTextCharFormat ink;
        ink.setForeground(colour);
        QTextCursor cursor(document());
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(ink);
    }
}

void AnswerMarkdown::replaceImagesByText()
{
    // Collected first: replacing a fragment changes the blocks being walked.
    struct Image
    {
        int position;
        int length;
        QString text;
    };
    QList<Image> images;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            QString text = image.stringProperty(QTextFormat::ImageAltText);
            if (text.isEmpty())
                text = image.stringProperty(QTextFormat::ImageTitle);
            if (text.isEmpty())
                text = image.name();
            images.append(Image{fragment.position(), fragment.length(), text});
        }
    QTextCharFormat shown;
    shown.setProperty(imageTextProperty, true);
    for (auto it = images.crbegin(); it != images.crend(); ++it) {
        QTextCursor cursor(document());
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(it->text, shown);
    }
}

void AnswerMarkdown::fitHeight()
{
    document()->setTextWidth(std::max(1, viewport()->width()));
    const int height = int(std::ceil(document()->size().height())) + frameWidth() * 2 + 2;
    if (height != this->height())
        setFixedHeight(height);
}

QSize AnswerMarkdown::sizeHint() const
{
    return QSize(320, height());
}

void AnswerMarkdown::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

void AnswerMarkdown::showEvent(QShowEvent *event)
{
    QTextBrowser::showEvent(event);
    applyColours();
    fitHeight();
}

void AnswerMarkdown::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (takesNewColours(event))
        applyColours();
}

bool AnswerMarkdown::opensLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QVariant AnswerMarkdown::loadResource(int, const QUrl &)
{
    // Nothing the answer names is fetched. An empty answer that is still a value: with
    // none, the document would read a local or relative name from the disk itself.
    return QVariant(QByteArray());
}

} // namespace quorvel
