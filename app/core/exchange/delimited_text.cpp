/*
 * Turns table cells into delimited text by two routes that must agree. delimitedCellText() builds
 * a QString for one cell and any separator, while appendCsvCell() writes the same text as UTF-8
 * straight into a growing buffer and falls back on the first route for values it does not handle
 * itself. CsvFileWriter starts with the byte-order mark and collects comma-joined lines until
 * take() moves the bytes out. A change to the quoting, the formula mark or the day format has to
 * be made in both routes.
 */
#include "app/core/exchange/delimited_text.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace quorvel {

namespace {

// "yyyy-MM-dd" of a day from year 1 to 9999, written digit by digit: the exports write one
// for every day of every keyword.
QString isoDayText(const QDate &day)
{
    const int year = day.year();
    if (!day.isValid() || year < 1 || year > 9999)
        return day.toString(Qt::ISODate);
    // Division drops the lower digits and % 10 the higher ones: 2024 gives 2, 20 % 10 = 0, 202 %
    // 10 = 2 and 4, and May gives 0 and 5.
    const char16_t digits[10] = {char16_t(u'0' + year / 1000),
                                 char16_t(u'0' + year / 100 % 10),
                                 char16_t(u'0' + year / 10 % 10),
                                 char16_t(u'0' + year % 10),
                                 u'-',
                                 char16_t(u'0' + day.month() / 10),
                                 char16_t(u'0' + day.month() % 10),
                                 u'-',
                                 char16_t(u'0' + day.day() / 10),
                                 char16_t(u'0' + day.day() % 10)};
    return QString(reinterpret_cast<const QChar *>(digits), 10);
}

QString plainCellText(const SheetValue &value)
{
    if (const auto *text = std::get_if<QString>(&value)) {
        static const QString formulaStarts = QStringLiteral("=+-@");
        // Only text gets the mark: the text "-5" becomes "'-5", while the whole number -5 is
        // written as it is.
        if (!text->isEmpty() && formulaStarts.contains(text->front()))
            return QLatin1Char('\'') + *text;
        return *text;
    }
    if (const auto *whole = std::get_if<qint64>(&value))
        return QString::number(*whole);
    // Fifteen significant digits keep binary rounding out of the file: the sum 0.1 + 0.2 is
    // written as 0.3.
    if (const auto *real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 15);
    if (const auto *day = std::get_if<QDate>(&value))
        return isoDayText(*day);
    return {};
}

} // namespace

QString delimitedCellText(const SheetValue &value, QChar separator)
{
    QString text = plainCellText(value);
    // Checked after the formula mark is in place, so the mark lands inside the quotes: =A,"b" with
    // a comma separator becomes "'=A,""b""".
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [separator](QChar c) {
        return c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    });
    if (quoted)
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

QString delimitedTableText(const SheetTable &table, QChar separator)
{
    QString out;
    // Takes both the heads, which are strings, and the rows of cells; a string turns into a
    // SheetValue at the call.
    const auto appendLine = [&out, separator](const auto &cells) {
        bool first = true;
        for (const auto &cell : cells) {
            if (!first)
                out += separator;
            first = false;
            out += delimitedCellText(cell, separator);
        }
        out += QLatin1String("\r\n");
    };
    appendLine(table.heads);
    for (const auto &row : table.rows)
        appendLine(row);
    return out;
}

