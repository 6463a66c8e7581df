/*
 * Builds an xlsx workbook in memory: each sheet's XML is written row by row as text, and the parts
 * are then packed into one zip archive. A caller runs startSheet, addRow for each row and finish,
 * or addSheet for a whole table; starting a sheet or finishing closes the one still open. All
 * sheets share one string table, which fills while cells are written and is complete only once the
 * last sheet is closed. Sheet numbers tie the parts together: file names, content types and
 * relationship ids must count the same sheets in the same order.
 */
#include "app/core/exchange/xlsx_workbook.h"

#include "app/core/tasks/cancel_token.h"
#include "app/core/util/failures.h"
#include "app/files/archive/zip_entry.h"
#include "app/files/archive/zip_writer.h"

#include <QHash>

#include <charconv>
#include <iterator>
#include <optional>

namespace quorvel {

namespace {

constexpr int rowsBetweenStopChecks = 4096;
// Cell styles of styles.xml: 0 plain, 1 a day.
constexpr int dateStyle = 1;
// The day spreadsheets count from.
const QDate serialDayZero(1899, 12, 30);

bool isXmlCharacter(char32_t c)
{
    // Below 0x20 only tab, line feed and carriage return are allowed; surrogates, 0xFFFE and
    // 0xFFFF are out. A single other character would make the whole part malformed XML.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
        (c >= 0x10000 && c <= 0x10FFFF);
}

// The text as XML character data; characters XML cannot hold are left out.
void appendEscaped(QByteArray &out, const QString &text)
{
    // Code points, not QChars: a character above 0xFFFF is a surrogate pair in a QString, and its
    // halves taken singly would both fail isXmlCharacter and be lost.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (isXmlCharacter(c))
                out += QString::fromUcs4(&c, 1).toUtf8();
        }
    }
}

// "A", "B", ... "Z", "AA": the letters of a column number from 0.
QByteArray columnLetters(int column)
{
    QByteArray letters;
    // There is no zero digit, hence n - 1 in both places. Column 27 starts with n = 28: 27 % 26 =
    // 1 gives "B", then n = 27 / 26 = 1 gives "A", so "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(char('A' + (n - 1) % 26));
    return letters;
}

QByteArray cellReference(int column, qint64 row)
{
    return columnLetters(column) + QByteArray::number(row + 1);
}

// Gives each distinct text one number, its position in m_texts, which cells hold in place of the
// text. Texts are never removed or reordered, so numbers already written into a sheet stay right.
// Adding "a", "b", "a" gives 0, 1, 0, with count 3 and uniqueCount 2.
class SharedStrings
{
public:
    int indexOf(const QString &text)
    {
        ++m_uses;
        const auto found = m_index.constFind(text);
        if (found != m_index.constEnd())
            return *found;
        const int index = int(m_texts.size());
        m_index.insert(text, index);
        m_texts << text;
        return index;
    }

    QByteArray xml() const
    {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
            QByteArray::number(m_uses) + "\" uniqueCount=\"" + QByteArray::number(m_texts.size()) + "\">";
        for (const QString &text : m_texts) {
            // Without the mark a reader may drop spaces at either end of the text.
            const bool keepSpaces = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
            out += keepSpaces ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            appendEscaped(out, text);
            out += "</t></si>";
        }
        out += "</sst>";
        return out;
    }

private:
    QHash<QString, int> m_index;
    QStringList m_texts;
    qint64 m_uses = 0;
};

