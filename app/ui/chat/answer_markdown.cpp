#include "app/ui/chat/answer_markdown.h"

namespace quorvel {

AnswerMarkdown::AnswerMarkdown(LinkOpener opener, QWidget *parent) : QTextBrowser(parent), m_opener(std::move(opener))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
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
