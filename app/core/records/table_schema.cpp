/*
 * Describes the database's tables and indexes as data and renders them as SQL text. make() expands
 * a short column list into a TableSchema, which a function-local static keeps; schemaTables()
 * gathers these, and schemaStatements() renders tables first, then indexes. The same schemas drive
 * checkRowForInsert(), which tests a row's values by column position, and RowCheckError carries
 * such findings as an exception. Column order in the lists is therefore a contract with the fields
 * tuples of RowTraits. Nothing here runs SQL; callers receive the strings.
 */
#include "app/core/records/table_schema.h"

namespace quorvel {

// Limits a truth column to 0 and 1, because its SQL type is plain INTEGER and would take other
// numbers too. For brand the result is CHECK ("brand" IN (0, 1)). Other kinds give an empty
// string, which buildCreateTableStatement reads as no clause.
QString ColumnSpec::checkSql() const
{
    if (kind != ValueKind::truth)
        return {};
    return QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoteIdentifier(name));
}

QString ColumnSpec::sqlType() const
{
    switch (kind) {
    case ValueKind::text:
        return QStringLiteral("TEXT");
    case ValueKind::real:
        return QStringLiteral("REAL");
    // Integer, truth and dateTime all land here, so the SQL type alone cannot tell a flag or a
    // moment from a number; consult kind for that. A new ValueKind would become INTEGER too unless
    // it gets its own case.
    default:
        return QStringLiteral("INTEGER");
    }
}

// Searches by SQL name, such as market_code, not by the field name marketCode, and the match is
// case-sensitive. An unknown column gives -1, so test the result before indexing with it.
int TableSchema::columnIndex(const QString &column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column)
            return int(i);
    return -1;
}

namespace {

// Derives the field name that row errors report: each underscore is dropped and the next character
// is raised, so for_app_id becomes forAppId. The flag stays set across repeated underscores, so
// a__b gives aB, and a trailing underscore just disappears.
QString camelOf(const QString &column)
{
    QString field;
    bool upper = false;
    for (QChar c : column) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        field += upper ? c.toUpper() : c;
        upper = false;
    }
    return field;
}

constexpr auto T = ValueKind::text;
constexpr auto I = ValueKind::integer;
constexpr auto R = ValueKind::real;
constexpr auto B = ValueKind::truth;
constexpr auto D = ValueKind::dateTime;

// The lists below fill this by position, so a column with a default has to spell out nullable
// first, as in {"favorite", B, false, "0"}.
struct Col
{
    const char *name;
    ValueKind kind;
    bool nullable = false;
    // Null means no DEFAULT clause. The text enters the statement unchanged, so a default for a
    // text column would need its own SQL quotes.
    const char *defaultSql = nullptr;
};

// Keeps the columns in the order given. The key lists use SQL names and are not compared with the
// columns, so a misspelt key column shows up only when the database parses the statement.
TableSchema make(const char *name, std::initializer_list<Col> columns, QStringList primaryKey,
                 std::vector<QStringList> uniqueKeys = {})
{
    TableSchema schema;
    schema.name = QString::fromLatin1(name);
    for (const auto &c : columns) {
        ColumnSpec column;
        column.name = QString::fromLatin1(c.name);
        column.field = camelOf(column.name);
        column.kind = c.kind;
        column.nullable = c.nullable;
        // Without this test a null pointer would become an empty but present default, and the
        // statement would contain DEFAULT with nothing after it.
        if (c.defaultSql)
            column.defaultSql = QString::fromLatin1(c.defaultSql);
        schema.columns.push_back(column);
    }
    schema.primaryKey = std::move(primaryKey);
    schema.uniqueKeys = std::move(uniqueKeys);
    return schema;
}

constexpr bool N = true; // nullable

} // namespace

// The static is built on the first call, and the language guarantees a single initialization even
// when threads race to it. Its address never changes, which schemaTables() relies on when it
// stores pointers.
const TableSchema &appsTableSchema()
{
    // The last argument is a list of keys, each a list of columns: here one unique key made of
    // store and store_id, not two keys of one column.
    static const TableSchema schema = make("d_b_app_items",
                                           {{"id", T},
                                            {"store_id", T, N},
                                            {"store", T},
                                            {"name", T},
                                            {"developer", T},
                                            {"icon_url", T, N},
                                            {"store_url", T, N},
                                            {"genre", T, N},
                                            {"categories", T},
                                            {"kind", T},
                                            {"folder_id", T, N},
                                            {"markets", T},
                                            {"about", T},
                                            {"since", D},
                                            {"order", I}},
                                           {"id"}, {{"store", "store_id"}});
    return schema;
}

