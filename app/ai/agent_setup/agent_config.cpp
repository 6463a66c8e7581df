/*
 * Reads and edits the settings files of AI agents so that they can start this program's MCP
 * server. For status, JSON files become an ordered tree; for writing, simdjson finds the byte
 * range to change and the rest is copied as it stands. Codex's TOML is handled as a list of lines.
 * Both writers compute the whole new text before they call writeFileAtomically, so a file that
 * does not read throws AgentConfigUnreadable before anything is written, and readAgentStatus turns
 * that exception into a note.
 */
#include "app/ai/agent_setup/agent_config.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "platform/json/bounded_json.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <simdjson.h>

#include <algorithm>
#include <cctype>

#include <unordered_map>
#include <vector>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Builds the document in file order. Each object keeps an index of its names, so a file
// of thousands of servers reads in linear time (an ordered object alone searches its
// members one by one); a repeated name keeps its first place and takes the later value.
// An integer too large for 64 bits is refused rather than read as a rounded real number,
// and so is nesting deeper than maxJsonDepth.
class OrderedDocument
{
public:
    explicit OrderedDocument(Json &root) : m_root(root) {}

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool value) { return add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t &text)
    {
        // The lexer falls back to a real number when an integer does not fit, so text without a
        // point or exponent means overflow: 18446744073709551616 stops the parse here, while 1e30
        // is kept as a real.
        if (text.find_first_of(".eE") == std::string::npos) {
            m_tooLarge = true;
            return false;
        }
        return add(Json(value));
    }
    bool string(Json::string_t &value) { return add(Json(std::move(value))); }
    bool binary(Json::binary_t &) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool key(Json::string_t &name)
    {
        m_key = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    // Returning false makes sax_parse return false instead of throwing, so readJsonText can throw
    // its own error with the path.
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    bool tooLarge() const { return m_tooLarge; }

private:
    struct Level
    {
        Json *value;
        // Maps a name to its index in the object's vector; an index stays right when the vector
        // grows and moves its members, where a pointer would not.
        std::unordered_map<std::string, std::size_t> names;
    };

    // A container stays where it is while it is open: its parent takes nothing else meanwhile.
    Json *place(Json value)
    {
        if (m_levels.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Level &level = m_levels.back();
        if (level.value->is_array()) {
            auto &items = level.value->get_ref<Json::array_t &>();
            items.push_back(std::move(value));
            return &items.back();
        }
        // An ordered object is a vector of pairs underneath. Appending to that vector directly
        // skips the object's own insertion, which compares the new name with the members already
        // there.
        auto &members =
            static_cast<std::vector<std::pair<const std::string, Json>> &>(level.value->get_ref<Json::object_t &>());
        // For {"a":1,"b":2,"a":3} the second a finds index 0 and overwrites the value there,
        // giving a:3, b:2.
        if (const auto known = level.names.find(m_key); known != level.names.end()) {
            members[known->second].second = std::move(value);
            return &members[known->second].second;
        }
        level.names.emplace(m_key, members.size());
        members.emplace_back(m_key, std::move(value));
        return &members.back().second;
    }
    bool add(Json value)
    {
        place(std::move(value));
        return true;
    }
    bool open(Json container)
    {
        // As deep as the bounded reader goes: a deeper file would be copied and written recursively.
        if (m_levels.size() >= std::size_t(maxJsonDepth)) {
            m_tooLarge = true;
            return false;
        }
        // place runs before the push, while the parent is still the last level; the new level then
        // points at the container inside the tree, not at a copy.
        m_levels.push_back({place(std::move(container)), {}});
        return true;
    }
    bool close()
    {
        m_levels.pop_back();
        return true;
    }

    Json &m_root;
    std::vector<Level> m_levels;
    std::string m_key;
    bool m_tooLarge = false;
};

// The file's bytes, or none when there is no file; unreadable when it is no regular file.
// The buffer holds `padding` bytes more than the file, for a parser that reads ahead.
std::optional<QByteArray> readBytes(const QString &path, qsizetype padding = 0)
{
    const QFileInfo info(path);
    // exists() follows links, so a link to a missing file looks absent too. Testing isSymLink()
    // sends that case on to the throw below instead of treating it as no file.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw AgentConfigUnreadable(path);
    QByteArray bytes;
    const qint64 size = file.size();
    // Reserving before resizing keeps capacity beyond the size: 100 bytes with a padding of 64
    // give a size of 100 and room for at least 164.
    bytes.reserve(qsizetype(size) + padding);
    bytes.resize(qsizetype(size));
    // A short read, or bytes left over after the measured size, is refused, so that part of a file
    // is not taken for the whole.
    if (file.read(bytes.data(), size) != size || !file.atEnd())
        throw AgentConfigUnreadable(path);
    return bytes;
}

// The file as text, or none when there is no file; unreadable when it is no UTF-8.
std::optional<QString> readText(const QString &path)
{
    const std::optional<QByteArray> read = readBytes(path);
    if (!read)
        return std::nullopt;
    const QByteArray &bytes = *read;
    // Stateless makes a sequence cut off at the end an error, rather than a state kept for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw AgentConfigUnreadable(path);
    return text;
}

const char *serversKey(AgentKind kind)
{
    return kind == AgentKind::openCode ? "mcp" : "mcpServers";
}

// Sets a member, keeping its place when it is there already.
void setMember(Json &object, const std::string &name, Json value)
{
    object[name] = std::move(value);
}

QByteArray jsonFileText(const Json &config)
{
    return QByteArray::fromStdString(config.dump(2, ' ', false, Json::error_handler_t::strict)) + '\n';
}

} // namespace

