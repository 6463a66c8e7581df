/*
 * Takes a line-based JSON backup apart one line at a time, checking as it goes. Both constructors
 * open a device and read the header at once, so a reader that exists has a checked header. After
 * that, next() pulls lines from nextLine() until one holds a table row, setting the settings
 * record aside and counting rows per table. When the lines run out, checkEnd() compares those
 * counts with the header's, so a cut between two lines shows only to a caller that reads to the
 * end.
 */
#include "app/core/exchange/backup_reader.h"

#include "app/core/util/failures.h"
#include "platform/json/bounded_json.h"

#include <QBuffer>
#include <QFile>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// One line of the backup as JSON, bounded in depth; a line that does not read is `trouble`.
Json lineJson(const QByteArray &line, EBackupTrouble trouble)
{
    try {
        return parseBoundedJson(line, maxBackupLineBytes);
    } catch (const BoundedJsonError &) {
        throw BackupFormatException(trouble);
    }
}

} // namespace

BackupReader::BackupReader(const QString &path) : m_path(path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileSystemError(file->errorString(), path);
    m_device = std::move(file);
    readHeader();
}

BackupReader::BackupReader(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    // The buffer keeps its own copy of the bytes, so the caller's array need not outlive the
    // reader.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    readHeader();
}

BackupReader::~BackupReader() = default;

std::optional<QByteArray> BackupReader::nextLine()
{
    while (!m_device->atEnd()) {
        // Room for the longest line, its line end and one byte more that tells a longer one.
        QByteArray line = m_device->readLine(maxBackupLineBytes + 3);
        // An empty read at the end is the normal finish. With data left it is a read failure,
        // since even a blank line would bring its '\n'.
        if (line.isEmpty() && m_device->atEnd())
            break;
        if (line.isEmpty())
            throw FileSystemError(m_device->errorString(), m_path);
        // The last line of the file may lack its '\n'. With data left, a missing one means the
        // read hit its limit inside a longer line.
        if (line.endsWith('\n'))
            line.chop(1);
        else if (!m_device->atEnd())
            throw BackupFormatException(m_header.is_null() ? EBackupTrouble::notOurs : EBackupTrouble::broken);
        if (line.endsWith('\r'))
            line.chop(1);
        // Measured without the line end, and still needed: an overlong last line with no '\n'
        // passes the check above.
        if (line.size() > maxBackupLineBytes)
            throw BackupFormatException(m_header.is_null() ? EBackupTrouble::notOurs : EBackupTrouble::broken);
        if (!line.trimmed().isEmpty())
            return line;
    }
    return std::nullopt;
}

void BackupReader::readHeader()
{
    const std::optional<QByteArray> line = nextLine();
    if (!line)
        throw BackupFormatException(EBackupTrouble::notOurs);
    Json header = lineJson(*line, EBackupTrouble::notOurs);
    if (!header.is_object() || header.value("format", Json()) != backupFormatName)
        throw BackupFormatException(EBackupTrouble::notOurs);
    const Json version = header.value("version", Json());
    if (!version.is_number_integer())
        throw BackupFormatException(EBackupTrouble::broken);
    // Judged before the other fields, so a later format that changed their kinds is still reported
    // as newer: 2 gives newer, "1" as a string gives broken.
    if (version.get<qint64>() > backupVersion)
        throw BackupFormatException(EBackupTrouble::newer);
    // The fields the app reads are of their kinds, or the file is broken.
    const auto kindIs = [&header](const char *key, bool (Json::*kind)() const) {
        // A missing field passes; only one that is present with the wrong kind fails.
        const auto found = header.find(key);
        return found == header.end() || ((*found).*kind)();
    };
    if (!kindIs("counts", &Json::is_object) || !kindIs("ideas", &Json::is_number_integer) ||
        !kindIs("settings", &Json::is_boolean) || !kindIs("createdAt", &Json::is_string))
        throw BackupFormatException(EBackupTrouble::broken);
    // Stored last: while m_header is null, nextLine() reports an overlong line as notOurs,
    // afterwards as broken.
    m_header = std::move(header);
}

std::optional<BackupRow> BackupReader::next()
{
    while (const std::optional<QByteArray> line = nextLine()) {
        Json record = lineJson(*line, EBackupTrouble::broken);
        if (!record.is_object())
            throw BackupFormatException(EBackupTrouble::broken);
        const auto table = record.find("t");
        const auto row = record.find("r");
        if (table == record.end() || !table->is_string() || row == record.end() || !row->is_object())
            throw BackupFormatException(EBackupTrouble::broken);
        std::string name = table->get<std::string>();
        // The settings line is neither counted nor returned; the loop goes on to the line after
        // it.
        if (name == backupSettingsTable) {
            m_settingsSeen = true;
            m_settings = std::move(*row);
            continue;
        }
        ++m_seen[name];
        return BackupRow{QString::fromStdString(name), std::move(*row)};
    }
    checkEnd();
    return std::nullopt;
}

void BackupReader::checkEnd() const
{
    // A file cut in the middle holds fewer rows than its header counted.
    const auto counts = m_header.find("counts");
    if (counts == m_header.end())
        return checkSettings();
    // A table without rows counts as 0: a header count of 3 then fails, a count of 0 passes.
    for (const auto &[table, count] : counts->items()) {
        const auto found = m_seen.find(table);
        if (!count.is_number_integer() || (found == m_seen.end() ? 0 : found->second) != count.get<qint64>())
            throw BackupFormatException(EBackupTrouble::broken);
    }
    checkSettings();
}

void BackupReader::checkSettings() const
{
    if (m_header.value("settings", false) && !m_settingsSeen)
        throw BackupFormatException(EBackupTrouble::broken);
}

namespace {

BackupContents readWhole(BackupReader &reader)
{
    BackupContents contents;
    while (std::optional<BackupRow> row = reader.next())
        contents.rows.push_back(std::move(*row));
    // Taken after the loop because next() meets the settings line only while reading rows.
    contents.header = reader.header();
    contents.settings = reader.takeSettings();
    return contents;
}

} // namespace

BackupContents readBackupBytes(const QByteArray &bytes)
{
    BackupReader reader(bytes);
    return readWhole(reader);
}

BackupContents readBackupFile(const QString &path)
{
    BackupReader reader(path);
    return readWhole(reader);
}

Json readBackupHeader(const QString &path)
{
    // Only the first line is read here, so the row counts stay unchecked.
    BackupReader reader(path);
    return reader.header();
}

} // namespace quorvel
