/*
 * Turns a JSON answer into indented text lines, or into JSON text for scripts. renderValueLines()
 * and renderEntryLines() call each other down through nested objects, each level adding two spaces
 * of indent, and a list made up of objects becomes a table. The lines collect in one list passed
 * by reference, and members keep the order of the ordered JSON.
 */
#include "app/ai/console/console_render.h"

#include <QStringList>

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

constexpr qsizetype longestCell = 42;
const QString none = QStringLiteral("\u2014");

// Invalid UTF-8 in a string becomes a replacement character; the default handler of dump() would
// throw instead.
QString compactJson(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Nested arrays are flattened by the recursion: [1, [2, 3]] reads "1, 2, 3". Null shows as a dash,
// also inside an array.
QString scalarText(const Json &value)
{
    if (value.is_null())
        return none;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QStringList parts;
        for (const Json &element : value)
            parts += scalarText(element);
        return parts.join(QStringLiteral(", "));
    }
    // Unsigned and signed numbers are read apart, so that values above the signed 64-bit maximum
    // print correctly.
    if (value.is_number_integer())
        return value.is_number_unsigned() ? QString::number(value.get<std::uint64_t>())
                                          : QString::number(value.get<std::int64_t>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return compactJson(value); // objects and real numbers
}

// The test for empty is needed because all_of() is true for an empty array, which has no columns
// to show.
bool isListOfRecords(const Json &value)
{
    return value.is_array() && !value.empty() &&
        std::all_of(value.begin(), value.end(), [](const Json &element) { return element.is_object(); });
}

// A cell must stay on one line, so line feeds become spaces, and a text over 42 characters keeps
// its first 41 plus an ellipsis. An array holding an object is shown as JSON, since joining its
// elements with commas would blur where the objects end.
QString tableCellText(const Json &value)
{
    const bool asJson = value.is_object() ||
        (value.is_array() && std::any_of(value.begin(), value.end(), [](const Json &e) { return e.is_object(); }));
    QString text = asJson ? compactJson(value) : scalarText(value);
    if (text.contains(u'\n'))
        text.replace(u'\n', u' ');
    if (text.size() > longestCell)
        text = text.left(longestCell - 1) + u'\u2026';
    return text;
}

// No cell may be wider than its column, or the padding would turn into a cut; renderTable() sees
// to that by widening the columns first. lineWidth only reserves memory.
QString tableLine(const QStringList &cells, const std::vector<qsizetype> &widths, qsizetype lineWidth)
{
    QString line;
    line.reserve(lineWidth);
    for (qsizetype column = 0; column < cells.size(); ++column) {
        if (column > 0)
            line.append(QLatin1String("  "));
        const QString &cell = cells.at(column);
        line.append(cell);
        line.resize(line.size() + widths[std::size_t(column)] - cell.size(), u' ');
    }
    // The padding of the last column is removed, so lines carry no trailing spaces.
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}

// The columns are the union of the rows' keys in order of first appearance: rows with a, b and
// then b, c give a, b, c. A row without a key shows the dash there, just as a null does.
QStringList renderTable(const Json &rows)
{
    QStringList columns;
    std::vector<std::string> keys;
    for (const Json &row : rows) {
        for (auto member = row.begin(); member != row.end(); ++member) {
            if (std::find(keys.begin(), keys.end(), member.key()) == keys.end()) {
                keys.push_back(member.key());
                columns += QString::fromStdString(member.key());
            }
        }
    }
    std::vector<qsizetype> widths;
    for (const QString &column : columns)
        widths.push_back(column.size());
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    // The cells are made before any line is, because the widths are final only after the last row.
    for (const Json &row : rows) {
        QStringList line;
        line.reserve(qsizetype(keys.size()));
        for (std::size_t column = 0; column < keys.size(); ++column) {
            const auto member = row.find(keys[column]);
            const QString cell = member == row.end() ? none : tableCellText(*member);
            widths[column] = std::max(widths[column], cell.size());
            line += cell;
        }
        cells.push_back(line);
    }
    QStringList rule;
    qsizetype lineWidth = 0;
    for (const qsizetype width : widths) {
        rule += QString(width, u'-');
        lineWidth += width + 2;
    }
    QStringList lines{tableLine(columns, widths, lineWidth), tableLine(rule, widths, lineWidth)};
    lines.reserve(qsizetype(cells.size()) + 2);
    for (const QStringList &line : cells)
        lines += tableLine(line, widths, lineWidth);
    return lines;
}

void renderValueLines(const Json &value, QStringList &lines, const QString &indent);

void renderEntryLines(const QString &name, const Json &value, QStringList &lines, const QString &indent)
{
    // An empty object or array gets a dash on the name's line; otherwise the name would stand with
    // nothing under it.
    if ((value.is_object() || value.is_array()) && value.empty()) {
        lines += indent + name + QStringLiteral(": ") + none;
    } else if (value.is_object()) {
        lines += indent + name + u':';
        renderValueLines(value, lines, indent + QStringLiteral("  "));
    } else if (isListOfRecords(value)) {
        lines += indent + name + u':';
        for (const QString &line : renderTable(value))
            lines += indent + QStringLiteral("  ") + line;
    } else {
        lines += indent + name + QStringLiteral(": ") + scalarText(value);
    }
}

void renderValueLines(const Json &value, QStringList &lines, const QString &indent)
{
    if (value.is_object()) {
        for (auto member = value.begin(); member != value.end(); ++member)
            renderEntryLines(QString::fromStdString(member.key()), member.value(), lines, indent);
    } else if (isListOfRecords(value)) {
        for (const QString &line : renderTable(value))
            lines += indent + line;
    } else if (!value.is_array()) {
        lines += indent + scalarText(value);
    } else {
        // Lists that are not all objects land here, one "- " line for each element, with nested
        // arrays joined on that line. An empty list adds no line.
        for (const Json &element : value)
            lines += indent + QStringLiteral("- ") + (element.is_object() ? compactJson(element) : scalarText(element));
    }
}

} // namespace

QString renderAnswer(const nlohmann::ordered_json &answer)
{
    QStringList lines;
    renderValueLines(answer, lines, QString());
    return lines.join(u'\n');
}

QString answerJsonText(const nlohmann::ordered_json &answer)
{
    return QString::fromStdString(answer.dump(2, ' ', false, Json::error_handler_t::replace));
}

} // namespace quorvel