namespace {

// JSON text in file order, exact; unreadable when it does not read.
Json readJsonText(const std::string &bytes, const QString &path)
{
    Json value;
    OrderedDocument parser(value);
    // The true asks that nothing but white space follow the value, and the false refuses comments.
    const bool read = Json::sax_parse(bytes, &parser, nlohmann::detail::input_format_t::json, true, false);
    if (!read || parser.tooLarge())
        throw AgentConfigUnreadable(path);
    return value;
}

} // namespace

Json readJsonConfig(const QString &path)
{
    const std::optional<QString> text = readText(path);
    if (!text || text->trimmed().isEmpty())
        return Json::object();
    const Json value = readJsonText(text->toStdString(), path);
    if (!value.is_object())
        throw AgentConfigUnreadable(path);
    return value;
}

Json readAgentConfig(AgentKind kind)
{
    return readJsonConfig(agentConfigPath(kind));
}

namespace {

// The servers member of a configuration read, or none; anything but an object is unreadable.
std::optional<Json> serversOf(const Json &config, AgentKind kind)
{
    const auto servers = config.find(serversKey(kind));
    // A null member counts as no servers here; agentConfigWithEntry likewise puts an object in its
    // place.
    if (servers == config.end() || servers->is_null())
        return std::nullopt;
    if (!servers->is_object())
        throw AgentConfigUnreadable(agentConfigPath(kind));
    return *servers;
}

} // namespace

std::optional<Json> readMcpServers(AgentKind kind)
{
    return serversOf(readAgentConfig(kind), kind);
}

// OpenCode takes program and argument in one command array, the other JSON agents a command string
// with a separate args array. isOwnServerEntry knows both shapes, so a change here must be made
// there too.
Json ownServerEntry(AgentKind kind, const QString &toolPath)
{
    Json entry = Json::object();
    if (kind == AgentKind::openCode) {
        entry["type"] = "local";
        entry["command"] = Json::array({toolPath.toStdString(), "mcp"});
        entry["enabled"] = true;
    } else {
        entry["command"] = toolPath.toStdString();
        entry["args"] = Json::array({"mcp"});
    }
    return entry;
}

