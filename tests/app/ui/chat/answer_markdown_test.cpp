#include "app/ui/chat/answer_markdown.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace quorvel;

namespace {

// Records every resource the document asks for, and answers nothing like the widget.
class ProbedMarkdown : public AnswerMarkdown
{
public:
    using AnswerMarkdown::AnswerMarkdown;
    QVariant loadResource(int type, const QUrl &name) override
    {
        asked << name;
        return AnswerMarkdown::loadResource(type, name);
    }
    QList<QUrl> asked;
};

// The middle of every piece of text that carries a link, in the viewport's coordinates.
QList<QPair<QString, QPoint>> linkSpots(QTextBrowser &view)
{
    QList<QPair<QString, QPoint>> spots;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(view.document());
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            spots << qMakePair(fragment.charFormat().anchorHref(), view.cursorRect(cursor).center());
        }
    return spots;
}

// A resource that gives no picture and no bytes.
bool nothingIn(const QVariant &resource)
{
    return qvariant_cast<QImage>(resource).isNull() && resource.toByteArray().isEmpty();
}

} // namespace

TEST(AnswerMarkdown, OutsideTextNeverBecomesMarkupOrLoadsAnything)
{
    // A real picture on the disk: an answer naming it must not show it.
    QTemporaryDir dir;
    const QString picture = dir.filePath("seen.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString pictureUrl = QUrl::fromLocalFile(picture).toString();
    const struct
    {
        QString markdown;
        QString shown; // the plain text the user reads
    } cases[] = {
        {"<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"<b>bold</b> & more", "<b>bold</b> & more"},
        {"<img src=\"" + pictureUrl + "\">", "<img src=\"" + pictureUrl + "\">"},
        // In an image's place its alternative text; the reader keeps no image without one.
        {"![pic](" + pictureUrl + ")", "pic"},
        {"![pic](seen.png \"The title\")", "pic"},
        {"![](seen.png)", ""},
        {"**Strong** words", "Strong words"},
    };
    for (const auto &c : cases) {
        ProbedMarkdown view([](const QUrl &) {});
        view.document()->setBaseUrl(QUrl::fromLocalFile(dir.path() + "/"));
        view.resize(400, 200);
        view.setAnswer(c.markdown);
        view.show();
        QCoreApplication::processEvents();
        view.grab(); // lays out and paints the document, images and all
        EXPECT_EQ(view.document()->toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed(), c.shown)
            << c.markdown.toStdString();
        for (const QUrl &url : view.asked)
            EXPECT_TRUE(nothingIn(view.document()->resource(QTextDocument::ImageResource, url)))
                << url.toString().toStdString();
        EXPECT_TRUE(nothingIn(view.document()->resource(QTextDocument::ImageResource, QUrl(pictureUrl))));
        EXPECT_TRUE(nothingIn(view.document()->resource(QTextDocument::ImageResource, QUrl("seen.png"))));
    }
}

TEST(AnswerMarkdown, OnlyWebLinksOpen)
{
    const struct
    {
        QString href;
        bool opens;
    } cases[] = {
        {"https://example.com/page", true},
        {"http://example.com", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"relative/page.html", false},
        {"mailto:a@b.c", false},
        {"https://", false},
    };
    for (const auto &c : cases) {
        QList<QUrl> opened;
        AnswerMarkdown view([&opened](const QUrl &url) { opened << url; });
        view.resize(500, 120);
        view.setAnswer("Go to [the place](" + c.href + ") now");
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Only a link that opens stays a link; the others are plain words.
        const auto spots = linkSpots(view);
        ASSERT_EQ(spots.size(), c.opens ? 1 : 0) << c.href.toStdString();
        if (c.opens)
            EXPECT_EQ(spots[0].first, c.href);
        // The user clicks the words, whether or not they are a link.
        QTextCursor words(view.document());
        words.setPosition(10);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(words).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.href.toStdString();
        if (c.opens && !opened.isEmpty())
            EXPECT_EQ(opened[0], QUrl(c.href));
        // The answer stays as it was: a click never navigates the view away.
        EXPECT_TRUE(view.document()->toPlainText().startsWith("Go to the place")) << c.href.toStdString();
    }
}