void appendWhole(QByteArray &out, qint64 value)
{
    // A qint64 takes at most 19 digits and a sign, so to_chars cannot run out of room.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

// The cell's reference ("B7"), written where it goes: a year's history is millions of cells.
void appendCellReference(QByteArray &out, int column, qint64 row)
{
    // Seven letters cover every int column. They come out last letter first, so they are gathered
    // here and appended backwards.
    char letters[8];
    int length = 0;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[length++] = char('A' + (n - 1) % 26);
    while (length > 0)
        out += letters[--length];
    appendWhole(out, row + 1);
}

void appendCell(QByteArray &out, const SheetValue &value, int column, qint64 row, SharedStrings &strings)
{
    // An empty value writes no cell; those after it keep their columns because each carries its
    // own reference.
    if (std::holds_alternative<std::monostate>(value))
        return;
    out += "<c r=\"";
    appendCellReference(out, column, row);
    out += '"';
    if (const auto *text = std::get_if<QString>(&value)) {
        out += " t=\"s\"><v>";
        appendWhole(out, strings.indexOf(*text));
        out += "</v></c>";
    } else if (const auto *whole = std::get_if<qint64>(&value)) {
        out += "><v>";
        appendWhole(out, *whole);
        out += "</v></c>";
    } else if (const auto *real = std::get_if<double>(&value)) {
        // 17 significant digits bring a finite double back exactly: 0.1 is written as
        // 0.10000000000000001.
        out += "><v>" + QByteArray::number(*real, 'g', 17) + "</v></c>";
    } else if (const auto *day = std::get_if<QDate>(&value)) {
        out += " s=\"";
        appendWhole(out, dateStyle);
        out += "\"><v>";
        // 1900-03-01 becomes 61 and 2000-01-01 becomes 36526; only the style makes such a number
        // show as a day.
        appendWhole(out, serialDayZero.daysTo(*day));
        out += "</v></c>";
    }
}

void throwWhenStopped(const CancelToken *cancel)
{
    if (cancel && cancel->isCancelled())
        throw ExportCancelled();
}

// One sheet's XML, row by row: the head row first, then `rows` rows.
class SheetXml
{
public:
    // The row count is needed up front because the dimension stands before the rows: 3 heads and
    // 10 rows give "A1:C11". addRow does not compare its calls with it, so the caller must add
    // just that many. The string table and the token are only referred to and must outlive this
    // object.
    SheetXml(const QStringList &heads, qint64 rows, SharedStrings &strings, const CancelToken *cancel)
        : m_strings(strings)
        , m_cancel(cancel)
    {
        // With no heads, columnLetters(-1) would be empty and the range would end in a bare "1".
        const int columns = std::max<int>(1, int(heads.size()));
        m_lastHead = cellReference(columns - 1, 0);
        m_out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<dimension ref=\"A1:" +
            cellReference(columns - 1, rows) +
            "\"/>"
            "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
            "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/></sheetView>"
            "</sheetViews><sheetData><row r=\"1\">";
        // About what a history row of a keyword export takes.
        m_out.reserve(m_out.size() + rows * 160);
        for (int column = 0; column < heads.size(); ++column)
            appendCell(m_out, heads[column], column, 0, m_strings);
        m_out += "</row>";
    }

    void addRow(const SheetValue *cells, qsizetype count)
    {
        // Tested before counting, so a stop is noticed at the first row of a sheet and then every
        // 4096 rows.
        if (m_rows % rowsBetweenStopChecks == 0)
            throwWhenStopped(m_cancel);
        // Row 0 is the head, so the first row added is 1 here and r="2" in the file.
        const qint64 row = ++m_rows;
        m_out += "<row r=\"";
        appendWhole(m_out, row + 1);
        m_out += "\">";
        for (qsizetype column = 0; column < count; ++column)
            appendCell(m_out, cells[column], int(column), row, m_strings);
        m_out += "</row>";
    }

    QByteArray finish()
    {
        m_out += "</sheetData><autoFilter ref=\"A1:" + m_lastHead + "\"/></worksheet>";
        // Moved out rather than copied, as a sheet can be large; the object is spent afterwards.
        return std::move(m_out);
    }

private:
    SharedStrings &m_strings;
    const CancelToken *m_cancel;
    QByteArray m_lastHead;
    QByteArray m_out;
    qint64 m_rows = 0;
};

QByteArray contentTypesXml(size_t sheets)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" "
                     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/xl/workbook.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                     "<Override PartName=\"/xl/styles.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                     "<Override PartName=\"/xl/sharedStrings.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    for (size_t i = 1; i <= sheets; ++i)
        out += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(qulonglong(i)) +
            ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    out += "</Types>";
    return out;
}

QByteArray packageRelationshipsXml()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"xl/workbook.xml\"/></Relationships>";
}

// A sheet as the workbook's own parts name it: its name and its columns.
struct SheetEntry
{
    QString name;
    qsizetype columns = 0;
    QByteArray xml;
};

QByteArray workbookXml(const std::vector<SheetEntry> &sheets)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Both ids count from 1, while localSheetId below is the position from 0.
        // workbookRelationshipsXml must give the same sheet the same rId.
        const QByteArray number = QByteArray::number(qulonglong(i + 1));
        out += "<sheet name=\"";
        appendEscaped(out, workbookSheetName(sheets[i].name));
        out += "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
    }
    out += "</sheets><definedNames>";
    // The filter of each sheet is a hidden name the spreadsheet programs look for.
    for (size_t i = 0; i < sheets.size(); ++i) {
        const int columns = std::max<int>(1, int(sheets[i].columns));
        QString name = workbookSheetName(sheets[i].name);
        // The name stands in single quotes within the reference, so its own are doubled: Bob's
        // with 3 columns gives 'Bob''s'!$A$1:$C$1. Doubling comes after workbookSheetName, so the
        // length limit counts the real name.
        name.replace(QLatin1Char('\''), QStringLiteral("''"));
        out += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + QByteArray::number(qulonglong(i)) +
            "\" hidden=\"1\">";
        appendEscaped(out,
                      QLatin1Char('\'') + name + QStringLiteral("'!$A$1:$") +
                          QString::fromLatin1(columnLetters(columns - 1)) + QStringLiteral("$1"));
        out += "</definedName>";
    }
    out += "</definedNames></workbook>";
    return out;
}