// Tells by the command and its argument whether an entry starts this very tool; other members,
// such as an env, are not compared. The path must be the same text, so an entry for a copy in
// another folder does not match.
bool isOwnServerEntry(const Json &value, const QString &toolPath)
{
    if (!value.is_object())
        return false;
    const std::string tool = toolPath.toStdString();
    const auto command = value.find("command");
    if (command == value.end())
        return false;
    // The size is tested first because indexing a constant array past its end is undefined.
    if (command->is_array())
        return command->size() == 2 && (*command)[0] == tool && (*command)[1] == "mcp";
    const auto args = value.find("args");
    return *command == tool && args != value.end() && args->is_array() && args->size() == 1 && (*args)[0] == "mcp";
}

namespace {

// Where the servers member stands in a file that reads as a JSON object.
struct ServersPlace
{
    std::optional<std::pair<std::size_t, std::size_t>> value; // its value's bytes, when present
    std::size_t closingBrace = 0; // of the top-level object
};

// simdjson's checker held to the depth that the file's reader takes.
simdjson::dom::parser boundedChecker()
{
    simdjson::dom::parser parser;
    if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, std::size_t(maxJsonDepth)) != simdjson::SUCCESS)
        return simdjson::dom::parser();
    return parser;
}

// The whole file is checked as the status reader checks it (UTF-8, JSON, an object, no
// integer beyond 64 bits), then the servers member is found; unreadable otherwise.
ServersPlace placeOfServers(const QByteArray &bytes, AgentKind kind, const QString &path)
{
    // Both parsers keep their buffers between files, and read the file where it lies.
    static thread_local simdjson::dom::parser checker = boundedChecker();
    static thread_local simdjson::ondemand::parser reader;
    // simdjson may read past the end of its input, so the spare capacity that agentConfigWithEntry
    // asked readBytes for must still be there; a copied or shrunk array could have lost it.
    if (std::size_t(bytes.capacity()) < std::size_t(bytes.size()) + simdjson::SIMDJSON_PADDING)
        throw AgentConfigUnreadable(path);
    const simdjson::padded_string_view padded(bytes.constData(), std::size_t(bytes.size()),
                                              std::size_t(bytes.capacity()));
    simdjson::dom::element document;
    // The on-demand reader checks just the parts it visits, so the full parse comes first and
    // finds errors anywhere in the file. The false tells simdjson not to copy the bytes, which
    // already have their padding.
    if (checker.parse(bytes.constData(), std::size_t(bytes.size()), false).get(document) != simdjson::SUCCESS ||
        !document.is_object())
        throw AgentConfigUnreadable(path);
    simdjson::ondemand::document walked;
    simdjson::ondemand::object top;
    if (reader.iterate(padded).get(walked) != simdjson::SUCCESS || walked.get_object().get(top) != simdjson::SUCCESS)
        throw AgentConfigUnreadable(path);
    ServersPlace place;
    const char *base = padded.data();
    for (auto field : top) {
        std::string_view key;
        if (field.unescaped_key().get(key) != simdjson::SUCCESS)
            throw AgentConfigUnreadable(path);
        if (key != serversKey(kind) || place.value)
            continue;
        simdjson::ondemand::value value = field.value();
        simdjson::ondemand::json_type type;
        if (value.type().get(type) != simdjson::SUCCESS)
            throw AgentConfigUnreadable(path);
        std::string_view raw;
        if (type == simdjson::ondemand::json_type::object) {
            simdjson::ondemand::object servers;
            if (value.get_object().get(servers) != simdjson::SUCCESS ||
                servers.raw_json().get(raw) != simdjson::SUCCESS)
                throw AgentConfigUnreadable(path);
        } else if (type == simdjson::ondemand::json_type::null) {
            // Recording the place of a null lets it be overwritten, where adding a member would
            // leave two of the same name.
            raw = value.raw_json_token();
        } else {
            throw AgentConfigUnreadable(path);
        }
        // The raw token of a null can take in the white space after it. Cutting that off keeps the
        // user's line break out of the replaced range.
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back())))
            raw.remove_suffix(1);
        const std::size_t start = std::size_t(raw.data() - base);
        place.value = std::make_pair(start, start + raw.size());
    }
    // The last "}" of the file closes the top-level object: only white space may follow it.
    const qsizetype brace = bytes.lastIndexOf('}');
    if (brace < 0)
        throw AgentConfigUnreadable(path);
    place.closingBrace = std::size_t(brace);
    return place;
}

