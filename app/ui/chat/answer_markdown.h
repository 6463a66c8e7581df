#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace quorvel {

// An answer of the model, shown as Markdown: the text is the model's, so no HTML in it
// becomes markup, nothing it names is loaded (images, style sheets, files), and a link
// opens only when it is http or https, through the opener given; any other link shows as
// plain text.
class AnswerMarkdown : public QTextBrowser
{
    Q_OBJECT
public:
    using LinkOpener = std::function<void(const QUrl &)>;

    explicit AnswerMarkdown(LinkOpener opener, QWidget *parent = nullptr);

    void setAnswer(const QString &markdown);
    // Whether a link of this address opens.
    static bool opensLink(const QUrl &url);

    // Empty bytes for every name: no image, style sheet or file is read.
    QVariant loadResource(int type, const QUrl &name) override;

    QSize sizeHint() const override;

protected:
    // The whole answer shows at the width given: the feed scrolls, not the answer.
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();
    // In place of each image its alternative text, else its title, else its address.
    void replaceImagesByText();
    void unlinkWhatDoesNotOpen();
    void colourLinks();
    // The theme's text and link colours, read when shown and on every change of theme.
    void applyColours();
    LinkOpener m_opener;
};

} // namespace quorvel
