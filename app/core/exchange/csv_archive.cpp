#include "app/core/exchange/csv_archive.h"

#include "app/files/archive/zip_entry.h"
#include "app/files/archive/zip_writer.h"
#include "app/core/exchange/delimited_text.h"

namespace quorvel {

QByteArray csvArchiveBytes(const std::vector<SheetTable> &tables)
{
    archive::ZipArchive zip;
    for (const SheetTable &table : tables) {
        const QByteArray bytes = csvFileBytes(table);
        zip.put(archive::ZipEntry::fromBytes((table.name + QStringLiteral(".csv")).toStdString(),
                                             archive::ByteBlock::owned(archive::ByteList(bytes.begin(), bytes.end()))));
    }
    const archive::ByteBlock written = archive::writeZipArchive(zip);
    return QByteArray(reinterpret_cast<const char *>(written.data()), qsizetype(written.size()));
}

} // namespace quorvel
