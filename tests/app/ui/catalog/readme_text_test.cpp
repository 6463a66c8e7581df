// A README as the catalog shows it: its text as written, pictures as a word, links
// clickable only for web addresses, and nothing in it that loads.
#include "app/ui/catalog/catalog_card_view.h"
#include "app/ui/catalog/readme_text.h"
#include "app/ui/core/wrapped_label.h"

#include <QCoreApplication>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Follows README text through three stages: cutting the markdown into pieces, building the HTML
// that a QTextDocument reads, and showing it in ReadmeView and on the catalog card. PiecesCase and
// the three builders under it spell out the expected pieces for the first test's table: plain
// words, a picture's alt text, or a link with its address. The later tests read the result back
// from Qt as plain text, character formats and opened addresses.
struct PiecesCase
{
    const char *name;
    QString markdown;
    std::vector<ReadmePiece> pieces;
};

ReadmePiece text(const char *words)
{
    return {QString::fromUtf8(words), {}, false};
}
ReadmePiece picture(const char *alt)
{
    // The link stays empty, so a case passes only if the image's address is dropped and just the
    // alt text is kept.
    return {QString::fromUtf8(alt), {}, true};
}
ReadmePiece webLink(const char *words, const char *address)
{
    return {QString::fromUtf8(words), QUrl(QString::fromUtf8(address)), false};
}

} // namespace

TEST(ReadmeText, CutsTheTextIntoPlainPiecesPicturesAndLinks)
{
    // Neighbouring plain text must come back as one piece: the script link's address ends at the
    // first closing bracket, so its words and the leftover bracket join into "click)". With a
    // picture inside a link the picture wins: the outer brackets stay as text, and the outer
    // address becomes a bare link that stops before the closing bracket.
    const std::vector<PiecesCase> cases{
        {"plain", "# Title\nSome *words* & <b>tags</b>", {text("# Title\nSome *words* & <b>tags</b>")}},
        {"markdown picture",
         "Look: ![the logo](https://img.example/logo.png) here",
         {text("Look: "), picture("the logo"), text(" here")}},
        {"picture tag", "<img src=\"https://x.example/a.png\" onerror=\"alert(1)\">end", {picture(""), text("end")}},
        {"link",
         "See [the docs](https://docs.example/a?b=1) now",
         {text("See "), webLink("the docs", "https://docs.example/a?b=1"), text(" now")}},
        {"link with a title", "[site](https://s.example \"Site\")", {webLink("site", "https://s.example")}},
        {"script link stays text", "[click](javascript:alert(1))", {text("click)")}},
        {"file link stays text", "[passwords](file:///etc/passwd)", {text("passwords")}},
        {"bare address with a full stop",
         "Go to https://a.example/x. Then",
         {text("Go to "), webLink("https://a.example/x", "https://a.example/x"), text(". Then")}},
        {"picture inside a link keeps the picture",
         "[![badge](https://b.example/b.svg)](https://ci.example)",
         {text("["), picture("badge"), text("]("), webLink("https://ci.example", "https://ci.example"), text(")")}},
        {"right to left and emoji",
         "\u05e9\u05dc\u05d5\u05dd \U0001F600",
         {text("\u05e9\u05dc\u05d5\u05dd \U0001F600")}},
    };
    for (const PiecesCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ReadmePiece> pieces = readmePieces(c.markdown);
        // The loop below indexes both lists with one counter, so a length mismatch has to end the
        // test here.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].text.toStdString(), c.pieces[i].text.toStdString()) << i;
            EXPECT_EQ(pieces[i].picture, c.pieces[i].picture) << i;
            EXPECT_EQ(pieces[i].link, c.pieces[i].link) << i;
        }
    }
}

TEST(ReadmeText, TheShownDocumentHoldsTheCharactersAndOnlyItsOwnAnchors)
{
    const QString markdown = QStringLiteral(
        "<b>bold?</b> & <script>x</script>\n![logo](https://img.example/l.png)\n[docs](https://d.example)");
    QTextDocument document;
    // setHtml parses its input, so the typed tags come back from toPlainText only if they were
    // escaped first.
    document.setHtml(readmeShownHtml(markdown, QStringLiteral("picture")));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<b>bold?</b> & <script>x</script>\n[picture: logo]\ndocs"));
    QStringList anchors;
    bool bold = false;
    // Formats belong to fragments, the runs of equal formatting inside a block, so both levels are
    // walked to see each anchor, weight and image.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                anchors.append(format.anchorHref());
            bold = bold || format.fontWeight() > QFont::Normal;
            EXPECT_FALSE(format.isImageFormat());
        }
    EXPECT_EQ(anchors, QStringList{"https://d.example"});
    EXPECT_FALSE(bold);
}

TEST(ReadmeText, TheViewLoadsNothingAndOpensOnlyWebLinksThroughItsOpener)
{
    QList<QUrl> opened;
    ReadmeView view(QStringLiteral("picture"), [&](const QUrl &url) { opened.append(url); });
    view.setReadme(QStringLiteral("![x](file:///etc/hostname) [a](https://a.example)"));
    // The expected value is a valid QVariant holding an empty byte array, which is not equal to an
    // invalid QVariant.
    EXPECT_EQ(view.loadResource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")), QVariant(QByteArray()));
    EXPECT_EQ(view.loadResource(QTextDocument::StyleSheetResource, QUrl("https://a.example/s.css")),
              QVariant(QByteArray()));
    // Emitting the signal directly bypasses the shown text, so the scheme check is exercised even
    // for addresses that the text does not turn into anchors.
    emit view.anchorClicked(QUrl("https://a.example"));
    emit view.anchorClicked(QUrl("javascript:alert(1)"));
    emit view.anchorClicked(QUrl("file:///etc/passwd"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://a.example")});
    EXPECT_TRUE(view.toPlainText().startsWith("[picture: x]"));
}

TEST(ReadmeText, TheCardShowsHostileTextsAsTheirCharacters)
{
    const QString longText = QString(10000, QChar('n'));
    for (const QString &text : {QStringLiteral("<b>bold</b> &amp; & <a href=\"x\">link</a>"),
                                QStringLiteral("\u05de\u05d5\u05d3\u05d5\u05dc \U0001F680"), longText}) {
        SCOPED_TRACE(text.left(40).toStdString());
        QWidget window;
        window.resize(700, 500);
        auto *card = new CatalogCardView({"On GitHub", "picture"}, {}, &window);
        card->resize(700, 500);
        CatalogCardShown shown;
        shown.name = text;
        shown.repository = "octo/x";
        shown.note = text;
        shown.readme = text;
        shown.action = "Install\u2026";
        card->setCard(shown, QUrl("https://github.com/octo/x"));
        window.show();
        QCoreApplication::processEvents();
        const QString name = card->shownName();
        // Just the 10,000-character text passes this limit: its name must be cut with an ellipsis,
        // while the short names must fit whole. The note and the README must keep the full text in
        // both cases.
        if (text.size() > 1000) {
            EXPECT_TRUE(name.endsWith(QChar(0x2026)));
            EXPECT_LT(name.size(), 200);
        } else {
            EXPECT_EQ(name, text);
        }
        auto *note = card->findChild<WrappedLabel *>("cardNote");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->shownText(), text);
        EXPECT_EQ(card->readme()->toPlainText(), text);
    }
}