// order is an SQL keyword, here and in the apps table. It works as a column name because
// buildCreateTableStatement quotes it, and hand-written SQL has to quote it as well.
const TableSchema &foldersTableSchema()
{
    static const TableSchema schema =
        make("d_b_folder_items", {{"id", T}, {"name", T}, {"order", I}, {"folded", B}}, {"id"});
    return schema;
}

// DEFAULT 0 on favorite lets an INSERT leave that column out. The other NOT NULL columns have no
// default and need a value.
const TableSchema &keywordsTableSchema()
{
    static const TableSchema schema = make("d_b_keyword_items",
                                           {{"uid", T},
                                            {"app_id", T},
                                            {"market_code", T},
                                            {"phrase", T},
                                            {"origin", T},
                                            {"brand", B},
                                            {"proof", T},
                                            {"muted", B},
                                            {"favorite", B, false, "0"},
                                            {"note", T},
                                            {"meaning", T, N},
                                            {"meaning_lang", T, N},
                                            {"since", D}},
                                           {"uid"}, {{"app_id", "market_code", "phrase"}});
    return schema;
}

const TableSchema &snapshotsTableSchema()
{
    static const TableSchema schema = make("d_b_snapshot_items",
                                           {{"phrase", T},
                                            {"market_code", T},
                                            {"day", T},
                                            {"source", T},
                                            {"ranking", T},
                                            {"leaders", T},
                                            {"taken_at", D},
                                            {"recency", I}},
                                           {"phrase", "market_code", "day", "source"});
    return schema;
}

const TableSchema &listingsTableSchema()
{
    static const TableSchema schema = make("d_b_listing_items",
                                           {{"app_id", T},
                                            {"listing", T},
                                            {"name", T},
                                            {"subtitle", T},
                                            {"keywords", T},
                                            {"keywords_from", T, N},
                                            {"description", T},
                                            {"read_at", D, N}},
                                           {"app_id", "listing"});
    return schema;
}

// for_app_id leads the key, so the rows of one owner form a key prefix. A search by app_id alone
// gets no such help.
const TableSchema &rivalsTableSchema()
{
    static const TableSchema schema = make("d_b_rival_items",
                                           {{"for_app_id", T},
                                            {"app_id", T},
                                            {"name", T},
                                            {"subtitle", T},
                                            {"developer", T},
                                            {"icon_url", T, N},
                                            {"ratings", I},
                                            {"installs", I, N},
                                            {"installs_below", I, N},
                                            {"categories", T, N},
                                            {"ignored", B},
                                            {"since", D}},
                                           {"for_app_id", "app_id"});
    return schema;
}

const TableSchema &proposalsTableSchema()
{
    static const TableSchema schema = make(
        "d_b_proposal_items", {{"app_id", T}, {"listing", T}, {"market_code", T}, {"payload", T}, {"created_at", D}},
        {"app_id", "listing"});
    return schema;
}

const TableSchema &appCardsTableSchema()
{
    static const TableSchema schema = make("d_b_app_card_items",
                                           {{"app_id", T},
                                            {"market_code", T},
                                            {"source", T},
                                            {"name", T},
                                            {"subtitle", T},
                                            {"developer", T},
                                            {"icon_url", T, N},
                                            {"ratings", I},
                                            {"stars", R, N},
                                            {"installs", I, N},
                                            {"installs_below", I, N},
                                            {"read_at", D, N}},
                                           {"app_id", "market_code", "source"});
    return schema;
}

const TableSchema &chartsTableSchema()
{
    static const TableSchema schema = make(
        "d_b_chart_items",
        {{"market_code", T}, {"category", T}, {"kind", T}, {"day", T}, {"source", T}, {"ranking", T}, {"taken_at", D}},
        {"market_code", "category", "kind", "day", "source"});
    return schema;
}

const TableSchema &chartAppsTableSchema()
{
    static const TableSchema schema = make("d_b_chart_app_items",
                                           {{"app_id", T},
                                            {"market_code", T},
                                            {"source", T},
                                            {"name", T},
                                            {"developer", T},
                                            {"icon_url", T, N},
                                            {"stars", R, N},
                                            {"ratings", I},
                                            {"installs", I, N},
                                            {"installs_below", I, N},
                                            {"released", D, N},
                                            {"price", R, N},
                                            {"read_at", D}},
                                           {"app_id", "market_code", "source"});
    return schema;
}

const TableSchema &ideaReportsTableSchema()
{
    static const TableSchema schema =
        make("d_b_idea_report_items", {{"app_id", T}, {"market_code", T}, {"payload", T}, {"created_at", D}},
             {"app_id", "market_code"});
    return schema;
}

const TableSchema &chatsTableSchema()
{
    static const TableSchema schema =
        make("d_b_chat_items", {{"id", T}, {"title", T}, {"created_at", D}, {"updated_at", D}}, {"id"});
    return schema;
}

