/*
 * Cuts markdown into a flat run of plain, link and picture pieces and writes that run out as
 * escaped HTML. readmePieces takes the pictures out first and hands each stretch between them to
 * addLinks, which takes out the links and passes the rest to addText. The three append to one
 * vector in reading order, so the pieces need no sorting afterwards. The pieces hold raw text; the
 * escaping is done only in readmeShownHtml.
 */
#include "app/ui/catalog/readme_text.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

bool webAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() &&
        (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"));
}

// Empty text adds no piece, so callers can pass the stretch between two matches unchecked. Text
// that follows plain text is joined to it: a refused link leaves its words in the same piece as
// the sentence around them.
void addText(std::vector<ReadmePiece> &pieces, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!pieces.empty() && !pieces.back().picture && pieces.back().link.isEmpty())
        pieces.back().text += text;
    else
        pieces.push_back({text, {}, false});
}

} // namespace

namespace {

// The links of a text without pictures: markdown links and bare addresses.
void addLinks(std::vector<ReadmePiece> &pieces, const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((\[([^\]\n]+)\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"\n]*")?\s*\))|(https?://[^\s<>()\[\]"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype at = 0;
    for (auto match = pattern.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        addText(pieces, text.mid(at, found.capturedStart() - at));
        at = found.capturedEnd();
        // Group 1 is a whole markdown link, with its words in group 2 and its address in group 3.
        // It is empty when the match is a bare address, which is in group 4.
        if (found.capturedLength(1) > 0) {
            const QUrl url(found.captured(3), QUrl::StrictMode);
            if (webAddress(url))
                pieces.push_back({found.captured(2), url, false});
            else
                addText(pieces, found.captured(2));
            continue;
        }
        QString address = found.captured(4);
        // A sentence's full stop or comma after an address is not part of it.
        qsizetype trailing = 0;
        // For an address ending in "page?!" this counts 2: the link ends at "page" and "?!" goes
        // back into the text.
        while (trailing < address.size() && QStringLiteral(".,;:!?").contains(address[address.size() - 1 - trailing]))
            ++trailing;
        const QString tail = address.right(trailing);
        address.chop(trailing);
        const QUrl url(address, QUrl::StrictMode);
        if (webAddress(url))
            pieces.push_back({address, url, false});
        else
            addText(pieces, address);
        addText(pieces, tail);
    }
    addText(pieces, text.mid(at));
}

} // namespace

std::vector<ReadmePiece> readmePieces(const QString &markdown)
{
    // Pictures first (a markdown picture or an <img> tag), so that a picture inside a
    // link stays a picture; then the links of the text between them.
    static const QRegularExpression pictures(QStringLiteral(R"((!\[([^\]\n]*)\]\([^)\n]*\))|(<img\b[^>]*>))"),
                                             QRegularExpression::CaseInsensitiveOption);
    std::vector<ReadmePiece> pieces;
    qsizetype at = 0;
    for (auto match = pictures.globalMatch(markdown); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        addLinks(pieces, markdown.mid(at, found.capturedStart() - at));
        at = found.capturedEnd();
        // An img tag leaves group 2 unset, so its piece has empty text and is shown as the bare
        // picture word.
        pieces.push_back({found.captured(2).trimmed(), {}, true});
    }
    addLinks(pieces, markdown.mid(at));
    return pieces;
}

QString readmeShownHtml(const QString &markdown, const QString &pictureWord)
{
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap;\">");
    for (const ReadmePiece &piece : readmePieces(markdown)) {
        if (piece.picture) {
            QString word = QStringLiteral("[") + pictureWord;
            if (!piece.text.isEmpty())
                word += QStringLiteral(": ") + piece.text;
            html += QStringLiteral("<i>") + (word + QStringLiteral("]")).toHtmlEscaped() + QStringLiteral("</i>");
        } else if (!piece.link.isEmpty()) {
            // The encoded address is plain ASCII, so fromLatin1 loses nothing; escaping it as well
            // keeps an & or a quote from breaking the attribute.
            html += QStringLiteral("<a href=\"") + QString::fromLatin1(piece.link.toEncoded()).toHtmlEscaped() +
                QStringLiteral("\">") + piece.text.toHtmlEscaped() + QStringLiteral("</a>");
        } else {
            html += piece.text.toHtmlEscaped();
        }
    }
    return html + QStringLiteral("</div>");
}

} // namespace quorvel