// A member's value as it stands one level deep in a two-space indented file.
std::string indentedOneLevel(const Json &value)
{
    // Line breaks inside strings are escaped by dump, so a newline in the text is always one of
    // layout and can take two more spaces. The first line gets none, since it follows the member's
    // name.
    std::string text = value.dump(2, ' ', false, Json::error_handler_t::strict);
    std::string indented;
    indented.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        indented += c;
        if (c == '\n')
            indented += "  ";
    }
    return indented;
}

} // namespace

// A missing or blank file gets a new document, a file with the servers member gets that value
// replaced, and any other gets the member added before its last brace. For codex agentConfigPath
// throws, so this serves the JSON agents alone.
QByteArray agentConfigWithEntry(AgentKind kind, const QString &toolPath)
{
    const QString path = agentConfigPath(kind);
    const std::optional<QByteArray> read = readBytes(path, qsizetype(simdjson::SIMDJSON_PADDING));
    const auto blank = [](const QByteArray &bytes) {
        return std::all_of(bytes.begin(), bytes.end(),
                           [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    };
    if (!read || blank(*read)) {
        Json config = Json::object();
        config[serversKey(kind)] = Json{{"quorvel", ownServerEntry(kind, toolPath)}};
        return jsonFileText(config);
    }
    // Only the servers member is written anew: every other byte of the user's file stays.
    const QByteArray &bytes = *read;
    const ServersPlace place = placeOfServers(bytes, kind, path);
    Json servers = Json::object();
    QByteArray text;
    if (place.value) {
        const auto [start, end] = *place.value;
        // Only the old value is parsed, to carry the other servers over in their order; their
        // layout is written afresh. A null leaves the empty object from above.
        const Json old = readJsonText(std::string(bytes.constData() + start, end - start), path);
        if (old.is_object())
            servers = old;
        setMember(servers, "quorvel", ownServerEntry(kind, toolPath));
        const std::string written = indentedOneLevel(servers);
        text.reserve(bytes.size() + qsizetype(written.size()) + 1);
        text.append(bytes.constData(), qsizetype(start));
        text.append(written.data(), qsizetype(written.size()));
        text.append(bytes.constData() + end, bytes.size() - qsizetype(end));
    } else {
        servers[std::string("quorvel")] = ownServerEntry(kind, toolPath);
        // Steps back from the closing brace over white space, which is dropped because the new
        // member brings its own line breaks. If the byte found is the opening brace, the object is
        // empty and needs no comma; in {"a": 1} it is the 1, so the member starts with one.
        qsizetype last = qsizetype(place.closingBrace) - 1;
        while (last >= 0 && std::isspace(static_cast<unsigned char>(bytes.at(last))))
            --last;
        const bool empty = last >= 0 && bytes.at(last) == '{';
        const QByteArray member = QByteArray(empty ? "\n  \"" : ",\n  \"") + serversKey(kind) +
            "\": " + QByteArray::fromStdString(indentedOneLevel(servers)) + "\n";
        text.reserve(bytes.size() + member.size() + 1);
        text.append(bytes.constData(), last + 1);
        text.append(member);
        text.append(bytes.constData() + place.closingBrace, bytes.size() - qsizetype(place.closingBrace));
    }
    if (!text.endsWith('\n'))
        text += '\n';
    return text;
}

void writeAgentConfig(AgentKind kind, const QString &toolPath, const FileWriteCall &writeCall)
{
    writeFileAtomically(agentConfigPath(kind), agentConfigWithEntry(kind, toolPath), writeCall);
}

QString tomlString(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '\b':
            quoted += QStringLiteral("\\b");
            break;
        case '\f':
            quoted += QStringLiteral("\\f");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '\r':
            quoted += QStringLiteral("\\r");
            break;
        case '\t':
            quoted += QStringLiteral("\\t");
            break;
        default:
            // Control characters, DEL among them, are escapes in TOML.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                quoted += c;
        }
    }
    return quoted + u'"';
}