namespace {

void appendWhole(QByteArray &out, qint64 value)
{
    // The longest qint64, -9223372036854775808, takes 20 characters. std::to_chars adds no
    // terminating zero, so the length comes from the returned pointer.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

// The cell's UTF-8 as delimitedCellText gives it, written straight into the file: the
// millions of plain cells of a year's history take no text of their own. A text beyond ASCII,
// a real number and a day outside years 1 to 9999 take delimitedCellText itself.
void appendCsvCell(QByteArray &out, const SheetValue &value, char separator)
{
    if (std::holds_alternative<std::monostate>(value))
        return;
    if (const auto *whole = std::get_if<qint64>(&value)) {
        appendWhole(out, *whole);
        return;
    }
    // A day that fails this test is no text either, so it falls through to delimitedCellText()
    // below.
    if (const auto *day = std::get_if<QDate>(&value);
        day && day->isValid() && day->year() >= 1 && day->year() <= 9999) {
        int year = 0, month = 0, dayOfMonth = 0;
        day->getDate(&year, &month, &dayOfMonth);
        const char digits[10] = {char('0' + year / 1000),
                                 char('0' + year / 100 % 10),
                                 char('0' + year / 10 % 10),
                                 char('0' + year % 10),
                                 '-',
                                 char('0' + month / 10),
                                 char('0' + month % 10),
                                 '-',
                                 char('0' + dayOfMonth / 10),
                                 char('0' + dayOfMonth % 10)};
        out.append(digits, 10);
        return;
    }
    const auto *text = std::get_if<QString>(&value);
    // Starts false for a value that is not text, which sends real numbers down the slower route as
    // well.
    bool ascii = text != nullptr;
    bool quoted = false;
    if (text) {
        for (const QChar c : *text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                // Stopping early may leave `quoted` unset, which does no harm: delimitedCellText()
                // works it out again.
                break;
            }
            const char plain = char(c.unicode());
            quoted = quoted || plain == separator || plain == '"' || plain == '\n' || plain == '\r';
        }
    }
    if (!ascii) {
        out += delimitedCellText(value, QLatin1Char(separator)).toUtf8();
        return;
    }
    static const QString formulaStarts = QStringLiteral("=+-@");
    const bool formula = !text->isEmpty() && formulaStarts.contains(text->front());
    if (!quoted && !formula) {
        const qsizetype start = out.size();
        out.resize(start + text->size());
        // The pointer is taken after the resize, which may move the buffer. One byte per character
        // is enough because the text is known to be ASCII here.
        char *into = out.data() + start;
        for (const QChar c : *text)
            *into++ = char(c.unicode());
        return;
    }
    // The opening quote goes before the formula mark, in the order delimitedCellText() gives: =1,2
    // becomes "'=1,2".
    if (quoted)
        out += '"';
    if (formula)
        out += '\'';
    for (const QChar c : *text) {
        const char plain = char(c.unicode());
        if (plain == '"')
            out += '"';
        out += plain;
    }
    if (quoted)
        out += '"';
}

void appendCsvCell(QByteArray &out, const QString &head, char separator)
{
    // Wrapping the head in a SheetValue picks the other overload instead of calling this one
    // again, and gives heads the same quoting and formula mark as cells.
    appendCsvCell(out, SheetValue(head), separator);
}

template <typename Cell>
void appendCsvLine(QByteArray &out, const Cell *cells, qsizetype count, char separator)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += separator;
        appendCsvCell(out, cells[i], separator);
    }
    out += "\r\n";
}

} // namespace

// The mark is there from construction, so a file with no lines still begins with it.
CsvFileWriter::CsvFileWriter(qsizetype expectedLines) : m_bytes(QByteArrayLiteral("\xEF\xBB\xBF"))
{
    // About what a history row of a keyword export takes.
    m_bytes.reserve(expectedLines * 48);
}

void CsvFileWriter::addHeads(const QStringList &heads)
{
    appendCsvLine(m_bytes, heads.constData(), heads.size(), ',');
}

void CsvFileWriter::addLine(const SheetValue *cells, qsizetype count)
{
    appendCsvLine(m_bytes, cells, count, ',');
}

QByteArray CsvFileWriter::leadText(const SheetValue *cells, qsizetype count)
{
    QByteArray text;
    for (qsizetype i = 0; i < count; ++i) {
        appendCsvCell(text, cells[i], ',');
        // The separator follows the last cell too, so "shoes" and "DE" give "shoes,DE," and the
        // line's next cell can follow directly.
        text += ',';
    }
    return text;
}

void CsvFileWriter::addLine(QByteArrayView lead, const SheetValue *cells, qsizetype count)
{
    // The lead goes in as it stands, with no quoting, so it has to come from leadText().
    m_bytes += lead;
    appendCsvLine(m_bytes, cells, count, ',');
}

QByteArray csvFileBytes(const SheetTable &table)
{
    // One line more than the rows, for the heads. The number only sizes the reserve; the buffer
    // still grows past it.
    CsvFileWriter file(qsizetype(table.rows.size()) + 1);
    file.addHeads(table.heads);
    for (const auto &row : table.rows)
        file.addLine(row.data(), qsizetype(row.size()));
    return file.take();
}

} // namespace quorvel