QByteArray workbookRelationshipsXml(size_t sheets)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 1; i <= sheets; ++i) {
        const QByteArray number = QByteArray::number(qulonglong(i));
        out += "<Relationship Id=\"rId" + number +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" +
            number + ".xml\"/>";
    }
    // These follow the sheets' ids: with 2 sheets, styles get rId3 and strings rId4.
    const QByteArray styles = QByteArray::number(qulonglong(sheets + 1));
    const QByteArray strings = QByteArray::number(qulonglong(sheets + 2));
    out += "<Relationship Id=\"rId" + styles +
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId" +
        strings +
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    return out;
}

QByteArray stylesXml()
{
    // A cell's s value is a position in cellXfs, so the entry with the day format must stay
    // second, where dateStyle points.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "</cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

void putEntry(archive::ZipArchive &zip, const char *name, const QByteArray &bytes)
{
    zip.put(
        archive::ZipEntry::fromBytes(name, archive::ByteBlock::owned(archive::ByteList(bytes.begin(), bytes.end()))));
}

} // namespace

SheetTooLongError::SheetTooLongError(qint64 rows)
    : std::runtime_error("a sheet holds " + std::to_string(rows) + " rows")
    , m_rows(rows)
{}

QString workbookSheetName(const QString &name)
{
    // One underscore replaces each character a sheet name may not hold, so "Q1/Q2" becomes
    // "Q1_Q2". The sheet list and the filter's reference both take the name from here and so
    // agree.
    QString safe = name;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        safe.replace(c, QLatin1Char('_'));
    return safe.left(31);
}

struct XlsxWorkbookWriter::Parts
{
    // Declared before open, which keeps a reference to it, so it is destroyed later.
    SharedStrings strings;
    std::vector<SheetEntry> sheets;
    std::optional<SheetXml> open;
};

XlsxWorkbookWriter::XlsxWorkbookWriter(const CancelToken *cancel) : m_parts(std::make_unique<Parts>()), m_cancel(cancel)
{}

XlsxWorkbookWriter::~XlsxWorkbookWriter() = default;

void XlsxWorkbookWriter::startSheet(const QString &name, const QStringList &heads, qint64 rows)
{
    // Must run before the new entry is pushed, since endSheet stores the finished XML in the last
    // entry.
    endSheet();
    m_parts->sheets.push_back({name, heads.size(), {}});
    m_parts->open.emplace(heads, rows, m_parts->strings, m_cancel);
}

void XlsxWorkbookWriter::addRow(const SheetValue *cells, qsizetype count)
{
    // Needs a sheet opened by startSheet and not yet ended.
    m_parts->open->addRow(cells, count);
}

void XlsxWorkbookWriter::addSheet(const SheetTable &sheet)
{
    startSheet(sheet.name, sheet.heads, qint64(sheet.rows.size()));
    for (const auto &row : sheet.rows)
        addRow(row.data(), qsizetype(row.size()));
    endSheet();
}

void XlsxWorkbookWriter::endSheet()
{
    // Lets startSheet and finish call this whether or not a sheet is open.
    if (!m_parts->open)
        return;
    m_parts->sheets.back().xml = m_parts->open->finish();
    m_parts->open.reset();
}

QByteArray XlsxWorkbookWriter::finish()
{
    endSheet();
    std::vector<SheetEntry> &sheets = m_parts->sheets;
    archive::ZipArchive zip;
    putEntry(zip, "[Content_Types].xml", contentTypesXml(sheets.size()));
    putEntry(zip, "_rels/.rels", packageRelationshipsXml());
    putEntry(zip, "xl/workbook.xml", workbookXml(sheets));
    putEntry(zip, "xl/_rels/workbook.xml.rels", workbookRelationshipsXml(sheets.size()));
    putEntry(zip, "xl/styles.xml", stylesXml());
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        putEntry(zip, name.c_str(), sheets[i].xml);
        // putEntry has copied the bytes, so each sheet's own buffer is dropped at once instead of
        // all being held twice. This also means finish can pack the sheets only once.
        sheets[i].xml = QByteArray();
    }
    putEntry(zip, "xl/sharedStrings.xml", m_parts->strings.xml());
    // The last point at which a stop counts, as writeZipArchive is given no token.
    throwWhenStopped(m_cancel);
    const archive::ByteBlock bytes = archive::writeZipArchive(zip);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray xlsxWorkbookBytes(const std::vector<SheetTable> &sheets, const CancelToken *cancel)
{
    // All lengths are checked before any sheet is built, so a table too long costs no work. The
    // head row counts: 1048575 rows fit, while 1048576 raise the error with 1048577.
    for (const SheetTable &sheet : sheets)
        if (qint64(sheet.rows.size()) + 1 > maxSheetRows)
            throw SheetTooLongError(qint64(sheet.rows.size()) + 1);
    XlsxWorkbookWriter workbook(cancel);
    for (const SheetTable &sheet : sheets)
        workbook.addSheet(sheet);
    return workbook.finish();
}

} // namespace quorvel