// findCodexMcpSection takes the command line from index 1, so the order of these lines matters.
QStringList codexSectionLines(const QString &toolPath)
{
    return {QStringLiteral("[mcp_servers.quorvel]"), QStringLiteral("command = ") + tomlString(toolPath),
            QStringLiteral("args = [\"mcp\"]")};
}

// Splits at \n, \r\n and a lone \r and drops the line ends: "a\r\nb\n" gives a and b, with no
// empty line after them. writeCodexMcpSection joins with \n, so the file it writes has \n
// throughout.
QStringList readCodexConfigLines()
{
    const QString path = codexConfigPath();
    const std::optional<QString> text = readText(path);
    QStringList lines;
    if (!text)
        return lines;
    QString line;
    for (qsizetype index = 0; index < text->size(); ++index) {
        const QChar c = text->at(index);
        if (c == u'\r' || c == u'\n') {
            lines += std::exchange(line, {});
            if (c == u'\r' && index + 1 < text->size() && text->at(index + 1) == u'\n')
                ++index;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines += line;
    return lines;
}

// start is the header's index and end the index after the section's last line; start stays -1
// without a header. In x, [mcp_servers.quorvel], command, args, an empty line, [other], the
// section runs from 1 to 5. A match needs the command line exactly as codexSectionLines writes it,
// apart from white space around it.
CodexSection findCodexMcpSection(const QStringList &lines, const QString &toolPath)
{
    CodexSection section;
    for (int index = 0; index < lines.size(); ++index) {
        if (lines.at(index).trimmed() == QStringLiteral("[mcp_servers.quorvel]")) {
            section.start = index;
            break;
        }
    }
    if (section.start < 0)
        return section;
    section.end = int(lines.size());
    for (int index = section.start + 1; index < lines.size(); ++index) {
        // The next table header ends the section, and so does a subtable such as
        // [mcp_servers.quorvel.env], which therefore stays in the file when the section is
        // replaced.
        if (lines.at(index).trimmed().startsWith(u'[')) {
            section.end = index;
            break;
        }
    }
    const QString command = codexSectionLines(toolPath).at(1);
    for (int index = section.start + 1; index < section.end; ++index) {
        if (lines.at(index).trimmed() == command)
            section.matches = true;
    }
    return section;
}

QStringList codexLinesWithSection(QStringList lines, const QString &toolPath)
{
    const CodexSection section = findCodexMcpSection(lines, toolPath);
    const QStringList ours = codexSectionLines(toolPath);
    if (section.start < 0) {
        // A blank line sets the new section off, unless the list is empty or already ends in one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines += QString();
        lines += ours;
        return lines;
    }
    QStringList replacement = ours;
    if (section.end < lines.size())
        replacement += QString();
    return lines.mid(0, section.start) + replacement + lines.mid(section.end);
}

void writeCodexMcpSection(const QString &toolPath, const FileWriteCall &writeCall)
{
    const QStringList lines = codexLinesWithSection(readCodexConfigLines(), toolPath);
    writeFileAtomically(codexConfigPath(), (lines.join(u'\n') + u'\n').toUtf8(), writeCall);
}

QString unreadableNote(const QString &path)
{
    return texts::currentTranslations().settings().agents().unreadable({path});
}

AgentStatus readAgentStatus(AgentKind kind, const QString &toolPath)
{
    try {
        // Codex goes first: agentConfigPath throws std::logic_error for it, which the catch below
        // does not take.
        if (kind == AgentKind::codex)
            return {kind, findCodexMcpSection(readCodexConfigLines(), toolPath).matches, std::nullopt};
        const std::optional<Json> servers = readMcpServers(kind);
        bool connected = false;
        if (servers) {
            const auto entry = servers->find("quorvel");
            connected = entry != servers->end() && isOwnServerEntry(*entry, toolPath);
        }
        return {kind, connected, std::nullopt};
    } catch (const AgentConfigUnreadable &unreadable) {
        return {kind, false, unreadableNote(unreadable.path())};
    }
}

} // namespace quorvel
