/*
 * Cleans a proposed title in a fixed order: whitespace first, then the edges, then the length.
 */
#include "app/keywords/ideas/idea_title.h"

#include <QList>
#include <QRegularExpression>

namespace quorvel {

namespace {

// Strips quotes, dashes, emoji and the like from both ends but keeps them inside: "- Tea & Cake!"
// becomes "Tea & Cake".
QString withoutEdges(QString text)
{
    static const QRegularExpression edges(QStringLiteral("^[^\\p{L}\\p{N}]+|[^\\p{L}\\p{N}]+$"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return text.remove(edges).trimmed();
}

} // namespace

std::optional<QString> normaliseIdeaTitle(const QString &title)
{
    // Runs first so that tabs and line breaks are plain blanks by the time the cut looks for one.
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = withoutEdges(QString(title).replace(spaces, QStringLiteral(" ")));
    // Counted in code points, so an emoji is one character and is never halved.
    const QList<uint> points = cleaned.toUcs4();
    if (points.size() > ideaTitleLimit) {
        qsizetype cut = ideaTitleLimit;
        // Starts one past the last kept character: a blank at index 40 means the first 40
        // characters end on a whole word and all stay.
        for (qsizetype i = ideaTitleLimit; i > 0; --i) {
            if (points[i] == uint(U' ')) {
                cut = i;
                break;
            }
        }
        cleaned = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), cut).trimmed();
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

} // namespace quorvel
