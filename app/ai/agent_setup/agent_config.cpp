#include "app/ai/agent_setup/agent_config.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unordered_map>
#include <vector>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Builds the document in file order. Each object keeps an index of its names, so a file
// of thousands of servers reads in linear time (an ordered object alone searches its
// members one by one); a repeated name keeps its first place and takes the later value.
// An integer too large for 64 bits is refused rather than read as a rounded real number.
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
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    bool tooLarge() const { return m_tooLarge; }

private:
    struct Level
    {
        Json *value;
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
        auto &members =
            static_cast<std::vector<std::pair<const std::string, Json>> &>(level.value->get_ref<Json::object_t &>());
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

// The file as text, or none when there is no file; unreadable when it is no UTF-8.
std::optional<QString> readText(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        throw AgentConfigUnreadable(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AgentConfigUnreadable(path);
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

Json readJsonConfig(const QString &path)
{
    const std::optional<QString> text = readText(path);
    if (!text || text->trimmed().isEmpty())
        return Json::object();
    const std::string bytes = text->toStdString();
    Json value;
    OrderedDocument parser(value);
    const bool read = Json::sax_parse(bytes, &parser, nlohmann::detail::input_format_t::json, true, false);
    if (!read || parser.tooLarge() || !value.is_object())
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

bool isOwnServerEntry(const Json &value, const QString &toolPath)
{
    if (!value.is_object())
        return false;
    const std::string tool = toolPath.toStdString();
    const auto command = value.find("command");
    if (command == value.end())
        return false;
    if (command->is_array())
        return command->size() == 2 && (*command)[0] == tool && (*command)[1] == "mcp";
    const auto args = value.find("args");
    return *command == tool && args != value.end() && args->is_array() && args->size() == 1 && (*args)[0] == "mcp";
}

QByteArray agentConfigWithEntry(AgentKind kind, const QString &toolPath)
{
    Json config = readAgentConfig(kind);
    Json servers = serversOf(config, kind).value_or(Json::object());
    setMember(servers, "quorvel", ownServerEntry(kind, toolPath));
    setMember(config, serversKey(kind), std::move(servers));
    return jsonFileText(config);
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

QStringList codexSectionLines(const QString &toolPath)
{
    return {QStringLiteral("[mcp_servers.quorvel]"), QStringLiteral("command = ") + tomlString(toolPath),
            QStringLiteral("args = [\"mcp\"]")};
}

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
