#pragma once

// A repository's README as the catalog shows it: its text as written, never its markup.
// Pictures become a word in brackets ("[picture]") and nothing is fetched for them; a
// link keeps its words and becomes clickable only when it leads to an http or https
// address. Raw HTML in the file is shown as the characters it is.

#include <QString>
#include <QUrl>

#include <vector>

namespace quorvel {

struct ReadmePiece
{
    QString text;
    QUrl link; // empty for plain text
    bool picture = false;
    bool operator==(const ReadmePiece &) const = default;
};

// The README cut into plain pieces, pictures and links, in order.
std::vector<ReadmePiece> readmePieces(const QString &markdown);

// The pieces as the rich text of a text browser: every character escaped, pictures as
// "[word]", links as anchors. Nothing in it loads anything.
QString readmeShownHtml(const QString &markdown, const QString &pictureWord);

} // namespace quorvel
