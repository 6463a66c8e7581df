#include "app/core/exchange/keyword_file_text.h"

#include "app/core/util/failures.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

bool startsWith(const QByteArray &bytes, const char *prefix, int length)
{
    return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.constData());
}

QString decoded(const QByteArray &bytes, QStringDecoder::Encoding encoding, int skip)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError())
        throw KeywordFileException(EKeywordFileTrouble::encoding);
    return text;
}

bool isBlank(const QStringList &cells)
{
    for (const QString &cell : cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

QString keywordFileText(const QByteArray &bytes)
{
    QString text;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        text = decoded(bytes, QStringDecoder::Utf8, 3);
    else if (startsWith(bytes, "\xFF\xFE", 2))
        text = decoded(bytes, QStringDecoder::Utf16LE, 2);
    else if (startsWith(bytes, "\xFE\xFF", 2))
        text = decoded(bytes, QStringDecoder::Utf16BE, 2);
    else
        text = decoded(bytes, QStringDecoder::Utf8, 0);
    // No text file holds NUL: a workbook, a UTF-16 file without its mark, or damage.
    if (text.contains(QChar(0)))
        throw KeywordFileException(EKeywordFileTrouble::encoding);
    // Looked at in place: a trimmed copy would hold the whole text again.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
        throw KeywordFileException(EKeywordFileTrouble::empty);
    return text;
}

QChar tableSeparatorOf(const QString &text)
{
    int tabs = 0;
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tabs;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
    }
    if (tabs > 0 && tabs >= semicolons && tabs >= commas)
        return QLatin1Char('\t');
    if (semicolons > 0 && semicolons >= commas)
        return QLatin1Char(';');
    if (commas > 0)
        return QLatin1Char(',');
    return QChar();
}

std::vector<QStringList> delimitedTableLines(const QString &text, QChar separator)
{
    std::vector<QStringList> lines;
    QStringList cells;
    QString cell;
    const qsizetype size = text.size();
    // Each cell and line is kept at its own size: a large table holds no room to grow.
    const auto endCell = [&] {
        cell.squeeze();
        cells << std::exchange(cell, QString());
    };
    const auto endLine = [&] {
        endCell();
        if (!isBlank(cells)) {
            cells.squeeze();
            lines.push_back(std::move(cells));
        }
        cells = QStringList();
    };
    // Once a quote was found never closed, later ones are plain too: the text is read once.
    bool quotesOpen = true;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') && cell.isEmpty() && quotesOpen) {
            // A quoted cell, when its closing quote comes; else the quote is plain text.
            QString quoted;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < size) {
                if (text[j] == QLatin1Char('"')) {
                    if (j + 1 < size && text[j + 1] == QLatin1Char('"')) {
                        quoted += QLatin1Char('"');
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text[j++];
            }
            if (closed) {
                cell = std::move(quoted);
                i = j;
                continue;
            }
            quotesOpen = false;
            cell += c;
            ++i;
            continue;
        }
        if (!separator.isNull() && c == separator) {
            endCell();
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            endLine();
            i += (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            continue;
        }
        // The plain run up to the next separator, quote or line end, taken at once.
        qsizetype end = i + 1;
        while (end < size) {
            const QChar next = text[end];
            if ((!separator.isNull() && next == separator) || next == QLatin1Char('\r') || next == QLatin1Char('\n') ||
                next == QLatin1Char('"'))
                break;
            ++end;
        }
        if (cell.isEmpty())
            cell = text.sliced(i, end - i);
        else
            cell += QStringView(text).sliced(i, end - i);
        i = end;
    }
    if (!cell.isEmpty() || !cells.isEmpty())
        endLine();
    return lines;
}

} // namespace quorvel