// chat_id is an ordinary column, since the builder writes no REFERENCES clause. Deleting a chat
// does not remove its messages by itself; the caller has to delete them too.
const TableSchema &chatMessagesTableSchema()
{
    static const TableSchema schema = make(
        "d_b_chat_message_items",
        {{"id", T}, {"chat_id", T}, {"position", I}, {"role", T}, {"content", T}, {"payload", T}, {"created_at", D}},
        {"id"});
    return schema;
}

const TableSchema &chatProposalsTableSchema()
{
    static const TableSchema schema = make("d_b_chat_proposal_items",
                                           {{"id", T},
                                            {"chat_id", T},
                                            {"message_id", T},
                                            {"position", I},
                                            {"action_name", T},
                                            {"arguments", T},
                                            {"why", T},
                                            {"state", T},
                                            {"result", T, N},
                                            {"error", T, N},
                                            {"updated_at", D}},
                                           {"id"});
    return schema;
}

// phrase is third in the key, behind source and market_code, so a search that starts from the
// phrase uses idx_phrase_numbers_phrase instead.
const TableSchema &phraseNumbersTableSchema()
{
    static const TableSchema schema = make("d_b_phrase_number_items",
                                           {{"source", T},
                                            {"market_code", T},
                                            {"phrase", T},
                                            {"day", T},
                                            {"volume", I, N},
                                            {"difficulty", I, N},
                                            {"raw_volume", R, N},
                                            {"raw_difficulty", R, N},
                                            {"raw", T, N},
                                            {"read_at", D}},
                                           {"source", "market_code", "phrase", "day"});
    return schema;
}

// app_id follows module and version in the key. Finding the results of one app across versions is
// what idx_formula_results_app supports.
const TableSchema &formulaResultsTableSchema()
{
    static const TableSchema schema = make("d_b_formula_result_items",
                                           {{"module", T},
                                            {"version", T},
                                            {"app_id", T},
                                            {"market_code", T},
                                            {"phrase", T},
                                            {"day", T},
                                            {"volume", I, N},
                                            {"difficulty", I, N},
                                            {"why", T, N},
                                            {"verdict", T, N},
                                            {"reach", T, N},
                                            {"worked_at", D}},
                                           {"module", "version", "app_id", "market_code", "phrase", "day"});
    return schema;
}

// A table missing from this list would still compile and keep its RowTraits, but it would get no
// CREATE TABLE statement and tableSpecByName() would not find it. The order here is also the order
// of creation.
const std::vector<const TableSchema *> &schemaTables()
{
    static const std::vector<const TableSchema *> tables = {
        &appsTableSchema(),          &foldersTableSchema(),       &keywordsTableSchema(),
        &snapshotsTableSchema(),     &listingsTableSchema(),      &rivalsTableSchema(),
        &proposalsTableSchema(),     &appCardsTableSchema(),      &chartsTableSchema(),
        &chartAppsTableSchema(),     &ideaReportsTableSchema(),   &chatsTableSchema(),
        &chatMessagesTableSchema(),  &chatProposalsTableSchema(), &phraseNumbersTableSchema(),
        &formulaResultsTableSchema()};
    return tables;
}

// Each entry gives the index name twice, alone and inside its statement, and the two have to
// agree. These are plain CREATE INDEX statements, which fail when the index exists, whereas the
// table statements use IF NOT EXISTS.
const std::vector<IndexSpec> &schemaIndexes()
{
    // The two day indexes serve searches by day alone: day is third in the snapshot key and fourth
    // in the chart key, so neither key can be entered from it. Table and column names are written
    // out by hand and have to follow changes in the schemas above.
    static const std::vector<IndexSpec> indexes = {
        {QStringLiteral("idx_keywords_market"),
         QStringLiteral("CREATE INDEX idx_keywords_market ON d_b_keyword_items (app_id, market_code)")},
        {QStringLiteral("idx_snapshots_recent"),
         QStringLiteral("CREATE INDEX idx_snapshots_recent ON d_b_snapshot_items (market_code, source, recency)")},
        {QStringLiteral("idx_snapshots_day"),
         QStringLiteral("CREATE INDEX idx_snapshots_day ON d_b_snapshot_items (day)")},
        {QStringLiteral("idx_charts_day"), QStringLiteral("CREATE INDEX idx_charts_day ON d_b_chart_items (day)")},
        {QStringLiteral("idx_phrase_numbers_phrase"),
         QStringLiteral("CREATE INDEX idx_phrase_numbers_phrase ON d_b_phrase_number_items (phrase, market_code)")},
        {QStringLiteral("idx_formula_results_app"),
         QStringLiteral("CREATE INDEX idx_formula_results_app ON d_b_formula_result_items (app_id, market_code)")},
    };
    return indexes;
}

