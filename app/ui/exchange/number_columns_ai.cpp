/*
 * Asks an AI which columns of a table hold the phrase, country, volume and difficulty, and turns
 * its JSON answer into column indexes and scales. NumberColumnReader runs the round trip: it
 * builds the request, awaits the asker and reads the answer against the same heads and column
 * count. Columns travel by name, and both directions take the name from numberColumnName, so a
 * change there alters the question and the reading together. An answer of the wrong shape yields
 * no columns instead of a guess.
 */
#include "app/ui/exchange/number_columns_ai.h"

#include "app/sources/modules/module_manifest.h"

#include <QSet>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Lines past this limit stay out of the prompt, though columnCountOf still measures them when
// naming the columns.
constexpr int linesShown = 8;

Json nullableText()
{
    return Json{{"type", Json::array({"string", "null"})}};
}

// Null stands for "no scale"; scaleOf then keeps the default. An object must carry all three keys.
Json scaleSchema()
{
    return Json{
        {"type", Json::array({"object", "null"})},
        {"properties",
         {{"from", {{"type", "number"}}}, {"to", {{"type", "number"}}}, {"logarithmic", {{"type", "boolean"}}}}},
        {"required", Json::array({"from", "to", "logarithmic"})},
        {"additionalProperties", false}};
}

// The widest row decides: 3 heads over a line of 5 cells give 5, and the last two go by "column 4"
// and "column 5".
int columnCountOf(const QStringList &heads, const std::vector<QStringList> &lines)
{
    int count = int(heads.size());
    for (const QStringList &cells : lines)
        count = std::max(count, int(cells.size()));
    return count;
}

QString quotedCell(const QString &cell)
{
    // The cut to 80 follows the doubling of quotes, so a long cell adds at most 82 characters to
    // the prompt.
    return QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")).left(80) +
        QLatin1Char('"');
}

// Taken whole or not at all: a missing end or an unusable range returns `otherwise`, never a mix
// of both scales.
NumberScale scaleOf(const Json &value, const NumberScale &otherwise)
{
    if (!value.is_object())
        return otherwise;
    const Json from = value.value("from", Json());
    const Json to = value.value("to", Json());
    if (!from.is_number() || !to.is_number())
        return otherwise;
    // Compared as JSON because get<bool>() would throw on a string or null; anything but true
    // reads as false.
    NumberScale scale{from.get<double>(), to.get<double>(), value.value("logarithmic", Json(false)) == Json(true)};
    return isUsableScale(scale) ? scale : otherwise;
}

} // namespace

// Only the upper bound is checked, so `column` must not be negative. A blank head at index 2 gives
// "column 3".
QString numberColumnName(const QStringList &heads, int column)
{
    if (column < heads.size() && !heads[column].trimmed().isEmpty())
        return heads[column].trimmed();
    return QStringLiteral("column %1").arg(column + 1);
}

AiJsonRequest numberColumnsRequest(const QStringList &heads, const std::vector<QStringList> &firstLines)
{
    const int columns = columnCountOf(heads, firstLines);
    QStringList names;
    for (int i = 0; i < columns; ++i)
        names << quotedCell(numberColumnName(heads, i));
    QStringList prompt{QStringLiteral("Columns: ") + names.join(QStringLiteral(", ")), QString(),
                       QStringLiteral("First lines:")};
    for (size_t i = 0; i < firstLines.size() && i < size_t(linesShown); ++i) {
        QStringList cells;
        for (const QString &cell : firstLines[i])
            cells << quotedCell(cell);
        prompt << cells.join(QStringLiteral(", "));
    }
    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.systemText = QStringLiteral(
        "Task: a table exported by a keyword research tool holds search phrases with numbers. Name, by the exact "
        "column names given, the column of the phrases, the column of the countries (null when none), the column "
        "of the search volume or popularity (null when none) and the column of the difficulty or competition "
        "(null when none). For each number column give the scale: the value that means the least, the value that "
        "means the most, and whether it counts searches (logarithmic). Name no column that is not listed.");
    request.userText = prompt.join(QLatin1Char('\n'));
    request.schemaName = QStringLiteral("number_columns");
    request.schema =
        Json{{"type", "object"},
             {"properties",
              {{"phrase", nullableText()},
               {"country", nullableText()},
               {"volume", nullableText()},
               {"difficulty", nullableText()},
               {"volumeScale", scaleSchema()},
               {"difficultyScale", scaleSchema()}}},
             {"required", Json::array({"phrase", "country", "volume", "difficulty", "volumeScale", "difficultyScale"})},
             {"additionalProperties", false}};
    return request;
}

// Fills `columns` only when the phrase column is found and no name is unknown; one wrong name
// discards the matches too.
AiNumberColumns readNumberColumnsAnswer(const Json &answer, const QStringList &heads, int columnCount)
{
    AiNumberColumns read;
    if (!answer.is_object())
        return read;
    // Null, a non-string or a blank means no such column and is no error. An unknown name goes
    // into `wrong`. With two equal heads the first wins.
    const auto columnNamed = [&](const char *key) -> std::optional<int> {
        const Json value = answer.value(key, Json());
        if (!value.is_string())
            return std::nullopt;
        const QString name = QString::fromStdString(value.get<std::string>()).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        for (int i = 0; i < columnCount; ++i)
            if (numberColumnName(heads, i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        read.wrong << name;
        return std::nullopt;
    };
    // All four names are looked up before the check below, so `wrong` gathers each unknown one,
    // not just the first.
    const std::optional<int> phrase = columnNamed("phrase");
    NumberImportColumns columns;
    columns.country = columnNamed("country");
    columns.volume = columnNamed("volume");
    columns.difficulty = columnNamed("difficulty");
    if (!phrase || !read.wrong.isEmpty())
        return read;
    columns.phrase = *phrase;
    columns.volumeScale = scaleOf(answer.value("volumeScale", Json()), columns.volumeScale);
    columns.difficultyScale = scaleOf(answer.value("difficultyScale", Json()), columns.difficultyScale);
    read.columns = columns;
    return read;
}

// The arguments are taken by value because `heads` is needed again after the suspension, when a
// caller's reference could be gone.
QCoro::Task<AiNumberColumns> NumberColumnReader::operator()(QStringList heads, std::vector<QStringList> lines) const
{
    const int columns = columnCountOf(heads, lines);
    auto asking = m_ask(numberColumnsRequest(heads, lines));
    const Json answer = co_await asking;
    co_return readNumberColumnsAnswer(answer, heads, columns);
}

} // namespace quorvel