// Tables come first because an index cannot be created on a table that does not exist yet. The
// result is 16 table statements followed by 6 index statements.
QStringList schemaStatements()
{
    QStringList statements;
    for (const auto *table : schemaTables())
        statements << buildCreateTableStatement(*table);
    // Index statements end without a semicolon while table statements have one, so run the list
    // entry by entry rather than joined into one script.
    for (const auto &index : schemaIndexes())
        statements << index.statement;
    return statements;
}

// Expects the full SQL name, such as d_b_chat_items. The pointer refers to a static schema, so the
// caller must not delete it, and an unknown name gives null.
const TableSchema *tableSpecByName(const QString &name)
{
    for (const auto *table : schemaTables())
        if (table->name == name)
            return table;
    return nullptr;
}

// Makes a name usable in SQL even when it is a keyword such as order. Pass the bare name: quoting
// an already quoted one would make the quotes part of the name.
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling an inner quote keeps it from ending the identifier early: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {
QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const auto &name : names)
        quoted << quoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}
} // namespace

// For the folders table the column part reads "id" TEXT NOT NULL, "name" TEXT NOT NULL, "order"
// INTEGER NOT NULL, "folded" INTEGER NOT NULL CHECK ("folded" IN (0, 1)), followed by PRIMARY KEY
// ("id"). An existing table is left as it is, so a changed schema does not alter a database that
// already has the table.
QString buildCreateTableStatement(const TableSchema &table)
{
    QStringList columns;
    for (const auto &column : table.columns) {
        QString text = quoteIdentifier(column.name) + QLatin1Char(' ') + column.sqlType() +
            (column.nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
        if (column.defaultSql)
            text += QStringLiteral(" DEFAULT ") + *column.defaultSql;
        if (const auto check = column.checkSql(); !check.isEmpty())
            text += QLatin1Char(' ') + check;
        columns << text;
    }
    // The key is a table-level clause because many tables have a key of several columns.
    // primaryKey must not be empty, since PRIMARY KEY () is not valid SQL.
    QString statement = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(table.name) +
        QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(", PRIMARY KEY (") +
        quotedList(table.primaryKey) + QLatin1Char(')');
    for (const auto &unique : table.uniqueKeys)
        statement += QStringLiteral(", UNIQUE (") + quotedList(unique) + QLatin1Char(')');
    return statement + QStringLiteral(");");
}

// Collects all violations instead of stopping at the first; an empty result means the row passed.
// An empty optional means the column was not given, while std::monostate is an explicit null.
// Value types are not compared with the column's kind, so a text given for an integer column is
// not reported.
std::vector<ColumnError> checkRowForInsert(const TableSchema &table,
                                           const std::vector<std::optional<FieldValue>> &values, bool isInserting)
{
    std::vector<ColumnError> errors;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const auto &column = table.columns[i];
        // The size test has to come first, because a values vector shorter than the column list
        // would otherwise be read past its end. Its missing tail counts as not given, and surplus
        // values are ignored.
        const bool present = i < values.size() && values[i].has_value();
        if (present) {
            // A default does not excuse an explicit null, because SQL applies DEFAULT only when
            // the column is left out. Null for favorite is therefore reported, while omitting it
            // falls to the other branch.
            if (std::holds_alternative<std::monostate>(*values[i]) && !column.nullable)
                errors.push_back({column.field,
                                  QStringLiteral("This column is not nullable and doesn't have a "
                                                 "default value. Null fields thus can't be inserted.")});
        } else if (isInserting && column.requiredAtInsert()) {
            // Reached for inserts alone, since an update may leave columns out and they keep their
            // stored values.
            errors.push_back({column.field, QStringLiteral("This value was required, but isn't present")});
        }
    }
    return errors;
}

namespace {
// Builds the exception text with one line per error after the heading. Each line starts with the
// camel-case field name, so a problem in market_code shows as marketCode.
std::string describe(const QString &table, const std::vector<ColumnError> &errors)
{
    QString text = QStringLiteral("Invalid row for %1:").arg(table);
    // The two-argument arg() fills both places in one pass, so a %1 inside the field or message
    // text is not replaced in turn.
    for (const auto &error : errors)
        text += QStringLiteral("\n%1: %2").arg(error.field, error.message);
    return text.toStdString();
}
} // namespace

// The base class is initialized before the member, so describe() reads the errors before they are
// moved into m_errors. Moving them any earlier would leave the message without its lines.
RowCheckError::RowCheckError(const QString &table, std::vector<ColumnError> errors)
    : std::runtime_error(describe(table, errors))
    , m_errors(std::move(errors))
{}

} // namespace quorvel
